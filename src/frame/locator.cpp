#include "frame/locator.h"

#include "frame/my_ini_file.h"
#include "frame/registry.h"
#include "platform/dir_listing.h"
#include "platform/environment.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/system_info.h"
#include "platform/text.h"

namespace zz {

namespace {

constexpr std::string_view kIniSection = "Orvento";
constexpr std::string_view kMainIniName = "ovmain.ini";

// A directory text with its separator, where "" stays "": an empty value never stands for the
// root directory.
std::string DirectoryResult(std::string_view directory) {
    return IncludeTrailingPathDelimiter(directory);
}

bool IsTerminalSession(std::string_view clientName) {
    return !clientName.empty() && !SameText(clientName, "CONSOLE");
}

} // namespace

std::string GetClientDir() {
    return DirectoryResult(
        RegReadValue("HKEY_LOCAL_MACHINE\\" + std::string(kProductRegistryKey) + "\\InstallDir"));
}

std::string FindMainIniFile() {
    const std::string practice = GetEnv("OV_PRACTICE");
    const std::string practicePart = practice.empty() ? "" : practice + ".";
    const std::string client(Trim(GetEnv("CLIENTNAME")));
    const std::string windowsDir = GetWindowsDir() + PathDelim;
    const std::string clientDir = GetClientDir();

    std::vector<std::string> candidates;
    if (IsTerminalSession(client)) {
        candidates = {windowsDir + "ovmain." + practicePart + client + ".ini",
                      windowsDir + "ovmain." + client + ".ini",
                      windowsDir + std::string(kMainIniName)};
        // Without a client directory its candidates would be names relative to the working
        // directory.
        if (!clientDir.empty()) {
            candidates.push_back(clientDir + "ovmain." + practicePart + client + ".ini");
            candidates.push_back(clientDir + "ovmain." + client + ".ini");
            candidates.push_back(clientDir + std::string(kMainIniName));
        }
        for (const std::string& candidate : candidates)
            if (FileExists(candidate))
                return candidate;
        throw Exception("Unable to find ovmain.ini file!");
    }

    candidates = {windowsDir + "ovmain." + practicePart + "ini",
                  windowsDir + std::string(kMainIniName)};
    if (!clientDir.empty())
        candidates.push_back(clientDir + "ovmain." + practicePart + "ini");
    for (const std::string& candidate : candidates)
        if (FileExists(candidate))
            return candidate;
    // A local session takes the last place whether the file exists or not.
    return clientDir.empty() ? windowsDir + std::string(kMainIniName)
                             : clientDir + std::string(kMainIniName);
}

std::string GetDataDir() {
    const std::string overridden = GetEnv("OV_DATADIR");
    if (!overridden.empty())
        return DirectoryResult(overridden);
    const std::string clientDir = GetClientDir();
    if (clientDir.empty())
        return "";
    const TMyIniFile ini(FindMainIniFile());
    return DirectoryResult(ini.ReadString(kIniSection, "DBLocation", clientDir));
}

std::string GetScriptDir(std::string_view dataDir) {
    std::string base(dataDir);
    if (base.empty())
        base = GetDataDir();
    if (base.empty())
        return "";
    base = IncludeTrailingPathDelimiter(base);
    for (const char* candidate : {"scripts", "../scripts"}) {
        std::string path = base + candidate;
        if (DirExists(path))
            return path;
    }
    return "";
}

std::string GetTemplatesDir() {
    if (GetClientDir().empty())
        return "";
    const TMyIniFile ini(FindMainIniFile());
    const std::string overridden = GetEnv("OV_LABELSDIR");
    if (!overridden.empty())
        return DirectoryResult(overridden);
    return DirectoryResult(ini.ReadString(kIniSection, "LabelsDir", ""));
}

void GetPractices(std::vector<std::string>& practices) {
    std::string base;
    {
        const ScopedEnvVar defaultPractice("OV_PRACTICE", "");
        base = GetDataDir();
    }
    // Without an OVDATA directory the names below would be relative to the working directory.
    if (base.empty())
        return;
    if (FileExists(base + std::string(kMainIniName)))
        practices.push_back("(default)");
    for (const DirEntry& entry : ListDirectory(base, "*")) {
        if (!entry.isDirectory || entry.name == "." || entry.name == ".." ||
            SameText(entry.name, "clean"))
            continue;
        if (FileExists(base + entry.name + PathDelim + std::string(kMainIniName)))
            practices.push_back(entry.name);
    }
}

} // namespace zz

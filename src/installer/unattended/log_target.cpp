#include "installer/unattended/log_target.h"

#include "frame/locator.h"
#include "installer/installer_engine.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <filesystem>
#include <system_error>

namespace zz {

namespace {

// The path as the OS will open it: absolute, links and ".." resolved as far as it exists.
std::string Resolved(const std::string& path) {
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(OsPath(path), error);
    if (error)
        resolved = std::filesystem::absolute(OsPath(path), error).lexically_normal();
    return resolved.string();
}

bool Inside(std::string_view path, std::string folder) {
    if (folder.empty())
        return false;
    if (folder.back() != '/')
        folder += '/';
    return StartsWithText(path, folder);
}

} // namespace

RunFiles FilesOfTheRun(const std::string& document, const TInstallerEngine& engine,
                       const std::vector<TPractice>& practices) {
    RunFiles files;
    files.Files.push_back(document);
    for (const TPractice& practice : practices) {
        const std::string dataDir = IncludeTrailingPathDelimiter(practice.DataDir);
        files.Files.push_back(dataDir + "OVMAIN.INI");
        files.Folders.push_back(dataDir + "backup");
        files.Folders.push_back(GetScriptDir(practice.DataDir));
        files.Folders.push_back(practice.TemplatesDir);
    }
    for (const auto& file : engine.Patch().ClientFiles) {
        try {
            files.Files.push_back(file->GetFullPath());
        } catch (const std::exception&) {
            // a name the run refuses is written nowhere
        }
    }
    return files;
}

void CheckLogTarget(const std::string& logFile, const RunFiles& files) {
    if (logFile.empty())
        return;
    const std::string log = Resolved(logFile);
    for (const std::string& file : files.Files)
        if (!file.empty() && SameText(log, Resolved(file)))
            throw Exception(Format("The log file %s is %s, which this run reads or writes: give "
                                   "-log another file. Nothing was written.",
                                   logFile.c_str(), file.c_str()));
    for (const std::string& folder : files.Folders)
        if (!folder.empty() && Inside(log, Resolved(folder)))
            throw Exception(Format("The log file %s lies in %s, whose files this run writes or "
                                   "deletes: give -log a file elsewhere. Nothing was written.",
                                   logFile.c_str(), folder.c_str()));
}

} // namespace zz

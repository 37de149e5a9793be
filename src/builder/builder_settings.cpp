#include "builder/builder_settings.h"

#include "frame/locator.h"
#include "frame/registry.h"
#include "platform/environment.h"
#include "platform/error.h"
#include "platform/exe_resources.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace zz {

namespace {

constexpr const char* kOutputFileName = "zizoduz_new.exe";

std::string HomePath(std::string_view relative) {
    return IncludeTrailingPathDelimiter(GetEnv("HOME")) + std::string(relative);
}

} // namespace

std::string DefaultOutputFile() {
    std::string programDir;
    try {
        programDir = ExtractFilePath(OwnExecutablePath());
    } catch (const Exception&) {
        // Without its own path the program proposes the home directory, as for a program
        // installed where nobody may write.
    }
    // A program installed under /usr/bin must not propose a file nobody can write.
    if (!programDir.empty() && IsWritableDirectory(programDir))
        return programDir + kOutputFileName;
    return HomePath(kOutputFileName);
}

std::string DefaultScriptDir() {
    std::string found;
    try {
        found = GetScriptDir();
    } catch (const Exception&) {
        // No main ini file in a remote session: there is no installation to propose.
    }
    return found.empty() ? HomePath("ovdata" + std::string(1, PathDelim) + "scripts") : found;
}

std::string DefaultClientDir() {
    const std::string found = GetClientDir();
    return found.empty() ? HomePath("orvento") : ExcludeTrailingPathDelimiter(found);
}

BuilderSettings ReadBuilderSettings() {
    BuilderSettings settings;
    settings.outputfile = ReadSetting("outputfile", DefaultOutputFile());
    settings.scriptdir = ReadSetting("scriptdir", DefaultScriptDir());
    settings.scriptlibdir =
        ReadSetting("scriptlibdir", IncludeTrailingPathDelimiter(settings.scriptdir) + "lib");
    settings.clientdir = ReadSetting("clientdir", DefaultClientDir());
    settings.templatedir = ReadSetting("templatedir", "");
    return settings;
}

void WriteBuilderSettings(const BuilderSettings& settings) {
    WriteSetting("outputfile", settings.outputfile);
    WriteSetting("scriptdir", settings.scriptdir);
    WriteSetting("scriptlibdir", settings.scriptlibdir);
    WriteSetting("templatedir", settings.templatedir);
    WriteSetting("clientdir", settings.clientdir);
}

} // namespace zz

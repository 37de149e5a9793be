#include "platform/shell_folders.h"

#include "platform/environment.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <pwd.h>
#include <string_view>
#include <unistd.h>

namespace zz {

namespace {

// Relative paths in the XDG variables are invalid and ignored, as the base directory rules
// ask.
bool IsUsable(std::string_view dir) {
    return !dir.empty() && dir.front() == PathDelim;
}

std::string HomeDir() {
    std::string home = GetEnv("HOME");
    if (IsUsable(home))
        return home;
    if (const passwd* entry = ::getpwuid(::getuid());
        entry && entry->pw_dir && IsUsable(entry->pw_dir))
        return Utf8ToCp1252(entry->pw_dir);
    return {};
}

std::string UserDataDir() {
    const std::string dataHome = GetEnv("XDG_DATA_HOME");
    if (IsUsable(dataHome))
        return dataHome;
    const std::string home = HomeDir();
    return home.empty() ? std::string() : IncludeTrailingPathDelimiter(home) + ".local/share";
}

std::string FirstSystemDataDir() {
    const std::string dirs = GetEnv("XDG_DATA_DIRS");
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string_view dir = std::string_view(dirs).substr(start, end - start);
        if (IsUsable(dir))
            return std::string(dir);
        start = end + 1;
    }
    return "/usr/local/share";
}

std::string ApplicationsIn(const std::string& dataDir) {
    return dataDir.empty() ? std::string() : IncludeTrailingPathDelimiter(dataDir) + "applications";
}

} // namespace

std::string GetSpecialFolder(SpecialFolder folder) {
    std::string dataDir = folder == SpecialFolder::Programs ? UserDataDir() : FirstSystemDataDir();
    // "/x//" and "/x" name the same folder; the result carries no trailing separator.
    while (dataDir.size() > 1 && dataDir.back() == PathDelim)
        dataDir.pop_back();
    return ApplicationsIn(dataDir);
}

std::string UserConfigDir() {
    const std::string configHome = GetEnv("XDG_CONFIG_HOME");
    if (IsUsable(configHome))
        return IncludeTrailingPathDelimiter(configHome) + "zizoduz";
    const std::string home = HomeDir();
    return home.empty() ? std::string() : IncludeTrailingPathDelimiter(home) + ".config/zizoduz";
}

std::string MachineConfigDir() {
    return "/etc/zizoduz";
}

} // namespace zz

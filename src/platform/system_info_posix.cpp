#include "platform/system_info.h"

#include "platform/paths.h"
#include "platform/text.h"
#include "version.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace zz {

namespace {

// The version with exactly four numbers, whatever the build system gave.
std::string FourNumberVersion(std::string_view version) {
    std::string result;
    int numbers = 0;
    while (numbers < 4) {
        const size_t dot = version.find('.');
        std::string_view part = version.substr(0, dot);
        if (part.empty())
            part = "0";
        result += (numbers > 0 ? "." : "") + std::string(part);
        ++numbers;
        version = dot == std::string_view::npos ? std::string_view() : version.substr(dot + 1);
    }
    return result;
}

bool IsOwnExecutable(std::string_view file) {
    struct stat own;
    struct stat given;
    return stat("/proc/self/exe", &own) == 0 && stat(OsPath(file).c_str(), &given) == 0 &&
           own.st_dev == given.st_dev && own.st_ino == given.st_ino;
}

} // namespace

std::string GetWindowsDir() {
    const char* value = std::getenv("WINDIR");
    if (value == nullptr || *value == '\0')
        return "/etc";
    std::string directory = Utf8ToCp1252(value);
    while (!directory.empty() && (directory.back() == '/' || directory.back() == '\\'))
        directory.pop_back();
    return directory;
}

int GetWindowsPlatform() {
    return 2;
}

std::string GetFileVersionText(std::string_view file) {
    return IsOwnExecutable(file) ? FourNumberVersion(ZIZODUZ_VERSION) : "";
}

std::string LastErrorText() {
    return SystemErrorText(errno);
}

std::string SystemErrorText(int error) {
    return Utf8ToCp1252(std::strerror(error));
}

uint64_t AvailableMemory() {
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    constexpr std::string_view key = "MemAvailable:";
    while (std::getline(meminfo, line))
        if (line.starts_with(key))
            return std::strtoull(line.c_str() + key.size(), nullptr, 10) * 1024; // in kB
    return 0;
}

} // namespace zz

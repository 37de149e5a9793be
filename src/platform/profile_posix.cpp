#include "platform/profile.h"

#include "platform/error.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zz {
namespace {

enum class ReadResult { Read, Missing, Failed };

ReadResult ReadWholeFile(const std::string& osPath, std::string& contents) {
    contents.clear();
    const int fd = ::open(osPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return ReadResult::Failed;
    }
    contents.reserve(size_t(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            ::close(fd);
            return ReadResult::Failed;
        }
        if (count == 0)
            break;
        contents.append(buffer, size_t(count));
    }
    ::close(fd);
    return ReadResult::Read;
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t count = ::write(fd, data.data(), data.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        data.remove_prefix(size_t(count));
    }
    return true;
}

// Writes the whole file beside the target and renames it over the target, so an interruption
// never leaves a half-written file. A symbolic link is followed, not replaced. Kept private
// until the file layer offers the same.
bool ReplaceFileAtomically(const std::string& osPath, std::string_view data) {
    std::string target = osPath;
    struct stat info {};
    if (::lstat(target.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(target.c_str(), resolved) == nullptr)
            return false;
        target = resolved;
    }
    const bool exists = ::stat(target.c_str(), &info) == 0;
    // A read-only file stays as it is, as it would on Windows (even for the administrator).
    if (exists && ((info.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0))
        return false;

    const size_t slash = target.rfind('/');
    std::string temporary =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    temporary += ".zz-tmp-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    mode_t mode = info.st_mode & 07777;
    if (!exists) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    const bool written = ::fchmod(fd, mode) == 0 && WriteAll(fd, data) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

std::string ReadProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view defaultValue) {
    std::string contents;
    // Like the API, an unreadable file reads as if every value were missing.
    ReadWholeFile(OsPath(path), contents);
    return ReadProfileText(contents, section, key, defaultValue);
}

void WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value) {
    const std::string osPath = OsPath(path);
    std::string contents;
    // A file that exists but cannot be read is never overwritten.
    if (ReadWholeFile(osPath, contents) == ReadResult::Failed)
        throw Exception(Format("Unable to write to %s", path.c_str()));
    const std::optional<std::string> updated = WriteProfileText(contents, section, key, value);
    if (!updated)
        throw Exception(Format("Unable to write to %s", path.c_str()));
    if (*updated == contents)
        return;
    if (!ReplaceFileAtomically(osPath, *updated))
        throw Exception(Format("Unable to write to %s", path.c_str()));
}

} // namespace zz

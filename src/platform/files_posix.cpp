#include "platform/files.h"

#include "platform/error.h"
#include "platform/files_posix.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace zz {

namespace {

bool StatOs(const std::string& osPath, struct stat& info) {
    return !osPath.empty() && ::stat(osPath.c_str(), &info) == 0;
}

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }
    // Closes now and reports whether the close succeeded (a deferred write error shows here).
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// "Cannot write file %s : %s" with the current errno.
[[noreturn]] void ThrowWriteError(std::string_view path) {
    const int error = errno;
    throw Exception(
        Format("Cannot write file %s : %s", std::string(path).c_str(), std::strerror(error)));
}

} // namespace

int CreateTemporaryFile(const std::string& dir, std::string& tempPath) {
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, int(sizeof kChars) - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = dir + ".zizoduz-";
        for (int i = 0; i < 8; ++i)
            tempPath += kChars[pick(random)];
        tempPath += ".tmp";
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

void CopyMetadata(const std::string& osTarget, const struct stat& target, int fd) {
    if (target.st_uid != ::geteuid() || target.st_gid != ::getegid())
        (void)::fchown(fd, target.st_uid, target.st_gid);
    (void)::fchmod(fd, target.st_mode & 07777);
    const ssize_t listSize = ::listxattr(osTarget.c_str(), nullptr, 0);
    if (listSize <= 0)
        return;
    std::vector<char> names(size_t(listSize) + 1, '\0');
    const ssize_t got = ::listxattr(osTarget.c_str(), names.data(), names.size() - 1);
    for (ssize_t pos = 0; got > 0 && pos < got;) {
        const char* name = names.data() + pos;
        pos += ssize_t(std::strlen(name)) + 1;
        const ssize_t size = ::getxattr(osTarget.c_str(), name, nullptr, 0);
        if (size < 0)
            continue;
        std::vector<char> value(size_t(size) + 1);
        const ssize_t valueSize = ::getxattr(osTarget.c_str(), name, value.data(), value.size());
        if (valueSize >= 0)
            (void)::fsetxattr(fd, name, value.data(), size_t(valueSize), 0);
    }
}

namespace {

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

} // namespace

bool FileExists(std::string_view path) {
    struct stat info {};
    return StatOs(OsPath(path), info) && !S_ISDIR(info.st_mode);
}

bool DirExists(std::string_view path) {
    struct stat info {};
    return StatOs(OsPath(path), info) && S_ISDIR(info.st_mode);
}

void ForceDirs(std::string_view path) {
    if (!path.empty() && path.back() == PathDelim)
        path.remove_suffix(1);
    size_t delim = path.find(PathDelim);
    while (delim != std::string_view::npos) {
        delim = path.find(PathDelim, delim + 1);
        const std::string_view prefix = path.substr(0, delim);
        if (!DirExists(prefix))
            (void)CreateDir(prefix);
    }
}

bool CreateDir(std::string_view path) {
    const std::string osPath = OsPath(path);
    return !osPath.empty() && ::mkdir(osPath.c_str(), 0777) == 0;
}

bool RemoveDir(std::string_view path) {
    const std::string osPath = OsPath(path);
    return !osPath.empty() && ::rmdir(osPath.c_str()) == 0;
}

bool DeleteFile(std::string_view path) {
    const std::string osPath = OsPath(path);
    return !osPath.empty() && ::unlink(osPath.c_str()) == 0;
}

bool MoveFileReplacing(std::string_view from, std::string_view to) {
    const std::string osFrom = OsPath(from);
    std::string osTo = OsPath(to);
    struct stat source {};
    struct stat target {};
    // The target found ignoring case is the source itself: the caller asks for a new
    // spelling, so the name is taken as given.
    if (StatOs(osFrom, source) && StatOs(osTo, target) && source.st_dev == target.st_dev &&
        source.st_ino == target.st_ino)
        osTo = OsPath(ExtractFilePath(to)) + Cp1252ToUtf8(ExtractFileName(to));
    if (osFrom.empty() || osTo.empty()) {
        errno = ENOENT;
        return false;
    }
    return ::rename(osFrom.c_str(), osTo.c_str()) == 0;
}

std::string ReadWholeFile(std::string_view path) {
    const std::string name(path);
    FileDescriptor fd(::open(OsPath(path).c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0)
        throw Exception(Format("Cannot open file %s : %s", name.c_str(), std::strerror(errno)));
    std::string content;
    struct stat info {};
    if (::fstat(fd.Get(), &info) == 0 && info.st_size > 0)
        content.reserve(size_t(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw Exception(Format("Cannot read file %s : %s", name.c_str(), std::strerror(errno)));
        if (n == 0)
            return content;
        content.append(buffer, size_t(n));
    }
}

void WriteWholeFile(std::string_view path, std::string_view bytes) {
    std::string osTarget = OsPath(path);
    if (osTarget.empty()) {
        errno = ENOENT;
        ThrowWriteError(path);
    }
    struct stat existing {};
    bool exists = ::lstat(osTarget.c_str(), &existing) == 0;
    if (exists && S_ISLNK(existing.st_mode)) {
        // Replace the file a link points to, not the link.
        if (char* real = ::realpath(osTarget.c_str(), nullptr)) {
            osTarget = real;
            std::free(real);
        }
        exists = ::stat(osTarget.c_str(), &existing) == 0;
    }
    // A file without write permission is not replaced, even for the administrator, as a
    // read-only file on Windows; a directory is never replaced by a file.
    if (exists && (S_ISDIR(existing.st_mode) || (existing.st_mode & 0222) == 0)) {
        errno = S_ISDIR(existing.st_mode) ? EISDIR : EACCES;
        ThrowWriteError(path);
    }

    const size_t delim = osTarget.find_last_of(PathDelim);
    const std::string dir =
        delim == std::string::npos ? std::string() : osTarget.substr(0, delim + 1);
    std::string tempPath;
    FileDescriptor fd(CreateTemporaryFile(dir, tempPath));
    if (fd.Get() < 0)
        ThrowWriteError(path);
    if (exists && S_ISREG(existing.st_mode))
        CopyMetadata(osTarget, existing, fd.Get());
    // A file that replaces another is synced before the rename: after a crash the target
    // holds the old or the new content, never an empty file. A new file has no old content
    // to keep and is not synced, or an installation of many new files would wait for the
    // disk once per file. The directory itself is not synced; losing the rename only brings
    // back the old file.
    const bool replacing = exists;
    const bool written = WriteAll(fd.Get(), bytes) && (!replacing || ::fsync(fd.Get()) == 0) &&
                         fd.Close() && ::rename(tempPath.c_str(), osTarget.c_str()) == 0;
    if (!written) {
        const int error = errno;
        ::unlink(tempPath.c_str());
        errno = error;
        ThrowWriteError(path);
    }
}

std::string CopyToTemporaryFile(std::string_view from, std::string_view beside) {
    struct stat info {};
    const std::string osFrom = OsPath(from);
    const FileDescriptor in(::open(osFrom.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.Get() < 0 || ::fstat(in.Get(), &info) != 0)
        return {};
    const std::string dir = ExtractFilePath(beside);
    std::string osTemp;
    FileDescriptor out(CreateTemporaryFile(
        dir.empty() ? std::string() : OsPath(ExcludeTrailingPathDelimiter(dir)) + "/", osTemp));
    if (out.Get() < 0)
        return {};
    bool copied = ::fchmod(out.Get(), info.st_mode & 0777) == 0;
    char buffer[65536];
    while (copied) {
        const ssize_t n = ::read(in.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            copied = n == 0;
            break;
        }
        copied = WriteAll(out.Get(), std::string_view(buffer, size_t(n)));
    }
    if (!out.Close() || !copied) {
        const int error = errno;
        ::unlink(osTemp.c_str());
        errno = error;
        return {};
    }
    // The temporary name is ASCII: it joins the caller's own spelling of the directory.
    return dir + osTemp.substr(osTemp.find_last_of(PathDelim) + 1);
}

bool IsWritableDirectory(std::string_view path) {
    const std::string osPath = OsPath(path);
    struct stat info {};
    return StatOs(osPath, info) && S_ISDIR(info.st_mode) &&
           ::access(osPath.c_str(), W_OK | X_OK) == 0;
}

} // namespace zz

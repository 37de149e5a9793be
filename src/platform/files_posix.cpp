#include "platform/files.h"

#include "platform/error.h"
#include "platform/files_posix.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/trusted_path_posix.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace zz {

namespace {

using posix::Descriptor;
using posix::OpenParent;
using posix::ParentDir;

constexpr std::string_view kTempPrefix = ".zizoduz-";
constexpr std::string_view kTempSuffix = ".tmp";

bool StatOs(const std::string& osPath, struct stat& info) {
    return !osPath.empty() && ::stat(osPath.c_str(), &info) == 0;
}

// "Cannot write file %s : %s" with the current errno.
[[noreturn]] void ThrowWriteError(std::string_view path) {
    const int error = errno;
    throw Exception(
        Format("Cannot write file %s : %s", std::string(path).c_str(), std::strerror(error)));
}

// This machine's name as it may stand in a file name.
const std::string& HostTag() {
    static const std::string tag = [] {
        char name[256] = {};
        if (::gethostname(name, sizeof name - 1) != 0)
            return std::string("unknown");
        std::string text;
        for (const char* c = name; *c != '\0' && text.size() < 64; ++c)
            text += std::isalnum(static_cast<unsigned char>(*c)) || *c == '.' ? *c : '_';
        return text.empty() ? std::string("unknown") : text;
    }();
    return tag;
}

// The writer's process id of a temporary file name ".zizoduz-<random>-<pid>-<host>.tmp" made
// on this machine; 0 for any other name, older temporary names included.
pid_t TempFileWriter(std::string_view name) {
    if (!name.starts_with(kTempPrefix) || !name.ends_with(kTempSuffix))
        return 0;
    name = name.substr(kTempPrefix.size(), name.size() - kTempPrefix.size() - kTempSuffix.size());
    const size_t afterRandom = name.find('-');
    if (afterRandom == std::string_view::npos)
        return 0;
    name.remove_prefix(afterRandom + 1);
    const size_t afterPid = name.find('-');
    if (afterPid == std::string_view::npos || afterPid == 0 || afterPid > 9 ||
        name.substr(afterPid + 1) != HostTag())
        return 0;
    pid_t pid = 0;
    for (const char c : name.substr(0, afterPid)) {
        if (c < '0' || c > '9')
            return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

// Removes the temporary files that writers killed before their rename left in the directory
// dir (named osDir). Each directory is looked at once per process, or writing many files into
// one would list it once per file; the process's own writers clean up after themselves.
void RemoveLeftoverTempFiles(int dir, const std::string& osDir) {
    struct stat info {};
    if (::fstat(dir, &info) != 0)
        return;
    static std::mutex mutex;
    static std::set<std::tuple<dev_t, ino_t, std::string>> seen;
    {
        std::lock_guard lock(mutex);
        if (!seen.emplace(info.st_dev, info.st_ino, osDir).second)
            return;
    }
    const int listFd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return;
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(listFd), ::closedir);
    if (!listing) {
        ::close(listFd);
        return;
    }
    std::vector<std::string> dead;
    while (const dirent* entry = ::readdir(listing.get())) {
        const pid_t writer = TempFileWriter(entry->d_name);
        // ESRCH: no such process; a process of another user (EPERM) still runs.
        if (writer > 0 && writer != ::getpid() && ::kill(writer, 0) != 0 && errno == ESRCH)
            dead.emplace_back(entry->d_name);
    }
    for (const std::string& name : dead) {
        struct stat entry {};
        if (::fstatat(dir, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(entry.st_mode))
            (void)::unlinkat(dir, name.c_str(), 0);
    }
}

// Creates a new temporary file in dir, named after this process so that a later run can tell
// a leftover from a file still being written; the mode 0666 lets the umask decide the
// permissions of a file that did not exist before.
int CreateTemporaryFile(int dir, std::string& tempName) {
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, int(sizeof kChars) - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string letters;
        for (int i = 0; i < 8; ++i)
            letters += kChars[pick(random)];
        tempName = TemporaryFileName(letters, long(::getpid()));
        const int fd = ::openat(dir, tempName.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Gives the new file what the replaced one had: owner, permission bits, extended attributes
// (the DOS attributes and ACLs live there). Each step is best effort: a file we may write
// but not chown stays ours.
void CopyMetadata(int dir, const std::string& name, const struct stat& target, int fd) {
    if (target.st_uid != ::geteuid() || target.st_gid != ::getegid())
        (void)::fchown(fd, target.st_uid, target.st_gid);
    (void)::fchmod(fd, target.st_mode & 07777);
    const Descriptor old(
        ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!old.Valid())
        return;
    const ssize_t listSize = ::flistxattr(old.Get(), nullptr, 0);
    if (listSize <= 0)
        return;
    std::vector<char> names(size_t(listSize) + 1, '\0');
    const ssize_t got = ::flistxattr(old.Get(), names.data(), names.size() - 1);
    for (ssize_t pos = 0; got > 0 && pos < got;) {
        const char* attribute = names.data() + pos;
        pos += ssize_t(std::strlen(attribute)) + 1;
        const ssize_t size = ::fgetxattr(old.Get(), attribute, nullptr, 0);
        if (size < 0)
            continue;
        std::vector<char> value(size_t(size) + 1);
        const ssize_t valueSize = ::fgetxattr(old.Get(), attribute, value.data(), value.size());
        if (valueSize >= 0)
            (void)::fsetxattr(fd, attribute, value.data(), size_t(valueSize), 0);
    }
}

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

// The parent of path for an operation that reports failure through errno.
ParentDir ParentOf(std::string_view path, bool followLast) {
    ParentDir parent = OpenParent(OsPath(path), followLast);
    if (parent.error != 0)
        errno = parent.error;
    return parent;
}

} // namespace

std::string TemporaryFileName(std::string_view random, long pid) {
    return std::string(kTempPrefix) + std::string(random) + "-" + std::to_string(pid) + "-" +
           HostTag() + std::string(kTempSuffix);
}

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
    const ParentDir parent = ParentOf(path, false);
    return parent.error == 0 && ::mkdirat(parent.dir.Get(), parent.name.c_str(), 0777) == 0;
}

bool RemoveDir(std::string_view path) {
    const ParentDir parent = ParentOf(path, false);
    return parent.error == 0 &&
           ::unlinkat(parent.dir.Get(), parent.name.c_str(), AT_REMOVEDIR) == 0;
}

bool DeleteFile(std::string_view path) {
    const ParentDir parent = ParentOf(path, false);
    return parent.error == 0 && ::unlinkat(parent.dir.Get(), parent.name.c_str(), 0) == 0;
}

void CheckLinksOnPath(std::string_view path) {
    (void)OpenParent(OsPath(path), true);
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
    const ParentDir fromParent = OpenParent(osFrom, false);
    const ParentDir toParent = OpenParent(osTo, false);
    if (fromParent.error != 0 || toParent.error != 0) {
        errno = fromParent.error != 0 ? fromParent.error : toParent.error;
        return false;
    }
    return ::renameat(fromParent.dir.Get(), fromParent.name.c_str(), toParent.dir.Get(),
                      toParent.name.c_str()) == 0;
}

std::string ReadWholeFile(std::string_view path) {
    const std::string name(path);
    const ParentDir parent = ParentOf(path, true);
    Descriptor fd(parent.error != 0 ? -1
                                    : ::openat(parent.dir.Get(), parent.name.c_str(),
                                               O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.Valid())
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
    // Links on the way are followed only when trusted: the file a trusted link points to is
    // replaced, not the link.
    const ParentDir parent = ParentOf(path, true);
    if (parent.error != 0)
        ThrowWriteError(path);
    const int dir = parent.dir.Get();
    struct stat existing {};
    const bool exists = ::fstatat(dir, parent.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    // A file without write permission is not replaced, even for the administrator, as a
    // read-only file on Windows; a directory is never replaced by a file.
    if (exists && (S_ISDIR(existing.st_mode) || (existing.st_mode & 0222) == 0)) {
        errno = S_ISDIR(existing.st_mode) ? EISDIR : EACCES;
        ThrowWriteError(path);
    }

    RemoveLeftoverTempFiles(dir, ExtractFilePath(OsPath(path)));
    std::string tempName;
    Descriptor fd(CreateTemporaryFile(dir, tempName));
    if (!fd.Valid())
        ThrowWriteError(path);
    if (exists && S_ISREG(existing.st_mode))
        CopyMetadata(dir, parent.name, existing, fd.Get());
    // A file that replaces another is synced before the rename: after a crash the target
    // holds the old or the new content, never an empty file. A new file has no old content
    // to keep and is not synced, or an installation of many new files would wait for the
    // disk once per file. The directory itself is not synced; losing the rename only brings
    // back the old file.
    const bool replacing = exists;
    const bool written = WriteAll(fd.Get(), bytes) && (!replacing || ::fsync(fd.Get()) == 0) &&
                         fd.Close() &&
                         ::renameat(dir, tempName.c_str(), dir, parent.name.c_str()) == 0;
    if (!written) {
        const int error = errno;
        ::unlinkat(dir, tempName.c_str(), 0);
        errno = error;
        ThrowWriteError(path);
    }
}

int CreateTemporaryFile(const std::string& dir, std::string& tempPath) {
    const Descriptor dirFd(
        ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dirFd.Valid())
        return -1;
    std::string name;
    const int fd = CreateTemporaryFile(dirFd.Get(), name);
    if (fd >= 0)
        tempPath = dir + name;
    return fd;
}

void CopyMetadata(const std::string& osTarget, const struct stat& target, int fd) {
    const size_t delim = osTarget.find_last_of(PathDelim);
    const std::string dir = delim == std::string::npos ? "." : osTarget.substr(0, delim + 1);
    const Descriptor dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.Valid())
        CopyMetadata(dirFd.Get(), osTarget.substr(delim + 1), target, fd);
}

std::string CopyToTemporaryFile(std::string_view from, std::string_view beside) {
    struct stat info {};
    const std::string osFrom = OsPath(from);
    const Descriptor in(::open(osFrom.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.Get() < 0 || ::fstat(in.Get(), &info) != 0)
        return {};
    const std::string dir = ExtractFilePath(beside);
    std::string osTemp;
    Descriptor out(CreateTemporaryFile(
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

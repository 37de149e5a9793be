#include "platform/output_file.h"

#include "platform/error.h"
#include "platform/files_posix.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zz {

OutputFileStream::OutputFileStream(const std::string& path) : path_(path) {
    const std::string osPath = OsPath(path);
    if (osPath.empty())
        Fail(ENOENT);
    struct stat target {};
    const bool exists = ::stat(osPath.c_str(), &target) == 0;
    if (exists && S_ISDIR(target.st_mode))
        Fail(EISDIR);
    if (exists && !S_ISREG(target.st_mode)) {
        // Opened through the name given: a link to /proc/self/fd/1 must reach the descriptor,
        // not the name the kernel reports for it.
        fd_ = ::open(osPath.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0)
            Fail(errno);
        return;
    }
    // A read-only file is not replaced, as WriteWholeFile does not.
    if (exists && (target.st_mode & 0222) == 0)
        Fail(EACCES);
    osTarget_ = osPath;
    if (exists) {
        // Replace the file a link points to, not the link.
        if (char* real = ::realpath(osPath.c_str(), nullptr)) {
            osTarget_ = real;
            std::free(real);
        }
    }
    const size_t delim = osTarget_.find_last_of(PathDelim);
    const std::string dir =
        delim == std::string::npos ? std::string() : osTarget_.substr(0, delim + 1);
    fd_ = CreateTemporaryFile(dir, tempPath_);
    if (fd_ < 0)
        Fail(errno);
    replacing_ = exists;
    if (exists)
        CopyMetadata(osTarget_, target, fd_);
}

std::unique_ptr<OutputFileStream> OutputFileStream::StandardOutput() {
    std::unique_ptr<OutputFileStream> out(new OutputFileStream());
    out->path_ = "-";
    out->fd_ = STDOUT_FILENO;
    out->ownsDescriptor_ = false;
    return out;
}

OutputFileStream::~OutputFileStream() {
    if (fd_ >= 0 && ownsDescriptor_)
        ::close(fd_);
    if (!tempPath_.empty())
        ::unlink(tempPath_.c_str());
}

void OutputFileStream::Fail(int error) {
    throw Exception(Format("Cannot write file %s : %s", path_.c_str(), std::strerror(error)));
}

size_t OutputFileStream::Read(void*, size_t) {
    throw Exception(Format("Stream read error on %s : %s", path_.c_str(), std::strerror(EBADF)));
}

void OutputFileStream::Seek(uint64_t position) {
    if (position != written_)
        Fail(ESPIPE);
}

void OutputFileStream::Write(const void* buffer, size_t count) {
    const char* bytes = static_cast<const char*>(buffer);
    size_t left = count;
    while (left > 0) {
        const ssize_t n = ::write(fd_, bytes, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            Fail(n < 0 ? errno : EIO);
        bytes += n;
        left -= size_t(n);
    }
    written_ += count;
}

void OutputFileStream::Commit() {
    if (tempPath_.empty())
        return;
    // As WriteWholeFile: a replaced file is synced first, so a crash leaves old or new.
    if ((replacing_ && ::fsync(fd_) != 0) || ::close(fd_) != 0) {
        fd_ = -1;
        Fail(errno);
    }
    fd_ = -1;
    if (::rename(tempPath_.c_str(), osTarget_.c_str()) != 0)
        Fail(errno);
    tempPath_.clear();
}

bool IsSameFile(std::string_view first, std::string_view second) {
    struct stat a {};
    struct stat b {};
    return ::stat(OsPath(first).c_str(), &a) == 0 && ::stat(OsPath(second).c_str(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace zz

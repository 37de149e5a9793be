#include "platform/exe_file.h"
#include "platform/exe_resources.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zz {

// Reads and writes of their own, not the file layer's: the resource messages carry the bare
// system reason, and an image is replaced even when read-only, keeping its mode.
namespace {

Exception SystemError() {
    return Exception(std::strerror(errno));
}

// Closes a descriptor and removes the temporary file unless the rename happened.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string pattern) : path_(std::move(pattern)) {
        fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
        if (fd_ < 0)
            throw SystemError();
    }
    ~TemporaryFile() {
        if (fd_ >= 0)
            ::close(fd_);
        if (!renamed_)
            ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    void Write(std::string_view bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw SystemError();
            done += size_t(n);
        }
    }
    void Commit(mode_t mode, const std::string& target) {
        if (::fchmod(fd_, mode) != 0 || ::fsync(fd_) != 0)
            throw SystemError();
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0)
            throw SystemError();
        if (::rename(path_.c_str(), target.c_str()) != 0)
            throw SystemError();
        renamed_ = true;
    }

private:
    std::string path_;
    int fd_ = -1;
    bool renamed_ = false;
};

} // namespace

std::string ReadExecutableImage(const std::string& path) {
    const int fd = ::open(OsPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw SystemError();
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            throw SystemError();
        }
        if (n == 0)
            break;
        bytes.append(buffer, size_t(n));
    }
    ::close(fd);
    return bytes;
}

void ReplaceExecutableImage(const std::string& path, std::string_view bytes) {
    // A link is followed so that the file it names is replaced, not the link.
    char resolved[PATH_MAX];
    if (!::realpath(OsPath(path).c_str(), resolved))
        throw SystemError();
    struct stat info {};
    if (::stat(resolved, &info) != 0)
        throw SystemError();
    const std::string target = resolved;
    TemporaryFile temporary(target + ".XXXXXX");
    temporary.Write(bytes);
    temporary.Commit(info.st_mode & 07777, target);
}

std::string OwnExecutablePath() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n < 0)
        throw Exception(
            Format("Cannot find the program's own executable : %s", std::strerror(errno)));
    return Utf8ToCp1252(std::string_view(buffer, size_t(n)));
}

} // namespace zz

#include "platform/run_lock.h"

#include "platform/error.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/trusted_path_posix.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace zz {

namespace {

constexpr std::chrono::milliseconds kRetryDelay{100};

[[noreturn]] void ThrowOpenError(std::string_view path, int error) {
    throw Exception(
        Format("Cannot open lock file %s : %s", std::string(path).c_str(), std::strerror(error)));
}

} // namespace

std::unique_ptr<RunLock> RunLock::Acquire(std::string_view path, std::chrono::milliseconds wait,
                                          const std::function<void()>& onWait, bool shared) {
    const posix::ParentDir parent = posix::OpenParent(OsPath(path), false);
    if (parent.error != 0)
        ThrowOpenError(path, parent.error);
    const int flags = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
    posix::Descriptor fd(
        shared ? -1
               : ::openat(parent.dir.Get(), parent.name.c_str(), O_RDWR | O_CREAT | flags, 0666));
    // flock needs no write permission: a file another user made is locked through reading.
    if (shared || (!fd.Valid() && errno == EACCES))
        fd = posix::Descriptor(::openat(parent.dir.Get(), parent.name.c_str(), O_RDONLY | flags));
    if (shared && !fd.Valid() && errno == ENOENT)
        return std::unique_ptr<RunLock>(new RunLock(std::string(path), -1));
    if (!fd.Valid())
        ThrowOpenError(path, errno);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    bool waited = false;
    while (::flock(fd.Get(), (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            ThrowOpenError(path, errno);
        if (!waited && onWait)
            onWait();
        waited = true;
        if (std::chrono::steady_clock::now() >= deadline)
            return nullptr;
        std::this_thread::sleep_for(kRetryDelay);
    }
    return std::unique_ptr<RunLock>(new RunLock(std::string(path), fd.Release()));
}

RunLock::~RunLock() {
    // Closing the last descriptor releases the lock.
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace zz

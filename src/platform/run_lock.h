#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// An exclusive lock held through a lock file, so that two runs of the program never update the
// same installation at once. The lock belongs to the process: it ends with it, also when the
// process is killed, and the file stays behind for the next run.
namespace zz {

class RunLock {
public:
    // Takes the exclusive lock of the file at path (created when missing; a symbolic link
    // there is not followed), or with shared a lock that only keeps exclusive holders out (and
    // a missing file is then left missing: nobody holds it). When another process holds a lock
    // in the way, calls onWait once and tries again until wait has passed; null when the lock
    // could not be had by then. Throws "Cannot open lock file %s : %s" when the file cannot be
    // opened or created.
    static std::unique_ptr<RunLock> Acquire(std::string_view path, std::chrono::milliseconds wait,
                                            const std::function<void()>& onWait,
                                            bool shared = false);
    ~RunLock();
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    const std::string& Path() const { return path_; }

private:
    RunLock(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}

    std::string path_;
    int fd_;
};

} // namespace zz

#pragma once

#include <string>

// The component walk behind every file operation of a run (POSIX sources only). Practice
// folders are often writable by every user, and patches run as root: a symbolic link another
// user planted there must not lead a write, a deletion or a backup read anywhere else. A link
// is followed only when it belongs to the user running the program or to root, the rule
// fs.protected_symlinks applies in shared directories.
namespace zz::posix {

// Owns a file descriptor; closes it when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor();
    Descriptor(Descriptor&& other) noexcept : fd_(other.Release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes now and reports whether the close succeeded (a deferred write error shows here).
    bool Close();

private:
    int fd_;
};

// The directory that holds the last component of a path, and that component's name.
struct ParentDir {
    // Opened with O_PATH: good as the directory of the *at calls, immune to later renames.
    Descriptor dir;
    std::string name;
    // errno of the failure that stopped the walk (a missing directory...), 0 when none.
    int error = 0;
};

// Walks osPath (UTF-8, as OsPath gives it) component by component without letting the
// kernel follow any link: each link on the way, and the last component too when followLast,
// is read and followed here when it belongs to the running user or root, and refused
// otherwise with ELinkRefused "Refused to follow the symbolic link %s : it belongs to
// another user (uid %u)". Other failures end up in error.
ParentDir OpenParent(const std::string& osPath, bool followLast);

} // namespace zz::posix

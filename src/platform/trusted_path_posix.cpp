#include "platform/trusted_path_posix.h"

#include "platform/error.h"
#include "platform/text.h"

#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace zz::posix {

namespace {

// As the kernel's own limit on the links one lookup follows.
constexpr int kMaxLinks = 40;

void PushComponents(std::deque<std::string>& todo, const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    todo.insert(todo.begin(), parts.begin(), parts.end());
}

std::string Joined(const std::string& walked, const std::string& name) {
    if (walked.empty())
        return name;
    return walked.back() == '/' ? walked + name : walked + "/" + name;
}

// The link's target, or "" (with errno) when it cannot be read.
std::string ReadLink(int dir, const std::string& name) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t size = ::readlinkat(dir, name.c_str(), buffer.data(), buffer.size());
        if (size < 0)
            return "";
        if (size_t(size) < buffer.size())
            return std::string(buffer.data(), size_t(size));
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

Descriptor::~Descriptor() {
    if (fd_ >= 0)
        ::close(fd_);
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.Release();
    }
    return *this;
}

bool Descriptor::Close() {
    return ::close(Release()) == 0;
}

ParentDir OpenParent(const std::string& osPath, bool followLast) {
    ParentDir result;
    const auto fail = [&result](int error) {
        result.dir = Descriptor();
        result.error = error;
        return std::move(result);
    };
    if (osPath.empty())
        return fail(ENOENT);
    std::deque<std::string> todo;
    PushComponents(todo, osPath);
    const bool absolute = osPath.front() == '/';
    std::string walked = absolute ? "/" : "";
    result.dir = Descriptor(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!result.dir.Valid())
        return fail(errno);
    if (todo.empty()) { // the root itself
        result.name = ".";
        return result;
    }
    int links = 0;
    while (!todo.empty()) {
        std::string part = std::move(todo.front());
        todo.pop_front();
        const bool last = todo.empty();
        if (part == "." || part == "..") {
            if (last) {
                result.name = part;
                return result;
            }
            if (part == "..") {
                Descriptor up(::openat(result.dir.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (!up.Valid())
                    return fail(errno);
                result.dir = std::move(up);
                walked = Joined(walked, part);
            }
            continue;
        }
        struct stat info {};
        if (::fstatat(result.dir.Get(), part.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (last) { // a file or directory still to be made
                result.name = std::move(part);
                return result;
            }
            return fail(errno);
        }
        if (S_ISLNK(info.st_mode) && (!last || followLast)) {
            const std::string linkPath = Joined(walked, part);
            if (info.st_uid != ::geteuid() && info.st_uid != 0)
                throw ELinkRefused(Format("Refused to follow the symbolic link %s : it belongs to "
                                          "another user (uid %u)",
                                          Utf8ToCp1252(linkPath).c_str(), unsigned(info.st_uid)));
            if (++links > kMaxLinks)
                return fail(ELOOP);
            const std::string target = ReadLink(result.dir.Get(), part);
            if (target.empty())
                return fail(errno == 0 ? ENOENT : errno);
            if (target.front() == '/') {
                result.dir = Descriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (!result.dir.Valid())
                    return fail(errno);
                walked = "/";
            }
            PushComponents(todo, target);
            if (todo.empty()) { // a link to "/"
                result.name = ".";
                return result;
            }
            continue;
        }
        if (last) {
            result.name = std::move(part);
            return result;
        }
        // O_NOFOLLOW: a directory swapped for a link since fstatat opens as the link itself,
        // which the type check below turns away.
        Descriptor next(::openat(result.dir.Get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!next.Valid())
            return fail(errno);
        if (::fstat(next.Get(), &info) != 0)
            return fail(errno);
        if (!S_ISDIR(info.st_mode))
            return fail(S_ISLNK(info.st_mode) ? ELOOP : ENOTDIR);
        result.dir = std::move(next);
        walked = Joined(walked, part);
    }
    return result;
}

} // namespace zz::posix

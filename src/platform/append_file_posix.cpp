#include "platform/append_file.h"

#include "platform/error.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/system_info.h"
#include "platform/text.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace zz {

AppendFile::AppendFile(std::string_view path) : path_(path) {
    const std::string directory = ExtractFileDir(path);
    if (!directory.empty())
        ForceDirs(directory);
    fd_ = ::open(OsPath(path).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd_ < 0)
        throw Exception(Format("Cannot open file %s for appending : %s", path_.c_str(),
                               LastErrorText().c_str()));
}

AppendFile::~AppendFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

void AppendFile::Append(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw Exception(
                Format("Cannot write file %s : %s", path_.c_str(), LastErrorText().c_str()));
        bytes.remove_prefix(size_t(n));
    }
}

} // namespace zz

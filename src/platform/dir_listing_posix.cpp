#include "platform/dir_listing.h"

#include "platform/paths.h"
#include "platform/text.h"
#include "platform/trusted_path_posix.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace zz {

std::vector<DirEntry> ListDirectory(std::string_view directory, std::string_view mask,
                                    const ListOptions& options) {
    std::vector<DirEntry> dots;
    // The names on disk ride along for the tie-break of names that differ only in case.
    std::vector<std::pair<DirEntry, std::string>> entries;
    const std::string osDir = directory.empty() ? std::string(".") : OsPath(directory);
    // A listing decides what is deleted: it must not be led elsewhere by a planted link.
    const posix::ParentDir parent = posix::OpenParent(osDir, true);
    const int fd = parent.error != 0 ? -1
                                     : ::openat(parent.dir.Get(), parent.name.c_str(),
                                                O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(fd), ::closedir);
    if (!dir) {
        ::close(fd);
        return {};
    }
    while (const dirent* found = ::readdir(dir.get())) {
        const std::string_view osName = found->d_name;
        const bool dot = osName == "." || osName == "..";
        if (dot ? !options.includeDotEntries : options.skipHidden && osName.front() == '.')
            continue;
        DirEntry entry;
        entry.name = Utf8ToCp1252(osName);
        if (!MatchesFileMask(entry.name, mask))
            continue;
        struct stat info {};
        if (::fstatat(::dirfd(dir.get()), found->d_name, &info, 0) == 0 ||
            ::fstatat(::dirfd(dir.get()), found->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
            entry.isDirectory = S_ISDIR(info.st_mode);
            entry.size = entry.isDirectory ? 0 : uint64_t(info.st_size);
            entry.modified = info.st_mtime;
        }
        if (dot)
            dots.push_back(std::move(entry));
        else
            entries.emplace_back(std::move(entry), osName);
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        const int order = CompareText(a.first.name, b.first.name);
        return order != 0 ? order < 0 : a.second < b.second;
    });
    std::sort(dots.begin(), dots.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name.size() < b.name.size(); });
    std::vector<DirEntry> result = std::move(dots);
    result.reserve(result.size() + entries.size());
    for (auto& [entry, osName] : entries)
        result.push_back(std::move(entry));
    return result;
}

} // namespace zz

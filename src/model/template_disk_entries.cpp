#include "model/template_disk_entries.h"

#include "platform/dir_listing.h"
#include "platform/file_attributes.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace zz {

std::vector<std::string> ListEntryNames(std::string_view directory, std::string_view mask,
                                        EntryKind kind, bool skipHidden) {
    std::vector<std::string> names;
    // An empty directory would list the working directory, which is never a template folder.
    if (directory.empty())
        return names;
    const std::string prefix = IncludeTrailingPathDelimiter(directory);
    ListOptions options;
    options.skipHidden = skipHidden;
    for (const DirEntry& entry : ListDirectory(directory, mask, options)) {
        if (entry.isDirectory != (kind == EntryKind::Directories))
            continue;
        const std::string path = prefix + entry.name;
        if (entry.isDirectory ? !DirExists(path) : !FileExists(path))
            continue;
        if (skipHidden) {
            const auto attributes = GetDosAttributes(path);
            if (attributes && (*attributes & (kFileAttributeHidden | kFileAttributeSystem)))
                continue;
        }
        names.push_back(entry.name);
    }
    return names;
}

bool SameDiskEntry(std::string_view a, std::string_view b) {
    return OsPath(ExcludeTrailingPathDelimiter(a)) == OsPath(ExcludeTrailingPathDelimiter(b));
}

std::string AsidePath(const std::string& path, int number) {
    // A leading dot hides the name, and its second character is no underscore: neither
    // reading nor the clean-up of stale entries takes it.
    return ExtractFilePath(ExcludeTrailingPathDelimiter(path)) +
           Format(".zizoduz-aside-%d", number);
}

bool MoveAside(const std::string& path, std::string& aside) {
    for (int number = 1;; ++number) {
        aside = AsidePath(path, number);
        if (!FileExists(aside) && !DirExists(aside))
            break;
    }
    return MoveFileReplacing(ExcludeTrailingPathDelimiter(path), aside);
}

} // namespace zz

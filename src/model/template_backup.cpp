#include "model/template_backup.h"

#include "frame/xml_escape.h"
#include "model/base64.h"
#include "model/template_disk_entries.h"
#include "model/template_folders.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <algorithm>

namespace zz {

std::string BackupDateText(const std::tm& date, const std::array<std::string, 12>& months) {
    std::string month = months.at(size_t(std::clamp(date.tm_mon, 0, 11)));
    // The name becomes part of a file name: a separator in it must not open a directory.
    std::replace(month.begin(), month.end(), '/', '-');
    std::replace(month.begin(), month.end(), '\\', '-');
    return Format("%d%s%02d", date.tm_mday, month.c_str(), (date.tm_year + 1900) % 100);
}

std::string ReplaceBackupDate(std::string_view pattern, std::string_view dateText) {
    std::string result;
    size_t at = 0;
    while (at < pattern.size()) {
        if (StartsWithText(pattern.substr(at), kBackupDatePlaceholder)) {
            result += dateText;
            at += kBackupDatePlaceholder.size();
        } else {
            result += pattern[at++];
        }
    }
    return result;
}

std::string FreeBackupPath(std::string_view path) {
    auto taken = [](const std::string& candidate) {
        return FileExists(candidate) || DirExists(candidate);
    };
    std::string result(path);
    if (!taken(result))
        return result;
    const std::string extension = ExtractFileExt(ExtractFileName(path));
    const std::string stem(path.substr(0, path.size() - extension.size()));
    for (int number = 1; number <= kMaxBackupNumber; ++number) {
        result = stem + Format(".%d", number) + extension;
        if (!taken(result))
            break;
    }
    return result;
}

std::string UnlistedTemplateFilesXml(const TOVTemplateFolders& folders) {
    std::string files;
    for (const auto& folder : folders.Folders()) {
        const std::string directory = folder->GetCurrentDirectory();
        if (directory.empty())
            continue; // no directory of its own yet: nothing on disk to lose
        const std::string relative = folder->DiskDirName.empty() ? "" : folder->DiskDirName + "\\";
        for (const std::string& name :
             ListEntryNames(directory, "?_*.txt", EntryKind::Files, false)) {
            const bool held =
                std::any_of(folder->Templates().begin(), folder->Templates().end(),
                            [&name](const auto& item) { return item->FileName == name; });
            if (held)
                continue;
            const std::string bytes = ReadWholeFile(IncludeTrailingPathDelimiter(directory) + name);
            files += "<file name=\"" + XMLEscape(relative + name) + "\"><![CDATA[" +
                     EncodeTemplateData(bytes) + "]]></file>";
        }
    }
    return files.empty() ? files : "<unlisted_files>" + files + "</unlisted_files>";
}

} // namespace zz

#pragma once

#include <array>
#include <ctime>
#include <string>
#include <string_view>

// The backup of a templates directory written before the installer changes it.
namespace zz {

class TOVTemplateFolders;

// The placeholder of a backup path pattern, replaced by the date in any letter case.
inline constexpr std::string_view kBackupDatePlaceholder = "%ts%";
// The most numbered candidates tried beside an existing backup; the last one is overwritten.
inline constexpr int kMaxBackupNumber = 999;

// "dmmmyy": the day without a leading zero, the month's abbreviated name from months
// (January first), the year's last two digits.
std::string BackupDateText(const std::tm& date, const std::array<std::string, 12>& months);
// The pattern with every "%ts%", in any letter case, replaced by dateText.
std::string ReplaceBackupDate(std::string_view pattern, std::string_view dateText);
// path when no entry exists there; otherwise the first of "name.1.ext" to "name.999.ext"
// that does not exist, or "name.999.ext" when all do.
std::string FreeBackupPath(std::string_view path);
// The template files in the folders' directories that the collection does not hold (a
// second file with one number, names that are not read) but that the disk update deletes
// or overwrites as stale: an "unlisted_files" element with one "file" element per file,
// named relative to the templates directory with "\" and carrying the bytes like a
// template; empty when there are none. Readers of template folders skip these elements.
std::string UnlistedTemplateFilesXml(const TOVTemplateFolders& folders);

} // namespace zz

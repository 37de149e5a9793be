#pragma once

#include <string>
#include <string_view>
#include <vector>

// The ini change text of a patch, read the way the merge into ovmain.ini needs it.
namespace zz {

// One key to write into a section of the target ini file.
struct TIniChange {
    std::string Section;
    std::string Key;
    std::string Value;

    bool operator==(const TIniChange&) const = default;
};

// The writes an ini change text asks for, in order: lines split at CR LF, LF or CR and taken
// untrimmed; empty and ";" lines skipped; "[name]" opens a section; other lines before the
// first header dropped; a line's key is the text before its first "=", and lines whose key is
// empty are skipped. A key given twice in a section gets the first value: the text is read like
// an ini file, where the first match wins.
std::vector<TIniChange> ParseIniChanges(std::string_view text);

} // namespace zz

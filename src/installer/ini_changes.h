#pragma once

#include <optional>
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

// A key the merge writes, with the value it had (nothing when it was missing) and the value it
// reads as afterwards.
struct TIniKeyUpdate {
    TIniChange Change;
    std::optional<std::string> OldValue;
    std::string NewValue;

    bool Changes() const { return OldValue != NewValue; }
};

// The text of an ini file after the changes, and what each one does to it.
struct TIniMerge {
    std::string Text;
    std::vector<TIniKeyUpdate> Keys;
};

// Applies the changes in order to the text of the ini file at path, in memory, so that the file
// is replaced once with all of them or not at all. Throws "Unable to write to %s" for a change
// the file could not take without changing other entries.
TIniMerge MergeIniText(std::string text, const std::vector<TIniChange>& changes,
                       const std::string& path);

} // namespace zz

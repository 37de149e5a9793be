#pragma once

#include "installer/ini_changes.h"

#include <string>
#include <string_view>
#include <vector>

// The lines a dry run logs in place of the writes a run would make.
namespace zz {

class TWFFile;

// What a run would do with file, given whether its target exists: "<verb> %s (replaces the file
// there)", "<verb> %s (new file)", or "Would skip %s (written <mode description>)" when its
// overwrite mode holds it back. verb is "Would write" or "Would save".
std::string FileWritePreview(std::string_view verb, const TWFFile& file, bool targetExists);
// The same for the target as it stands on disk now.
std::string FileWritePreview(std::string_view verb, const TWFFile& file);

// The merge of an ini file: "Would create %s" (no file yet), "Would update %s" or "Would leave %s
// unchanged", then one line per key: "  [Section] Key : \"old\" -> \"new\"", "(not set)" for a
// missing old value, "(unchanged)" for a key that keeps its value.
std::vector<std::string> IniMergePreview(const std::string& target, bool fileExists,
                                         const TIniMerge& merge);

} // namespace zz

#pragma once

#include "temp_dir.h"

#include <filesystem>
#include <map>
#include <string>

namespace zz::testing {

// Every entry below root by relative path: a file's bytes, "<dir>" for a directory, or
// "-> target" for a symbolic link. Two equal snapshots mean nothing below root changed.
inline std::map<std::string, std::string> TreeSnapshot(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).string();
        if (entry.is_symlink())
            entries[name] = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            entries[name] = "<dir>";
        else
            entries[name] = ReadBytes(entry.path().string());
    }
    return entries;
}

} // namespace zz::testing

#pragma once

#include "temp_dir.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace zz::testing {

// Every entry below root, sorted: "dir/" for a directory, "dir/file=bytes" for a file. Two
// equal listings mean nothing below root changed.
inline std::vector<std::string> TreeListing(const std::string& root) {
    namespace fs = std::filesystem;
    std::vector<std::string> tree;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).string();
        tree.push_back(entry.is_directory() ? name + "/"
                                            : name + "=" + ReadBytes(entry.path().string()));
    }
    std::sort(tree.begin(), tree.end());
    return tree;
}

} // namespace zz::testing

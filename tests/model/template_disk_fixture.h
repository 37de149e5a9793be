#pragma once

#include "model/template_folders.h"
#include "platform/paths.h"

#include "../support/temp_dir.h"
#include "../support/tree_snapshot.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace zz::testing {

// A templates directory made by hand, and a recycle bin that keeps what it is given in the
// scratch directory (the user's own must not fill up during tests).
class TemplateDiskTest : public ::testing::Test {
protected:
    TemplateDiskTest() {
        scratch.MakeDir("templates");
        scratch.MakeDir("trash");
    }

    // Entries below the templates directory: "a/" a directory, "a/b.txt=text" a file.
    void Make(std::initializer_list<const char*> entries) const {
        for (std::string entry : entries) {
            if (entry.back() == '/') {
                scratch.MakeDir("templates/" + entry);
                continue;
            }
            const size_t equals = entry.find('=');
            std::string name = entry.substr(0, equals);
            std::string text = equals == std::string::npos ? name : entry.substr(equals + 1);
            const size_t slash = name.rfind('/');
            if (slash != std::string::npos)
                scratch.MakeDir("templates/" + name.substr(0, slash));
            scratch.WriteFile("templates/" + name, text);
        }
    }

    // The collection read from the templates directory, deleting into the test's bin.
    std::unique_ptr<TOVTemplateFolders> Load() {
        auto folders = TOVTemplateFolders::CreateFromDir(templates);
        UseTestBin(*folders);
        return folders;
    }
    void UseTestBin(TOVTemplateFolders& folders) {
        folders.RecycleDirectory = [this](std::string_view path) {
            std::error_code error;
            // Found as the file layer finds names, as the real bin does.
            const std::filesystem::path from(OsPath(path));
            std::filesystem::rename(from, scratch / ("trash/" + std::to_string(trashed.size())),
                                    error);
            if (error)
                return false;
            trashed.push_back(from.filename().string());
            return true;
        };
    }

    // Every entry below the templates directory, sorted: "dir/" and "dir/file=text".
    std::vector<std::string> Tree() const { return TreeListing(templates); }

    TempDir scratch;
    const std::string templates = scratch / "templates";
    std::vector<std::string> trashed; // names of the directories given to the bin
};

} // namespace zz::testing

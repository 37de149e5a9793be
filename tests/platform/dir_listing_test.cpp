#include "platform/dir_listing.h"

#include "../support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace zz {
namespace {

TEST(FileMask, WindowsWildcards) {
    struct Case {
        const char* name;
        const char* mask;
        bool matches;
    } cases[] = {
        {"1_Label.txt", "1_*.txt", true},
        {"1_Label.TXT", "1_*.txt", true},
        {"1_.txt", "1_*.txt", true}, // "*" may stand for nothing
        {"1_a.txt.bak", "1_*.txt", false},
        {"11_a.txt", "1_*.txt", false},
        {"7_Sub", "?_*", true},
        {"x_", "?_*", true},
        {"_x", "?_*", false}, // "?" stands for exactly one character
        {"12_x", "?_*", false},
        {"a_b.txt", "?_*.txt", true},
        {"a_b.txtx", "?_*.txt", false},
        {"a_b_c.txt", "?_*_*.txt", true},
        {"readme", "*", true},
        {".svn", "*", true},
        {"", "*", true},
        {"a.txt", "*.txt", true},
        {".txt", "*.txt", true},
        {"atxt", "*.txt", false},
        {"readme", "*.*", true}, // as on Windows, "*.*" is every name
        {"k_1", "k_1.*", true},
        {"k_1.txt", "k_1.*", true},
        {"[a]", "[a]", true}, // brackets are ordinary characters
        {"a", "[a]", false},
        {"\xC9T\xC9", "\xE9t\xE9", false}, // only A to Z fold
        {"\xE9T\xE9", "\xE9t\xE9", true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*c", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " ~ " + c.mask);
        EXPECT_EQ(MatchesFileMask(c.name, c.mask), c.matches);
    }
}

class ListDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.WriteFile("2_c.txt", "22");
        dir_.WriteFile("1_B.TXT", "1");
        dir_.WriteFile("1_a.txt", "333");
        dir_.MakeDir("1_dir");
        dir_.WriteFile("a.txtx");
        dir_.WriteFile(".hidden");
        dir_.MakeDir(".svn");
        dir_.WriteFile("\xE4\xB8\xAD.txt"); // listed as "¿.txt"
        dir_.WriteFile("Zeta");
        dir_.WriteFile("alpha");
        std::filesystem::create_symlink("1_dir", dir_ / "link_to_dir");
    }
    std::vector<std::string> Names(std::string_view mask, const ListOptions& options = {}) {
        std::vector<std::string> names;
        for (const DirEntry& entry : ListDirectory(dir_.Path(), mask, options))
            names.push_back(entry.name);
        return names;
    }
    testing::TempDir dir_;
};

TEST_F(ListDirectoryTest, MasksAndOptions) {
    using NameList = std::vector<std::string>;
    struct Case {
        const char* mask;
        ListOptions options;
        NameList expected; // in order
    } cases[] = {
        {"*",
         {},
         {".hidden", ".svn", "1_a.txt", "1_B.TXT", "1_dir", "2_c.txt", "a.txtx", "alpha",
          "link_to_dir", "Zeta", "\xBF.txt"}},
        {"*",
         {.skipHidden = true},
         {"1_a.txt", "1_B.TXT", "1_dir", "2_c.txt", "a.txtx", "alpha", "link_to_dir", "Zeta",
          "\xBF.txt"}},
        {"*",
         {.includeDotEntries = true, .skipHidden = true},
         {".", "..", "1_a.txt", "1_B.TXT", "1_dir", "2_c.txt", "a.txtx", "alpha", "link_to_dir",
          "Zeta", "\xBF.txt"}},
        {"1_*.txt", {}, {"1_a.txt", "1_B.TXT"}},
        {"?_*", {}, {"1_a.txt", "1_B.TXT", "1_dir", "2_c.txt"}},
        {"?_*.txt", {.includeDotEntries = true}, {"1_a.txt", "1_B.TXT", "2_c.txt"}},
        {"*.txt", {}, {"1_a.txt", "1_B.TXT", "2_c.txt", "\xBF.txt"}},
        {".*", {.includeDotEntries = true}, {".", "..", ".hidden", ".svn"}},
        {"nothing*", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(Names(c.mask, c.options), c.expected);
    }
}

TEST_F(ListDirectoryTest, EntriesCarryTypeAndSize) {
    struct Case {
        const char* name;
        bool isDirectory;
        uint64_t size;
    } cases[] = {
        {"1_a.txt", false, 3}, {"1_B.TXT", false, 1}, {"1_dir", true, 0}, {"link_to_dir", true, 0}};
    const std::vector<DirEntry> entries = ListDirectory(dir_.Path(), "*", {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = std::find_if(entries.begin(), entries.end(),
                                        [&](const DirEntry& e) { return e.name == c.name; });
        ASSERT_NE(found, entries.end());
        EXPECT_EQ(found->isDirectory, c.isDirectory);
        EXPECT_EQ(found->size, c.size);
        EXPECT_GT(found->modified, 0);
    }
}

TEST_F(ListDirectoryTest, DirectoryFoundIgnoringCaseAndMissingDirectory) {
    dir_.WriteFile("1_dir/K_1.txt");
    const std::vector<DirEntry> entries = ListDirectory(dir_ / "1_DIR/", "k_*.txt");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "K_1.txt");
    EXPECT_TRUE(ListDirectory(dir_ / "missing", "*").empty());
    EXPECT_TRUE(ListDirectory(dir_ / "1_a.txt", "*").empty());
}

TEST_F(ListDirectoryTest, NamesDifferingOnlyInCaseKeepAByteOrder) {
    testing::TempDir dir;
    for (const char* name : {"b", "dup", "A", "DUP", "Dup"})
        dir.WriteFile(name);
    std::vector<std::string> names;
    for (const DirEntry& entry : ListDirectory(dir.Path()))
        names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "b", "DUP", "Dup", "dup"}));
}

} // namespace
} // namespace zz

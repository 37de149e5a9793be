#include "platform/paths.h"

#include "../support/temp_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace zz {
namespace {

TEST(Paths, NameParts) {
    struct Case {
        const char* path;
        const char* filePath;
        const char* fileDir;
        const char* fileName;
        const char* fileExt;
    } cases[] = {
        {"/data/ovmain.ini", "/data/", "/data", "ovmain.ini", ".ini"},
        {"/data/sub.d/readme", "/data/sub.d/", "/data/sub.d", "readme", ""},
        {"/data/", "/data/", "/data", "", ""},
        {"/x.txt", "/", "/", "x.txt", ".txt"},
        {"archive.tar.gz", "", "", "archive.tar.gz", ".gz"},
        {"templates/.svn", "templates/", "templates", ".svn", ".svn"},
        {"a\\b.txt", "", "", "a\\b.txt", ".txt"}, // "\" is no separator on disk
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ExtractFilePath(c.path), c.filePath);
        EXPECT_EQ(ExtractFileDir(c.path), c.fileDir);
        EXPECT_EQ(ExtractFileName(c.path), c.fileName);
        EXPECT_EQ(ExtractFileExt(c.path), c.fileExt);
    }
}

TEST(Paths, TrailingDelimiterAndExtensionChanges) {
    struct Case {
        const char* path;
        const char* included;
        const char* excluded;
        const char* withXml;
    } cases[] = {
        {"/data/scripts", "/data/scripts/", "/data/scripts", "/data/scripts.xml"},
        {"/data/scripts/", "/data/scripts/", "/data/scripts", "/data/scripts/.xml"},
        {"/", "/", "/", "/.xml"},
        {"backup/labels_1.txt", "backup/labels_1.txt/", "backup/labels_1.txt",
         "backup/labels_1.xml"},
        {"v1.2/labels", "v1.2/labels/", "v1.2/labels", "v1.2/labels.xml"},
        {"", "", "", ".xml"}, // empty stays empty: never the root
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IncludeTrailingPathDelimiter(c.path), c.included);
        EXPECT_EQ(ExcludeTrailingPathDelimiter(c.path), c.excluded);
        EXPECT_EQ(ChangeFileExt(c.path, ".xml"), c.withXml);
    }
}

TEST(Paths, DocumentNamesUseBackslashes) {
    EXPECT_EQ(DocumentNameToNative("%CLIENTDIR%\\sub\\x.dll"), "%CLIENTDIR%/sub/x.dll");
    EXPECT_EQ(NativeToDocumentName("lib/util/a.js"), "lib\\util\\a.js");
    EXPECT_EQ(NativeToDocumentName(DocumentNameToNative("a\\b\\c")), "a\\b\\c");
}

TEST(Paths, LexicalNormalFormAndContainment) {
    const struct {
        const char* path;
        const char* normal;
        bool insideApps; // below /home/ann/apps
    } cases[] = {
        {"/home/ann/apps/Help", "/home/ann/apps/Help", true},
        {"/home/ann/apps/./sub//Help", "/home/ann/apps/sub/Help", true},
        {"/home/ann/apps/sub/../Help", "/home/ann/apps/Help", true},
        {"/home/ann/apps/../Help", "/home/ann/Help", false},
        {"/home/ann/apps/../../../../../etc/passwd", "/etc/passwd", false},
        {"/home/ann/apps", "/home/ann/apps", false},
        {"/home/ann/apps/", "/home/ann/apps", false},
        {"/home/ann/apps2/Help", "/home/ann/apps2/Help", false},
        {"/home/ann/apps./Help", "/home/ann/apps./Help", false},
        {"C:/Orvento/Help", "C:/Orvento/Help", false},
        {"//server/share/Help", "/server/share/Help", false},
        {"apps/../../x", "../x", false},
        {"a/..", ".", false},
        {"", ".", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(LexicallyNormal(c.path), c.normal);
        EXPECT_EQ(LiesInside(c.path, "/home/ann/apps/"), c.insideApps);
    }
    EXPECT_FALSE(LiesInside("/x", "")) << "an unknown folder holds nothing";
}

// A directory tree whose names differ from the spellings the program asks for.
class OsPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.WriteFile("ovmain.ini");
        dir_.MakeDir("Templates/1_Main");
        dir_.WriteFile("Templates/1_Main/1_a.txt");
        dir_.MakeDir("dup");
        dir_.MakeDir("Dup");
        dir_.MakeDir("DUP");
        dir_.WriteFile("Caf\xC3\xA9");      // Café
        dir_.WriteFile("\xE4\xB8\xAD.txt"); // a character Windows-1252 lacks
        dir_.WriteFile("\xE9t\xE9.txt");    // a Latin-1 name that is not UTF-8
    }
    testing::TempDir dir_;
};

TEST_F(OsPathTest, MatchesExistingEntriesIgnoringAsciiCase) {
    struct Case {
        const char* asked;    // Windows-1252, relative to the scratch directory
        const char* expected; // UTF-8 on disk
    } cases[] = {
        {"ovmain.ini", "ovmain.ini"},
        {"OVMAIN.INI", "ovmain.ini"},
        {"templates/1_MAIN/1_A.TXT", "Templates/1_Main/1_a.txt"},
        {"TEMPLATES/", "Templates/"},
        {"TEMPLATES/new dir/New.txt", "Templates/new dir/New.txt"}, // created as spelled
        {"templates/1_main/2_NEW.txt", "Templates/1_Main/2_NEW.txt"},
        {"dup", "dup"},                     // an exact spelling wins
        {"dUP", "DUP"},                     // else the first in byte order
        {"Caf\xE9", "Caf\xC3\xA9"},         // exact after conversion
        {"CAF\xE9", "Caf\xC3\xA9"},         // ASCII letters fold, é stays
        {"CAF\xC9", "CAF\xC3\x89"},         // É is not é: no match, kept as spelled
        {"\xBF.TXT", "\xE4\xB8\xAD.txt"},   // the listed name opens the entry again
        {"\xBFT\xBF.txt", "\xE9t\xE9.txt"}, // so does one that is not UTF-8
        {"OVMAIN.INI/x", "ovmain.ini/x"},   // nothing below a file
        {"Templates//1_MAIN", "Templates//1_Main"},
        {"templates/../OVMAIN.ini", "Templates/../ovmain.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(OsPath(dir_.Path() + "/" + c.asked), dir_ / c.expected);
    }
}

TEST_F(OsPathTest, ResolvesRelativePathsFromTheCurrentDirectory) {
    const std::string saved = std::filesystem::current_path();
    ASSERT_EQ(::chdir(dir_.Path().c_str()), 0);
    EXPECT_EQ(OsPath("OVMAIN.INI"), "ovmain.ini");
    EXPECT_EQ(OsPath("TEMPLATES/1_main"), "Templates/1_Main");
    EXPECT_EQ(OsPath("./TEMPLATES"), "./Templates");
    EXPECT_EQ(OsPath("missing/X"), "missing/X");
    ASSERT_EQ(::chdir(saved.c_str()), 0);
}

TEST(OsPath, ConvertsWindows1252ToUtf8) {
    EXPECT_EQ(OsPath(""), "");
    EXPECT_EQ(OsPath("/nonexistent-zz/\x80 \xE9.txt"), "/nonexistent-zz/\xE2\x82\xAC \xC3\xA9.txt");
}

} // namespace
} // namespace zz

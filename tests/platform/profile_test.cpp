#include "../support/temp_dir.h"
#include "platform/error.h"
#include "platform/profile.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace zz {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::WriteBytes;

TEST(ProfileText, ReadsWithTheWindowsRules) {
    struct Case {
        const char* text;
        const char* section;
        const char* key;
        const char* expected; // "<def>": the default is returned
    } cases[] = {
        {"  [ A ]  \r\n  k = v  \r\n", "a", "K", "v"},              // blanks before "[" and the key
        {"[A] trailing text\r\nk=v\r\n", "A", "k", "v"},            // text after the "]"
        {"[A]\r\nk=v ; c\r\n", "A", "k", "v ; c"},                  // ";" is no comment mid-line
        {"[A]\r\n  ;k=v\r\n", "A", ";k", "<def>"},                  // ... but is one at line start
        {"[A]\r\nk=a=b\r\n", "A", "k", "a=b"},                      // "=" inside the value
        {"[A]\r\nk   =v\r\n", "A", "k", "v"},                       // trailing spaces of the key
        {"[A]\r\nk=\r\n", "A", "k", ""},                            // empty value is no default
        {"[A]\r\nk\r\n", "A", "k", "<def>"},                        // no "=": not a key
        {"[A]\nj=1\nk=v\n", "A", "k", "v"},                         // LF line ends
        {"[A]\rj=1\rk=v\r", "A", "k", "v"},                         // CR line ends
        {"[A]\r\nk=v", "A", "k", "v"},                              // no final line break
        {"k=v\r\n[A]\r\n", "", "k", "<def>"},                       // before the first section
        {"[]\r\nk=v\r\n", "", "k", "v"},                            // the empty section name
        {"[A\r\nk=v\r\n", "A", "k", "<def>"},                       // a header without "]"
        {"[A]\r\n[B\r\nk=v\r\n", "A", "k", "v"},                    // ... stays in the section
        {"[A]\r\nk=1\r\n[a]\r\nk=2\r\nj=3\r\n", "A", "j", "<def>"}, // first copy only
        {"[A]\r\nk=1\r\nK=2\r\n", "A", "k", "1"},                   // first matching key
        {"[A]\r\nk=\"a b\"\r\n", "A", "k", "a b"},                  // quote pair removed
        {"[A]\r\nk='a b'\r\n", "A", "k", "a b"},
        {"[A]\r\nk=\"a b'\r\n", "A", "k", "\"a b'"}, // ends must match
        {"[A]\r\nk=\"\r\n", "A", "k", "\""},         // one quote is no pair
        {"[A]\r\nk=\"\"\r\n", "A", "k", ""},
        {"[A]\r\nk= \" x \" \r\n", "A", "k", " x "}, // trimmed, then unquoted
        {"[\xC9]\r\nk=v\r\n", "\xE9", "k", "<def>"}, // only A to Z fold
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string expected = std::string(c.expected) == "<def>" ? "def" : c.expected;
        EXPECT_EQ(ReadProfileText(c.text, c.section, c.key, "def"), expected);
    }
}

TEST(ProfileText, DefaultLosesTrailingBlanksAndQuotes) {
    EXPECT_EQ(ReadProfileText("", "A", "k", "  d  "), "  d");
    EXPECT_EQ(ReadProfileText("", "A", "k", "\"d\""), "d");
}

TEST(ProfileText, WriteKeepsEveryOtherLineByteForByte) {
    struct Case {
        const char* name;
        const char* text;
        const char* section;
        const char* key;
        const char* value;
        const char* expected;
    } cases[] = {
        {"replace keeps the file's spelling", "[A]\r\nKey=old\r\nz=1\r\n", "a", "KEY", "new",
         "[A]\r\nKey=new\r\nz=1\r\n"},
        {"replace drops the blanks of the old line", "[A]\r\n  key = old  \r\n", "A", "key", "new",
         "[A]\r\nkey=new\r\n"},
        {"replace keeps an LF line end", "[A]\nk=1\nj=2\n", "A", "k", "9", "[A]\nk=9\nj=2\n"},
        {"replace on the last line without break", "[A]\r\nk=1", "A", "k", "2", "[A]\r\nk=2"},
        {"add after the last non-blank line", "[A]\r\nk=1\r\n\r\n\r\n[B]\r\n", "A", "n", "v",
         "[A]\r\nk=1\r\nn=v\r\n\r\n\r\n[B]\r\n"},
        {"a comment is non-blank", "[A]\r\nk=1\r\n;c\r\n\r\n[B]\r\n", "A", "n", "v",
         "[A]\r\nk=1\r\n;c\r\nn=v\r\n\r\n[B]\r\n"},
        {"add under a lone header", "[A]", "A", "n", "v", "[A]\r\nn=v\r\n"},
        {"add after a last line without break", "[A]\r\nk=1", "A", "n", "v",
         "[A]\r\nk=1\r\nn=v\r\n"},
        {"add to the first copy", "[A]\r\nk=1\r\n[B]\r\n[a]\r\nn=0\r\n", "A", "n", "v",
         "[A]\r\nk=1\r\nn=v\r\n[B]\r\n[a]\r\nn=0\r\n"},
        {"a key of the second copy is not replaced", "[A]\r\nk=1\r\n[A]\r\nj=2\r\n", "A", "j", "3",
         "[A]\r\nk=1\r\nj=3\r\n[A]\r\nj=2\r\n"},
        {"append a section", "[A]\r\nk=1\r\n", "New", "n", "v", "[A]\r\nk=1\r\n[New]\r\nn=v\r\n"},
        {"append after a missing final break", "[A]\r\nk=1", "New", "n", "v",
         "[A]\r\nk=1\r\n[New]\r\nn=v\r\n"},
        {"append to an LF file", "[A]\nk=1\n", "New", "n", "v", "[A]\nk=1\n[New]\r\nn=v\r\n"},
        {"append after blank lines", "[A]\r\n\r\n\r\n", "New", "n", "v",
         "[A]\r\n\r\n\r\n[New]\r\nn=v\r\n"},
        {"empty text", "", "New", "n", "v", "[New]\r\nn=v\r\n"},
        {"names are trimmed", "", "  New  ", " n ", "v", "[New]\r\nn=v\r\n"},
        {"the value is written as given", "", "S", "k", " \"a\" ", "[S]\r\nk= \"a\" \r\n"},
        {"a comment is not the key", "[A]\r\n;k=1\r\n", "A", "k", "2", "[A]\r\n;k=1\r\nk=2\r\n"},
        {"a key before any section is untouched", "k=1\r\n[A]\r\n", "A", "k", "2",
         "k=1\r\n[A]\r\nk=2\r\n"},
        {"a header without ] is no section", "[A]\r\n[B\r\nx=1\r\n", "B", "x", "2",
         "[A]\r\n[B\r\nx=1\r\n[B]\r\nx=2\r\n"},
        {"CR line ends", "[A]\rk=1\r[B]\rj=1\r", "A", "n", "v", "[A]\rk=1\rn=v\r\n[B]\rj=1\r"},
        {"a byte order mark is kept", "\xEF\xBB\xBF[A]\r\nk=1\r\n", "A", "k", "2",
         "\xEF\xBB\xBF[A]\r\nk=2\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto written = WriteProfileText(c.text, c.section, c.key, c.value);
        ASSERT_TRUE(written.has_value());
        EXPECT_EQ(*written, c.expected);
    }
}

TEST(ProfileText, RefusesEntriesThatWouldChangeOtherEntries) {
    struct Case {
        const char* section;
        const char* key;
        std::string value;
    } cases[] = {
        {"A", "k", "a\r\n[B]\r\nx=1"},
        {"A", "k", "a\nb"},
        {"A", "k", std::string("a\0b", 3)},
        {"A\rB", "k", "v"},
        {"A", "k\nj", "v"},
        {"A", "a=b", "v"},
        {"A", "[B]x", "v"},
        {"A", "[B", "x]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_FALSE(WriteProfileText("[A]\r\nk=1\r\n", c.section, c.key, c.value).has_value());
    }
}

TEST(ProfileText, LargeTextsAreHandledInOnePass) {
    std::string text;
    for (int i = 0; i < 50000; ++i)
        text += "[S" + std::to_string(i) + "]\r\nkey=value " + std::to_string(i) + "\r\n\r\n";
    EXPECT_EQ(ReadProfileText(text, "S49999", "KEY", "def"), "value 49999");
    const auto written = WriteProfileText(text, "S49999", "new", "v");
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, text.substr(0, text.size() - 2) + "new=v\r\n\r\n");
}

class ProfileFile : public ::testing::Test {
protected:
    testing::TempDir dir_;
};

TEST_F(ProfileFile, MissingFileReadsDefaultsAndIsCreatedOnWrite) {
    const std::string path = dir_ / "ovmain.ini";
    EXPECT_EQ(ReadProfileString(path, "Orvento", "DBLocation", "C:\\"), "C:\\");
    WriteProfileString(path, "Orvento", "DBLocation", "D:\\data\\");
    EXPECT_EQ(ReadBytes(path), "[Orvento]\r\nDBLocation=D:\\data\\\r\n");
    EXPECT_EQ(ReadProfileString(path, "orvento", "dblocation", ""), "D:\\data\\");
    // Nothing but the file itself is left in the directory.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.Path()), fs::directory_iterator()), 1);
}

TEST_F(ProfileFile, UnreadablePathsReadAsMissing) {
    EXPECT_EQ(ReadProfileString(dir_.Path(), "A", "k", "def"), "def");
    EXPECT_EQ(ReadProfileString(dir_ / "no/such/file.ini", "A", "k", "def"), "def");
}

TEST_F(ProfileFile, WriteFailuresAreReported) {
    const std::string inMissingDir = dir_ / "missing/ovmain.ini";
    try {
        WriteProfileString(inMissingDir, "A", "k", "v");
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + inMissingDir);
    }
    const std::string readOnly = dir_ / "readonly.ini";
    WriteBytes(readOnly, "[A]\r\nk=1\r\n");
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_THROW(WriteProfileString(readOnly, "A", "k", "2"), Exception);
    EXPECT_EQ(ReadBytes(readOnly), "[A]\r\nk=1\r\n");
    EXPECT_THROW(WriteProfileString(dir_ / "x.ini", "A", "k", "a\r\nb"), Exception);
    EXPECT_FALSE(fs::exists(dir_ / "x.ini"));
}

TEST_F(ProfileFile, WriteKeepsPermissionsAndFollowsLinks) {
    const std::string real = dir_ / "real.ini";
    WriteBytes(real, "[A]\r\nk=1\r\n");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const std::string link = dir_ / "link.ini";
    fs::create_symlink(real, link);
    WriteProfileString(link, "A", "k", "2");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(real), "[A]\r\nk=2\r\n");
    EXPECT_EQ(fs::status(real).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(ProfileFile, PathsAreWindows1252) {
    WriteProfileString(dir_ / "caf\xE9.ini", "A", "k", "v");
    EXPECT_TRUE(fs::exists(dir_ / "caf\xC3\xA9.ini"));
    EXPECT_EQ(ReadProfileString(dir_ / "caf\xE9.ini", "A", "k", ""), "v");
}

} // namespace
} // namespace zz

#include "../support/temp_dir.h"
#include "platform/error.h"
#include "platform/profile.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace zz {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::WriteBytes;

struct Entry {
    const char* section;
    const char* key;
    const char* value;
};

// Many writes on one editor give what the one-entry functions give write after write.
TEST(ProfileEditor, WritesAsWriteProfileTextDoesOneAfterAnother) {
    const char* texts[] = {
        "",
        "\xEF\xBB\xBF",
        "[A]\r\nk=1\r\n\r\n[B]\r\n; note\r\nx = \"q\"\r\n\r\n",
        "loose=1\n[A]\nk=1\n[a]\nk=2\nm=3",
        "[A]\rk=1\r; last",
        "[A] tail\r\n  k  =  1  \r\nk=2\r\n[B]\r\n",
        "\xEF\xBB\xBF[A]\r\nk=1",
        "no section at all",
    };
    const std::vector<Entry> writes = {
        {"A", "k", "9"},    {"a", "K", "9"},     {"A", "new", "n"}, {"A", "new", "m"},
        {"B", "x", "q"},    {"B", "x", "\"q\""}, {"C", "c", "1"},   {"c", "d", " 2 "},
        {"A", ";c", "x"},   {"A", ";c", "y"},    {"A", "", "e"},    {"", "k", "v"},
        {"A", "a\nb", "x"}, {"A", "k=", "x"},    {"A", "[k", "]"},  {"A", "k", "1\0"},
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        ProfileEditor editor(text);
        std::string expected = text;
        for (const Entry& write : writes) {
            SCOPED_TRACE(std::string(write.section) + "/" + write.key + "=" + write.value);
            const auto written = WriteProfileText(expected, write.section, write.key, write.value);
            EXPECT_EQ(editor.Write(write.section, write.key, write.value), written.has_value());
            if (written)
                expected = *written;
            EXPECT_EQ(editor.Text(), expected);
            for (const Entry& read : writes)
                EXPECT_EQ(editor.Find(read.section, read.key),
                          FindProfileText(expected, read.section, read.key));
        }
    }
}

TEST(ProfileText, AWriteThatChangesNothingKeepsTheLine) {
    const struct {
        const char* text;
        const char* value;
        const char* expected;
    } cases[] = {
        {"[A]\r\nk = v\r\n", "v", "[A]\r\nk = v\r\n"},
        {"[A]\r\n  K=v \t\r\n", " v ", "[A]\r\n  K=v \t\r\n"},
        {"[A]\r\nk = v\r\n", "w", "[A]\r\nk=w\r\n"},
        {"[A]\r\nk = \"v\"\r\n", "v", "[A]\r\nk=v\r\n"}, // the stored text differs
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WriteProfileText(c.text, "a", "k", c.value), c.expected);
        ProfileEditor editor(c.text);
        ASSERT_TRUE(editor.Write("a", "k", c.value));
        EXPECT_EQ(editor.Text(), c.expected);
    }
}

// The bytes of a UTF-16LE file with its byte-order mark, written out independently of the
// program's own converters.
std::string Utf16File(std::u16string_view text) {
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : text) {
        bytes += char(unit & 0xFF);
        bytes += char(unit >> 8);
    }
    return bytes;
}

TEST(ProfileText, Utf16FilesAreReadAndWrittenAsUtf16) {
    // Greek and a character outside the Basic Multilingual Plane are not Windows-1252.
    const std::string file = Utf16File(u"[Orvento]\r\nDBLocation = C:\\d\u00E9p\u00F4t\r\n"
                                       u"Note=\u03A9 \U0001F600\r\n\r\n[Other]\r\nk=1\r\n");
    EXPECT_EQ(ReadProfileText(file, "orvento", "dblocation", "def"), "C:\\d\xE9p\xF4t");
    EXPECT_EQ(ReadProfileText(file, "Orvento", "Missing", "def"), "def");
    EXPECT_EQ(ReadProfileText(file, "Other", "k", "def"), "1");

    const struct {
        Entry write;
        std::u16string expected;
    } cases[] = {
        {{"Orvento", "DBLocation", "D:\\\x80"},
         u"[Orvento]\r\nDBLocation=D:\\\u20AC\r\nNote=\u03A9 \U0001F600\r\n\r\n[Other]\r\nk=1\r\n"},
        {{"Orvento", "New", "\xE9"},
         u"[Orvento]\r\nDBLocation = C:\\d\u00E9p\u00F4t\r\nNote=\u03A9 \U0001F600\r\nNew=\u00E9"
         u"\r\n\r\n[Other]\r\nk=1\r\n"},
        {{"Caf\xE9", "k", "v"},
         u"[Orvento]\r\nDBLocation = C:\\d\u00E9p\u00F4t\r\nNote=\u03A9 \U0001F600\r\n\r\n"
         u"[Other]\r\nk=1\r\n[Caf\u00E9]\r\nk=v\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.write.key);
        const auto written = WriteProfileText(file, c.write.section, c.write.key, c.write.value);
        ASSERT_TRUE(written.has_value());
        EXPECT_EQ(*written, Utf16File(c.expected));
        ProfileEditor editor(file);
        ASSERT_TRUE(editor.Write(c.write.section, c.write.key, c.write.value));
        EXPECT_EQ(editor.Text(), Utf16File(c.expected));
        EXPECT_EQ(editor.Find(c.write.section, c.write.key), c.write.value);
    }
    EXPECT_EQ(WriteProfileText(file, "Other", "k", "1"), file) << "nothing to change";
}

TEST(ProfileText, Utf16FilesThatCannotBeWrittenBackAreLeftAlone) {
    std::string unpaired = Utf16File(u"[A]\r\nk=1\r\nx=");
    unpaired += std::string("\x00\xD8", 2); // a high surrogate with nothing after it
    std::string odd = Utf16File(u"[A]\r\nk=1\r\n") + "x";
    for (const std::string& file : {unpaired, odd}) {
        EXPECT_EQ(ReadProfileText(file, "A", "k", "def"), "1");
        EXPECT_FALSE(WriteProfileText(file, "A", "k", "2").has_value());
        ProfileEditor editor(file);
        EXPECT_FALSE(editor.Write("A", "k", "2"));
        EXPECT_EQ(editor.Text(), file);
    }
}

class ProfileFileEdits : public ::testing::Test {
protected:
    testing::TempDir dir_;
};

TEST_F(ProfileFileEdits, Utf16FileRoundTripsByteForByte) {
    const std::string path = dir_ / "ovmain.ini";
    const std::string before = Utf16File(u"; \u00C9tat\r\n[Orvento]\r\nLabelsDir=L\r\n");
    WriteBytes(path, before);
    EXPECT_EQ(ReadProfileString(path, "Orvento", "LabelsDir", "def"), "L");
    WriteProfileString(path, "Orvento", "LabelsDir", "M");
    EXPECT_EQ(ReadBytes(path), Utf16File(u"; \u00C9tat\r\n[Orvento]\r\nLabelsDir=M\r\n"));
    WriteProfileString(path, "Orvento", "LabelsDir", "L");
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(ProfileFileEdits, NoChangeOnAReadOnlyFileSucceedsWithoutWriting) {
    const std::string path = dir_ / "readonly.ini";
    WriteBytes(path, "[A]\r\nk = 1\r\n");
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
    const auto modified = fs::last_write_time(path);
    EXPECT_NO_THROW(WriteProfileString(path, "a", "K", "1"));
    EXPECT_EQ(ReadBytes(path), "[A]\r\nk = 1\r\n");
    EXPECT_EQ(fs::last_write_time(path), modified);
}

} // namespace
} // namespace zz

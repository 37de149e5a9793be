#include "platform/error.h"
#include "platform/reg_file.h"
#include "platform/utf16.h"

#include <gtest/gtest.h>

namespace zz {
namespace {

const std::string kHeader = "Windows Registry Editor Version 5.00\r\n\r\n";

// UTF-16LE string data with its terminating NUL, from UTF-8 text.
std::string Sz(std::string_view utf8) {
    return Utf16ToLeBytes(Utf8ToUtf16(utf8) + u'\0');
}

std::vector<std::string> KeyPaths(const RegFile& file) {
    std::vector<std::string> paths;
    for (const RegFile::Key& key : file.Keys())
        paths.push_back(key.path);
    return paths;
}

std::string ParseError(const std::string& text, std::string_view root = {}) {
    try {
        RegFile::Parse(text, "store.reg", root);
    } catch (const Exception& error) {
        return error.what();
    }
    return "(parsed)";
}

TEST(RegFile, ReadsWhatTheRegistryEditorWrites) {
    const RegFile file =
        RegFile::Parse(kHeader + "; exported settings\r\n"
                                 "[HKEY_CURRENT_USER\\Software\\Maker]\r\n"
                                 "@=\"default text\"\r\n"
                                 "\"Path\"=\"C:\\\\Program Files\\\\Orvento\\\\\"\r\n"
                                 "\"Quote\"=\"say \\\"hi\\\"\"\r\n"
                                 "\"Lone\"=\"a\\b\"\r\n"
                                 "\"Count\"=dword:0000002a\r\n"
                                 "\"Short\"=dword:7\r\n"
                                 "\"Blob\"=hex:de,ad,BE,ef\r\n"
                                 "\"Expand\"=hex(2):25,00,54,00,25,00,00,00\r\n"
                                 "\"None\"=hex(0):\r\n"
                                 "\"Multi\"=hex(7):61,00,00,00,00,00\r\n"
                                 "\"Big\"=hex(b):01,00,00,00,00,00,00,00\r\n"
                                 "\"Long\"=hex:00,01,02,03,\\\r\n"
                                 "  04,05,\\\r\n"
                                 "\t06\r\n"
                                 "  \"Spaced\" = \"x\"  \r\n"
                                 "\r\n"
                                 "[HKEY_CURRENT_USER\\Software\\Maker\\Sub]\r\n"
                                 "\"@\"=\"named at\"\r\n",
                       "store.reg");
    const std::string maker = "HKEY_CURRENT_USER\\Software\\Maker";
    const struct Case {
        std::string key;
        const char* name;
        RegistryValue expected;
    } cases[] = {
        {maker, "", {kRegSz, Sz("default text")}},
        {maker, "Path", {kRegSz, Sz("C:\\Program Files\\Orvento\\")}},
        {maker, "Quote", {kRegSz, Sz("say \"hi\"")}},
        {maker, "Lone", {kRegSz, Sz("a\\b")}},
        {maker, "Count", {kRegDword, std::string("\x2a\0\0\0", 4)}},
        {maker, "Short", {kRegDword, std::string("\x07\0\0\0", 4)}},
        {maker, "Blob", {kRegBinary, "\xde\xad\xbe\xef"}},
        {maker, "Expand", {kRegExpandSz, Sz("%T%")}},
        {maker, "None", {kRegNone, ""}},
        {maker, "Multi", {kRegMultiSz, std::string("a\0\0\0\0\0", 6)}},
        {maker, "Big", {kRegQword, std::string("\1\0\0\0\0\0\0\0", 8)}},
        {maker, "Long", {kRegBinary, std::string("\0\1\2\3\4\5\6", 7)}},
        {maker, "Spaced", {kRegSz, Sz("x")}},
        {maker + "\\Sub", "@", {kRegSz, Sz("named at")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RegistryValue* value = file.FindValue(c.key, c.name);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(*value, c.expected);
    }
    EXPECT_EQ(file.FindValue(maker + "\\Sub", ""), nullptr); // "@" in quotes is a name
}

TEST(RegFile, NamesAreCaseBlind) {
    const RegFile file =
        RegFile::Parse(kHeader + "[HKEY_CURRENT_USER\\Software\\Maker]\r\n\"Path\"=\"p\"\r\n"
                                 "[hkey_current_user\\SOFTWARE\\maker]\r\n\"PATH\"=\"q\"\r\n",
                       "store.reg");
    EXPECT_EQ(file.Keys().size(), 1u); // the second section adds to the first
    const RegistryValue* value = file.FindValue("HKEY_CURRENT_USER\\software\\MAKER", "path");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, (RegistryValue{kRegSz, Sz("q")}));
    EXPECT_EQ(file.Keys()[0].values[0].name, "Path"); // first spelling kept
    EXPECT_TRUE(file.KeyExists("HKEY_CURRENT_USER\\SOFTWARE"));
    EXPECT_FALSE(file.KeyExists("HKEY_CURRENT_USER\\Soft"));
}

TEST(RegFile, AppliesDeletionsInOrder) {
    const RegFile file = RegFile::Parse(kHeader + "[HKEY_CURRENT_USER\\A]\r\n"
                                                  "\"keep\"=\"1\"\r\n"
                                                  "\"drop\"=\"2\"\r\n"
                                                  "[HKEY_CURRENT_USER\\A\\B]\r\n"
                                                  "\"x\"=\"3\"\r\n"
                                                  "[HKEY_CURRENT_USER\\C]\r\n"
                                                  "[HKEY_CURRENT_USER\\C\\D]\r\n"
                                                  "\"y\"=\"4\"\r\n"
                                                  "[-HKEY_CURRENT_USER\\c]\r\n"
                                                  "\"skipped\"=\"5\"\r\n"
                                                  "[HKEY_CURRENT_USER\\A]\r\n"
                                                  "\"DROP\"=-\r\n",
                                        "store.reg");
    EXPECT_EQ(KeyPaths(file),
              (std::vector<std::string>{"HKEY_CURRENT_USER\\A", "HKEY_CURRENT_USER\\A\\B"}));
    EXPECT_NE(file.FindValue("HKEY_CURRENT_USER\\A", "keep"), nullptr);
    EXPECT_EQ(file.FindValue("HKEY_CURRENT_USER\\A", "drop"), nullptr);
    EXPECT_FALSE(file.KeyExists("HKEY_CURRENT_USER\\C\\D"));
}

TEST(RegFile, ReadsEveryEncodingTheEditorsUse) {
    const std::string utf8Body =
        "[HKEY_CURRENT_USER\\K]\r\n\"Name\"=\"caf\xC3\xA9 \xE2\x82\xAC\"\r\n";
    const std::u16string utf16 =
        Utf8ToUtf16("Windows Registry Editor Version 5.00\r\n\r\n" + utf8Body);
    const struct Case {
        const char* what;
        std::string bytes;
        std::string expandData; // hex(2) bytes as the file holds them
    } cases[] = {
        {"UTF-16LE with byte-order mark", "\xFF\xFE" + Utf16ToLeBytes(utf16), "25,00,78,00,00,00"},
        {"UTF-8", kHeader + utf8Body, "25,00,78,00,00,00"},
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBF" + kHeader + utf8Body, "25,00,78,00,00,00"},
        {"Windows-1252, version 4",
         "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n\"Name\"=\"caf\xE9 \x80\"\r\n", "25,78,00"},
        {"LF line ends",
         "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"Name\"=\"caf\xC3\xA9 \xE2\x82\xAC\"\n", "25,78,00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = c.bytes;
        if (bytes.starts_with("\xFF\xFE"))
            bytes += Utf16ToLeBytes(Utf8ToUtf16("\"Exp\"=hex(2):" + c.expandData + "\r\n"));
        else
            bytes += "\"Exp\"=hex(2):" + c.expandData + "\r\n";
        const RegFile file = RegFile::Parse(bytes, "store.reg");
        const RegistryValue* name = file.FindValue("HKEY_CURRENT_USER\\K", "Name");
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->data, Sz("caf\xC3\xA9 \xE2\x82\xAC"));
        const RegistryValue* expand = file.FindValue("HKEY_CURRENT_USER\\K", "Exp");
        ASSERT_NE(expand, nullptr);
        EXPECT_EQ(expand->data, Sz("%x")); // version 4 string data is widened
    }
}

TEST(RegFile, EmptyFileIsAnEmptyRoot) {
    EXPECT_TRUE(RegFile::Parse("", "store.reg").Keys().empty());
    EXPECT_TRUE(RegFile::Parse("\r\n  \r\n", "store.reg").Keys().empty());
    EXPECT_TRUE(RegFile::Parse("REGEDIT4", "store.reg").Keys().empty());
}

TEST(RegFile, DamagedFilesAreReportedWithFileAndLine) {
    const std::string key = "[HKEY_CURRENT_USER\\K]\r\n";
    const struct Case {
        std::string text;
        int line;
    } cases[] = {
        {"Windows Registry Editor Version 4.00\r\n", 1},
        {kHeader + "[HKEY_CURRENT_USER\\K\r\n", 3},
        {kHeader + "\"a\"=\"b\"\r\n", 3},
        {kHeader + key + "\"a\"=\"unterminated\r\n", 4},
        {kHeader + key + "\"a=\"b\"\r\n", 4},
        {kHeader + key + "\"a\" \"b\"\r\n", 4},
        {kHeader + key + "\"a\"=\"b\" trailing\r\n", 4},
        {kHeader + key + "\"a\"=dword:123456789\r\n", 4},
        {kHeader + key + "\"a\"=dword:\r\n", 4},
        {kHeader + key + "\"a\"=dword:xyz\r\n", 4},
        {kHeader + key + "\"a\"=hex:1g\r\n", 4},
        {kHeader + key + "\"a\"=hex:123\r\n", 4},
        {kHeader + key + "\"a\"=hex:01,,02\r\n", 4},
        {kHeader + key + "\"a\"=hex:01,\r\n", 4},
        {kHeader + key + "\"a\"=hex(zz):00\r\n", 4},
        {kHeader + key + "\"a\"=hex(2:00\r\n", 4},
        {kHeader + key + "\"a\"=str:x\r\n", 4},
        {kHeader + key + "\"a\"=hex:01,\\\r\n  02,\\\r\n", 5},
        {kHeader + key + "\"a\"=hex:01,\\\r\n  zz\r\n", 5},
        {kHeader + key + "loose text\r\n", 4},
        {kHeader + "[HKEY_CURRENT_USER\\a\\\\b]\r\n", 3},
        {kHeader + "[HKEY_CURRENT_USER\\a\\]\r\n", 3},
        {kHeader + "[]\r\n", 3},
        {kHeader + "[HKEY_NOWHERE\\a]\r\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string message = ParseError(c.text);
        EXPECT_TRUE(message.starts_with("Damaged registry file store.reg, line " +
                                        std::to_string(c.line) + ": "))
            << message;
    }
}

TEST(RegFile, KeysOfAnotherRootAreRefused) {
    const std::string text = kHeader + "[HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n";
    EXPECT_NE(ParseError(text, "HKEY_CURRENT_USER").find("line 3"), std::string::npos);
    EXPECT_EQ(ParseError(text, "HKEY_LOCAL_MACHINE"), "(parsed)");
}

TEST(RegFile, WritesVersion5Text) {
    RegFile file;
    const std::string key = "HKEY_CURRENT_USER\\Software\\Maker";
    file.SetValue(key, "", RegistryValue{kRegSz, Sz("d")});
    file.SetValue(key, "Pa\"th", RegistryValue{kRegSz, Sz("C:\\x\\")});
    file.SetValue(key, "Count", MakeRegistryDword(42));
    file.SetValue(key, "Minus", MakeRegistryDword(0xFFFFFFFF));
    file.SetValue(key, "Blob", RegistryValue{kRegBinary, "\x01\xAB"});
    file.SetValue(key, "Exp", RegistryValue{kRegExpandSz, Sz("%")});
    file.SetValue(key, "Empty", RegistryValue{kRegNone, ""});
    file.SetValue(key, "Text", RegistryValue{kRegSz, Sz("\xC3\xA9")});
    EXPECT_EQ(file.Serialize(), "Windows Registry Editor Version 5.00\r\n"
                                "\r\n"
                                "[HKEY_CURRENT_USER\\Software\\Maker]\r\n"
                                "@=\"d\"\r\n"
                                "\"Pa\\\"th\"=\"C:\\\\x\\\\\"\r\n"
                                "\"Count\"=dword:0000002a\r\n"
                                "\"Minus\"=dword:ffffffff\r\n"
                                "\"Blob\"=hex:01,ab\r\n"
                                "\"Exp\"=hex(2):25,00,00,00\r\n"
                                "\"Empty\"=hex(0):\r\n"
                                "\"Text\"=\"\xC3\xA9\"\r\n"
                                "\r\n");
}

TEST(RegFile, RewritingKeepsWhatItDoesNotTouch) {
    const std::string text = kHeader + "; top comment\r\n"
                                       "[HKEY_CURRENT_USER\\Z]\r\n"
                                       "; about b\r\n"
                                       "\"b\"=hex(b):01,02,03,04,05,06,07,08\r\n"
                                       "\"a\"=hex(7):61,00,00,00,00,00\r\n"
                                       "\"odd\"=hex(1):61\r\n"
                                       "\"dw\"=hex(4):01,02\r\n"
                                       "\"big\"=hex(5):00,00,00,01\r\n"
                                       "\"t\"=hex(ffff):\r\n"
                                       "[HKEY_CURRENT_USER\\A]\r\n"
                                       "@=\"x\"\r\n"
                                       "; closing words\r\n";
    const RegFile first = RegFile::Parse(text, "store.reg");
    const std::string written = first.Serialize();
    const RegFile second = RegFile::Parse(written, "store.reg");
    EXPECT_EQ(second.Serialize(), written);
    EXPECT_EQ(KeyPaths(second),
              (std::vector<std::string>{"HKEY_CURRENT_USER\\Z", "HKEY_CURRENT_USER\\A"}));
    ASSERT_EQ(second.Keys()[0].values.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(first.Keys()[0].values[i].name);
        EXPECT_EQ(second.Keys()[0].values[i].name, first.Keys()[0].values[i].name);
        EXPECT_EQ(second.Keys()[0].values[i].value, first.Keys()[0].values[i].value);
    }
    EXPECT_EQ(second.Keys()[0].comments, std::vector<std::string>{"; top comment"});
    EXPECT_EQ(second.Keys()[0].values[0].comments, std::vector<std::string>{"; about b"});
    EXPECT_NE(written.find("; closing words"), std::string::npos);
}

TEST(RegFile, StringsQuotesCannotHoldAreWrittenAsHex) {
    const struct Case {
        const char* what;
        std::string data;
    } cases[] = {
        {"line break", Sz("a\r\nb")},
        {"no terminating NUL", Utf16ToLeBytes(u"ab")},
        {"NUL inside", Utf16ToLeBytes(std::u16string(u"a\0b\0", 4))},
        {"odd length", "a"},
        {"empty", ""},
        {"unpaired surrogate", Utf16ToLeBytes(std::u16string(u"\xD800\0", 2))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegFile file;
        file.SetValue("HKEY_CURRENT_USER\\K", "v", RegistryValue{kRegSz, c.data});
        const std::string written = file.Serialize();
        EXPECT_NE(written.find("\"v\"=hex(1):"), std::string::npos);
        const RegFile reread = RegFile::Parse(written, "store.reg");
        const RegistryValue* back = reread.FindValue("HKEY_CURRENT_USER\\K", "v");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(*back, (RegistryValue{kRegSz, c.data}));
    }
}

TEST(RegFile, LongHexDataIsWrappedAsTheEditorWrapsIt) {
    std::string data;
    for (int i = 0; i < 300; ++i)
        data += char(i * 7);
    RegFile file;
    file.SetValue("HKEY_CURRENT_USER\\K", std::string(90, 'n'), RegistryValue{kRegBinary, data});
    const std::string written = file.Serialize();
    size_t lines = 0;
    for (size_t start = 0, end; (end = written.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
        const std::string line = written.substr(start, end - start);
        ++lines;
        if (line.starts_with("  ")) {
            EXPECT_LE(line.size(), 80u) << line;
        }
    }
    EXPECT_GT(lines, 10u);
    const RegFile reread = RegFile::Parse(written, "store.reg");
    const RegistryValue* back = reread.FindValue("HKEY_CURRENT_USER\\K", std::string(90, 'N'));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->data, data);
}

TEST(RegFile, NewKeysJoinTheirRelatives) {
    const std::string text = kHeader + "[HKEY_CURRENT_USER\\Software\\A]\r\n"
                                       "[HKEY_CURRENT_USER\\Software\\A\\x]\r\n"
                                       "[HKEY_CURRENT_USER\\Other]\r\n";
    const struct Case {
        const char* created;
        std::vector<std::string> order;
    } cases[] = {
        {"Software\\B", {"Software\\A", "Software\\A\\x", "Software\\B", "Other"}},
        {"Software", {"Software", "Software\\A", "Software\\A\\x", "Other"}},
        {"Software\\A\\x\\deep",
         {"Software\\A", "Software\\A\\x", "Software\\A\\x\\deep", "Other"}},
        {"Other\\Sub", {"Software\\A", "Software\\A\\x", "Other", "Other\\Sub"}},
        {"SOFTWARE\\a", {"Software\\A", "Software\\A\\x", "Other"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.created);
        RegFile file = RegFile::Parse(text, "store.reg");
        file.CreateKey(std::string("HKEY_CURRENT_USER\\") + c.created);
        std::vector<std::string> expected;
        for (const std::string& path : c.order)
            expected.push_back("HKEY_CURRENT_USER\\" + path);
        EXPECT_EQ(KeyPaths(file), expected);
    }
}

TEST(RegFile, SettingAValueKeepsItsPlaceAndSpelling) {
    RegFile file = RegFile::Parse(
        kHeader + "[HKEY_CURRENT_USER\\K]\r\n\"First\"=\"1\"\r\n\"Second\"=\"2\"\r\n", "store.reg");
    file.SetValue("hkey_current_user\\k", "FIRST", MakeRegistryDword(1));
    file.SetValue("HKEY_CURRENT_USER\\K", "Third", MakeRegistryDword(3));
    const std::vector<RegFile::Value>& values = file.Keys()[0].values;
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].name, "First");
    EXPECT_EQ(values[0].value, MakeRegistryDword(1));
    EXPECT_EQ(values[2].name, "Third");
    EXPECT_TRUE(file.DeleteValue("HKEY_CURRENT_USER\\K", "second"));
    EXPECT_FALSE(file.DeleteValue("HKEY_CURRENT_USER\\K", "second"));
    file.DeleteKey("HKEY_CURRENT_USER");
    EXPECT_TRUE(file.Keys().empty());
}

} // namespace
} // namespace zz

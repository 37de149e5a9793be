#include "platform/utf16.h"

#include <gtest/gtest.h>

namespace zz {
namespace {

TEST(Utf16, ConvertsUtf8AndReplacesWhatIsMalformed) {
    const struct Case {
        const char* utf8;
        std::u16string utf16;
        bool valid;
    } cases[] = {
        {"abc", u"abc", true},
        {"caf\xC3\xA9 \xE2\x82\xAC", u"caf\u00E9 \u20AC", true},
        {"\xF0\x9F\x98\x80", u"\U0001F600", true}, // a surrogate pair
        {"a\xC3", u"a\uFFFD", false},              // truncated
        {"\xC0\xAF", u"\uFFFD\uFFFD", false},      // overlong
        {"\xED\xA0\x80", u"\uFFFD", false},        // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD", false},    // past U+10FFFF
        {"\xE2\x82z", u"\uFFFDz", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
        EXPECT_EQ(IsValidUtf8(c.utf8), c.valid);
        if (c.valid) {
            EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
        }
    }
}

TEST(Utf16, UnpairedSurrogatesBecomeReplacements) {
    EXPECT_EQ(Utf16ToUtf8(std::u16string(u"a\xD800", 2)), "a\xEF\xBF\xBD");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(u"\xDC00z", 2)), "\xEF\xBF\xBDz");
}

TEST(Utf16, CodePageAndByteOrder) {
    EXPECT_EQ(Cp1252ToUtf16("caf\xE9 \x80"), u"caf\u00E9 \u20AC");
    EXPECT_EQ(Utf16ToCp1252(u"caf\u00E9 \u20AC \u4E2D \U0001F600"), "caf\xE9 \x80 \xBF \xBF");
    EXPECT_EQ(Utf16ToLeBytes(u"A\u20AC"), std::string("A\0\xAC\x20", 4));
    EXPECT_EQ(Utf16FromLeBytes(std::string("A\0\xAC\x20\x01", 5)), u"A\u20AC");
}

} // namespace
} // namespace zz

#include "platform/text.h"

#include <gtest/gtest.h>

namespace zz {
namespace {

TEST(Text, SameTextIgnoresOnlyAsciiCase) {
    EXPECT_TRUE(SameText("ShowReadMe", "showreadme"));
    EXPECT_FALSE(SameText("\xC9t\xE9", "\xE9t\xE9")); // É and é differ: only A to Z fold
    EXPECT_LT(CompareText("abc", "ABD"), 0);
    EXPECT_GT(CompareText("abcd", "ABC"), 0);
}

TEST(Text, Cp1252RoundTripsThroughUtf8) {
    std::string all;
    for (int c = 1; c < 256; ++c)
        all += char(c);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
    EXPECT_EQ(Cp1252ToUtf8("\x80\xE9"), "\xE2\x82\xAC\xC3\xA9"); // € é
}

TEST(Text, Utf8ToCp1252MarksWhatTheCodePageLacks) {
    struct Case {
        const char* utf8;
        const char* expected;
    } cases[] = {
        {"\xE2\x82\xAC", "\x80"},       // € is in the code page
        {"\xE4\xB8\xAD", "\xBF"},       // a CJK character is not
        {"a\xC3", "a\xBF"},             // truncated sequence
        {"\xC0\xAF", "\xBF\xBF"},       // overlong lead byte, lone continuation
        {"\xED\xA0\x80x", "\xBFx"},     // surrogate
        {"\xF0\x9F\x98\x80!", "\xBF!"}, // four-byte character
        {"\xE2\x82z", "\xBFz"},         // broken in the middle
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.expected);
    }
}

TEST(Text, FormatAndTrim) {
    EXPECT_EQ(Format("Resource %s not found", "XML"), "Resource XML not found");
    EXPECT_EQ(Trim("  a b \t\r\n"), "a b");
    EXPECT_EQ(Trim("   "), "");
}

} // namespace
} // namespace zz

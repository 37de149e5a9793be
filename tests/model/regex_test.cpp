#include "model/regex.h"
#include "platform/error.h"

#include <gtest/gtest.h>

namespace zz {
namespace {

TEST(Regex, MatchesBytesIgnoringOnlyTheCaseOfAToZ) {
    struct Case {
        const char* pattern;
        const char* subject;
        bool match;
    } cases[] = {
        {"(?i)%clientdir%", "x%CLIENTDIR%y", true},
        {"%clientdir%", "%CLIENTDIR%", false},
        {"(?i)\xE9", "\xC9", false}, // no case folding beyond ASCII in Windows-1252 text
        {"^\\d+$", "123", true},
        {"^\\d+$", "12a", false},
        {"^\\d_", "\xB2_x", false},
        {"a.c",
         "a\xFF"
         "c",
         true}, // a high byte is one character
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(Regex(c.pattern).IsMatch(c.subject), c.match);
    }
}

TEST(Regex, ReplaceIsGlobalAndLiteral) {
    struct Case {
        const char* pattern;
        const char* subject;
        const char* replacement;
        const char* result;
    } cases[] = {
        {"(?i)%clientdir%", "%ClientDir%\\a;%CLIENTDIR%", "/opt/c", "/opt/c\\a;/opt/c"},
        {"(?i)^\\d_", "1_2_x", "", "2_x"},
        {"x*", "abc", "-", "-a-b-c-"},
        {"b", "abcb", "$1\\0", "a$1\\0c$1\\0"},
        {"z", "abc", "-", "abc"},
        {"", "", "-", "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(Regex(c.pattern).Replace(c.subject, c.replacement), c.result);
    }
}

TEST(Regex, BadPatternRaises) {
    EXPECT_THROW(Regex("(unclosed"), Exception);
}

} // namespace
} // namespace zz

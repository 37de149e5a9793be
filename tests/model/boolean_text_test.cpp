#include "model/boolean_text.h"

#include <gtest/gtest.h>

namespace zz {
namespace {

TEST(BooleanText, ReadsTheSharedRule) {
    const struct Case {
        const char* text;
        bool expected;
    } cases[] = {
        {"1", true},   {"TRUE", true},   {"true", true},   {"tRuE", true},     {"yes", true},
        {"YES", true}, {"Yes!", true},   {"untrue", true}, {"eyesight", true}, {"", false},
        {"0", false},  {"FALSE", false}, {"no", false},    {" 1", false},      {"11", false},
        {"T", false},  {"Y", false},     {"on", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadBooleanText(c.text), c.expected);
    }
}

TEST(BooleanText, WritesUpperCaseWordsThatReadBack) {
    EXPECT_STREQ(BooleanText(true), "TRUE");
    EXPECT_STREQ(BooleanText(false), "FALSE");
    EXPECT_TRUE(ReadBooleanText(BooleanText(true)));
    EXPECT_FALSE(ReadBooleanText(BooleanText(false)));
}

} // namespace
} // namespace zz

#include "platform/environment.h"
#include "platform/error.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace zz {
namespace {

// Removes the variables a test used, whatever their spelling.
class Environment : public ::testing::Test {
protected:
    void TearDown() override {
        for (const char* name : {"ZZE_A", "zze_a", "Zze_A", "ZZE_B", "ZZE_UTF", "ZZE_LONG"})
            ::unsetenv(name);
    }
};

TEST_F(Environment, GetEnvTreatsEmptyAsUnset) {
    EXPECT_EQ(GetEnv("ZZE_A", "def"), "def");
    ::setenv("ZZE_A", "", 1);
    EXPECT_EQ(GetEnv("ZZE_A", "def"), "def");
    ::setenv("ZZE_A", " x ", 1);
    EXPECT_EQ(GetEnv("ZZE_A", "def"), " x ");
    EXPECT_EQ(GetEnv("zze_a"), " x ");
}

TEST_F(Environment, ExactSpellingWinsOverOtherCase) {
    ::setenv("zze_a", "lower", 1);
    ::setenv("ZZE_A", "upper", 1);
    EXPECT_EQ(GetEnv("ZZE_A"), "upper");
    EXPECT_EQ(GetEnv("zze_a"), "lower");
    EXPECT_EQ(ExpandEnvVars("%ZZE_A%/%zze_a%"), "upper/lower");
}

TEST_F(Environment, SetEnvReplacesEverySpelling) {
    ::setenv("zze_a", "lower", 1);
    ::setenv("Zze_A", "mixed", 1);
    SetEnv("ZZE_A", "new");
    EXPECT_EQ(::getenv("zze_a"), nullptr);
    EXPECT_EQ(::getenv("Zze_A"), nullptr);
    EXPECT_STREQ(::getenv("ZZE_A"), "new");
}

TEST_F(Environment, ValuesAreWindows1252Inside) {
    ::setenv("ZZE_UTF", "caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD", 1); // café € and a CJK character
    EXPECT_EQ(GetEnv("ZZE_UTF"), "caf\xE9 \x80 \xBF");
    EXPECT_EQ(ExpandEnvVars("%ZZE_UTF%"), "caf\xE9 \x80 \xBF");
    SetEnv("ZZE_UTF", "\xE9t\xE9");
    EXPECT_STREQ(::getenv("ZZE_UTF"), "\xC3\xA9t\xC3\xA9");
}

TEST_F(Environment, SetEnvRefusesInvalidNames) {
    for (const std::string& name : {std::string(), std::string("A=B"), std::string("A\0B", 3)}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(SetEnv(name, "v"), Exception);
    }
    try {
        SetEnv("A=B", "v");
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Unable to set environment variable A=B");
    }
}

TEST_F(Environment, LongValuesAreReturnedWhole) {
    const std::string value(5000, 'v');
    SetEnv("ZZE_LONG", value);
    EXPECT_EQ(GetEnv("ZZE_LONG"), value);
}

TEST_F(Environment, ExpansionPastTheLimitKeepsTheText) {
    SetEnv("ZZE_A", std::string(kMaxExpandedLength - 1, 'a'));
    EXPECT_EQ(ExpandEnvVars("%ZZE_A%b"), std::string(kMaxExpandedLength - 1, 'a') + "b");
    EXPECT_EQ(ExpandEnvVars("%ZZE_A%bc"), "%ZZE_A%bc");
    EXPECT_EQ(ExpandEnvVars("x%ZZE_A%%ZZE_A%"), "x%ZZE_A%%ZZE_A%");
}

TEST_F(Environment, ScopedVariableRestoresTheOldValue) {
    ::setenv("ZZE_A", "before", 1);
    {
        ScopedEnvVar scope("ZZE_A", "inside");
        EXPECT_EQ(GetEnv("ZZE_A"), "inside");
        scope.Set("again");
        EXPECT_EQ(GetEnv("ZZE_A"), "again");
        EXPECT_EQ(scope.Remembered(), "before");
    }
    EXPECT_STREQ(::getenv("ZZE_A"), "before");
}

TEST_F(Environment, ScopedVariableRestoresUnsetAsEmpty) {
    {
        ScopedEnvVar scope("ZZE_B");
        scope.Set("branch2");
        EXPECT_EQ(GetEnv("ZZE_B"), "branch2");
    }
    ASSERT_NE(::getenv("ZZE_B"), nullptr);
    EXPECT_STREQ(::getenv("ZZE_B"), "");
    EXPECT_EQ(GetEnv("ZZE_B", "def"), "def");
}

TEST_F(Environment, ScopedVariableRestoresWhenLeftByAnError) {
    ::setenv("ZZE_A", "before", 1);
    try {
        ScopedEnvVar scope("ZZE_A", "");
        throw Exception("failed");
    } catch (const Exception&) {
    }
    EXPECT_STREQ(::getenv("ZZE_A"), "before");
}

} // namespace
} // namespace zz

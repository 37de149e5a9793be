#include "platform/locale_time.h"

#include "../support/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace zz {
namespace {

const std::array<std::string, 12> kEnglish = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

TEST(LocaleTime, MonthNamesOfTheCLocaleAndOfAMissingOne) {
    EXPECT_EQ(AbbreviatedMonthNames("C"), kEnglish);
    EXPECT_EQ(AbbreviatedMonthNames("xx_NOWHERE.UTF-8"), kEnglish);
    for (const std::string& name : AbbreviatedMonthNames())
        EXPECT_FALSE(name.empty());
}

// A French locale built for the test in its 8-bit character set: the names arrive in
// Windows-1252 whatever the locale's own encoding.
TEST(LocaleTime, MonthNamesOfAnInstalledLocale) {
    if (std::system("command -v localedef >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "localedef is not installed";
    testing::TempDir dir;
    const std::string command =
        "localedef -i fr_FR -f ISO-8859-1 '" + (dir / "fr_FR.ISO-8859-1") + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0 || !dir.Exists("fr_FR.ISO-8859-1"))
        GTEST_SKIP() << "the French locale sources are not installed";
    const char* old = std::getenv("LOCPATH");
    const std::string saved = old ? old : "";
    ::setenv("LOCPATH", dir.Path().c_str(), 1);
#if defined(__SANITIZE_ADDRESS__)
    // The C library keeps the locale path it parsed from LOCPATH for good.
    __lsan_disable();
#endif
    const auto names = AbbreviatedMonthNames("fr_FR.ISO-8859-1");
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
    old ? ::setenv("LOCPATH", saved.c_str(), 1) : ::unsetenv("LOCPATH");
    EXPECT_EQ(names[1], "f\xE9vr.");
    EXPECT_EQ(names[7], "ao\xFBt");
}

TEST(LocaleTime, CharsetsConvertToWindows1252) {
    struct Case {
        const char* text;
        const char* charset;
        const char* expected;
    } cases[] = {
        {"f\xC3\xA9vr.", "UTF-8", "f\xE9vr."},   {"\xA4 \xE9", "ISO-8859-15", "\x80 \xE9"},
        {"\xE6\x97\xA5", "UTF-8", "\xBF"},       {"a\xFF", "UTF-8", "a\xBF"},
        {"ok\xE9", "NO-SUCH-CHARSET", "ok\xBF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.charset);
        EXPECT_EQ(CharsetToCp1252(c.text, c.charset), c.expected);
    }
}

} // namespace
} // namespace zz

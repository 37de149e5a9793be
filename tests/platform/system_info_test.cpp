#if defined(__GNUC__) && !defined(__clang__)
// GCC 12 wrongly reports an uninitialized std::function inside std::regex when sanitizing.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "../support/scoped_env.h"
#include "platform/system_info.h"
#include "version.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <regex>
#include <unistd.h>

namespace zz {
namespace {

using testing::ScopedEnv;

TEST(SystemInfo, WindowsDirectoryIsWindirOrEtc) {
    const struct Case {
        std::optional<std::string> windir;
        const char* expected;
    } cases[] = {
        {std::nullopt, "/etc"},
        {"", "/etc"},
        {"/opt/windows", "/opt/windows"},
        {"/opt/windows//", "/opt/windows"},
        {"/opt/caf\xC3\xA9/", "/opt/caf\xE9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ScopedEnv windir("WINDIR", c.windir);
        EXPECT_EQ(GetWindowsDir(), c.expected);
    }
}

TEST(SystemInfo, PlatformIsTheNtFamily) {
    EXPECT_EQ(GetWindowsPlatform(), 2);
}

TEST(SystemInfo, OwnExecutableCarriesTheProjectVersion) {
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    const std::string version = GetFileVersionText(std::string(self, size_t(length)));
    EXPECT_TRUE(std::regex_match(version, std::regex(R"(\d+\.\d+\.\d+\.\d+)"))) << version;
    EXPECT_TRUE(version.starts_with(ZIZODUZ_VERSION) ||
                std::string(ZIZODUZ_VERSION).starts_with(version))
        << version << " from " << ZIZODUZ_VERSION;
    EXPECT_EQ(GetFileVersionText("/etc/hostname"), "");
    EXPECT_EQ(GetFileVersionText("/no/such/file"), "");
}

TEST(SystemInfo, ErrorTextsComeFromTheSystem) {
    errno = ENOENT;
    EXPECT_EQ(LastErrorText(), std::strerror(ENOENT));
    EXPECT_EQ(SystemErrorText(EACCES), std::strerror(EACCES));
}

} // namespace
} // namespace zz

#include "platform/shell_folders.h"

#include "../support/scoped_env.h"
#include "../support/temp_dir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zz {
namespace {

using testing::ScopedEnv;

TEST(ShellFolders, ComeFromTheXdgDataDirectories) {
    struct Case {
        const char* what;
        std::optional<std::string> dataHome;
        std::optional<std::string> home;
        std::optional<std::string> dataDirs;
        std::string programs;
        std::string commonPrograms;
    } cases[] = {
        {"both set", "/x/data", "/home/u", "/a:/b", "/x/data/applications", "/a/applications"},
        {"defaults", std::nullopt, "/home/u", std::nullopt, "/home/u/.local/share/applications",
         "/usr/local/share/applications"},
        {"empty values count as unset", "", "/home/u/", "", "/home/u/.local/share/applications",
         "/usr/local/share/applications"},
        {"relative entries are ignored", "data", "/h", "share:/c/", "/h/.local/share/applications",
         "/c/applications"},
        {"empty entries are skipped, separators trimmed", "/x//", "/h", ":/d//:/e",
         "/x/applications", "/d/applications"},
        {"the root", "/", "/h", "/", "/applications", "/applications"},
        {"UTF-8 names read as Windows-1252", "/d\xc3\xa9", "/h", "/\xe2\x82\xac",
         "/d\xe9/applications", "/\x80/applications"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
        ScopedEnv home("HOME", c.home);
        ScopedEnv dataDirs("XDG_DATA_DIRS", c.dataDirs);
        EXPECT_EQ(GetSpecialFolder(SpecialFolder::Programs), c.programs);
        EXPECT_EQ(GetSpecialFolder(SpecialFolder::CommonPrograms), c.commonPrograms);
    }
}

TEST(ShellFolders, ConfigurationFolders) {
    const struct {
        std::optional<std::string> configHome;
        std::string user;
    } cases[] = {
        {"/x/cfg", "/x/cfg/zizoduz"},
        {"/x/cfg/", "/x/cfg/zizoduz"},
        {std::nullopt, "/home/u/.config/zizoduz"},
        {"relative", "/home/u/.config/zizoduz"},
    };
    ScopedEnv home("HOME", "/home/u");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configHome.value_or("(unset)"));
        ScopedEnv configHome("XDG_CONFIG_HOME", c.configHome);
        EXPECT_EQ(UserConfigDir(), c.user);
    }
    EXPECT_EQ(MachineConfigDir(), "/etc/zizoduz");
}

} // namespace
} // namespace zz

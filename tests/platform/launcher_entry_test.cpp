#include "platform/launcher_entry.h"

#include "../support/temp_dir.h"
#include "desktop_file_validator.h"
#include "platform/error.h"

#include <gtest/gtest.h>

#include <string>

namespace zz {
namespace {

class LauncherEntryTest : public ::testing::Test {
protected:
    testing::TempDir dir_;
    // A native link path in the scratch directory; ".desktop" is added by SaveShellLink.
    std::string Link(std::string_view relative) const { return dir_ / relative; }
};

TEST_F(LauncherEntryTest, WritesAValidEntryWithEscapedValues) {
    const bool validate = testing::HaveDesktopFileValidate();
    struct Case {
        const char* what;
        std::string name; // relative to the scratch directory, Windows-1252
        ShellLink link;
        std::string fileOnDisk; // relative, UTF-8
        std::string expected;
    } cases[] = {
        {"plain target",
         "Help",
         {"/opt/orvento/help.chm", "/opt/orvento/", "/apps/Wrenfield/Orvento/Help"},
         "Help.desktop",
         "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Help\n"
         "Comment=/apps/Wrenfield/Orvento/Help\n"
         "Exec=/opt/orvento/help.chm\n"
         "Path=/opt/orvento/\n"},
        {"blanks in the names and the target",
         "Orvento Client",
         {"/opt/Orvento Client/orvento", "/opt/Orvento Client/", "/a b/Orvento Client"},
         "Orvento Client.desktop",
         "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Orvento Client\n"
         "Comment=/a b/Orvento Client\n"
         "Exec=\"/opt/Orvento Client/orvento\"\n"
         "Path=/opt/Orvento Client/\n"},
        {"reserved characters in the target",
         "Odd",
         {"/opt/50% $off/a\\b\"c`d'e", "/opt/50% $off/", "an odd target"},
         "Odd.desktop",
         "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Odd\n"
         "Comment=an odd target\n"
         "Exec=\"/opt/50%% \\\\$off/a\\\\\\\\b\\\\\"c\\\\`d'e\"\n"
         "Path=/opt/50% $off/\n"},
        {"a percent sign alone needs no quotes",
         "Pct",
         {"/opt/100%", "", "full"},
         "Pct.desktop",
         "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Pct\n"
         "Comment=full\n"
         "Exec=/opt/100%%\n"},
        {"line breaks, a backslash and leading blanks escaped; an inner tab may stay",
         "Ctl",
         {"/opt/x", "/opt/", " \tlead\ttab\nline\rret\\back"},
         "Ctl.desktop",
         "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Ctl\n"
         "Comment=\\s\\tlead\ttab\\nline\\rret\\\\back\n"
         "Exec=/opt/x\n"
         "Path=/opt/\n"},
        {"a working directory that is no native path is left out",
         "Drive",
         {"C:/Orvento/help.chm", "C:/Orvento/", "on a drive"},
         "Drive.desktop",
         "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Drive\n"
         "Comment=on a drive\n"
         "Exec=C:/Orvento/help.chm\n"},
        {"Windows-1252 text becomes UTF-8",
         "Caf\xe9 \x80",
         {"/opt/caf\xe9", "/opt/", "Men\xfc"},
         "Caf\xc3\xa9 \xe2\x82\xac.desktop",
         "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Caf\xc3\xa9 \xe2\x82\xac\n"
         "Comment=Men\xc3\xbc\n"
         "Exec=/opt/caf\xc3\xa9\n"
         "Path=/opt/\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveShellLink(Link(c.name), c.link);
        EXPECT_EQ(dir_.ReadFile(c.fileOnDisk), c.expected);
        if (validate) {
            EXPECT_EQ(testing::DesktopFileValidateComplaints(dir_ / c.fileOnDisk), "");
        }
    }
    if (!validate)
        GTEST_SKIP() << "desktop-file-validate is not installed; contents checked only";
}

TEST_F(LauncherEntryTest, FileNameIsTheLinkPathWithDesktopAdded) {
    EXPECT_EQ(ShellLinkFileName("/a/b/Orvento Client"), "/a/b/Orvento Client.desktop");
    EXPECT_EQ(ShellLinkFileName("/a/b.v2"), "/a/b.v2.desktop");
}

TEST_F(LauncherEntryTest, ReplacesAnExistingEntry) {
    dir_.WriteFile("Help.desktop", "old");
    SaveShellLink(Link("Help"), {"/opt/new", "/opt/", "new"});
    EXPECT_EQ(dir_.ReadFile("Help.desktop"), "[Desktop Entry]\nType=Application\nName=Help\n"
                                             "Comment=new\nExec=/opt/new\nPath=/opt/\n");
}

TEST_F(LauncherEntryTest, MissingFolderIsNotCreated) {
    const std::string link = Link("Wrenfield/Orvento/Help");
    try {
        SaveShellLink(link, {"/opt/x", "/opt/", "x"});
        FAIL() << "saved into a missing folder";
    } catch (const Exception& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot write file " + link + ".desktop : No such file or directory");
    }
    EXPECT_FALSE(dir_.Exists("Wrenfield"));
}

} // namespace
} // namespace zz

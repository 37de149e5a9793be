#include "../support/temp_dir.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zz::testing {
namespace {

TEST(CopyToTemporaryFileTest, CopiesBytesAndModeBesideTheTarget) {
    TempDir dir;
    WriteExecutable(dir / "program", std::string("\x7F"
                                                 "ELF\0bytes",
                                                 10));
    dir.MakeDir("out");
    const std::string first = CopyToTemporaryFile(dir / "program", dir / "out/patch.exe");
    const std::string second = CopyToTemporaryFile(dir / "program", dir / "out/patch.exe");
    ASSERT_NE(first, "");
    ASSERT_NE(second, "");
    EXPECT_NE(first, second);
    EXPECT_EQ(ExtractFilePath(first), dir / "out/");
    EXPECT_EQ(ReadBytes(first), std::string("\x7F"
                                            "ELF\0bytes",
                                            10));
    EXPECT_EQ(std::filesystem::status(first).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0755));
    EXPECT_FALSE(dir.Exists("out/patch.exe"));
}

TEST(CopyToTemporaryFileTest, FailsWithoutSourceOrTargetDirectoryAndLeavesNothing) {
    TempDir dir;
    dir.WriteFile("program", "x");
    EXPECT_EQ(CopyToTemporaryFile(dir / "missing", dir / "patch.exe"), "");
    EXPECT_EQ(CopyToTemporaryFile(dir / "program", dir / "nowhere/patch.exe"), "");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(IsWritableDirectoryTest, OnlyDirectoriesTheUserMayWrite) {
    TempDir dir;
    dir.WriteFile("file", "x");
    EXPECT_TRUE(IsWritableDirectory(dir.Path()));
    EXPECT_TRUE(IsWritableDirectory(dir.Path() + "/"));
    EXPECT_FALSE(IsWritableDirectory(dir / "file"));
    EXPECT_FALSE(IsWritableDirectory(dir / "missing"));
}

} // namespace
} // namespace zz::testing

#include "../support/error_of.h"
#include "../support/temp_dir.h"
#include "platform/append_file.h"

#include <gtest/gtest.h>

namespace zz {
namespace {

using testing::ErrorOf;
using testing::TempDir;

TEST(AppendFile, EveryWriteLandsAtTheCurrentEnd) {
    TempDir dir;
    dir.WriteFile("shared.log", "old\n");
    AppendFile first(dir / "shared.log");
    AppendFile second(dir / "SHARED.LOG");
    first.Append("a1\n");
    second.Append("b1\n");
    first.Append("a2\n");
    EXPECT_EQ(dir.ReadFile("shared.log"), "old\na1\nb1\na2\n");
}

TEST(AppendFile, CreatesMissingFileAndDirectories) {
    TempDir dir;
    {
        AppendFile file(dir / "x/y/new.log");
        EXPECT_EQ(file.Path(), dir / "x/y/new.log");
        file.Append("");
        file.Append("line\n");
    }
    EXPECT_EQ(dir.ReadFile("x/y/new.log"), "line\n");
}

TEST(AppendFile, ReportsWhyItCannotOpen) {
    TempDir dir;
    dir.WriteFile("plain", "");
    EXPECT_EQ(ErrorOf([&] { AppendFile file(dir / "plain/sub.log"); }),
              "Cannot open file " + (dir / "plain/sub.log") + " for appending : Not a directory");
}

} // namespace
} // namespace zz

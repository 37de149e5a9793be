#include "platform/scoped_temp_dir.h"

#include "../support/scoped_env.h"
#include "../support/temp_dir.h"
#include "platform/error.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zz {
namespace {

namespace fs = std::filesystem;

TEST(ScopedTempDir, PrivateUnderTmpdirAndRemovedWithItsFiles) {
    testing::TempDir base;
    testing::ScopedEnv tmpdir("TMPDIR", base.Path());
    std::string path;
    {
        const ScopedTempDir scratch;
        path = scratch.Path();
        EXPECT_EQ(fs::path(path).parent_path(), fs::path(base.Path()));
        EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_all);
        testing::WriteBytes(path + "/file", "data");
    }
    EXPECT_FALSE(fs::exists(path));
}

TEST(ScopedTempDir, FolderThatCannotBeMadeIsAnError) {
    testing::ScopedEnv tmpdir("TMPDIR", "/proc/no/such/dir");
    EXPECT_THROW(ScopedTempDir(), Exception);
}

} // namespace
} // namespace zz

#include "platform/run_lock.h"

#include "../support/error_of.h"
#include "../support/temp_dir.h"
#include "platform/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace zz {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using testing::ErrorOf;

class RunLockTest : public ::testing::Test {
protected:
    std::string File() const { return dir_ / "ovdata.lock"; }
    testing::TempDir dir_;
};

// The exit status of the system's flock tool trying the file without waiting: 0 when it got
// the lock, 1 when another process holds one in the way.
int OtherProcessTries(const std::string& file, const char* mode) {
    const ProcessResult result =
        RunProcess(std::string("flock -n ") + mode + " \"" + file + "\" true", true, 60000);
    EXPECT_TRUE(result.started) << result.error;
    return result.exitCode;
}

TEST_F(RunLockTest, AHeldLockKeepsOtherProcessesOutUntilItEnds) {
    auto lock = RunLock::Acquire(File(), milliseconds(0), {});
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(fs::exists(File())) << "the lock file is made";
    EXPECT_EQ(OtherProcessTries(File(), "-x"), 1);
    EXPECT_EQ(OtherProcessTries(File(), "-s"), 1);
    lock.reset();
    EXPECT_EQ(OtherProcessTries(File(), "-x"), 0);
    EXPECT_TRUE(fs::exists(File())) << "the file stays for the next run";
}

TEST_F(RunLockTest, ASecondLockWaitsThenGivesUp) {
    const auto held = RunLock::Acquire(File(), milliseconds(0), {});
    ASSERT_NE(held, nullptr);
    int waits = 0;
    EXPECT_EQ(RunLock::Acquire(File(), milliseconds(0), [&waits] { ++waits; }), nullptr);
    EXPECT_EQ(waits, 1);
}

TEST_F(RunLockTest, SharedLocksKeepOnlyExclusiveOnesOut) {
    const std::string missing = dir_ / "none.lock";
    EXPECT_NE(RunLock::Acquire(missing, milliseconds(0), {}, true), nullptr);
    EXPECT_FALSE(fs::exists(missing)) << "a shared lock makes no file";

    dir_.WriteFile("ovdata.lock", "");
    const auto first = RunLock::Acquire(File(), milliseconds(0), {}, true);
    const auto second = RunLock::Acquire(File(), milliseconds(0), {}, true);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(RunLock::Acquire(File(), milliseconds(0), {}), nullptr);
    EXPECT_EQ(OtherProcessTries(File(), "-s"), 0);
}

TEST_F(RunLockTest, ALinkInPlaceOfTheLockFileIsNotFollowed) {
    fs::create_symlink(dir_ / "elsewhere", File());
    EXPECT_EQ(ErrorOf([&] { (void)RunLock::Acquire(File(), milliseconds(0), {}); }),
              "Cannot open lock file " + File() + " : Too many levels of symbolic links");
    EXPECT_FALSE(fs::exists(dir_ / "elsewhere"));
}

} // namespace
} // namespace zz

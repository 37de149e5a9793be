#include "platform/process.h"

#include "../support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zz {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

using Arguments = std::vector<std::string>;

TEST(SplitCommandLine, FollowsTheWindowsRules) {
    const struct Case {
        const char* line;
        Arguments expected;
    } cases[] = {
        {"", {}},
        {"  \t ", {}},
        {"prog", {"prog"}},
        {"  prog  a\tb  ", {"prog", "a", "b"}},
        {"prog \"a b\" c", {"prog", "a b", "c"}},
        {"prog a\"b c\"d", {"prog", "ab cd"}},
        {"prog \"\"", {"prog", ""}},
        {"prog \"\" \"\"", {"prog", "", ""}},
        {"prog a\\b", {"prog", "a\\b"}},
        {"prog a\\\\b", {"prog", "a\\\\b"}},
        {"prog \"a\\b c\"", {"prog", "a\\b c"}},
        {"prog a\\\"b", {"prog", "a\"b"}},           // 1 backslash, quote: literal quote
        {"prog a\\\\\"b c\"", {"prog", "a\\b c"}},   // 2: one backslash, the quote groups
        {"prog a\\\\\\\"b", {"prog", "a\\\"b"}},     // 3: one backslash and a literal quote
        {"prog a\\\\\\\\\"b\"", {"prog", "a\\\\b"}}, // 4: two backslashes, the quote groups
        {"prog \"C:\\dir\\\\\" x", {"prog", "C:\\dir\\", "x"}},
        {"prog \"a\"\"b\" c", {"prog", "a\"b c"}}, // "" inside quotes ends the group
        {"prog \"a\"\"b c\"", {"prog", "a\"b", "c"}},
        {"prog \"unfinished group", {"prog", "unfinished group"}},
        {"prog trailing\\", {"prog", "trailing\\"}},
        {"\"C:\\Program Files\\x.exe\" /?", {"C:\\Program Files\\x.exe", "/?"}},
        {"\"C:\\dir\\\" a", {"C:\\dir\\", "a"}}, // no escapes in the program name
        {"\"a\"b c", {"a", "b", "c"}},
        {"pro\"g a\" b", {"pro\"g", "a b"}},
        {"\"unclosed program", {"unclosed program"}},
        {"signcode.exe -cn \"Wrenfield Ltd\" -n \"Orvento Patch\" -sp chain \"/tmp/out dir/p.exe\"",
         {"signcode.exe", "-cn", "Wrenfield Ltd", "-n", "Orvento Patch", "-sp", "chain",
          "/tmp/out dir/p.exe"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SplitCommandLine(c.line), c.expected);
    }
}

TEST(RunProcess, ReportsTheExitCode) {
    const struct Case {
        const char* line;
        int exitCode;
    } cases[] = {
        {"true", 0},
        {"false", 1},
        {"sh -c \"exit 7\"", 7},
        {"sh -c \"kill -TERM $$\"", 128 + SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ProcessResult result = RunProcess(c.line, true, 20000);
        EXPECT_TRUE(result.started);
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, c.exitCode);
    }
}

TEST(RunProcess, ProgramThatCannotStartIsToldApartFromAFailure) {
    TempDir dir;
    WriteBytes(dir / "plain.txt", "not a program");
    testing::WriteExecutable(dir / "garbage", std::string("\x7F\x01\x02garbage", 10));
    const struct Case {
        std::string line;
        int errorCode;
        unsigned launcherResult;
    } cases[] = {
        {"zizoduz-no-such-program --help", ENOENT, 2},
        {"", ENOENT, 2},
        {"\"\" x", ENOENT, 2},
        {dir / "missing/prog", ENOENT, 2},
        {dir / "plain.txt/prog", ENOTDIR, 3},
        {dir / "plain.txt", EACCES, 5},
        {dir / "garbage", ENOEXEC, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ProcessResult result = RunProcess(c.line, false, 20000);
        EXPECT_FALSE(result.started);
        EXPECT_EQ(result.errorCode, c.errorCode);
        EXPECT_EQ(result.error, std::strerror(c.errorCode));
        EXPECT_FALSE(StartProcess(c.line, true).started);
        EXPECT_EQ(WinExecLike(c.line, true), c.launcherResult);
    }
}

TEST(RunProcess, PassesArgumentsUnchangedWithoutAShell) {
    TempDir dir;
    const std::string out = dir / "out";
    const std::string line = "sh -c \"for a; do printf '[%s]' \\\"$a\\\"; done > '" + out +
                             "'\" sh \"a b\" q\\\"uote back\\\\slash $HOME * \"\" caf\xE9";
    const ProcessResult result = RunProcess(line, false, 20000);
    ASSERT_TRUE(result.started) << result.error;
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(ReadBytes(out), "[a b][q\"uote][back\\\\slash][$HOME][*][][caf\xC3\xA9]");
}

TEST(RunProcess, InheritsNoHandlesAndNoInput) {
    TempDir dir;
    const int leaked = open((dir / "leak").c_str(), O_WRONLY | O_CREAT, 0600); // no O_CLOEXEC
    ASSERT_GE(leaked, 3);
    const std::string out = dir / "out";
    const std::string line = "sh -c \"if [ -e /proc/self/fd/" + std::to_string(leaked) +
                             " ]; then echo open; else echo closed; fi > '" + out +
                             "'; read x; echo $? >> '" + out + "'\"";
    const ProcessResult result = RunProcess(line, true, 20000);
    close(leaked);
    ASSERT_TRUE(result.started) << result.error;
    EXPECT_EQ(ReadBytes(out), "closed\n1\n"); // standard input is at its end at once
}

TEST(RunProcess, TimeOutEndsTheProgramAndWhatItStarted) {
    TempDir dir;
    const std::string pids = dir / "pids";
    const std::string line = "sh -c \"sleep 300 & echo $$ $! > '" + pids + "'; wait\"";
    // Long enough for a loaded machine to reach the echo; the sleeper outlives it by far.
    const ProcessResult result = RunProcess(line, true, 2000);
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.exitCode, 128 + SIGKILL);
    pid_t shell = 0;
    pid_t sleeper = 0;
    ASSERT_EQ(std::sscanf(ReadBytes(pids).c_str(), "%d %d", &shell, &sleeper), 2);
    EXPECT_NE(kill(shell, 0), 0); // reaped
    // The orphaned sleeper was killed with its group; at most a zombie remains for its new
    // parent. The kill is delivered at once, but a busy machine may take a moment to end it.
    std::string state;
    for (int attempt = 0; attempt < 500; ++attempt) {
        state = ReadBytes("/proc/" + std::to_string(sleeper) + "/stat");
        if (state.empty() || state.find(") Z ") != std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(state.empty() || state.find(") Z ") != std::string::npos) << state;
}

TEST(StartProcess, DoesNotWait) {
    TempDir dir;
    for (const bool launcher : {false, true}) {
        SCOPED_TRACE(launcher ? "WinExecLike" : "StartProcess");
        const std::string go = dir / "go";
        const std::string done = dir / "done";
        // The program waits (a minute at most) for a file that is made only after the start
        // has returned, then answers with a file of its own.
        const std::string line = "sh -c \"i=0; while [ ! -e '" + go +
                                 "' ] && [ $i -lt 6000 ]; do "
                                 "sleep 0.01; i=$((i+1)); done; touch '" +
                                 done + "'\"";
        if (launcher)
            EXPECT_GE(WinExecLike(line, true), 32u);
        else
            EXPECT_TRUE(StartProcess(line, true).started);
        EXPECT_FALSE(std::filesystem::exists(done));
        WriteBytes(go, "");
        const ProcessResult wait =
            RunProcess("sh -c \"while [ ! -e '" + done + "' ]; do sleep 0.01; done\"", true, 60000);
        EXPECT_FALSE(wait.timedOut);
        std::filesystem::remove(go);
        std::filesystem::remove(done);
    }
}

TEST(StartQuietProcess, SendsTheProgramsTextToTheNullDevice) {
    TempDir dir;
    const std::string quiet = dir / "quiet";
    const std::string done = dir / "done";
    // The shell tells whether its standard output and error are the null device, then says
    // it is done.
    ASSERT_TRUE(StartQuietProcess("sh -c \"[ /proc/self/fd/1 -ef /dev/null ] && [ "
                                  "/proc/self/fd/2 -ef /dev/null ] && touch '" +
                                  quiet + "'; touch '" + done + "'\"")
                    .started);
    const ProcessResult wait =
        RunProcess("sh -c \"while [ ! -e '" + done + "' ]; do sleep 0.01; done\"", true, 60000);
    EXPECT_FALSE(wait.timedOut);
    EXPECT_TRUE(std::filesystem::exists(quiet));
    EXPECT_FALSE(StartQuietProcess(dir / "no-such-program").started);
}

} // namespace
} // namespace zz

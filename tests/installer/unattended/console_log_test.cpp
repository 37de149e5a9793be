#include "../../support/error_of.h"
#include "../../support/temp_dir.h"
#include "installer/unattended/console_log.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zz {
namespace {

using testing::ErrorOf;
using testing::TempDir;

std::tm Time(int year, int month, int day, int hour, int minute, int second) {
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return time;
}

// A clock that tells the given times one after the other.
ConsoleLog::Clock Ticks(std::vector<std::tm> times) {
    auto next = std::make_shared<size_t>(0);
    return [times, next] { return times.at((*next)++); };
}

TEST(ConsoleLog, StandardOutputHasTheReadmeThenTheLines) {
    std::ostringstream out, errors;
    ConsoleLog log(out, errors);
    log.WriteReadme("Read me\r\nfirst: Caf\xE9 \x80 5");
    log.AddLine("ZIZoduz v1.0.0.0 started");
    log.AddLine("Updated /data/ovdata/OVMAIN.INI");
    log.AddLine("ERROR : Unable to save file /c/Stra\xDF"
                "e\\x.dll");
    EXPECT_EQ(out.str(), "Read me\nfirst: Caf\xC3\xA9 \xE2\x82\xAC 5\n"
                         "ZIZoduz v1.0.0.0 started\n"
                         "Updated /data/ovdata/OVMAIN.INI\n"
                         "ERROR : Unable to save file /c/Stra\xC3\x9F"
                         "e\\x.dll\n");
    EXPECT_EQ(errors.str(), "");
    EXPECT_EQ(log.WriteFailures(), 0);
}

TEST(ConsoleLog, ReadmeEdges) {
    const struct {
        const char* readme;
        const char* out;
    } cases[] = {
        {"", ""},
        {"one line", "one line\n"},
        {"ends\r\n", "ends\n"},
        {"lf\nonly\n", "lf\nonly\n"},
        {"\r\n\r\nblank first", "\n\nblank first\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.readme);
        std::ostringstream out, errors;
        ConsoleLog log(out, errors);
        log.WriteReadme(c.readme);
        EXPECT_EQ(out.str(), c.out);
    }
}

TEST(ConsoleLog, AppendsStampedLinesToTheLogFile) {
    TempDir dir;
    dir.WriteFile("run.log", "2024-01-01 00:00:00 an earlier run\n");
    std::ostringstream out, errors;
    {
        ConsoleLog log(out, errors, dir / "run.log",
                       Ticks({Time(2025, 3, 7, 9, 5, 2), Time(2025, 12, 31, 23, 59, 59)}));
        log.WriteReadme("not logged");
        log.AddLine("ZIZoduz v1.0.0.0 started");
        log.AddLine("Saving /c/Caf\xE9.dll");
    }
    EXPECT_EQ(dir.ReadFile("run.log"), "2024-01-01 00:00:00 an earlier run\n"
                                       "2025-03-07 09:05:02 ZIZoduz v1.0.0.0 started\n"
                                       "2025-12-31 23:59:59 Saving /c/Caf\xC3\xA9.dll\n");
    EXPECT_EQ(out.str(), "not logged\nZIZoduz v1.0.0.0 started\nSaving /c/Caf\xC3\xA9.dll\n");
    EXPECT_EQ(errors.str(), "");
}

TEST(ConsoleLog, CreatesTheLogFileAndItsDirectories) {
    TempDir dir;
    std::ostringstream out, errors;
    {
        ConsoleLog log(out, errors, dir / "logs/patches/run.log",
                       Ticks({Time(2025, 1, 2, 3, 4, 5)}));
        log.AddLine("line");
    }
    EXPECT_EQ(dir.ReadFile("logs/patches/run.log"), "2025-01-02 03:04:05 line\n");
}

TEST(ConsoleLog, ALogFileThatCannotBeOpenedStopsTheStart) {
    TempDir dir;
    dir.MakeDir("adir");
    std::ostringstream out, errors;
    EXPECT_EQ(ErrorOf([&] { ConsoleLog log(out, errors, dir / "adir"); }),
              "Cannot open file " + (dir / "adir") + " for appending : Is a directory");
    EXPECT_EQ(out.str(), "");
}

TEST(ConsoleLog, ALogFileThatFailsLaterIsReportedOnce) {
    // Writes to /dev/full always fail with "no space left".
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    std::ostringstream out, errors;
    ConsoleLog log(out, errors, "/dev/full", Ticks({Time(2025, 1, 2, 3, 4, 5)}));
    log.AddLine("first");
    log.AddLine("second");
    EXPECT_EQ(out.str(), "first\nsecond\n");
    EXPECT_EQ(errors.str(), "Cannot write file /dev/full : No space left on device\n");
    EXPECT_EQ(log.WriteFailures(), 1);
}

TEST(ConsoleLog, TimeStamp) {
    EXPECT_EQ(LogTimeStamp(Time(2025, 3, 7, 9, 5, 2)), "2025-03-07 09:05:02");
    EXPECT_EQ(LogTimeStamp(Time(1999, 12, 31, 23, 59, 59)), "1999-12-31 23:59:59");
}

TEST(ConsoleInstallerView, ForwardsLogLinesOnly) {
    std::ostringstream out, errors;
    ConsoleLog log(out, errors);
    ConsoleInstallerView view(log);
    InstallerView& asView = view;
    asView.ShowPage(kFinishedPage);
    asView.SetProgressText("Updating");
    asView.AddLogLine("ZIZoduz finished");
    asView.SetCancelCaption("Finished", true);
    EXPECT_EQ(out.str(), "ZIZoduz finished\n");
}

// A stream whose every write fails, as standard output does on a closed pipe or a full disk.
class FailingBuffer : public std::streambuf {
protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(ConsoleLog, AFailingStandardOutputCountsOnce) {
    TempDir dir;
    FailingBuffer failing;
    std::ostream out(&failing);
    std::ostringstream errors;
    ConsoleLog log(out, errors, dir / "run.log",
                   Ticks({Time(2026, 1, 2, 3, 4, 5), Time(2026, 1, 2, 3, 4, 6)}));
    log.WriteReadme("readme");
    log.AddLine("one");
    log.AddLine("two");
    EXPECT_EQ(log.WriteFailures(), 1);
    EXPECT_EQ(errors.str(),
              "Unable to write to standard output; the log lines that follow are not shown "
              "there.\n");
    EXPECT_EQ(testing::ReadBytes(dir / "run.log"),
              "2026-01-02 03:04:05 one\n2026-01-02 03:04:06 two\n")
        << "the log file still gets every line";
}

} // namespace
} // namespace zz

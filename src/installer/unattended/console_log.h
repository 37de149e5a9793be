#pragma once

#include "installer/installer_view.h"
#include "platform/append_file.h"

#include <ctime>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

// The log of an unattended run: standard output, and optionally a log file that several runs
// may share.
namespace zz {

class ConsoleLog {
public:
    // The local date and time a log file line is stamped with.
    using Clock = std::function<std::tm()>;

    // out receives the readme and the log lines, errors a failure to write the log file.
    // With a logFile, opens it for appending; throws AppendFile's error when it cannot be
    // opened, before anything has been written.
    ConsoleLog(std::ostream& out, std::ostream& errors, std::string_view logFile = {},
               Clock clock = {});
    ~ConsoleLog();
    ConsoleLog(const ConsoleLog&) = delete;
    ConsoleLog& operator=(const ConsoleLog&) = delete;

    // Opens logFile for appending, as the constructor does; throws when it cannot be opened.
    void OpenFile(std::string_view logFile);

    // The patch's readme, to standard output only, ended by a line break.
    void WriteReadme(std::string_view text);
    // One log line (Windows-1252): to standard output as UTF-8, and to the log file after
    // "YYYY-MM-DD hh:mm:ss ". Never throws: a failing log file or standard output is reported
    // once to errors, counted in WriteFailures and left alone from then on.
    void AddLine(std::string_view line);

    // Why the run could not start: to errors and, so that a log shared by many machines shows
    // the refusal too, to the log file as an "ERROR : " line (never to standard output).
    void WriteRefusal(std::string_view reason);

    // Failures to write the log file and standard output (each counted once); the run's exit
    // status must show them.
    int WriteFailures() const { return writeFailures_; }

private:
    // Appends a stamped line to the log file, if any; see AddLine.
    void AppendToFile(const std::string& text);
    // Writes to standard output until it first fails, which is reported and counted once.
    void WriteOut(const std::string& text);

    std::ostream& out_;
    std::ostream& errors_;
    std::unique_ptr<AppendFile> file_;
    Clock clock_;
    int writeFailures_ = 0;
    bool outFailed_ = false;
};

// What the run engine needs of a window, without one: log lines go to a ConsoleLog, the
// rest (pages, progress, cursor, message pumping) has nothing to show.
class ConsoleInstallerView : public InstallerView {
public:
    explicit ConsoleInstallerView(ConsoleLog& log) : log_(log) {}

    void ShowPage(int) override {}
    void AddLogLine(const std::string& line) override { log_.AddLine(line); }
    void ShowProgress() override {}
    void SetProgressText(const std::string&) override {}
    void SetProgressMax(int) override {}
    void SetProgressPosition(int) override {}
    void SetCancelCaption(const std::string&, bool) override {}
    void SetBusyCursor(bool) override {}
    void ProcessPendingMessages() override {}

private:
    ConsoleLog& log_;
};

// A Windows-1252 text as UTF-8 for a terminal or a pipe, CR LF line breaks made "\n".
std::string ConsoleText(std::string_view text);

// The stamp of a log file line: "YYYY-MM-DD hh:mm:ss".
std::string LogTimeStamp(const std::tm& time);

} // namespace zz

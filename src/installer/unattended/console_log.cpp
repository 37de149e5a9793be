#include "installer/unattended/console_log.h"

#include "platform/error.h"
#include "platform/locale_time.h"
#include "platform/text.h"

#include <ostream>

namespace zz {

std::string ConsoleText(std::string_view text) {
    std::string lines;
    lines.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        lines += text[i];
    }
    return Cp1252ToUtf8(lines);
}

std::string LogTimeStamp(const std::tm& time) {
    return Format("%04d-%02d-%02d %02d:%02d:%02d", time.tm_year + 1900, time.tm_mon + 1,
                  time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
}

ConsoleLog::ConsoleLog(std::ostream& out, std::ostream& errors, std::string_view logFile,
                       Clock clock)
    : out_(out), errors_(errors), clock_(clock ? std::move(clock) : Clock(LocalTimeNow)) {
    OpenFile(logFile);
}

void ConsoleLog::OpenFile(std::string_view logFile) {
    if (!logFile.empty())
        file_ = std::make_unique<AppendFile>(logFile);
}

ConsoleLog::~ConsoleLog() = default;

void ConsoleLog::WriteReadme(std::string_view text) {
    std::string readme = ConsoleText(text);
    if (readme.empty())
        return;
    if (readme.back() != '\n')
        readme += '\n';
    WriteOut(readme);
}

void ConsoleLog::AddLine(std::string_view line) {
    const std::string text = ConsoleText(line);
    WriteOut(text + '\n');
    AppendToFile(text);
}

void ConsoleLog::WriteOut(const std::string& text) {
    if (outFailed_)
        return;
    // Flushed line by line: whoever reads the pipe follows the run as it goes.
    out_ << text << std::flush;
    if (out_)
        return;
    // A closed pipe or a full disk: the run goes on, the log file still gets the lines, and
    // the exit status reports what standard output lost.
    outFailed_ = true;
    ++writeFailures_;
    errors_ << "Unable to write to standard output; the log lines that follow are not shown "
               "there.\n"
            << std::flush;
}

void ConsoleLog::WriteRefusal(std::string_view reason) {
    const std::string text = ConsoleText(reason);
    errors_ << text << '\n' << std::flush;
    AppendToFile("ERROR : " + text);
}

void ConsoleLog::AppendToFile(const std::string& text) {
    if (!file_)
        return;
    try {
        // One write per line keeps the lines of runs sharing the file whole.
        file_->Append(LogTimeStamp(clock_()) + " " + text + "\n");
    } catch (const Exception& error) {
        // The run goes on: its lines still reach standard output, and the exit status
        // reports the lost log.
        ++writeFailures_;
        errors_ << ConsoleText(error.what()) << '\n' << std::flush;
        file_.reset();
    }
}

} // namespace zz

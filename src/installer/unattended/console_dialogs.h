#pragma once

#include "frame/dialogs.h"
#include "installer/unattended/options.h"

#include <chrono>
#include <functional>
#include <iosfwd>
#include <string>

// The unattended answers to the questions a window would ask: nobody is at the screen, so
// every message is an error that the log and the exit status must show.
namespace zz {

class RunLog;

class ConsoleDialogs : public Dialogs {
public:
    // Waits between two attempts to write a file in use.
    using Sleep = std::function<void(std::chrono::milliseconds)>;

    // How often a file in use is retried before it is given up, and how long apart.
    static constexpr int kRetryAttempts = 5;
    static constexpr std::chrono::milliseconds kRetryDelay{1000};

    // errors is standard error; the default sleep blocks the calling thread.
    ConsoleDialogs(ConflictPolicy conflict, std::ostream& errors, Sleep sleep = {});

    // Where reported texts go as "ERROR : " lines (LogError, which counts them) and notes
    // as plain lines. Without a log they only reach standard error and ReportedCount.
    void SetLog(RunLog* log) { log_ = log; }
    // Texts reported as errors so far, logged or not.
    int ReportedCount() const { return reported_; }

    // Reports the text; answers Ok, or the button that changes nothing (No, Cancel).
    DialogAnswer MessageBox(const std::string& text, const std::string& caption, DialogIcon icon,
                            DialogButtons buttons, bool topmost) override;
    // Nobody can type a name: cancelled.
    std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                        const std::string& initialText) override;
    // Overwrite under -conflict overwrite; otherwise Cancel (skip), reported.
    OverwriteChoice AskOverwriteOrRename(const std::string& text,
                                         const std::string& caption) override;
    // Retry, after kRetryDelay, up to kRetryAttempts times in a row for the same question;
    // then Cancel, with the reason written to standard error and the log.
    bool AskRetryOrCancel(const std::string& text, const std::string& caption) override;

private:
    void Report(const std::string& text);
    void Note(const std::string& text);

    ConflictPolicy conflict_;
    std::ostream& errors_;
    Sleep sleep_;
    RunLog* log_ = nullptr;
    int reported_ = 0;
    // The question being retried and how often it was answered Retry.
    std::string retryQuestion_;
    int retries_ = 0;
};

// The first paragraph of a question: the error's message before the blank line that leads
// to what the person is asked.
std::string QuestionReason(const std::string& text);

} // namespace zz

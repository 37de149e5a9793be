#include "installer/unattended/console_dialogs.h"

#include "installer/run_log.h"
#include "installer/unattended/console_log.h"
#include "platform/text.h"

#include <ostream>
#include <thread>

namespace zz {

std::string QuestionReason(const std::string& text) {
    return text.substr(0, text.find("\r\n\r\n"));
}

ConsoleDialogs::ConsoleDialogs(ConflictPolicy conflict, std::ostream& errors, Sleep sleep)
    : conflict_(conflict), errors_(errors), sleep_(std::move(sleep)) {
    if (!sleep_)
        sleep_ = [](std::chrono::milliseconds delay) { std::this_thread::sleep_for(delay); };
}

void ConsoleDialogs::Report(const std::string& text) {
    ++reported_;
    errors_ << ConsoleText(text) << '\n' << std::flush;
    if (log_)
        log_->LogError(text);
}

void ConsoleDialogs::Note(const std::string& text) {
    errors_ << ConsoleText(text) << '\n' << std::flush;
    if (log_)
        log_->AddToLog(text);
}

DialogAnswer ConsoleDialogs::MessageBox(const std::string& text, const std::string&, DialogIcon,
                                        DialogButtons buttons, bool) {
    Report(text);
    switch (buttons) {
    case DialogButtons::Ok:
        return DialogAnswer::Ok;
    case DialogButtons::YesNo:
        return DialogAnswer::No;
    case DialogButtons::OkCancel:
    case DialogButtons::YesNoCancel:
    case DialogButtons::RetryCancel:
        break;
    }
    return DialogAnswer::Cancel;
}

std::optional<std::string> ConsoleDialogs::InputBox(const std::string&, const std::string&,
                                                    const std::string&) {
    return std::nullopt;
}

OverwriteChoice ConsoleDialogs::AskOverwriteOrRename(const std::string& text, const std::string&) {
    if (conflict_ == ConflictPolicy::Overwrite)
        return OverwriteChoice::Overwrite;
    Report(QuestionReason(text) + " Skipped (-conflict skip).");
    return OverwriteChoice::Cancel;
}

bool ConsoleDialogs::AskRetryOrCancel(const std::string& text, const std::string&) {
    // The caller asks again after each failed attempt; a different question is a new file.
    if (text != retryQuestion_) {
        retryQuestion_ = text;
        retries_ = 0;
    }
    if (retries_ < kRetryAttempts) {
        ++retries_;
        sleep_(kRetryDelay);
        return true;
    }
    retryQuestion_.clear();
    retries_ = 0;
    // The caller counts the failure itself; the reason would otherwise be lost.
    Note(Format("Given up after %d retries : %s", kRetryAttempts, QuestionReason(text).c_str()));
    return false;
}

} // namespace zz

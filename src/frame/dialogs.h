#pragma once

#include <optional>
#include <string>

// The port through which the engines talk to the person at the screen. The engines never
// call a toolkit: the GUI implements this with its message and input boxes, a console run
// with its unattended policy, the tests with a script of expected prompts and answers.
namespace zz {

// The icon a message box shows.
enum class DialogIcon { None, Information, Warning, Error, Question };

// The buttons a message box offers.
enum class DialogButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };

// The button that closed a message box (Cancel also when the box was closed otherwise).
enum class DialogAnswer { Ok, Cancel, Yes, No, Retry };

// The answer to "overwrite or rename?" questions.
enum class OverwriteChoice { Overwrite, Rename, Cancel };

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A modal message box; topmost keeps it above every other window.
    virtual DialogAnswer MessageBox(const std::string& text, const std::string& caption,
                                    DialogIcon icon, DialogButtons buttons, bool topmost) = 0;
    // Asks for one line of text, proposing initialText; none when cancelled.
    virtual std::optional<std::string> InputBox(const std::string& caption,
                                                const std::string& prompt,
                                                const std::string& initialText) = 0;
    // A question box with the buttons "&Overwrite", "&Rename" and "Cancel".
    virtual OverwriteChoice AskOverwriteOrRename(const std::string& text,
                                                 const std::string& caption) = 0;
    // A question box with Retry and Cancel; true for Retry.
    virtual bool AskRetryOrCancel(const std::string& text, const std::string& caption) = 0;
};

} // namespace zz

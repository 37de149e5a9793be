#pragma once

#include "builder/builder_engine.h"
#include "frame/dialogs.h"

#include <iosfwd>
#include <string>

// The build without a window: for administrators who build patches in scripts and CI.
namespace zz {

class CommandLine;

// What the build would show in message boxes, written out instead: information to out,
// warnings and questions to errors. Nobody answers questions: the delete-all question is
// answered Yes only when yes is set, every other question No.
class HeadlessBuildDialogs : public Dialogs {
public:
    HeadlessBuildDialogs(std::ostream& out, std::ostream& errors, bool yes)
        : out_(out), errors_(errors), yes_(yes) {}

    DialogAnswer MessageBox(const std::string& text, const std::string& caption, DialogIcon icon,
                            DialogButtons buttons, bool topmost) override;
    std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                        const std::string& initialText) override;
    OverwriteChoice AskOverwriteOrRename(const std::string& text,
                                         const std::string& caption) override;
    bool AskRetryOrCancel(const std::string& text, const std::string& caption) override;

    // Warnings written so far.
    int Warnings() const { return warnings_; }

private:
    std::ostream& out_;
    std::ostream& errors_;
    bool yes_;
    int warnings_ = 0;
};

// A Windows-1252 text as a terminal shows it: UTF-8, lines ended by LF.
std::string TerminalText(std::string_view text);

// Runs zizoduz -build PROJECT.ovp [-o FILE] [-nosign] [-yes]: loads the project with its
// whole composition, prints the summary, builds and prints the outcome. 0 when the patch was
// built; 1 when the switches are not understood, the project does not load completely or the
// build fails or stops.
int RunHeadlessBuild(const CommandLine& commandLine, std::ostream& out, std::ostream& errors,
                     BuilderTools tools = {});

} // namespace zz

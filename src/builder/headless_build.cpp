/*
 * Runs a patch build from the command line with no window and no one to answer. RunHeadlessBuild
 * guards Build, which parses the switches and creates an engine whose view and file choices do
 * nothing and whose dialogs are a HeadlessBuildDialogs. Build then loads the project, prints its
 * summary and builds. Every message the engine would show reaches the out or errors stream through
 * TerminalText, and every failure ends as exit code 1.
 */
#include "builder/headless_build.h"

#include "builder/build_switches.h"
#include "frame/switches.h"
#include "platform/text.h"

#include <ostream>

namespace zz {

// Drops each CR that directly precedes an LF, then converts Windows-1252 to UTF-8; a lone CR is
// kept, so "a\r\nb\r" becomes "a\nb\r".
std::string TerminalText(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    return Cp1252ToUtf8(out);
}

// Questions with Yes/No or Yes/No/Cancel buttons go to errors and are answered Yes only when -yes
// was given, otherwise No. Any other box counts as a warning and goes to errors when its icon is
// Warning or Error, and goes to out otherwise; it answers Ok for an Ok box and Cancel for any
// other buttons.
DialogAnswer HeadlessBuildDialogs::MessageBox(const std::string& text, const std::string&,
                                              DialogIcon icon, DialogButtons buttons, bool) {
    if (buttons == DialogButtons::YesNo || buttons == DialogButtons::YesNoCancel) {
        errors_ << TerminalText(text) << "\n";
        if (yes_) {
            errors_ << "Answered Yes (-yes).\n";
            return DialogAnswer::Yes;
        }
        errors_ << "Answered No: nobody is there to answer; -yes answers Yes.\n";
        return DialogAnswer::No;
    }
    if (icon == DialogIcon::Warning || icon == DialogIcon::Error) {
        ++warnings_;
        errors_ << TerminalText(text) << "\n";
    } else {
        out_ << TerminalText(text) << "\n";
    }
    return buttons == DialogButtons::Ok ? DialogAnswer::Ok : DialogAnswer::Cancel;
}

// No one can type, so every input box ends as if cancelled.
std::optional<std::string> HeadlessBuildDialogs::InputBox(const std::string&, const std::string&,
                                                          const std::string&) {
    return std::nullopt;
}

// The question is written out and answered Cancel, so nothing is overwritten or renamed.
OverwriteChoice HeadlessBuildDialogs::AskOverwriteOrRename(const std::string& text,
                                                           const std::string&) {
    errors_ << TerminalText(text) << "\n";
    return OverwriteChoice::Cancel;
}

bool HeadlessBuildDialogs::AskRetryOrCancel(const std::string& text, const std::string&) {
    errors_ << TerminalText(text) << "\n";
    return false;
}

namespace {

int Build(const CommandLine& commandLine, std::ostream& out, std::ostream& errors,
          BuilderTools tools) {
    HeadlessBuildOptions options;
    try {
        // A switch the parser rejects ends the run here, before any engine exists.
        options = ParseHeadlessBuildOptions(commandLine);
    } catch (const Exception& error) {
        errors << TerminalText(error.what()) << "\n";
        return 1;
    }

    HeadlessBuildDialogs dialogs(out, errors, options.yes);
    NullBuilderView view;
    NoFileChoices choices;
    TBuilderEngine engine(view, dialogs, choices, std::move(tools));
    BuilderStart start;
    start.nosignSwitch = options.nosign;
    // Without signing the signing tool is of no interest.
    start.probeSigner = !options.nosign;
    engine.Create(start);

    if (!engine.LoadProject(options.project))
        return 1;
    // A patch that silently lacks a file of its project must not be shipped.
    if (!engine.LoadWarnings().empty()) {
        errors << "The project is incomplete: nothing was built.\n";
        return 1;
    }
    // This is set after LoadProject, which reads the project's own output file, so -o takes
    // precedence.
    if (!options.output.empty())
        engine.outputfile = options.output;

    out << "Summary of " << TerminalText(options.project) << ":\n\n"
        << TerminalText(engine.SummaryText()) << "Building " << TerminalText(engine.outputfile)
        << "\n";
    // The summary is flushed so it appears before anything the build writes.
    out.flush();
    switch (engine.Build()) {
    case BuildOutcome::Built:
    case BuildOutcome::BuiltAndSigned:
        return 0;
    case BuildOutcome::Cancelled:
        errors << "The build stopped: nothing was written.\n";
        return 1;
    case BuildOutcome::Failed:
        break;
    }
    return 1;
}

} // namespace

int RunHeadlessBuild(const CommandLine& commandLine, std::ostream& out, std::ostream& errors,
                     BuilderTools tools) {
    try {
        return Build(commandLine, out, errors, std::move(tools));
    } catch (const std::exception& error) {
        // Nobody could close an error box: whatever stops the build is written out.
        errors << TerminalText(error.what()) << "\n";
        return 1;
    }
}

} // namespace zz

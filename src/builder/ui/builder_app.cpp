/*
 * Starts the builder window under wxWidgets. RunBuilderWindow gives RunWxApp a factory that makes
 * a BuilderApp holding a copy of the command line. Its OnInit titles the application, creates and
 * shows a TForm1, then calls Start on it with the start built by BuilderWindowStart. That start
 * replaces the parsed project file with the first argument that is neither the test nor the nosign
 * switch.
 */
#include "builder/ui/builder_app.h"

#include "builder/ui/builder_window.h"
#include "frame/run_mode.h"
#include "frame/ui/wx_app_run.h"

#include <wx/app.h>

namespace zz {

namespace {

class BuilderApp final : public wxApp {
public:
    explicit BuilderApp(const CommandLine& commandLine) : commandLine_(commandLine) {}

    bool OnInit() override {
        SetAppDisplayName(kApplicationTitle);
        auto* window = new TForm1();
        window->Show();
        // The start-up warnings and test mode's build show over the window.
        window->Start(BuilderWindowStart(commandLine_));
        // Returning true lets the toolkit go on into its message loop; the frame is not deleted
        // here.
        return true;
    }

private:
    CommandLine commandLine_;
};

} // namespace

BuilderStart BuilderWindowStart(const CommandLine& commandLine) {
    BuilderStart start = BuilderStartFromCommandLine(commandLine);
    // Cleared first, so a command line of only switches leaves no project: {"-nosign"} gives an
    // empty file, while {"-test", "a.ovp"} gives "a.ovp".
    start.projectFile.clear();
    for (const std::string& argument : commandLine.Arguments()) {
        // Each argument is wrapped in its own CommandLine, so the switch test looks at that one
        // argument only.
        if (!CommandLine({argument}).HasSwitch("test", kWindowSwitchChars) &&
            !CommandLine({argument}).HasSwitch("nosign", kWindowSwitchChars)) {
            start.projectFile = argument;
            break;
        }
    }
    return start;
}

int RunBuilderWindow(const CommandLine& commandLine, int argc, char** argv) {
    return RunWxApp([&commandLine] { return new BuilderApp(commandLine); },
                    kBuilderNoDisplayMessage, argc, argv);
}

} // namespace zz

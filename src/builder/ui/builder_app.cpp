#include "builder/ui/builder_app.h"

#include "builder/ui/builder_window.h"
#include "frame/run_mode.h"
#include "frame/ui/startup_error_box.h"

#include <cstdio>
#include <wx/app.h>
#include <wx/init.h>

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
        return true;
    }

private:
    CommandLine commandLine_;
};

int NoDisplay() {
    std::fprintf(stderr, "%s\n", kBuilderNoDisplayMessage);
    return 1;
}

} // namespace

BuilderStart BuilderWindowStart(const CommandLine& commandLine) {
    BuilderStart start = BuilderStartFromCommandLine(commandLine);
    start.projectFile.clear();
    for (const std::string& argument : commandLine.Arguments()) {
        if (!CommandLine({argument}).HasSwitch("test", kWindowSwitchChars) &&
            !CommandLine({argument}).HasSwitch("nosign", kWindowSwitchChars)) {
            start.projectFile = argument;
            break;
        }
    }
    return start;
}

int RunBuilderWindow(const CommandLine& commandLine, int argc, char** argv) {
    if (!DisplayAvailable())
        return NoDisplay();
    wxApp::SetInstance(new BuilderApp(commandLine));
    if (!wxEntryStart(argc, argv)) {
        // The display is named but cannot be opened.
        wxEntryCleanup();
        return NoDisplay();
    }
    if (wxTheApp->CallOnInit())
        wxTheApp->OnRun();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}

} // namespace zz

#include "installer/ui/installer_app.h"

#include "frame/run_mode.h"
#include "frame/ui/startup_error_box.h"
#include "installer/ui/wizard.h"

#include <cstdio>
#include <wx/app.h>
#include <wx/init.h>

namespace zz {

namespace {

class InstallerApp final : public wxApp {
public:
    explicit InstallerApp(const CommandLine& commandLine) : commandLine_(commandLine) {}

    bool OnInit() override {
        SetAppDisplayName(kApplicationTitle);
        auto* wizard = new TForm2(commandLine_);
        // A document that cannot be read was reported; the program ends.
        if (!wizard->Load()) {
            wizard->Destroy();
            return false;
        }
        wizard->Show();
        return true;
    }

private:
    CommandLine commandLine_;
};

int NoDisplay() {
    std::fprintf(stderr, "%s\n", kNoDisplayMessage);
    return 1;
}

} // namespace

int RunInstallerWizard(const CommandLine& commandLine, int argc, char** argv) {
    if (!DisplayAvailable())
        return NoDisplay();
    wxApp::SetInstance(new InstallerApp(commandLine));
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

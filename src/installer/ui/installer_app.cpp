/*
 * Defines the wx application that opens the installer wizard, and the entry point that hands
 * RunWxApp a factory for it.
 */
#include "installer/ui/installer_app.h"

#include "frame/run_mode.h"
#include "frame/ui/wx_app_run.h"
#include "installer/ui/wizard.h"

#include <wx/app.h>

namespace zz {

namespace {

class InstallerApp final : public wxApp {
public:
    explicit InstallerApp(const CommandLine& commandLine) : commandLine_(commandLine) {}

    bool OnInit() override {
        SetAppDisplayName(kApplicationTitle);
        // The app keeps its own copy of the command line, so the wizard does not depend on the
        // caller's object.
        auto* wizard = new TForm2(commandLine_);
        // A document that cannot be read was reported; the program ends.
        if (!wizard->Load()) {
            // Returning false from OnInit ends the program before the message loop starts.
            wizard->Destroy();
            return false;
        }
        wizard->Show();
        return true;
    }

private:
    CommandLine commandLine_;
};

} // namespace

int RunInstallerWizard(const CommandLine& commandLine, int argc, char** argv) {
    // The factory captures commandLine by reference, which holds because RunWxApp calls it before
    // returning.
    return RunWxApp([&commandLine] { return new InstallerApp(commandLine); }, kNoDisplayMessage,
                    argc, argv);
}

} // namespace zz

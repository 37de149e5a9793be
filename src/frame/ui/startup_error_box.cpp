#include "frame/ui/startup_error_box.h"

#include "frame/run_mode.h"
#include "platform/text.h"

#include <cstdio>
#include <cstdlib>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/msgdlg.h>

namespace zz {

namespace {

// The least application object the toolkit needs to show one box.
class StartupErrorApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

bool NonEmptyVariable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

void WriteToStandardError(const std::string& message) {
    std::fprintf(stderr, "%s\n", Cp1252ToUtf8(message).c_str());
}

void ShowWarningBox(const std::string& message) {
    wxMessageDialog box(nullptr, wxString::FromUTF8(Cp1252ToUtf8(message)),
                        wxString::FromUTF8(kApplicationTitle),
                        wxOK | wxICON_WARNING | wxSTAY_ON_TOP | wxCENTRE);
    box.ShowModal();
}

} // namespace

bool DisplayAvailable() {
    return NonEmptyVariable("DISPLAY") || NonEmptyVariable("WAYLAND_DISPLAY");
}

void ShowStartupErrorBox(const std::string& message) {
    if (!DisplayAvailable()) {
        WriteToStandardError(message);
        return;
    }
    if (wxTheApp != nullptr) {
        ShowWarningBox(message);
        return;
    }
    wxApp::SetInstance(new StartupErrorApp);
    static wxChar programName[] = wxT("zizoduz");
    wxChar* argv[] = {programName, nullptr};
    int argc = 1;
    wxInitializer toolkit(argc, argv);
    // A display that cannot be opened leaves standard error as the only way to tell.
    if (!toolkit.IsOk()) {
        WriteToStandardError(message);
        return;
    }
    ShowWarningBox(message);
}

} // namespace zz

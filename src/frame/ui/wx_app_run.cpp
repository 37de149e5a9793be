#include "frame/ui/wx_app_run.h"

#include "frame/ui/startup_error_box.h"

#include <cstdio>
#include <wx/app.h>
#include <wx/init.h>

namespace zz {

int RunWxApp(const std::function<wxApp*()>& makeApp, const char* noDisplayMessage, int argc,
             char** argv) {
    const auto noDisplay = [noDisplayMessage] {
        std::fprintf(stderr, "%s\n", noDisplayMessage);
        return 1;
    };
    if (!DisplayAvailable())
        return noDisplay();
    wxApp::SetInstance(makeApp());
    if (!wxEntryStart(argc, argv)) {
        // The display is named but cannot be opened.
        wxEntryCleanup();
        return noDisplay();
    }
    if (wxTheApp->CallOnInit())
        wxTheApp->OnRun();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}

} // namespace zz

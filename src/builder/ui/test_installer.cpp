// Test mode's installer: the wizard on the document just built.
#include "builder/ui/builder_window.h"

#include "installer/ui/wizard.h"

#include <wx/evtloop.h>
#include <wx/utils.h>
#include <wx/weakref.h>

namespace zz {

void OpenTestInstaller(wxWindow&, const std::string& document) {
    // In test mode the wizard reads no payload of its own: it is handed the document.
    wxWeakRef<TForm2> wizard = new TForm2(CommandLine({"-test"}));
    try {
        wizard->Load();
        wizard->InitialiseFromDocument(document);
    } catch (...) {
        wizard->Destroy();
        throw;
    }
    // Modal: every other window is disabled until the wizard is gone.
    wxWindowDisabler others(wizard.get());
    wxGUIEventLoop loop;
    wizard->Bind(wxEVT_DESTROY, [&loop, &wizard](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() == wizard.get())
            loop.ScheduleExit();
    });
    wizard->Show();
    loop.Run();
}

} // namespace zz

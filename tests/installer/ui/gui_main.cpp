// The window tests' program: the toolkit starts once on the display the test command gives
// it, and every modal box goes through the script.
#include "gui_support.h"

#include <cstdio>
#include <wx/init.h>

namespace zz::gui_test {

namespace {
ModalScript* modals = nullptr;
}

ModalScript& Modals() {
    return *modals;
}

} // namespace zz::gui_test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "the window tests need a display (run them through ctest)\n");
        return 1;
    }
    int status = 1;
    {
        zz::gui_test::ModalScript modals;
        zz::gui_test::modals = &modals;
        status = RUN_ALL_TESTS();
        zz::gui_test::modals = nullptr;
    }
    wxEntryCleanup();
    return status;
}

#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/window.h>

// Helpers of the window tests: they run on a private display, and no modal box may block them.
namespace zz::gui_test {

// Lets the toolkit run its queued calls and events until done holds. A generous limit keeps
// a broken wiring from hanging the run: reaching it fails the test.
inline bool PumpUntil(const std::function<bool()>& done, int limitSeconds = 30) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) {
            ADD_FAILURE() << "the window never reached the expected state";
            return false;
        }
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Runs what the toolkit has queued so far.
inline void Settle() {
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
    }
}

// Fails every modal dialog that is not expected, closing it before it shows; an expected one
// (by title) gets its scripted result, also without showing.
class ModalScript : public wxModalDialogHook {
public:
    ModalScript() { Register(); }
    void Expect(const wxString& title, int result) { expected_.push_back({title, result}); }
    bool Done() const { return expected_.empty(); }
    // Where the next expected dialog is handed before it is answered.
    std::function<void(wxDialog&)> inspect;

protected:
    int Enter(wxDialog* dialog) override {
        if (expected_.empty() || expected_.front().first != dialog->GetTitle()) {
            ADD_FAILURE() << "unexpected modal box \"" << dialog->GetTitle() << "\"";
            return wxID_CANCEL;
        }
        const int result = expected_.front().second;
        expected_.pop_front();
        if (inspect)
            inspect(*dialog);
        return result;
    }
    void Exit(wxDialog*) override {}

private:
    std::deque<std::pair<wxString, int>> expected_;
};

// The hook the test program installs for every test.
ModalScript& Modals();

// The child of top named name, as type T; fails the test when there is none.
template <typename T> T* Find(wxWindow* top, const char* name) {
    T* found = dynamic_cast<T*>(wxWindow::FindWindowByName(name, top));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Presses a button as a click would.
inline void Click(wxButton* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

} // namespace zz::gui_test

/*
 * Implements the shared base of the builder's pages. The constructor keeps the engine, the command
 * guard and the caption, and the helpers create named labels, memos, check boxes and buttons on a
 * given parent. Memo ties a control's edits to a caller's string. Button sends clicks through
 * Guarded, so an exception from the command reaches the window's guard rather than the toolkit.
 */
#include "builder/ui/builder_page.h"

#include "frame/ui/wx_text.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace zz {

// The caption also becomes the panel's window name.
TBuilderPage::TBuilderPage(wxWindow* parent, TBuilderEngine& engine, CommandGuard guard,
                           const std::string& caption)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, ToWx(caption)),
      engine_(engine), guard_(std::move(guard)), caption_(caption) {}

wxStaticText* TBuilderPage::Label(wxWindow* parent, const std::string& text, const char* name) {
    return new wxStaticText(parent, wxID_ANY, ToWx(text), wxDefaultPosition, wxDefaultSize, 0,
                            name ? name : wxStaticTextNameStr);
}

wxTextCtrl* TBuilderPage::Memo(wxWindow* parent, const char* name, std::string& target,
                               long style) {
    // target is captured by reference, so it must live as long as the memo; TXmlPage passes its
    // own member edited_.
    auto* memo = new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxTE_MULTILINE | wxVSCROLL | style, wxDefaultValidator, name);
    // Drawing uses ChangeValue, so only the user's edits come here.
    memo->Bind(wxEVT_TEXT,
               [memo, &target](wxCommandEvent&) { target = FromWxLines(memo->GetValue()); });
    return memo;
}

wxCheckBox* TBuilderPage::CheckBox(wxWindow* parent, const char* name, const std::string& caption) {
    return new wxCheckBox(parent, wxID_ANY, ToWx(caption), wxDefaultPosition, wxDefaultSize, 0,
                          wxDefaultValidator, name);
}

wxButton* TBuilderPage::Button(wxWindow* parent, const char* name, const std::string& caption,
                               const std::function<void()>& command) {
    auto* button = new wxButton(parent, wxID_ANY, ToWx(caption), wxDefaultPosition, wxDefaultSize,
                                0, wxDefaultValidator, name);
    // command is copied into the handler, so the caller's function object may go away after the
    // button is made.
    button->Bind(wxEVT_BUTTON, [this, command](wxCommandEvent&) { Guarded(command); });
    return button;
}

} // namespace zz

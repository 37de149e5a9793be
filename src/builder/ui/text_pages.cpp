// The "OVDATA" and "Shortcuts" pages: a text each, and the shortcut lines' help.
#include "builder/ui/builder_pages.h"

#include "frame/ui/wx_text.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace zz {

const std::array<const char*, 10> kShortcutHelpLines = {
    "Help",
    "-------",
    "",
    "Shortcuts should be added 1 per line with the format : name,target",
    "",
    "The shortcut will appear in Start->Program Files->Wrenfield->Orvento (for all users)",
    "",
    "If target does not contain a full path then it is assumed that target is in the Orvento "
    "client folder.",
    "",
    "OVStatusReporter,OVstatusReporter.exe"};

TOvdataPage::TOvdataPage(wxWindow* parent, TBuilderEngine& engine, CommandGuard guard)
    : TBuilderPage(parent, engine, std::move(guard), "OVDATA") {
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(Label(this, "Changes to ovmain.ini:"), 0, wxALL, kGap);
    ovmaininichanges_ = Memo(this, "ovmaininichanges", engine_.ovmaininichanges, wxHSCROLL);
    column->Add(ovmaininichanges_, 1, wxEXPAND | wxLEFT | wxRIGHT, kGap);
    wxStaticText* reminder = Label(this, "Remember to include the section, eg [Orvento]");
    reminder->SetForegroundColour(*wxRED);
    column->Add(reminder, 0, wxALL, kGap);
    SetSizer(column);
}

void TOvdataPage::Draw(BuilderPart part, const TModelObject*) {
    if (part == BuilderPart::Flags)
        ovmaininichanges_->ChangeValue(ToWxLines(engine_.ovmaininichanges));
}

TShortcutsPage::TShortcutsPage(wxWindow* parent, TBuilderEngine& engine, CommandGuard guard)
    : TBuilderPage(parent, engine, std::move(guard), "Shortcuts") {
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(Label(this, "Shortcuts to add:"), 0, wxALL, kGap);
    shortcutstoadd_ = Memo(this, "shortcutstoadd", engine_.shortcutstoadd, wxHSCROLL);
    column->Add(shortcutstoadd_, 2, wxEXPAND | wxLEFT | wxRIGHT, kGap);
    std::string help;
    for (const char* line : kShortcutHelpLines)
        help += std::string(line) + "\n";
    help.pop_back();
    auto* helpMemo =
        new wxTextCtrl(this, wxID_ANY, ToWx(help), wxDefaultPosition, wxDefaultSize,
                       wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP, wxDefaultValidator, "Memo2");
    column->Add(helpMemo, 3, wxEXPAND | wxALL, kGap);
    SetSizer(column);
}

void TShortcutsPage::Draw(BuilderPart part, const TModelObject*) {
    if (part == BuilderPart::Flags)
        shortcutstoadd_->ChangeValue(ToWxLines(engine_.shortcutstoadd));
}

} // namespace zz

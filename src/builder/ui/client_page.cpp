// The "Client" page: files copied into the client directory.
#include "builder/ui/builder_pages.h"

#include "frame/ui/wx_text.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace zz {

// Lays out a wrapped caption, then the file list beside an Add and Delete button column; the list
// takes all spare width and height.
TClientPage::TClientPage(wxWindow* parent, TBuilderEngine& engine, CommandGuard guard)
    : TBuilderPage(parent, engine, std::move(guard), "Client") {
    wxStaticText* caption = Label(this, "The following files will be copied into the client "
                                        "(probably c:\\orvento) directory:");
    // Wrapped at the page's inner width at the design size, so the long caption stays inside the
    // page.
    caption->Wrap(kLabelWrapWidth);
    clientfiles_ = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                 wxLB_SINGLE | wxLB_HSCROLL, wxDefaultValidator, "clientfiles");
    wxButton* add = Button(this, "Button11", "Add...", [this] { engine_.AddClientFile(); });
    wxButton* remove = Button(this, "Button12", "Delete",
                              [this] { engine_.DeleteClientFile(clientfiles_->GetSelection()); });
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    // The fixed minimum width keeps this button column as wide as those on the other pages.
    buttons->SetMinSize(kButtonColumnWidth, -1);
    buttons->Add(add, 0, wxEXPAND | wxBOTTOM, kGap);
    buttons->Add(remove, 0, wxEXPAND);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(clientfiles_, 1, wxEXPAND | wxRIGHT, kGap);
    row->Add(buttons, 0, wxEXPAND);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(caption, 0, wxALL, kGap);
    column->Add(row, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kGap);
    SetSizer(column);
}

void TClientPage::Draw(BuilderPart part, const TModelObject*) {
    // Redraws on the client file list and on Flags; any other part leaves the list alone.
    if (part != BuilderPart::ClientFiles && part != BuilderPart::Flags)
        return;
    wxArrayString files;
    for (const std::string& file : engine_.ClientFiles())
        files.Add(ToWx(file));
    // Set replaces every item at once, so the previous selection is dropped.
    clientfiles_->Set(files);
}

} // namespace zz

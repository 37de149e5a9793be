/*
 * Builds a resizable modal dialog whose multi-line, non-wrapping text box holds the template's
 * data. Pressing Ok writes the edited text back into the template and then lets the dialog close.
 * Cancel or Escape closes it without touching the template, and Execute reports which of the two
 * ended it.
 */
#include "installer/ui/edit_template_dialog.h"

#include "frame/ui/wx_text.h"
#include "model/template.h"
#include "platform/text.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace zz {

// Only a reference to item is kept, so the template must outlive the dialog.
TfrmEditTemplate::TfrmEditTemplate(wxWindow* owner, TOVTemplate& item)
    : wxDialog(owner, wxID_ANY, ToWx(Format("Edit Template \"%s\"", item.Name.c_str())),
               wxDefaultPosition, wxSize(kEditTemplateMinWidth, kEditTemplateMinHeight),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "TfrmEditTemplate"),
      item_(item) {
    // The data goes in through ToWxLines and comes back in OnOk through FromWxLines, so the two
    // conversions must stay matched.
    memo_ = new wxTextCtrl(this, wxID_ANY, ToWxLines(item.GetData()), wxDefaultPosition,
                           wxDefaultSize, wxTE_MULTILINE | wxHSCROLL | wxVSCROLL | wxTE_DONTWRAP,
                           wxDefaultValidator, "Memo1");
    // A template is printer code: a fixed-width font keeps its columns.
    memo_->SetFont(wxFont(wxFontInfo().Family(wxFONTFAMILY_TELETYPE)));
    auto* ok = new wxButton(this, wxID_OK, "&Ok", wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, "Button1");
    auto* cancel = new wxButton(this, wxID_CANCEL, "&Cancel", wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "Button2");
    // Escape ends the dialog with wxID_CANCEL, so Execute returns false and the template keeps its
    // data.
    SetEscapeId(wxID_CANCEL);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(ok, 0, wxRIGHT, 8);
    buttons->Add(cancel);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(memo_, 1, wxEXPAND | wxALL, 8);
    column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizer(column);
    SetMinSize(wxSize(kEditTemplateMinWidth, kEditTemplateMinHeight));
    // The size equals the minimum, so the dialog opens at its smallest and can only grow.
    SetSize(wxSize(kEditTemplateMinWidth, kEditTemplateMinHeight));
    CentreOnParent();
    // Only wxID_OK gets a handler; Cancel is left to wxDialog's default closing.
    Bind(wxEVT_BUTTON, &TfrmEditTemplate::OnOk, this, wxID_OK);
}

bool TfrmEditTemplate::Execute() {
    return ShowModal() == wxID_OK;
}

void TfrmEditTemplate::OnOk(wxCommandEvent& event) {
    // Cancel never reaches this, so a cancelled edit leaves the template unchanged.
    item_.SetData(FromWxLines(memo_->GetValue()));
    // The dialog's own handler closes it with the OK result.
    event.Skip();
}

} // namespace zz

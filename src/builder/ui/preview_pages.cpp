// The "Summary" and "XML" pages: what the patch will do, and the document of the last build.
#include "builder/ui/builder_pages.h"

#include "frame/ui/wx_text.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace zz {

// A single read-only memo fills the page, with kGap around it.
TSummaryPage::TSummaryPage(wxWindow* parent, TBuilderEngine& engine, CommandGuard guard)
    : TBuilderPage(parent, engine, std::move(guard), "Summary") {
    summary_ =
        new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                       wxTE_MULTILINE | wxTE_READONLY | wxVSCROLL, wxDefaultValidator, "summary");
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(summary_, 1, wxEXPAND | wxALL, kGap);
    SetSizer(column);
}

void TSummaryPage::Draw(BuilderPart, const TModelObject*) {
    // Rebuilt only when the page is opened: it does not change while it stays open.
}

void TSummaryPage::Rebuild() {
    // Called from the window's OnPageChanged under Guard, so an error from SummaryText shows in
    // the error box. ChangeValue sends no text event.
    summary_->ChangeValue(ToWxLines(engine_.SummaryText()));
}

TXmlPage::TXmlPage(wxWindow* parent, TBuilderEngine& engine, CommandGuard guard)
    : TBuilderPage(parent, engine, std::move(guard), "XML") {
    // wxHSCROLL keeps long XML lines unwrapped.
    Memo1_ = Memo(this, "Memo1", edited_, wxHSCROLL);
    wxButton* copy = Button(this, "Button6", "Copy", [this] { Copy(); });
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(Label(this, "This is the generated XML, useful for debugging:"), 1,
             wxALIGN_CENTER_VERTICAL);
    row->Add(copy, 0, wxLEFT, kGap);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 0, wxEXPAND | wxALL, kGap);
    column->Add(Memo1_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kGap);
    SetSizer(column);
}

void TXmlPage::Draw(BuilderPart part, const TModelObject*) {
    // Only a new document redraws this page.
    if (part != BuilderPart::Document)
        return;
    // edited_ is set before the memo, and ChangeValue sends no text event, so the handler does not
    // overwrite it. Edits the user made are lost when the next document arrives.
    edited_ = engine_.LastDocument();
    Memo1_->ChangeValue(ToWxLines(edited_));
}

void TXmlPage::Copy() {
    // The locker opens the clipboard and closes it at the end of scope. The throw reaches the
    // window's guard, because Copy runs from a Guarded button.
    wxClipboardLocker open;
    if (!open)
        throw Exception("The clipboard cannot be opened");
    wxTheClipboard->Clear();
    // The clipboard takes ownership of the new data object. Flush then asks for the data to stay
    // available after the program ends.
    wxTheClipboard->SetData(new wxTextDataObject(ToWxLines(edited_)));
    wxTheClipboard->Flush();
}

} // namespace zz

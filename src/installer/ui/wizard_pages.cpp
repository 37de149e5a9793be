// The wizard's controls and pages, laid out with sizers.
#include "frame/ui/wx_text.h"
#include "installer/ui/templates_tree_view.h"
#include "installer/ui/wizard.h"

#include <algorithm>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace zz {

namespace {

constexpr int kMargin = 8;
// The design size of the two buttons; a theme's larger captions make them larger.
const wxSize kButtonSize(75, 25);
// The design width of the new folder's box and of the tree beside it.
constexpr int kChoiceWidth = 265;
constexpr int kTreeHeight = 209;

wxButton* MakeButton(wxWindow* parent, wxWindowID id, const char* caption, const char* name) {
    auto* button = new wxButton(parent, id, caption, wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, name);
    const wxSize best = button->GetBestSize();
    button->SetSize(wxSize(std::max(best.x, kButtonSize.x), std::max(best.y, kButtonSize.y)));
    return button;
}

wxTextCtrl* MakeLogBox(wxWindow* parent, const char* name) {
    return new wxTextCtrl(parent, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                          wxTE_MULTILINE | wxTE_READONLY | wxVSCROLL | wxTE_RICH2,
                          wxDefaultValidator, name);
}

// A page whose only control, a read-only text box, fills it.
wxPanel* FilledPage(wxWindow* book, const char* name, const char* boxName, wxTextCtrl*& box) {
    auto* page =
        new wxPanel(book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, name);
    box = MakeLogBox(page, boxName);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(box, 1, wxEXPAND | wxALL, kMargin);
    page->SetSizer(sizer);
    return page;
}

} // namespace

void TForm2::CreateControls() {
    panel_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                         "TForm2Panel");
    mainprogresstext_ = new wxStaticText(panel_, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                                         wxST_NO_AUTORESIZE, "mainprogresstext");
    mainprogress_ = new wxGauge(panel_, wxID_ANY, 100, wxDefaultPosition, wxSize(585, 17),
                                wxGA_HORIZONTAL | wxGA_SMOOTH, wxDefaultValidator, "mainprogress");
    pageControl_ =
        new wxSimplebook(panel_, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "PageControl1");
    pageControl_->AddPage(CreateReadmePage(), "readme");
    pageControl_->AddPage(CreatePracticePage(), "selectPractice");
    pageControl_->AddPage(CreateInsertTemplatePage(), "insert_template");
    pageControl_->AddPage(CreateFinishedPage(), "finished");

    btnNext_ = MakeButton(panel_, wxID_FORWARD, "&Next >", "btnNext");
    btnCancel_ = MakeButton(panel_, wxID_CANCEL, "Cancel", "btnCancel");

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(mainprogresstext_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, kMargin);
    column->Add(mainprogress_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, kMargin / 2);
    column->Add(pageControl_, 1, wxEXPAND | wxTOP, kMargin / 2);
    // The buttons are placed by ArrangeButtons below the pages, not by the sizer.
    column->AddSpacer(btnCancel_->GetSize().GetHeight() + 2 * kMargin);
    panel_->SetSizer(column);
}

wxPanel* TForm2::CreateReadmePage() {
    return FilledPage(pageControl_, "TabSheet5", "readme", readme_);
}

wxPanel* TForm2::CreatePracticePage() {
    auto* page = new wxPanel(pageControl_, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                             wxTAB_TRAVERSAL, "TabSheet1");
    auto* label = new wxStaticText(page, wxID_ANY,
                                   "Select which OVDATA folders to update:", wxDefaultPosition,
                                   wxDefaultSize, 0, "Label1");
    practiceList_ = new wxListCtrl(page, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                   wxLC_REPORT | wxBORDER_THEME, wxDefaultValidator, "practices");
    practiceList_->EnableCheckBoxes();
    practiceList_->AppendColumn("OVDATA");
    practiceList_->AppendColumn("Templates");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(label, 0, wxLEFT | wxRIGHT | wxTOP, kMargin);
    sizer->Add(practiceList_, 1, wxEXPAND | wxALL, kMargin);
    page->SetSizer(sizer);
    return page;
}

wxPanel* TForm2::CreateInsertTemplatePage() {
    auto* page = new wxPanel(pageControl_, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                             wxTAB_TRAVERSAL, "TabSheet3");
    lblInsertTemplate_ = new wxStaticText(page, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0,
                                          "lblInsertTemplate");
    // The page starts with neither button chosen; the toolkit's groups always have one
    // chosen, so a hidden third button stands for "none".
    radioNone_ =
        new wxRadioButton(page, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    radioNone_->Hide();
    radioButton2_ = new wxRadioButton(page, wxID_ANY, "New &folder:", wxDefaultPosition,
                                      wxDefaultSize, 0, wxDefaultValidator, "RadioButton2");
    newfolder_ = new wxTextCtrl(page, wxID_ANY, "", wxDefaultPosition, wxSize(kChoiceWidth, -1), 0,
                                wxDefaultValidator, "newfolder");
    radioButton1_ = new wxRadioButton(page, wxID_ANY, "&Existing folder:", wxDefaultPosition,
                                      wxDefaultSize, 0, wxDefaultValidator, "RadioButton1");
    tvTemplates_ = new TOVTemplatesTV(page, dialogs_, "tvTemplates");
    tvTemplates_->SetMinSize(wxSize(kChoiceWidth, kTreeHeight / 2));

    SelectRadio(nullptr);

    auto* grid = new wxFlexGridSizer(2, kMargin, kMargin);
    grid->AddGrowableRow(1, 1);
    grid->Add(radioButton2_, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(newfolder_, 0);
    grid->Add(radioButton1_, 0, wxALIGN_TOP | wxTOP, 2);
    grid->Add(tvTemplates_, 1, wxEXPAND);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(lblInsertTemplate_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, kMargin);
    sizer->Add(grid, 1, wxEXPAND | wxALL, kMargin);
    page->SetSizer(sizer);

    // A click into the box or the tree chooses its button.
    newfolder_->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
        SelectRadio(radioButton2_);
        event.Skip();
    });
    newfolder_->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        SelectRadio(radioButton2_);
        event.Skip();
    });
    tvTemplates_->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
        SelectRadio(radioButton1_);
        event.Skip();
    });
    tvTemplates_->Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent& event) {
        SelectRadio(radioButton1_);
        event.Skip();
    });
    return page;
}

wxPanel* TForm2::CreateFinishedPage() {
    return FilledPage(pageControl_, "TabSheet4", "Memo1", memo1_);
}

void TForm2::SelectRadio(wxRadioButton* chosen) {
    (chosen != nullptr ? chosen : radioNone_)->SetValue(true);
}

} // namespace zz

// The "Templates" page: template folders ("Folders") and the templates placed by asking the
// user ("Files").
#include "builder/ui/builder_pages.h"

#include "builder/ui/wx_sinks.h"
#include "frame/ui/wx_text.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace zz {

TTemplatesPage::TTemplatesPage(wxWindow* parent, TBuilderEngine& engine, CommandGuard guard)
    : TBuilderPage(parent, engine, std::move(guard), "Templates") {
    DeleteAllTemplates_ = CheckBox(this, "DeleteAllTemplates",
                                   "Delete all the existing templates before applying patch");
    DeleteAllTemplates_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        engine_.DeleteAllTemplates = DeleteAllTemplates_->GetValue();
    });
    auto* pages =
        new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "PageControl2");
    pages->AddPage(CreateFoldersPage(pages), "Folders", true);
    pages->AddPage(CreateFilesPage(pages), "Files");

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(DeleteAllTemplates_, 0, wxALL, kGap);
    column->Add(pages, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kGap);
    SetSizer(column);
    DrawFolderDetails();
}

wxPanel* TTemplatesPage::CreateFoldersPage(wxNotebook* pages) {
    auto* page =
        new wxPanel(pages, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "Folders");
    tv_ = new wxTreeCtrl(page, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                         wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT | wxTR_SINGLE | wxBORDER_SUNKEN,
                         wxDefaultValidator, "tv");
    tv_->AddRoot("");
    tv_->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent&) {
        Guarded([this] { engine_.SelectTemplateObject(SelectedObject(*tv_)); });
    });
    tv_->Bind(wxEVT_KEY_UP, [this](wxKeyEvent& event) {
        event.Skip();
        const int code = event.GetKeyCode() == WXK_DELETE ? kDeleteKeyCode : event.GetKeyCode();
        Guarded([this, code] { engine_.TemplateTreeKeyUp(code); });
    });
    wxButton* addFolder =
        Button(page, "Button3", "Add folder...", [this] { engine_.AddTemplateFolder(false); });
    wxButton* addMain =
        Button(page, "Button9", "Add main folder...", [this] { engine_.AddTemplateFolder(true); });
    wxButton* remove =
        Button(page, "btnDeleteTemplate", "Delete", [this] { engine_.DeleteTemplateObject(); });

    // A panel of its own, so the whole group hides at once.
    TemplateFolderDetails_ = new wxPanel(page, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                         wxTAB_TRAVERSAL, "TemplateFolderDetails");
    auto* group = new wxStaticBoxSizer(wxVERTICAL, TemplateFolderDetails_, "Folder details:");
    wxArrayString positions;
    for (std::string_view position : kFolderPositions)
        positions.Add(ToWx(position));
    TemplateFolderPosition_ = new wxComboBox(
        group->GetStaticBox(), wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, positions,
        wxCB_DROPDOWN, wxDefaultValidator, "TemplateFolderPosition");
    // Typed values count as much as chosen ones; drawing uses ChangeValue.
    TemplateFolderPosition_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        Guarded([this] {
            engine_.SetTemplateFolderPosition(FromWx(TemplateFolderPosition_->GetValue()));
        });
    });
    group->Add(Label(group->GetStaticBox(), "Position:"), 0, wxALL, kGap / 2);
    group->Add(TemplateFolderPosition_, 0, wxEXPAND | wxALL, kGap / 2);
    TemplateFolderDetails_->SetSizer(group);

    auto* buttons = new wxBoxSizer(wxVERTICAL);

    buttons->SetMinSize(kButtonColumnWidth, -1);
    buttons->Add(addFolder, 0, wxEXPAND | wxBOTTOM, kGap);
    buttons->Add(addMain, 0, wxEXPAND | wxBOTTOM, kGap);
    buttons->Add(remove, 0, wxEXPAND | wxBOTTOM, kGap);
    buttons->Add(TemplateFolderDetails_, 0, wxEXPAND);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(tv_, 1, wxEXPAND | wxRIGHT, kGap);
    row->Add(buttons, 0, wxEXPAND);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(Label(page, "Templates:"), 0, wxALL, kGap);
    column->Add(row, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kGap);
    page->SetSizer(column);
    return page;
}

wxPanel* TTemplatesPage::CreateFilesPage(wxNotebook* pages) {
    auto* page =
        new wxPanel(pages, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "Files");
    wxStaticText* caption =
        Label(page, "Templates to be added prompting the user for the destination folder:");
    caption->Wrap(kLabelWrapWidth - 4 * kGap);
    lbTemplates_ = new wxListBox(page, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                 wxLB_EXTENDED, wxDefaultValidator, "lbTemplates");
    wxButton* add =
        Button(page, "Button8", "Add template...", [this] { engine_.AddPromptTemplate(); });
    wxButton* remove = Button(page, "Button10", "Delete", [this] {
        wxArrayInt chosen;
        lbTemplates_->GetSelections(chosen);
        engine_.DeletePromptTemplates(std::vector<int>(chosen.begin(), chosen.end()));
    });
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    buttons->SetMinSize(kButtonColumnWidth, -1);
    buttons->Add(add, 0, wxEXPAND | wxBOTTOM, kGap);
    buttons->Add(remove, 0, wxEXPAND);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(lbTemplates_, 1, wxEXPAND | wxRIGHT, kGap);
    row->Add(buttons, 0, wxEXPAND);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(caption, 0, wxALL, kGap);
    column->Add(row, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kGap);
    page->SetSizer(column);
    return page;
}

void TTemplatesPage::DrawFolderDetails() {
    TemplateFolderPosition_->ChangeValue(ToWx(engine_.FolderPositionText()));
    TemplateFolderDetails_->Show(engine_.FolderDetailsVisible());
    TemplateFolderDetails_->GetParent()->Layout();
    TemplateFolderDetails_->Layout();
}

void TTemplatesPage::Draw(BuilderPart part, const TModelObject* select) {
    switch (part) {
    case BuilderPart::Flags:
        DeleteAllTemplates_->SetValue(engine_.DeleteAllTemplates);
        break;
    case BuilderPart::TemplateTree:
        RefillTree(
            *tv_, [this](TTreeSink& sink) { engine_.FillTemplateTree(sink); }, select);
        // The refill leaves nothing selected that the engine still remembers.
        engine_.SelectTemplateObject(SelectedObject(*tv_));
        break;
    case BuilderPart::FolderDetails:
        DrawFolderDetails();
        break;
    case BuilderPart::PromptList: {
        lbTemplates_->Clear();
        WxListSink sink(*lbTemplates_);
        engine_.FillPromptList(sink);
        break;
    }
    default:
        break;
    }
}

} // namespace zz

// The "Setup" and "Readme" pages.
#include "builder/ui/builder_pages.h"

#include "frame/ui/wx_text.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace zz {

namespace {

struct FlagBox {
    const char* name;
    const char* caption;
};
// In the order of BuilderFlag, top to bottom.
constexpr FlagBox kFlagBoxes[kBuilderFlagCount] = {
    {"ShowReadme", "Show readme"},       {"updateOVDATA", "Update OVDATA"},
    {"updateScripts", "Update Scripts"}, {"updateTemplates", "Update Templates"},
    {"updateclient", "Update client"},   {"updateshortcuts", "Update shortcuts"},
};

} // namespace

TSetupPage::TSetupPage(wxWindow* parent, TBuilderEngine& engine, CommandGuard guard)
    : TBuilderPage(parent, engine, std::move(guard), "Setup") {
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(Label(this, "What do you want the installer to do?"), 0, wxALL, kGap);
    for (int index = 0; index < kBuilderFlagCount; ++index) {
        wxCheckBox* box = CheckBox(this, kFlagBoxes[index].name, kFlagBoxes[index].caption);
        const auto flag = BuilderFlag(index);
        box->Bind(wxEVT_CHECKBOX, [this, box, flag](wxCommandEvent&) {
            Guarded([&] { engine_.SetFlag(flag, box->GetValue()); });
        });
        flags_[size_t(index)] = box;
        column->Add(box, 0, wxLEFT | wxRIGHT | wxTOP, kGap * 2);
    }
    SetSizer(column);
}

void TSetupPage::Draw(BuilderPart part, const TModelObject*) {
    if (part != BuilderPart::Flags && part != BuilderPart::Pages)
        return;
    for (int index = 0; index < kBuilderFlagCount; ++index)
        flags_[size_t(index)]->SetValue(engine_.Flag(BuilderFlag(index)));
}

TReadmePage::TReadmePage(wxWindow* parent, TBuilderEngine& engine, CommandGuard guard)
    : TBuilderPage(parent, engine, std::move(guard), "Readme") {
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(Label(this, "Text to display to the user before the installation:"), 0, wxALL,
                kGap);
    readme_ = Memo(this, "readme", engine_.readme);
    column->Add(readme_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kGap);
    SetSizer(column);
}

void TReadmePage::Draw(BuilderPart part, const TModelObject*) {
    if (part == BuilderPart::Flags)
        readme_->ChangeValue(ToWxLines(engine_.readme));
}

} // namespace zz

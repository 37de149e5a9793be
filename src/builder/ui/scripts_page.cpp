// The "Scripts" page: scripts with their companion files, and the script library.
#include "builder/ui/builder_pages.h"

#include "builder/ui/wx_sinks.h"
#include "frame/ui/wx_text.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace zz {

namespace {

// cbOverwrite's items, in the order shown.
constexpr const char* kOverwriteModes[] = {"if_exists", "always", "not_if_exists"};

// The root is hidden and only one item can be selected, so each tree shows a flat list of
// top-level nodes under an invisible root.
constexpr long kTreeStyle = wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT | wxTR_SINGLE | wxBORDER_SUNKEN;

wxTreeCtrl* Tree(wxWindow* parent, const char* name) {
    auto* tree = new wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, kTreeStyle,
                                wxDefaultValidator, name);
    // The hidden root that every node of the tree hangs under.
    tree->AddRoot("");
    return tree;
}

} // namespace

// Builds two rows: the scripts tree with its buttons and Details box, and the library tree with
// its buttons, followed by the library check box.
TScriptsPage::TScriptsPage(wxWindow* parent, TBuilderEngine& engine, CommandGuard guard)
    : TBuilderPage(parent, engine, std::move(guard), "Scripts") {
    tvscripts_ = Tree(this, "tvscripts");
    // A selection change, whether by click or by refill, sends the selected object to the engine
    // under the guard.
    tvscripts_->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent&) {
        Guarded([this] { engine_.SelectScriptObject(SelectedObject(*tvscripts_)); });
    });
    wxButton* add = Button(this, "Button5", "Add Script...", [this] { engine_.AddScript(); });
    btnDeleteScript_ =
        Button(this, "btnDeleteScript", "Delete", [this] { engine_.DeleteScriptObject(); });

    auto* details = new wxStaticBoxSizer(wxVERTICAL, this, "Details");
    // The label and choice are children of the static box, as a wxStaticBoxSizer expects of its
    // contents.
    lblOverwrite_ = Label(details->GetStaticBox(), "Overwrite:", "lblOverwrite");
    cbOverwrite_ = new wxChoice(details->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                0, nullptr, 0, wxDefaultValidator, "cbOverwrite");
    // The items are added in kOverwriteModes order. The engine only ever receives and supplies the
    // text, never the index.
    for (const char* mode : kOverwriteModes)
        cbOverwrite_->Append(mode);
    cbOverwrite_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        // Sends the chosen text, for example "always", to the engine.
        Guarded([this] { engine_.SetScriptOverwrite(FromWx(cbOverwrite_->GetStringSelection())); });
    });
    details->Add(lblOverwrite_, 0, wxALL, kGap / 2);
    details->Add(cbOverwrite_, 0, wxEXPAND | wxALL, kGap / 2);

    auto* scriptButtons = new wxBoxSizer(wxVERTICAL);

    scriptButtons->SetMinSize(kButtonColumnWidth, -1);
    scriptButtons->Add(add, 0, wxEXPAND | wxBOTTOM, kGap);
    scriptButtons->Add(btnDeleteScript_, 0, wxEXPAND | wxBOTTOM, kGap);
    scriptButtons->Add(details, 0, wxEXPAND);

    auto* scriptRow = new wxBoxSizer(wxHORIZONTAL);
    scriptRow->Add(tvscripts_, 1, wxEXPAND | wxRIGHT, kGap);
    scriptRow->Add(scriptButtons, 0, wxEXPAND);

    scriptlib_ = Tree(this, "scriptlib");
    wxButton* addLibrary =
        Button(this, "Button13", "Add library...", [this] { engine_.ChooseScriptLibrary(); });
    // No selection, or a node already gone, is no error here.
    wxButton* deleteLibrary = Button(this, "Button14", "Delete", [this] {
        engine_.DeleteLibraryNode(SelectedObject(*scriptlib_));
    });
    deletelibraryfirst_ =
        CheckBox(this, "deletelibraryfirst", "Delete library before applying patch");
    // Written straight into the engine's field, without the guard.
    deletelibraryfirst_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        engine_.deletelibraryfirst = deletelibraryfirst_->GetValue();
    });

    auto* libraryButtons = new wxBoxSizer(wxVERTICAL);

    libraryButtons->SetMinSize(kButtonColumnWidth, -1);
    libraryButtons->Add(addLibrary, 0, wxEXPAND | wxBOTTOM, kGap);
    libraryButtons->Add(deleteLibrary, 0, wxEXPAND);
    auto* libraryRow = new wxBoxSizer(wxHORIZONTAL);
    libraryRow->Add(scriptlib_, 1, wxEXPAND | wxRIGHT, kGap);
    libraryRow->Add(libraryButtons, 0, wxEXPAND);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(Label(this, "Scripts:"), 0, wxLEFT | wxRIGHT | wxTOP, kGap);
    // Proportions 3 and 2 give the scripts row three fifths of the spare height and the library
    // row two fifths.
    column->Add(scriptRow, 3, wxEXPAND | wxALL, kGap);
    column->Add(Label(this, "Library:"), 0, wxLEFT | wxRIGHT, kGap);
    column->Add(libraryRow, 2, wxEXPAND | wxALL, kGap);
    column->Add(deletelibraryfirst_, 0, wxLEFT | wxRIGHT | wxBOTTOM, kGap);
    SetSizer(column);
    // Run once here, so the Details box and Delete button start matching the engine's state before
    // any Draw.
    DrawDetails();
}

void TScriptsPage::DrawDetails() {
    const bool visible = engine_.OverwriteVisible();
    // If the engine's text is not one of the items, SetStringSelection leaves the current
    // selection as it is.
    cbOverwrite_->SetStringSelection(ToWx(engine_.OverwriteText()));
    cbOverwrite_->Show(visible);
    lblOverwrite_->Show(visible);
    btnDeleteScript_->Show(engine_.DeleteScriptVisible());
    // Layout is needed because showing or hiding controls changes the sizer's sizes.
    Layout();
}

void TScriptsPage::Draw(BuilderPart part, const TModelObject* select) {
    switch (part) {
    case BuilderPart::Flags:
        deletelibraryfirst_->SetValue(engine_.deletelibraryfirst);
        break;
    case BuilderPart::ScriptTree:
        // RefillTree rebuilds the tree from the engine through a TTreeSink, with select as the
        // node to select afterwards.
        RefillTree(
            *tvscripts_, [this](TTreeSink& sink) { engine_.FillScriptTree(sink); }, select);
        // The new node is selected as a click would: the engine shows its details.
        if (select)
            engine_.SelectScriptObject(SelectedObject(*tvscripts_));
        break;
    case BuilderPart::ScriptDetails:
        DrawDetails();
        break;
    case BuilderPart::LibraryTree:
        // The library tree is refilled the same way, but its selection is never sent to the
        // engine.
        RefillTree(
            *scriptlib_, [this](TTreeSink& sink) { engine_.FillLibraryTree(sink); }, select);
        break;
    default:
        break;
    }
}

} // namespace zz

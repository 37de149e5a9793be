/*
 * Declares the nine page classes, each a TBuilderPage that builds its controls in its constructor
 * and overrides Draw for the parts of the engine's state it shows. The pointer fields are child
 * controls of the page: the toolkit's window tree owns and destroys them, and they stay null until
 * the constructor sets them. TSummaryPage adds Rebuild, which the window calls when its tab is
 * opened. TXmlPage keeps the text it shows, so Copy takes the memo's edited text.
 */
#pragma once

#include "builder/builder_engine.h"
#include "builder/ui/builder_page.h"

#include <array>

class wxChoice;
class wxComboBox;
class wxListBox;
class wxNotebook;
class wxTreeCtrl;
class wxTreeEvent;

// The nine pages of the builder window, in tab order.
namespace zz {

class TSetupPage final : public TBuilderPage {
public:
    TSetupPage(wxWindow* parent, TBuilderEngine& engine, CommandGuard guard);
    void Draw(BuilderPart part, const TModelObject* select) override;

private:
    // One slot per builder flag, value-initialised to null pointers.
    std::array<wxCheckBox*, kBuilderFlagCount> flags_{};
};

class TReadmePage final : public TBuilderPage {
public:
    TReadmePage(wxWindow* parent, TBuilderEngine& engine, CommandGuard guard);
    void Draw(BuilderPart part, const TModelObject* select) override;

private:
    wxTextCtrl* readme_ = nullptr;
};

class TOvdataPage final : public TBuilderPage {
public:
    TOvdataPage(wxWindow* parent, TBuilderEngine& engine, CommandGuard guard);
    void Draw(BuilderPart part, const TModelObject* select) override;

private:
    wxTextCtrl* ovmaininichanges_ = nullptr;
};

class TScriptsPage final : public TBuilderPage {
public:
    TScriptsPage(wxWindow* parent, TBuilderEngine& engine, CommandGuard guard);
    void Draw(BuilderPart part, const TModelObject* select) override;

private:
    void DrawDetails();
    // Its selection is reported to the engine as the current script object.
    wxTreeCtrl* tvscripts_ = nullptr;
    wxButton* btnDeleteScript_ = nullptr;
    wxStaticText* lblOverwrite_ = nullptr;
    // Holds the kOverwriteModes texts; it is hidden together with lblOverwrite_ when the engine
    // says the overwrite setting does not apply.
    wxChoice* cbOverwrite_ = nullptr;
    wxTreeCtrl* scriptlib_ = nullptr;
    wxCheckBox* deletelibraryfirst_ = nullptr;
};

class TTemplatesPage final : public TBuilderPage {
public:
    TTemplatesPage(wxWindow* parent, TBuilderEngine& engine, CommandGuard guard);
    void Draw(BuilderPart part, const TModelObject* select) override;

private:
    wxPanel* CreateFoldersPage(wxNotebook* pages);
    wxPanel* CreateFilesPage(wxNotebook* pages);
    void DrawFolderDetails();
    wxCheckBox* DeleteAllTemplates_ = nullptr;
    wxTreeCtrl* tv_ = nullptr;
    wxPanel* TemplateFolderDetails_ = nullptr;
    wxComboBox* TemplateFolderPosition_ = nullptr;
    wxListBox* lbTemplates_ = nullptr;
};

class TClientPage final : public TBuilderPage {
public:
    TClientPage(wxWindow* parent, TBuilderEngine& engine, CommandGuard guard);
    void Draw(BuilderPart part, const TModelObject* select) override;

private:
    // Its selected index is what the Delete button hands to the engine.
    wxListBox* clientfiles_ = nullptr;
};

class TShortcutsPage final : public TBuilderPage {
public:
    TShortcutsPage(wxWindow* parent, TBuilderEngine& engine, CommandGuard guard);
    void Draw(BuilderPart part, const TModelObject* select) override;

private:
    wxTextCtrl* shortcutstoadd_ = nullptr;
};

class TSummaryPage final : public TBuilderPage {
public:
    TSummaryPage(wxWindow* parent, TBuilderEngine& engine, CommandGuard guard);
    void Draw(BuilderPart part, const TModelObject* select) override;
    // Rebuilds the summary from the engine's state (each time the page is opened).
    void Rebuild();

private:
    // Read-only, refilled only by Rebuild.
    wxTextCtrl* summary_ = nullptr;
};

class TXmlPage final : public TBuilderPage {
public:
    TXmlPage(wxWindow* parent, TBuilderEngine& engine, CommandGuard guard);
    void Draw(BuilderPart part, const TModelObject* select) override;

private:
    // Puts the memo's whole text on the clipboard.
    void Copy();
    // Created by Memo with edited_ as its target, so user edits land in edited_.
    wxTextCtrl* Memo1_ = nullptr;
    // The memo may be edited; the copy takes what it shows.
    std::string edited_;
};

// The help memo's lines on the "Shortcuts" page.
extern const std::array<const char*, 10> kShortcutHelpLines;

} // namespace zz

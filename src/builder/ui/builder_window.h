#pragma once

#include "builder/builder_engine.h"
#include "builder/ui/wx_file_choices.h"
#include "installer/ui/wx_dialogs.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <wx/frame.h>

class wxBookCtrlEvent;
class wxButton;
class wxCheckBox;
class wxMenuItem;
class wxNotebook;
class wxTextCtrl;

// TForm1: the builder window. It owns the build engine, draws its state and turns every
// control's event into an engine command.
namespace zz {

class TBuilderPage;
class TSummaryPage;

// The client area at the design size.
inline constexpr int kBuilderClientWidth = 520;
inline constexpr int kBuilderClientHeight = 527;

// Test mode's installer: shows the installer window modally over owner on a document, and
// returns once it has closed; throws what it cannot do.
using TestInstaller = std::function<void(wxWindow& owner, const std::string& document)>;

// The installer wizard of this program, for test mode.
void OpenTestInstaller(wxWindow& owner, const std::string& document);

class TForm1 final : public wxFrame, public BuilderView {
public:
    struct Ports {
        // Null: the toolkit's message boxes and file dialogs.
        Dialogs* dialogs = nullptr;
        FileChoices* choices = nullptr;
        BuilderTools tools;
        TestInstaller testInstaller = OpenTestInstaller;
    };
    explicit TForm1(Ports ports);
    TForm1() : TForm1(Ports{}) {}
    ~TForm1() override;

    // The creation steps of the engine (the signing probe, the settings, test mode's build,
    // the project of the command line); run once the window shows.
    void Start(const BuilderStart& start);

    TBuilderEngine& Engine() { return *engine_; }
    wxNotebook* PageControl() const { return PageControl1_; }
    // The captions of the tabs shown, in order.
    std::vector<std::string> TabCaptions() const;
    // Makes the tab with this caption the active one; false when it is not shown.
    bool ActivatePage(const std::string& caption);

    // BuilderView
    void Changed(BuilderPart part, const TModelObject* select) override;
    void SetBusy(bool busy) override;
    void RunTestInstaller(const std::string& document) override;
    void EndApplication() override;

private:
    void CreateMenu();
    wxSizer* CreateOutputRow(wxWindow* parent);
    wxSizer* CreateBottomRow(wxWindow* parent);
    void CreatePages(wxWindow* parent);
    // Puts the visible pages into the page control, in tab order.
    void ShowVisiblePages();
    void DrawTopControls();
    void OnPageChanged(wxBookCtrlEvent& event);
    void OnClose(wxCloseEvent& event);
    // Runs a handler's work; an error that escapes it goes to the error box.
    void Guard(const std::function<void()>& work);

    WxDialogs ownDialogs_;
    WxFileChoices ownChoices_;
    Dialogs& dialogs_;
    TestInstaller testInstaller_;
    std::unique_ptr<TBuilderEngine> engine_;
    int busy_ = 0;
    bool closed_ = false;

    wxTextCtrl* outputfile_ = nullptr;
    wxCheckBox* nosign_ = nullptr;
    wxCheckBox* noupx_ = nullptr;
    wxNotebook* PageControl1_ = nullptr;
    std::array<TBuilderPage*, kBuilderPageCount> pages_{};
    TSummaryPage* summary_ = nullptr;
};

} // namespace zz

#pragma once

#include "frame/switches.h"
#include "installer/installer_engine.h"
#include "installer/installer_view.h"
#include "installer/practices.h"
#include "installer/queued_ui_thread.h"
#include "installer/template_worker_step.h"
#include "installer/ui/wx_dialogs.h"
#include "platform/run_lock.h"

#include <memory>
#include <vector>
#include <wx/frame.h>

class wxButton;
class wxGauge;
class wxListCtrl;
class wxPanel;
class wxRadioButton;
class wxSimplebook;
class wxStaticText;
class wxTextCtrl;

// TForm2: the installer wizard. It owns the run engine and shows what the engine asks for;
// the engine does the work.
namespace zz {

class TForm3;
class TOVTemplatesTV;

inline constexpr int kWizardWidth = 607;
inline constexpr int kWizardHeight = 432;

class TForm2 final : public wxFrame, public InstallerView {
public:
    // dialogs shows the boxes of the wizard and its run; null for the toolkit's own.
    explicit TForm2(const CommandLine& commandLine, Dialogs* dialogs = nullptr);
    ~TForm2() override;

    // Creation's second half: shows the unpacking window and, unless -test, reads the patch
    // document and starts the first page. False after the error box: the wizard must close.
    bool Load();
    // Reads the document and posts the practice list, which fills once the window shows.
    void InitialiseFromDocument(std::string text);
    void FillPracticeList();
    bool TestMode() const { return testMode_; }

    TInstallerEngine& Engine() { return *engine_; }
    // The template step of the run (tests keep the disk updates out of the real trash).
    TemplateWorkerStep& WorkerStep() { return templateStep_; }
    TOVTemplatesTV* TemplatesTree() const { return tvTemplates_; }
    // The active page, -1 when none shows.
    int ActivePage() const;
    TForm3* UnpackingWindow() const { return unpacking_; }

    // InstallerView
    void ShowPage(int page) override;
    void AddLogLine(const std::string& line) override;
    void ShowProgress() override;
    void SetProgressText(const std::string& text) override;
    void SetProgressMax(int max) override;
    void SetProgressPosition(int position) override;
    void SetCancelCaption(const std::string& caption, bool makeDefault) override;
    void SetBusyCursor(bool busy) override;
    void ProcessPendingMessages() override;

private:
    class DepthGuard;

    // Builds the controls (wizard_pages.cpp).
    void CreateControls();
    wxPanel* CreateReadmePage();
    wxPanel* CreatePracticePage();
    wxPanel* CreateInsertTemplatePage();
    wxPanel* CreateFinishedPage();

    // The window's part of a page change.
    void PageChanged(int page);
    void OnNext(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void SelectRadio(wxRadioButton* chosen);
    // Places the two buttons: Cancel centred, Next beside it (FormResize).
    void ArrangeButtons();
    void ReleaseUnpackingWindow();
    // Runs a handler's work; an error that escapes it goes to the error box.
    void Handle(const std::function<void()>& work);
    // Takes the lock of the chosen practices without waiting, so that the window stays
    // responsive; false after the error box when another run holds one.
    bool LockInstallation(const std::vector<TPractice>& chosen);
    // Leaves a handler or pump: releases the locks once the run is over and destroys a window
    // closed meanwhile once nothing of the run is on the stack.
    void LeaveEngineWork();

    CommandLine commandLine_;
    WxDialogs ownDialogs_;
    Dialogs& dialogs_;
    bool testMode_ = false;
    // Held from the run's start to its end; declared before the engine, so that they go last.
    std::vector<std::unique_ptr<RunLock>> locks_;
    // Declared before the engine: the engine stops its worker before these go.
    QueuedUiThread uiThread_;
    TemplateWorkerStep templateStep_{uiThread_};
    std::unique_ptr<TInstallerEngine> engine_;
    std::vector<TPractice> practices_;
    TForm3* unpacking_ = nullptr;
    bool busyCursor_ = false;
    // Depth of handlers and message pumps on the stack: a close then waits until they return.
    int depth_ = 0;
    // Closed while the run was on the stack: destroyed once it has returned.
    bool closing_ = false;

    wxPanel* panel_ = nullptr;
    wxStaticText* mainprogresstext_ = nullptr;
    wxGauge* mainprogress_ = nullptr;
    wxSimplebook* pageControl_ = nullptr;
    wxButton* btnNext_ = nullptr;
    wxButton* btnCancel_ = nullptr;
    wxTextCtrl* readme_ = nullptr;
    wxListCtrl* practiceList_ = nullptr;
    wxStaticText* lblInsertTemplate_ = nullptr;
    wxRadioButton* radioNone_ = nullptr;
    wxRadioButton* radioButton1_ = nullptr;
    wxRadioButton* radioButton2_ = nullptr;
    wxTextCtrl* newfolder_ = nullptr;
    TOVTemplatesTV* tvTemplates_ = nullptr;
    wxTextCtrl* memo1_ = nullptr;
};

} // namespace zz

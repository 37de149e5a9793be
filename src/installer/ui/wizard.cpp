#include "installer/ui/wizard.h"

#include "frame/payload.h"
#include "frame/run_mode.h"
#include "frame/signed_payload.h"
#include "frame/ui/wx_text.h"
#include "installer/installation_lock.h"
#include "installer/ui/templates_tree_view.h"
#include "installer/ui/unpacking_window.h"
#include "installer/wizard_rules.h"
#include "model/template.h"
#include "platform/text.h"

#include <algorithm>
#include <exception>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/simplebook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace zz {

namespace {

constexpr int kButtonMargin = 8;

} // namespace

// Counts a handler or pump on the stack for the life of the guard.
class TForm2::DepthGuard {
public:
    explicit DepthGuard(TForm2& form) : form_(form) { ++form_.depth_; }
    ~DepthGuard() {
        if (--form_.depth_ == 0)
            form_.LeaveEngineWork();
    }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    TForm2& form_;
};

TForm2::TForm2(const CommandLine& commandLine, Dialogs* dialogs)
    : wxFrame(nullptr, wxID_ANY, "Orvento Patch", wxDefaultPosition,
              wxSize(kWizardWidth, kWizardHeight),
              wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxCLIP_CHILDREN,
              "TForm2"),
      commandLine_(commandLine), ownDialogs_(this), dialogs_(dialogs ? *dialogs : ownDialogs_) {
    CreateControls();
    SetSize(wxSize(kWizardWidth, kWizardHeight));
    Centre(wxBOTH);

    // Calls the template worker hands over run when the toolkit's loop next looks.
    uiThread_.SetWakeUp([this] {
        CallAfter([this] {
            DepthGuard guard(*this);
            uiThread_.RunPending();
        });
    });
    engine_ = std::make_unique<TInstallerEngine>(*this, dialogs_, uiThread_);
    engine_->SetTemplateStep(&templateStep_);
    engine_->SetRunGate(
        [this](const std::vector<TPractice>& chosen) { return LockInstallation(chosen); });

    mainprogresstext_->SetLabel("");
    mainprogress_->Hide();
    testMode_ = commandLine_.HasSwitch("test", kWindowSwitchChars);

    btnNext_->Bind(wxEVT_BUTTON, &TForm2::OnNext, this);
    btnCancel_->Bind(wxEVT_BUTTON, &TForm2::OnCancel, this);
    Bind(wxEVT_CLOSE_WINDOW, &TForm2::OnClose, this);
    Bind(wxEVT_SIZE, &TForm2::OnSize, this);
    Bind(wxEVT_CHAR_HOOK, &TForm2::OnCharHook, this);
    // No page shows until the document is read.
    pageControl_->Hide();
    btnNext_->Hide();
    ArrangeButtons();
}

TForm2::~TForm2() {
    // The worker may still want the window: it is stopped while the window is whole.
    engine_->Close();
    ReleaseUnpackingWindow();
    SetBusyCursor(false);
}

bool TForm2::Load() {
    unpacking_ = new TForm3(this);
    unpacking_->ShowUnpacking();
    SetBusyCursor(true);
    if (testMode_)
        return true;
    try {
        // The signature is judged before a byte of the document is read.
        StoredPayload payload = ReadInstallerStoredPayload(commandLine_);
        if (!engine_->ConfirmSignature(payload.Signature, RequiresSignedPatch(commandLine_))) {
            ReleaseUnpackingWindow();
            SetBusyCursor(false);
            return false;
        }
        InitialiseFromDocument(UnpackPayload(std::move(payload), *unpacking_));
        return true;
    } catch (const std::exception& error) {
        ReleaseUnpackingWindow();
        SetBusyCursor(false);
        engine_->ShowError(error.what());
        return false;
    }
}

void TForm2::InitialiseFromDocument(std::string text) {
    engine_->ReadPatchDocument(std::move(text));
    readme_->SetValue(ToWxLines(engine_->Patch().ReadmeText));
    ReleaseUnpackingWindow();
    SetBusyCursor(false);
    // Filled once the window is on screen.
    CallAfter([this] { Handle([this] { FillPracticeList(); }); });
    ArrangeButtons();
}

void TForm2::ReleaseUnpackingWindow() {
    if (unpacking_ == nullptr)
        return;
    unpacking_->Destroy();
    unpacking_ = nullptr;
}

void TForm2::FillPracticeList() {
    ArrangeButtons();
    try {
        practices_ = ListPractices();
    } catch (const std::exception& error) {
        // The standard error box: the wizard shows no page and can only be closed.
        dialogs_.MessageBox(error.what(), kApplicationTitle, DialogIcon::Error, DialogButtons::Ok,
                            false);
        return;
    }
    practiceList_->DeleteAllItems();
    for (const TPractice& practice : practices_) {
        const long row =
            practiceList_->InsertItem(practiceList_->GetItemCount(), ToWx(practice.DataDir));
        practiceList_->SetItem(row, 1, ToWx(practice.TemplatesDir));
    }
    for (int column = 0; column < 2; ++column)
        practiceList_->SetColumnWidth(column, wxLIST_AUTOSIZE);
    if (practices_.size() == 1) {
        practiceList_->CheckItem(0, true);
        practiceList_->Disable();
    }
    pageControl_->Show();
    panel_->Layout();
    engine_->ShowFirstPage(practices_);
}

int TForm2::ActivePage() const {
    return pageControl_->IsShown() ? pageControl_->GetSelection() : -1;
}

// InstallerView

void TForm2::ShowPage(int page) {
    if (page < kReadmePage || page > kFinishedPage) {
        pageControl_->Hide();
        return;
    }
    pageControl_->Show();
    pageControl_->ChangeSelection(size_t(page));
    panel_->Layout();
    PageChanged(page);
}

void TForm2::PageChanged(int page) {
    btnNext_->Show(page != kFinishedPage);
    if (page != kInsertTemplatePage)
        return;
    TOVTemplate* item = engine_->PromptTemplate();
    lblInsertTemplate_->SetLabel(ToWx(Format("Where do you want to insert the template \"%s\"?",
                                             item != nullptr ? item->Name.c_str() : "")));
    newfolder_->ChangeValue("");
    if (engine_->DestFolders() != nullptr)
        tvTemplates_->SetFolders(*engine_->DestFolders());
    if (item != nullptr) {
        item->Highlighted = true;
        tvTemplates_->AddNewTemplate(*item);
    }
}

void TForm2::AddLogLine(const std::string& line) {
    memo1_->AppendText(ToWx(line) + "\n");
}

void TForm2::ShowProgress() {
    mainprogress_->Show();
    panel_->Layout();
}

void TForm2::SetProgressText(const std::string& text) {
    mainprogresstext_->SetLabel(ToWx(text));
}

void TForm2::SetProgressMax(int max) {
    mainprogress_->SetRange(std::max(1, max));
}

void TForm2::SetProgressPosition(int position) {
    mainprogress_->SetValue(std::clamp(position, 0, mainprogress_->GetRange()));
}

void TForm2::SetCancelCaption(const std::string& caption, bool makeDefault) {
    btnCancel_->SetLabel(ToWx(caption));
    if (makeDefault) {
        btnCancel_->SetDefault();
        btnCancel_->SetFocus();
    }
    // Sized after the default look is on, which the theme draws larger: a caption that no
    // longer fits would vanish.
    btnCancel_->InvalidateBestSize();
    const wxSize best = btnCancel_->GetBestSize();
    const wxSize now = btnCancel_->GetSize();
    btnCancel_->SetSize(wxSize(std::max(best.x, now.x), std::max(best.y, now.y)));
    ArrangeButtons();
}

void TForm2::SetBusyCursor(bool busy) {
    if (busy == busyCursor_)
        return;
    busyCursor_ = busy;
    if (busy)
        wxBeginBusyCursor();
    else
        wxEndBusyCursor();
}

void TForm2::ProcessPendingMessages() {
    // A closed window takes no more events: the run unwinds to the handler that started it.
    if (closing_)
        return;
    DepthGuard guard(*this);
    wxTheApp->Yield(true);
}

bool TForm2::LockInstallation(const std::vector<TPractice>& chosen) {
    try {
        locks_ = LockPractices(
            chosen, std::chrono::seconds(0), [](const std::string&) {}, engine_->DryRun());
        return true;
    } catch (const std::exception& error) {
        engine_->ShowError(error.what());
        return false;
    }
}

void TForm2::LeaveEngineWork() {
    if (engine_->Finished() || engine_->Stopped())
        locks_.clear();
    if (closing_)
        Destroy();
}

// Handlers

void TForm2::Handle(const std::function<void()>& work) {
    DepthGuard guard(*this);
    try {
        work();
    } catch (const std::exception& error) {
        engine_->ShowError(error.what());
    }
}

void TForm2::OnNext(wxCommandEvent&) {
    // A click let through while the run pumps messages must not start the step again.
    if (depth_ > 0 || closing_)
        return;
    Handle([this] {
        switch (ActivePage()) {
        case kReadmePage:
            engine_->ReadmeNext(practices_.size());
            break;
        case kPracticePage: {
            std::vector<TPractice> ticked;
            for (size_t row = 0; row < practices_.size(); ++row)
                if (practiceList_->IsItemChecked(long(row)))
                    ticked.push_back(practices_[row]);
            engine_->PracticeNext(ticked);
            break;
        }
        case kInsertTemplatePage: {
            // Answered already: the worker runs again and owns DestFolders until the page
            // comes back, so a second click must not touch them.
            if (engine_->Answer().IsSet())
                break;
            const InsertChoice choice = radioButton1_->GetValue()   ? InsertChoice::ExistingFolder
                                        : radioButton2_->GetValue() ? InsertChoice::NewFolder
                                                                    : InsertChoice::None;
            // The page stays and the worker waits while the answer is refused.
            AnswerInsertTemplate(*engine_, choice, FromWx(newfolder_->GetValue()),
                                 tvTemplates_->Controller());
            break;
        }
        default:
            engine_->ShowPage(ActivePage() + 1);
            break;
        }
    });
}

void TForm2::OnCancel(wxCommandEvent&) {
    Close();
}

void TForm2::OnClose(wxCloseEvent&) {
    if (closing_)
        return;
    // The run stops now; inside a handler or a pump the engine is still on the stack, so the
    // window goes only once it has returned (LeaveEngineWork).
    closing_ = true;
    Hide();
    engine_->Close();
    if (depth_ == 0)
        Destroy();
}

void TForm2::OnSize(wxSizeEvent& event) {
    event.Skip();
    CallAfter([this] { ArrangeButtons(); });
}

void TForm2::OnCharHook(wxKeyEvent& event) {
    // Esc is Cancel, except while a tree label is being edited.
    if (event.GetKeyCode() == WXK_ESCAPE && tvTemplates_->GetEditControl() == nullptr) {
        Close();
        return;
    }
    event.Skip();
}

void TForm2::ArrangeButtons() {
    const wxSize client = panel_->GetClientSize();
    const wxSize cancel = btnCancel_->GetSize();
    const ButtonPlacement placement = zz::ArrangeButtons(client.GetWidth(), cancel.GetWidth());
    const int top = client.GetHeight() - cancel.GetHeight() - kButtonMargin;
    btnCancel_->Move(placement.cancelLeft, top);
    btnNext_->Move(placement.nextLeft, top);
}

} // namespace zz

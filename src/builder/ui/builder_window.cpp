/*
 * Builds and runs the builder's main frame, TForm1. The constructor creates the engine with the
 * window as its view, then the menu, the pages in a notebook, and the output and bottom rows.
 * Control events either write engine fields directly or call engine commands through Guard, which
 * turns an escaping std::exception into an error box. The engine reports back through Changed: it
 * redraws the window-level controls for that part, then passes the part to every page's Draw.
 * Start runs after the window shows, and OnClose lets the engine's Close run at most once before
 * the frame destroys itself.
 */
#include "builder/ui/builder_window.h"

#include "builder/ui/builder_pages.h"
#include "frame/run_mode.h"
#include "frame/ui/wx_text.h"

#include <exception>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace zz {

namespace {

// A fixed border with the system menu and the minimise box.
constexpr long kFrameStyle =
    wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX | wxCLIP_CHILDREN | wxTAB_TRAVERSAL;

// Controls carry the given name as their toolkit window name.
wxButton* NamedButton(wxWindow* parent, const char* name, const char* caption, long style = 0) {
    return new wxButton(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, style,
                        wxDefaultValidator, name);
}

wxCheckBox* NamedCheckBox(wxWindow* parent, const char* name, const char* caption) {
    return new wxCheckBox(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, 0,
                          wxDefaultValidator, name);
}

// The page control. Nine tabs at the theme's usual padding need far more than the window's
// width and would scroll out of sight: the tabs are drawn closer together instead.
class TPageControl final : public wxNotebook {
public:
    explicit TPageControl(wxWindow* parent)
        : wxNotebook(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "PageControl1") {
#ifdef __WXGTK3__
        // GTK 3 only: CSS shrinks each tab's padding and lifts its minimum size, so all nine tabs
        // fit.
        GTKApplyCssStyle("notebook tab { padding: 2px 3px; min-width: 0; min-height: 0; }");
#endif
    }
    // The tabs' captions a point smaller than the pages' text (pages keep their own font).
    void UseSmallerTabs() {
        const wxFont pages = GetFont();
        SetFont(pages.Smaller());
        // Each page gets the original font set on it explicitly, so the smaller tab font does not
        // reach the pages' controls. This covers only the pages present at the call, so it must
        // follow the AddPage loop.
        for (size_t index = 0; index < GetPageCount(); ++index)
            GetPage(index)->SetFont(pages);
    }
};

} // namespace

// ownDialogs_ and ownChoices_ are declared before dialogs_ and engine_, so the fallbacks exist
// before anything refers to them.
TForm1::TForm1(Ports ports)
    : wxFrame(nullptr, wxID_ANY, kApplicationTitle, wxDefaultPosition, wxDefaultSize, kFrameStyle,
              "TForm1"),
      ownDialogs_(this), ownChoices_(this), dialogs_(ports.dialogs ? *ports.dialogs : ownDialogs_),
      testInstaller_(std::move(ports.testInstaller)) {
    // Made before the menu and pages, because their handlers and the pages' constructors hold on
    // to *engine_.
    engine_ = std::make_unique<TBuilderEngine>(
        *this, dialogs_, ports.choices ? *ports.choices : ownChoices_, std::move(ports.tools));
    CreateMenu();
    auto* panel = new wxPanel(this, wxID_ANY);
    CreatePages(panel);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(CreateOutputRow(panel), 0, wxEXPAND | wxALL, kGap);
    // Only the notebook takes spare height; the output row stays above it and the bottom row below
    // it.
    column->Add(PageControl1_, 1, wxEXPAND | wxLEFT | wxRIGHT, kGap);
    column->Add(CreateBottomRow(panel), 0, wxEXPAND | wxALL, kGap);
    panel->SetSizer(column);

    // Sets the design client size, 520 by 527, which the pages' fixed widths such as
    // kLabelWrapWidth assume.
    SetClientSize(kBuilderClientWidth, kBuilderClientHeight);
    Centre(wxBOTH);
    Bind(wxEVT_CLOSE_WINDOW, &TForm1::OnClose, this);
    PageControl1_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &TForm1::OnPageChanged, this);
    // Fills the top controls from the engine's initial fields. ChangeValue sends no text event, so
    // drawing does not write back into the engine.
    DrawTopControls();
}

TForm1::~TForm1() {
    // The engine reaches the window's view while it goes: it goes first.
    if (busy_)
        wxEndBusyCursor();
    engine_.reset();
}

void TForm1::CreateMenu() {
    auto* file = new wxMenu;
    // Each item gets a fresh id and its own handler, bound by that id, which runs work under
    // Guard.
    const auto command = [this, file](const char* caption, const std::function<void()>& work) {
        wxMenuItem* item = file->Append(wxWindow::NewControlId(), caption);
        Bind(
            wxEVT_MENU, [this, work](wxCommandEvent&) { Guard(work); }, item->GetId());
    };
    command("&Open...\tCtrl+O", [this] { engine_->OpenCommand(); });
    command("Save &as...", [this] { engine_->SaveAsCommand(); });
    command("&Save\tCtrl+S", [this] { engine_->SaveCommand(); });
    file->AppendSeparator();
    // Exit goes through Close, so OnClose and the engine's Close run just as they do for the
    // window's close box.
    command("E&xit", [this] { Close(); });
    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    SetMenuBar(bar);
}

wxSizer* TForm1::CreateOutputRow(wxWindow* parent) {
    outputfile_ = new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                 0, wxDefaultValidator, "outputfile");
    // Fires on every keystroke and on user edits only, since drawing uses ChangeValue; the plain
    // assignment runs without Guard.
    outputfile_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        engine_->outputfile = FromWx(outputfile_->GetValue());
    });
    wxButton* choose = NamedButton(parent, "Button4", "...", wxBU_EXACTFIT);
    choose->Bind(wxEVT_BUTTON,
                 [this](wxCommandEvent&) { Guard([this] { engine_->ChooseOutputFile(); }); });
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(parent, wxID_ANY, "Output file:", wxDefaultPosition, wxDefaultSize, 0,
                              "Label3"),
             0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kGap);
    row->Add(outputfile_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, kGap);
    row->Add(choose, 0, wxALIGN_CENTER_VERTICAL);
    return row;
}

wxSizer* TForm1::CreateBottomRow(wxWindow* parent) {
    nosign_ = NamedCheckBox(parent, "nosign", "Don't sign exe (not recommended)");
    // The check boxes write the engine's flags directly, with no command and no Guard.
    nosign_->Bind(wxEVT_CHECKBOX,
                  [this](wxCommandEvent&) { engine_->nosign = nosign_->GetValue(); });
    noupx_ = NamedCheckBox(parent, "noupx", "Don't use upx (not recommended)");
    noupx_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { engine_->noupx = noupx_->GetValue(); });
    wxButton* build = NamedButton(parent, "Button2", "Build");
    build->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Guard([this] { engine_->Build(); }); });
    wxButton* close = NamedButton(parent, "Button1", "Close");
    close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); });

    auto* boxes = new wxBoxSizer(wxVERTICAL);
    boxes->Add(nosign_, 0, wxBOTTOM, kGap / 2);
    boxes->Add(noupx_, 0);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(boxes, 1, wxALIGN_CENTER_VERTICAL);
    row->Add(build, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kGap);
    row->Add(close, 0, wxALIGN_CENTER_VERTICAL);
    return row;
}

void TForm1::CreatePages(wxWindow* parent) {
    PageControl1_ = new TPageControl(parent);
    // Every page gets this one guard, so a page's command error shows in the same error box.
    const CommandGuard guard = [this](const std::function<void()>& work) { Guard(work); };
    TBuilderEngine& engine = *engine_;
    // The order must match the BuilderPage numbering, because ShowVisiblePages looks up pages_[i]
    // as BuilderPage(i). summary_ keeps the typed pointer that OnPageChanged needs for Rebuild.
    pages_ = {new TSetupPage(PageControl1_, engine, guard),
              new TReadmePage(PageControl1_, engine, guard),
              new TOvdataPage(PageControl1_, engine, guard),
              new TScriptsPage(PageControl1_, engine, guard),
              new TTemplatesPage(PageControl1_, engine, guard),
              new TClientPage(PageControl1_, engine, guard),
              new TShortcutsPage(PageControl1_, engine, guard),
              summary_ = new TSummaryPage(PageControl1_, engine, guard),
              new TXmlPage(PageControl1_, engine, guard)};
    for (TBuilderPage* page : pages_)
        PageControl1_->AddPage(page, ToWx(page->Caption()));
    // The cast holds because PageControl1_ was created as a TPageControl just above.
    static_cast<TPageControl*>(PageControl1_)->UseSmallerTabs();
}

// Reads the notebook's own tab texts, so pages that are currently removed do not appear.
std::vector<std::string> TForm1::TabCaptions() const {
    std::vector<std::string> captions;
    for (size_t index = 0; index < PageControl1_->GetPageCount(); ++index)
        captions.push_back(FromWx(PageControl1_->GetPageText(index)));
    return captions;
}

// The first tab whose text equals caption is selected; a page that is hidden has no tab and gives
// false.
bool TForm1::ActivatePage(const std::string& caption) {
    for (size_t index = 0; index < PageControl1_->GetPageCount(); ++index) {
        if (FromWx(PageControl1_->GetPageText(index)) == caption) {
            PageControl1_->SetSelection(index);
            return true;
        }
    }
    return false;
}

// Walks the pages in tab order, and shown counts the visible ones seen so far, which is the insert
// position that keeps tab order. Example: pages 0 and 2 are shown and page 1 becomes visible; at
// index 1 shown is 1, so it goes between them. RemovePage only detaches a page, so the window
// survives to be inserted again.
void TForm1::ShowVisiblePages() {
    size_t shown = 0;
    for (int index = 0; index < kBuilderPageCount; ++index) {
        TBuilderPage* page = pages_[size_t(index)];
        const int at = PageControl1_->FindPage(page);
        if (engine_->IsPageVisible(BuilderPage(index))) {
            if (at == wxNOT_FOUND) {
                // The toolkit shows no tab for a hidden page.
                page->Show();
                PageControl1_->InsertPage(shown, page, ToWx(page->Caption()));
            }
            ++shown;
        } else if (at != wxNOT_FOUND) {
            PageControl1_->RemovePage(size_t(at));
            page->Hide();
        }
    }
}

void TForm1::Start(const BuilderStart& start) {
    // An error from Create is shown by Guard and the start carries on, unless a close already
    // began during it, since OnClose sets closed_.
    Guard([&] { engine_->Create(start); });
    if (closed_)
        return;
    PageControl1_->SetSelection(0);
    // The Caption part also reaches every page's Draw; pages that do not show it ignore it.
    Changed(BuilderPart::Caption, nullptr);
}

void TForm1::DrawTopControls() {
    outputfile_->ChangeValue(ToWx(engine_->outputfile));
    nosign_->SetValue(engine_->nosign);
    nosign_->Enable(engine_->nosignEnabled);
    noupx_->SetValue(engine_->noupx);
    noupx_->Enable(engine_->noupxEnabled);
}

// Window-level controls are redrawn first, then every page gets every part, and each page filters
// out what it does not show. Example: Flags redraws the top controls, the Scripts page's library
// check box and the Client page's list.
void TForm1::Changed(BuilderPart part, const TModelObject* select) {
    switch (part) {
    case BuilderPart::Flags:
        DrawTopControls();
        break;
    case BuilderPart::Pages:
        ShowVisiblePages();
        break;
    case BuilderPart::Caption:
        SetTitle(ToWx(engine_->Caption()));
        break;
    default:
        break;
    }
    for (TBuilderPage* page : pages_)
        page->Draw(part, select);
}

void TForm1::SetBusy(bool busy) {
    // The cursor is a state, as the build sets it: not a count.
    if (busy && !busy_)
        wxBeginBusyCursor();
    else if (!busy && busy_)
        wxEndBusyCursor();
    // busy_ is kept as 0 or 1, so repeated SetBusy(true) calls start the cursor only once.
    busy_ = busy ? 1 : 0;
}

void TForm1::RunTestInstaller(const std::string& document) {
    // Ports defaults this to OpenTestInstaller, so it is empty only when a caller passed an empty
    // function.
    if (!testInstaller_)
        throw Exception("the installer window is not part of this program");
    testInstaller_(*this, document);
}

void TForm1::EndApplication() {
    // The build returns first; the window then closes and the program ends with it.
    CallAfter([this] { Close(true); });
}

void TForm1::OnPageChanged(wxBookCtrlEvent& event) {
    // Skip lets the notebook's own handling of the page change go on.
    event.Skip();
    const int selection = event.GetSelection();
    // Compared by caption, not by index, because hidden pages shift the indices of the tabs after
    // them.
    if (selection != wxNOT_FOUND &&
        PageControl1_->GetPageText(size_t(selection)) == ToWx(PageCaption(BuilderPage::Summary)))
        Guard([this] { summary_->Rebuild(); });
}

void TForm1::OnClose(wxCloseEvent&) {
    // closed_ keeps the engine's Close from running twice if more close events arrive. The close
    // is never vetoed: Destroy always follows.
    if (!closed_) {
        closed_ = true;
        // The settings are written here: an error is shown, and the window still closes.
        Guard([this] { engine_->Close(); });
    }
    Destroy();
}

// Only std::exception is caught; anything else passes on to the toolkit.
void TForm1::Guard(const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& error) {
        dialogs_.MessageBox(error.what(), kApplicationTitle, DialogIcon::Error, DialogButtons::Ok,
                            false);
    }
}

} // namespace zz

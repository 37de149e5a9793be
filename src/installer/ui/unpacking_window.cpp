/*
 * Builds the small progress frame shown while the payload is unpacked: a bold title, a gauge and a
 * wait line, stacked in a sizer inside a fixed client size. The frame is placed at the middle of
 * display 0. It implements the payload progress calls by clamping 64-bit counts into the gauge's
 * int range. Every change repaints at once.
 */
#include "installer/ui/unpacking_window.h"

#include "frame/ui/wx_text.h"

#include <algorithm>
#include <limits>
#include <wx/display.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace zz {

namespace {

int ClampToInt(int64_t value) {
    // For example, -5 gives 0 and 5000000000 gives 2147483647.
    return int(std::clamp<int64_t>(value, 0, std::numeric_limits<int>::max()));
}

} // namespace

TForm3::TForm3(wxWindow* owner)
    : wxFrame(owner, wxID_ANY, ToWx("Unpacking Orvento patch"), wxDefaultPosition, wxDefaultSize,
              wxBORDER_SIMPLE | wxSTAY_ON_TOP | wxFRAME_NO_TASKBAR | wxFRAME_TOOL_WINDOW,
              "TForm3") {
    auto* panel = new wxPanel(this);
    auto* label1 = new wxStaticText(panel, wxID_ANY, ToWx("Unpacking Orvento patch"),
                                    wxDefaultPosition, wxDefaultSize, 0, "Label1");
    label1->SetFont(label1->GetFont().Bold());
    // The range of 100 holds only until SetProgressMax is called.
    progressBar_ = new wxGauge(panel, wxID_ANY, 100, wxDefaultPosition, wxSize(313, 17),
                               wxGA_HORIZONTAL | wxGA_SMOOTH, wxDefaultValidator, "ProgressBar1");
    auto* label2 = new wxStaticText(panel, wxID_ANY, ToWx("Please wait..."), wxDefaultPosition,
                                    wxDefaultSize, 0, "Label2");

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(label1, 0, wxLEFT | wxRIGHT | wxTOP, 8);
    // The two stretch spacers share the extra height equally above and below the gauge.
    column->AddStretchSpacer();
    column->Add(progressBar_, 0, wxLEFT | wxRIGHT | wxEXPAND, 8);
    column->AddStretchSpacer();
    column->Add(label2, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
    panel->SetSizer(column);
    SetClientSize(kUnpackingClientWidth, kUnpackingClientHeight);

    // Centred on the screen it appears on, by client height as the design says.
    const wxRect screen = wxDisplay(0u).GetGeometry();
    // The horizontal offset uses the whole frame width; the vertical one uses only
    // kUnpackingClientHeight.
    Move(screen.x + (screen.width - GetSize().GetWidth()) / 2,
         screen.y + (screen.height - kUnpackingClientHeight) / 2);
}

void TForm3::ShowUnpacking() {
    ShowWithoutActivating();
    Repaint();
}

void TForm3::SetProgressMax(int64_t max) {
    // The range is kept at least 1: a max of 0 or below gives a range of 1.
    progressBar_->SetRange(std::max(1, ClampToInt(max)));
    Repaint();
}

void TForm3::SetProgressPosition(int64_t position) {
    // The position is capped at the range; with range 100, a position of 150 shows as 100.
    progressBar_->SetValue(std::min(ClampToInt(position), progressBar_->GetRange()));
    Repaint();
}

void TForm3::AdvanceProgress(int64_t count) {
    // The sum is taken in 64 bits before the clamp, so a large count cannot overflow int, and a
    // negative one stops at 0.
    SetProgressPosition(int64_t(progressBar_->GetValue()) + count);
}

int TForm3::ProgressMax() const {
    return progressBar_->GetRange();
}

int TForm3::ProgressPosition() const {
    return progressBar_->GetValue();
}

void TForm3::Repaint() {
    Refresh();
    // Refresh only marks the frame as dirty; Update paints it now.
    Update();
}

} // namespace zz

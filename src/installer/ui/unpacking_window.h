#pragma once

#include "frame/payload.h"

#include <wx/frame.h>

class wxGauge;

// TForm3: the small window that shows the patch document being unpacked. Borderless, above
// every window without taking the focus, centred on the screen.
namespace zz {

inline constexpr int kUnpackingClientWidth = 327;
inline constexpr int kUnpackingClientHeight = 69;

class TForm3 final : public wxFrame, public PayloadProgress {
public:
    explicit TForm3(wxWindow* owner);

    // Shows the window without activating it.
    void ShowUnpacking();
    void SetProgressMax(int64_t max) override;
    void SetProgressPosition(int64_t position) override;
    void AdvanceProgress(int64_t count) override;
    int ProgressMax() const;
    int ProgressPosition() const;

private:
    // Repaints at once: the toolkit's loop does not run while the document is read.
    void Repaint();

    wxGauge* progressBar_ = nullptr;
};

} // namespace zz

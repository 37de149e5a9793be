#pragma once

#include <wx/dialog.h>

class wxTextCtrl;

// TfrmEditTemplate: the modal editor of a template's text.
namespace zz {

class TOVTemplate;

inline constexpr int kEditTemplateMinWidth = 334;
inline constexpr int kEditTemplateMinHeight = 280;

class TfrmEditTemplate final : public wxDialog {
public:
    // The editor on item's text (read from disk when not loaded yet), centred over owner.
    TfrmEditTemplate(wxWindow* owner, TOVTemplate& item);
    // Shows it modally; true when "&Ok" put the text into the template.
    bool Execute();
    wxTextCtrl* Memo() const { return memo_; }

private:
    void OnOk(wxCommandEvent& event);

    TOVTemplate& item_;
    wxTextCtrl* memo_ = nullptr;
};

} // namespace zz

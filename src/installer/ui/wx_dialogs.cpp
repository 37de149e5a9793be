#include "installer/ui/wx_dialogs.h"

#include "frame/ui/wx_text.h"

#include <wx/msgdlg.h>
#include <wx/textdlg.h>

namespace zz {

namespace {

long IconStyle(DialogIcon icon) {
    switch (icon) {
    case DialogIcon::None:
        return wxICON_NONE;
    case DialogIcon::Information:
        return wxICON_INFORMATION;
    case DialogIcon::Warning:
        return wxICON_EXCLAMATION;
    case DialogIcon::Error:
        return wxICON_ERROR;
    case DialogIcon::Question:
        return wxICON_QUESTION;
    }
    return wxICON_NONE;
}

long ButtonStyle(DialogButtons buttons) {
    switch (buttons) {
    case DialogButtons::Ok:
        return wxOK;
    case DialogButtons::OkCancel:
        return wxOK | wxCANCEL;
    case DialogButtons::YesNo:
        return wxYES_NO;
    case DialogButtons::YesNoCancel:
        return wxYES_NO | wxCANCEL;
    case DialogButtons::RetryCancel:
        return wxYES_NO;
    }
    return wxOK;
}

// Message boxes keep the program's line breaks as the toolkit's.
wxString BoxText(const std::string& text) {
    return ToWxLines(text);
}

} // namespace

DialogAnswer WxDialogs::MessageBox(const std::string& text, const std::string& caption,
                                   DialogIcon icon, DialogButtons buttons, bool topmost) {
    wxMessageDialog box(parent_, BoxText(text), ToWx(caption),
                        ButtonStyle(buttons) | IconStyle(icon) | wxCENTRE |
                            (topmost ? wxSTAY_ON_TOP : 0));
    if (buttons == DialogButtons::RetryCancel)
        box.SetYesNoLabels("&Retry", "Cancel");
    switch (box.ShowModal()) {
    case wxID_OK:
        return DialogAnswer::Ok;
    case wxID_YES:
        return buttons == DialogButtons::RetryCancel ? DialogAnswer::Retry : DialogAnswer::Yes;
    case wxID_NO:
        return buttons == DialogButtons::RetryCancel ? DialogAnswer::Cancel : DialogAnswer::No;
    default:
        return DialogAnswer::Cancel;
    }
}

std::optional<std::string> WxDialogs::InputBox(const std::string& caption,
                                               const std::string& prompt,
                                               const std::string& initialText) {
    wxTextEntryDialog box(parent_, ToWx(prompt), ToWx(caption), ToWx(initialText));
    if (box.ShowModal() != wxID_OK)
        return std::nullopt;
    return FromWx(box.GetValue());
}

OverwriteChoice WxDialogs::AskOverwriteOrRename(const std::string& text,
                                                const std::string& caption) {
    wxMessageDialog box(parent_, BoxText(text), ToWx(caption),
                        wxYES_NO | wxCANCEL | wxICON_QUESTION | wxCENTRE);
    box.SetYesNoCancelLabels("&Overwrite", "&Rename", "Cancel");
    switch (box.ShowModal()) {
    case wxID_YES:
        return OverwriteChoice::Overwrite;
    case wxID_NO:
        return OverwriteChoice::Rename;
    default:
        return OverwriteChoice::Cancel;
    }
}

bool WxDialogs::AskRetryOrCancel(const std::string& text, const std::string& caption) {
    return MessageBox(text, caption, DialogIcon::Question, DialogButtons::RetryCancel, false) ==
           DialogAnswer::Retry;
}

} // namespace zz

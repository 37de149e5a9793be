#include "builder/ui/wx_file_choices.h"

#include "frame/ui/wx_text.h"
#include "platform/paths.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>

namespace zz {

std::optional<std::string> WxFileChoices::ChooseOpenFile(const std::string& title,
                                                         const std::string& filter,
                                                         const std::string& initialDir) {
    wxFileDialog dialog(parent_, ToWx(title), ToWx(initialDir), wxEmptyString, ToWx(filter),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    return FromWx(dialog.GetPath());
}

std::optional<std::string> WxFileChoices::ChooseSaveFile(const std::string& title,
                                                         const std::string& filter,
                                                         const std::string& initialFile) {
    // The commands ask their own question about a file that exists.
    wxFileDialog dialog(parent_, ToWx(title), ToWx(ExtractFileDir(initialFile)),
                        ToWx(ExtractFileName(initialFile)), ToWx(filter), wxFD_SAVE);
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    return FromWx(dialog.GetPath());
}

std::optional<std::string> WxFileChoices::ChooseFolder(const std::string& title,
                                                       const std::string& initialDir) {
    wxDirDialog dialog(parent_, ToWx(title), ToWx(initialDir),
                       wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    return FromWx(dialog.GetPath());
}

} // namespace zz

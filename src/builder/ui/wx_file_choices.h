#pragma once

#include "builder/builder_ports.h"

class wxWindow;

// The builder's file and folder choices on the toolkit's file and folder dialogs.
namespace zz {

class WxFileChoices final : public FileChoices {
public:
    explicit WxFileChoices(wxWindow* parent) : parent_(parent) {}

    std::optional<std::string> ChooseOpenFile(const std::string& title, const std::string& filter,
                                              const std::string& initialDir) override;
    std::optional<std::string> ChooseSaveFile(const std::string& title, const std::string& filter,
                                              const std::string& initialFile) override;
    std::optional<std::string> ChooseFolder(const std::string& title,
                                            const std::string& initialDir) override;

private:
    wxWindow* parent_;
};

} // namespace zz

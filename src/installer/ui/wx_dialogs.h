#pragma once

#include "frame/dialogs.h"

class wxWindow;

// The dialogs port on the toolkit's message and input boxes.
namespace zz {

class WxDialogs final : public Dialogs {
public:
    // Boxes are centred over parent (the screen when null).
    explicit WxDialogs(wxWindow* parent = nullptr) : parent_(parent) {}
    void SetParent(wxWindow* parent) { parent_ = parent; }

    DialogAnswer MessageBox(const std::string& text, const std::string& caption, DialogIcon icon,
                            DialogButtons buttons, bool topmost) override;
    std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                        const std::string& initialText) override;
    OverwriteChoice AskOverwriteOrRename(const std::string& text,
                                         const std::string& caption) override;
    bool AskRetryOrCancel(const std::string& text, const std::string& caption) override;

private:
    wxWindow* parent_;
};

} // namespace zz

#pragma once

#include "builder/builder_ports.h"

#include <functional>
#include <string>
#include <wx/panel.h>

class wxButton;
class wxCheckBox;
class wxSizer;
class wxStaticText;
class wxTextCtrl;
class wxWindow;

// What the pages of the builder window share: each draws a part of the engine's state and
// turns its controls' events into engine commands.
namespace zz {

class TBuilderEngine;

// Runs a command's work; an error that escapes it is shown in the error box.
using CommandGuard = std::function<void(const std::function<void()>&)>;

// Room between controls and around a page's content.
inline constexpr int kGap = 6;
// The width of the button column beside a page's trees and lists.
inline constexpr int kButtonColumnWidth = 135;
// The width a page's long labels wrap at: the page's inner width at the design size.
inline constexpr int kLabelWrapWidth = 470;

class TBuilderPage : public wxPanel {
public:
    TBuilderPage(wxWindow* parent, TBuilderEngine& engine, CommandGuard guard,
                 const std::string& caption);
    // The tab's caption.
    const std::string& Caption() const { return caption_; }
    // Draws a part of the engine's state again; parts a page does not show are ignored.
    virtual void Draw(BuilderPart part, const TModelObject* select) = 0;

protected:
    // Runs an event's command under the window's guard.
    void Guarded(const std::function<void()>& work) { guard_(work); }
    // Controls on parent (a page or one of its inner panels), each named name.
    // A label (the toolkit's default name when null).
    static wxStaticText* Label(wxWindow* parent, const std::string& text,
                               const char* name = nullptr);
    // A multi-line text box whose edits go straight into target.
    static wxTextCtrl* Memo(wxWindow* parent, const char* name, std::string& target,
                            long style = 0);
    static wxCheckBox* CheckBox(wxWindow* parent, const char* name, const std::string& caption);
    // A button that runs command under the guard.
    wxButton* Button(wxWindow* parent, const char* name, const std::string& caption,
                     const std::function<void()>& command);

    TBuilderEngine& engine_;

private:
    CommandGuard guard_;
    std::string caption_;
};

} // namespace zz

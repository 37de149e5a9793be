#include "frame/ui/wx_text.h"
#include "gui_support.h"
#include "installer/ui/edit_template_dialog.h"
#include "installer/ui/unpacking_window.h"
#include "model/template.h"

#include <memory>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace zz {
namespace {

using gui_test::Click;
using gui_test::Find;

// A template named "Café", as the program keeps texts (Windows-1252).
std::unique_ptr<TOVTemplate> Cafe() {
    return TOVTemplate::CreateFromText(nullptr, 1, "^XA Caf\xE9\r\n^XZ", "Caf\xE9");
}

TEST(TemplateEditor, ShowsAndSavesTheTextThroughTheWindowsCharacterSet) {
    auto item = Cafe();
    auto* editor = new TfrmEditTemplate(nullptr, *item);
    EXPECT_EQ(editor->GetTitle(), wxString::FromUTF8("Edit Template \"Caf\xC3\xA9\""));
    EXPECT_EQ(editor->Memo()->GetValue(), wxString::FromUTF8("^XA Caf\xC3\xA9\n^XZ"));
    EXPECT_TRUE(editor->Memo()->HasFlag(wxHSCROLL));
    EXPECT_GE(editor->GetMinSize().GetWidth(), kEditTemplateMinWidth);
    EXPECT_GE(editor->GetMinSize().GetHeight(), kEditTemplateMinHeight);
    EXPECT_EQ(editor->GetEscapeId(), wxID_CANCEL) << "Escape cancels";
    EXPECT_EQ(Find<wxButton>(editor, "Button1")->GetLabel(), "&Ok");
    EXPECT_EQ(Find<wxButton>(editor, "Button2")->GetLabel(), "&Cancel");

    editor->Show();
    editor->Memo()->SetValue(wxString::FromUTF8("^XA Th\xC3\xA9\n^XZ"));
    Click(Find<wxButton>(editor, "Button1"));
    EXPECT_EQ(item->GetData(), "^XA Th\xE9\r\n^XZ");
    EXPECT_EQ(item->State, TemplateState::Modified);
    EXPECT_FALSE(editor->IsShown());
    editor->Destroy();
    gui_test::Settle();
}

TEST(TemplateEditor, CancelLeavesTheTemplateAlone) {
    auto item = Cafe();
    auto* editor = new TfrmEditTemplate(nullptr, *item);
    editor->Show();
    editor->Memo()->SetValue("changed");
    Click(Find<wxButton>(editor, "Button2"));
    EXPECT_EQ(item->GetData(), "^XA Caf\xE9\r\n^XZ");
    EXPECT_EQ(item->State, TemplateState::New);
    editor->Destroy();
    gui_test::Settle();
}

TEST(TemplateEditor, OpensModallyFromTheScript) {
    auto item = Cafe();
    gui_test::Modals().Expect(wxString::FromUTF8("Edit Template \"Caf\xC3\xA9\""), wxID_CANCEL);
    TfrmEditTemplate editor(nullptr, *item);
    EXPECT_FALSE(editor.Execute());
    EXPECT_TRUE(gui_test::Modals().Done());
}

TEST(UnpackingWindow, IsSmallBorderlessOnTopAndFollowsTheReader) {
    auto* window = new TForm3(nullptr);
    window->ShowUnpacking();
    gui_test::Settle();
    EXPECT_EQ(window->GetClientSize(), wxSize(kUnpackingClientWidth, kUnpackingClientHeight));
    EXPECT_TRUE(window->HasFlag(wxSTAY_ON_TOP));
    EXPECT_FALSE(window->HasFlag(wxCAPTION));
    auto* title = Find<wxStaticText>(window, "Label1");
    EXPECT_EQ(title->GetLabel(), "Unpacking Orvento patch");
    EXPECT_EQ(title->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(Find<wxStaticText>(window, "Label2")->GetLabel(), "Please wait...");

    window->SetProgressMax(10);
    window->AdvanceProgress(4);
    window->AdvanceProgress(4);
    EXPECT_EQ(window->ProgressPosition(), 8);
    window->SetProgressPosition(66);
    EXPECT_EQ(window->ProgressPosition(), 10) << "never past the maximum";
    window->Destroy();
    gui_test::Settle();
}

} // namespace
} // namespace zz

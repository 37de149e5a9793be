// Pictures of the installer's windows for the README, taken by scripts/screenshots.sh on the
// bundled example. Skipped unless ZIZODUZ_SCREENSHOTS names the directory for them.
#include "../../support/scripted_dialogs.h"
#include "frame/ui/wx_text.h"
#include "gui_support.h"
#include "installer/ui/edit_template_dialog.h"
#include "installer/ui/templates_tree_view.h"
#include "installer/ui/unpacking_window.h"
#include "installer/ui/wizard.h"
#include "model/template.h"
#include "model/template_folder.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

namespace zz {
namespace {

using gui_test::Click;
using gui_test::Find;
using gui_test::PumpUntil;

std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Saves what the screen shows of window as directory/name.
void Capture(wxWindow* window, const std::string& directory, const std::string& name) {
    window->Raise();
    window->Refresh();
    // The theme animates state changes (a radio button's check) for a moment.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    PumpUntil([&] { return std::chrono::steady_clock::now() > until; });
    window->Update();
    gui_test::Settle();
    // Read from the window itself: the screen's root shows none of its children.
    const wxSize size = window->GetSize();
    wxBitmap picture(size.GetWidth(), size.GetHeight());
    {
        wxWindowDC source(window);
        wxMemoryDC memory(picture);
        memory.Blit(0, 0, size.GetWidth(), size.GetHeight(), &source, 0, 0);
    }
    const std::string path = (std::filesystem::path(directory) / name).string();
    EXPECT_TRUE(picture.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG)) << path;
}

wxPoint RowCentre(TOVTemplatesTV* tree, const wxTreeItemId& item) {
    wxRect row;
    tree->GetBoundingRect(item, row);
    return {row.x + row.width / 2, row.y + row.height / 2};
}

// The top-level node whose text is text.
wxTreeItemId TopNode(TOVTemplatesTV* tree, const std::string& text) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree->GetFirstChild(tree->GetRootItem(), cookie); item.IsOk();
         item = tree->GetNextChild(tree->GetRootItem(), cookie))
        if (FromWx(tree->GetItemText(item)) == text)
            return item;
    return {};
}

TEST(Screenshots, OfEveryPageOnTheBundledExample) {
    const std::string out = Setting("ZIZODUZ_SCREENSHOTS");
    const std::string patch = Setting("ZIZODUZ_SCREENSHOT_PATCH");
    if (out.empty() || patch.empty())
        GTEST_SKIP() << "taken by scripts/screenshots.sh";
    wxImage::AddHandler(new wxPNGHandler);

    auto* unpacking = new TForm3(nullptr);
    unpacking->ShowUnpacking();
    unpacking->SetProgressMax(100);
    unpacking->SetProgressPosition(33);
    Capture(unpacking, out, "unpacking.png");
    unpacking->Destroy();

    testing::ScriptedDialogs dialogs;
    wxWeakRef<TForm2> wizard = new TForm2(CommandLine({"-xml", patch}), &dialogs);
    ASSERT_TRUE(wizard->Load());
    wizard->Show();
    ASSERT_TRUE(PumpUntil([&] { return wizard->ActivePage() == kReadmePage; }));
    Capture(wizard, out, "readme.png");

    Click(Find<wxButton>(wizard, "btnNext"));
    auto* list = Find<wxListCtrl>(wizard, "practices");
    for (int row = 0; row < list->GetItemCount(); ++row)
        list->CheckItem(row, true);
    Capture(wizard, out, "practices.png");

    Click(Find<wxButton>(wizard, "btnNext"));
    bool first = true;
    int answered = 0;
    for (;;) {
        ASSERT_TRUE(PumpUntil([&] {
            return wizard->Engine().Finished() || wizard->Engine().Stopped() ||
                   wizard->ActivePage() == kInsertTemplatePage;
        }));
        if (wizard->ActivePage() != kInsertTemplatePage)
            break;
        const int directory = wizard->Engine().DirIndex();
        if (!first) {
            // The later questions are answered with a new folder each.
            Find<wxRadioButton>(wizard, "RadioButton2")->SetValue(true);
            Find<wxTextCtrl>(wizard, "newfolder")
                ->ChangeValue("Prompted " + std::to_string(++answered));
            Click(Find<wxButton>(wizard, "btnNext"));
            // The next directory may ask again before a pump sees the page change.
            ASSERT_TRUE(PumpUntil([&] {
                return wizard->ActivePage() != kInsertTemplatePage ||
                       wizard->Engine().DirIndex() != directory;
            }));
            continue;
        }
        TOVTemplatesTV* tree = wizard->TemplatesTree();
        const std::string name = wizard->Engine().PromptTemplate()->Name;
        const wxTreeItemId item = TopNode(tree, name);
        // The first folder below the main one that takes the template.
        wxTreeItemId wards;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId node = tree->GetFirstChild(tree->GetRootItem(), cookie);
             node.IsOk() && !wards.IsOk(); node = tree->GetNextChild(tree->GetRootItem(), cookie))
            if (auto* folder = dynamic_cast<TOVTemplateFolder*>(tree->ObjectOf(node));
                folder != nullptr && folder->IsNotMain() &&
                tree->Controller().CheckDrop(tree->ObjectOf(item), folder, false).accept)
                wards = node;
        ASSERT_TRUE(item.IsOk() && wards.IsOk());
        if (first)
            Capture(wizard, out, "insert_template.png");
        tree->SelectItem(item);
        tree->BeginDragAt(RowCentre(tree, item), false);
        tree->DragOverAt(RowCentre(tree, wards));
        if (first)
            Capture(wizard, out, "tree_drag.png");
        tree->DropAt(RowCentre(tree, wards));
        Find<wxRadioButton>(wizard, "RadioButton1")->SetValue(true);
        if (first) {
            Capture(wizard, out, "tree_placed.png");
            TOVTemplate* placed = dynamic_cast<TOVTemplate*>(tree->ObjectOf(tree->GetSelection()));
            ASSERT_NE(placed, nullptr);
            auto* editor = new TfrmEditTemplate(wizard, *placed);
            editor->Show();
            Capture(editor, out, "editor.png");
            editor->Destroy();
        }
        first = false;
        Click(Find<wxButton>(wizard, "btnNext"));
        // The next directory may ask again before a pump sees the page change.
        ASSERT_TRUE(PumpUntil([&] {
            return wizard->ActivePage() != kInsertTemplatePage ||
                   wizard->Engine().DirIndex() != directory;
        }));
    }
    EXPECT_TRUE(wizard->Engine().Finished());
    Capture(wizard, out, "finished.png");
    wizard->Close(true);
    PumpUntil([&] { return !wizard; });
}

} // namespace
} // namespace zz

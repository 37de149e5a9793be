#include "builder_window_fixture.h"

#include "builder/ui/builder_app.h"
#include "builder/ui/builder_pages.h"
#include "frame/payload.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/stattext.h>

namespace zz::testing {
namespace {

using Pages = std::vector<std::string>;

TEST_F(BuilderWindow, OpensAtTheDesignSizeWithItsCaptionsAndStates) {
    TForm1& window = Open();
    EXPECT_EQ(window.GetClientSize(), wxSize(kBuilderClientWidth, kBuilderClientHeight));
    EXPECT_EQ(window.GetTitle(), "Orvento Patch Program");
    EXPECT_FALSE(window.HasFlag(wxRESIZE_BORDER));
    EXPECT_FALSE(window.HasFlag(wxMAXIMIZE_BOX));
    EXPECT_TRUE(window.HasFlag(wxMINIMIZE_BOX));
    EXPECT_EQ(window.TabCaptions(), (Pages{"Setup", "Summary", "XML"}));
    EXPECT_EQ(window.PageControl()->GetSelection(), 0);

    // Without the signing tool the box says so and cannot be changed; upx is off.
    for (const char* name : {"nosign", "noupx"}) {
        auto* box = Control<wxCheckBox>(name);
        EXPECT_TRUE(box->GetValue()) << name;
        EXPECT_FALSE(box->IsEnabled()) << name;
    }
    const struct {
        const char* name;
        const char* caption;
    } captions[] = {
        {"Button4", "..."},
        {"Button2", "Build"},
        {"Button1", "Close"},
        {"nosign", "Don't sign exe (not recommended)"},
        {"Button5", "Add Script..."},
        {"Button13", "Add library..."},
        {"Button14", "Delete"},
        {"Button3", "Add folder..."},
        {"Button9", "Add main folder..."},
        {"btnDeleteTemplate", "Delete"},
        {"Button8", "Add template..."},
        {"Button10", "Delete"},
        {"Button11", "Add..."},
        {"Button12", "Delete"},
        {"Button6", "Copy"},
        {"ShowReadme", "Show readme"},
        {"updateshortcuts", "Update shortcuts"},
        {"Label3", "Output file:"},
        {"deletelibraryfirst", "Delete library before applying patch"},
        {"DeleteAllTemplates", "Delete all the existing templates before applying patch"},
    };
    for (const auto& expected : captions) {
        auto* control = Control<wxControl>(expected.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(FromWx(control->GetLabel()), expected.caption) << expected.name;
    }
    EXPECT_EQ(Text("Memo2"), "Help\r\n-------\r\n\r\nShortcuts should be added 1 per line with the "
                             "format : name,target\r\n\r\nThe shortcut will appear in "
                             "Start->Program Files->Wrenfield->Orvento (for all users)\r\n\r\nIf "
                             "target does not contain a full path then it is assumed that target "
                             "is in the Orvento client folder.\r\n\r\n"
                             "OVStatusReporter,OVstatusReporter.exe");
    auto* position = Control<wxComboBox>("TemplateFolderPosition");
    ASSERT_EQ(position->GetCount(), kFolderPositions.size());
    EXPECT_EQ(position->GetString(10), "last");
    auto* overwrite = Control<wxChoice>("cbOverwrite");
    EXPECT_EQ(overwrite->GetString(0), "if_exists");
    EXPECT_EQ(overwrite->GetString(2), "not_if_exists");
    // Nothing selected yet: the details are hidden.
    for (const char* name :
         {"cbOverwrite", "lblOverwrite", "btnDeleteScript", "TemplateFolderDetails"})
        EXPECT_FALSE(Control<wxWindow>(name)->IsShown()) << name;

    wxMenuBar* bar = window.GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 1u);
    EXPECT_EQ(bar->GetMenuLabel(0), "&File");
    std::vector<std::string> items;
    for (wxMenuItem* item : bar->GetMenu(0)->GetMenuItems())
        items.push_back(item->IsSeparator() ? "-" : FromWx(item->GetItemLabel()));
    EXPECT_EQ(items, (Pages{"&Open...\tCtrl+O", "Save &as...", "&Save\tCtrl+S", "-", "E&xit"}));
}

TEST_F(BuilderWindow, EachSetupBoxShowsItsTabInTabOrder) {
    TForm1& window = Open();
    const char* boxes[] = {"updateshortcuts", "updateScripts", "ShowReadme",
                           "updateclient",    "updateOVDATA",  "updateTemplates"};
    for (const char* box : boxes)
        SetCheck(box, true);
    EXPECT_EQ(window.TabCaptions(), (Pages{"Setup", "Readme", "OVDATA", "Scripts", "Templates",
                                           "Client", "Shortcuts", "Summary", "XML"}));
    SetCheck("updateScripts", false);
    SetCheck("ShowReadme", false);
    EXPECT_EQ(window.TabCaptions(),
              (Pages{"Setup", "OVDATA", "Templates", "Client", "Shortcuts", "Summary", "XML"}));
    SetCheck("ShowReadme", true);
    EXPECT_EQ(window.TabCaptions()[1], "Readme");
    for (const char* box : boxes)
        SetCheck(box, false);
    EXPECT_EQ(window.TabCaptions(), (Pages{"Setup", "Summary", "XML"}));
}

// Lays out a window and everything in it, outermost first.
void LayoutAll(wxWindow* window) {
    window->Layout();
    for (wxWindow* child : window->GetChildren())
        LayoutAll(child);
}

// Every caption has the room it asks for on every page, and no control leaves its parent.
TEST_F(BuilderWindow, NothingIsClippedAtTheDesignSize) {
    TForm1& window = Open();
    for (int flag = 0; flag < kBuilderFlagCount; ++flag)
        Window().Engine().SetFlag(BuilderFlag(flag), true);
    // The details groups show, as they do once something is selected.
    Control<wxWindow>("TemplateFolderDetails")->Show();
    for (const char* name : {"cbOverwrite", "lblOverwrite", "btnDeleteScript"})
        Control<wxWindow>(name)->Show();
    auto* inner = Control<wxNotebook>("PageControl2");
    for (const std::string& caption : window.TabCaptions()) {
        for (size_t innerPage = 0; innerPage < inner->GetPageCount(); ++innerPage) {
            ASSERT_TRUE(window.ActivatePage(caption));
            inner->SetSelection(innerPage);
            LayoutAll(&window);
            Settle();
            std::vector<wxWindow*> pending{&window};
            while (!pending.empty()) {
                wxWindow* control = pending.back();
                pending.pop_back();
                for (wxWindow* child : control->GetChildren())
                    if (child->IsShownOnScreen())
                        pending.push_back(child);
                if (control == &window || control->IsTopLevel())
                    continue;
                SCOPED_TRACE(caption + ": " + FromWx(control->GetName()));
                const wxRect room(wxPoint(0, 0), control->GetParent()->GetClientSize());
                // (the toolkit places a page control's pages itself)
                EXPECT_TRUE(dynamic_cast<wxNotebook*>(control->GetParent()) ||
                            room.Contains(control->GetRect()))
                    << "outside its parent: " << control->GetRect().x << "," << control->GetRect().y
                    << " " << control->GetRect().width << "x" << control->GetRect().height << " in "
                    << room.width << "x" << room.height;
                if (dynamic_cast<wxStaticText*>(control) || dynamic_cast<wxButton*>(control) ||
                    dynamic_cast<wxCheckBox*>(control)) {
                    EXPECT_GE(control->GetSize().GetWidth(), control->GetBestSize().GetWidth());
                    EXPECT_GE(control->GetSize().GetHeight(), control->GetBestSize().GetHeight());
                }
            }
        }
    }
}

TEST_F(BuilderWindow, CompositionFilledThroughTheScriptedChoices) {
    MakeSources();
    Open();
    SetCheck("updateScripts", true);
    SetCheck("updateTemplates", true);
    SetCheck("updateclient", true);

    choices_.Expect({Kind::Open, "Select script", dir_ / "src/scripts/check.tcl.enc",
                     "Orvento Extensions (*.tcl.enc)|*.tcl.enc"});
    Press("Button5");
    EXPECT_EQ(TreeLines("tvscripts"),
              (Pages{"check", "  templates", "    form.txt", "  data", "    values.dat"}));
    // The new script is selected: its overwrite mode shows and can be changed.
    auto* overwrite = Control<wxChoice>("cbOverwrite");
    EXPECT_TRUE(overwrite->IsShown());
    EXPECT_TRUE(Control<wxButton>("btnDeleteScript")->IsShown());
    overwrite->SetStringSelection("always");
    wxCommandEvent chosen(wxEVT_CHOICE, overwrite->GetId());
    overwrite->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_EQ(Window().Engine().OverwriteText(), "always");
    SelectNode("tvscripts", "values.dat");
    EXPECT_TRUE(overwrite->IsShown());
    Press("btnDeleteScript");
    EXPECT_EQ(TreeLines("tvscripts"), (Pages{"check", "  templates", "    form.txt"}));
    EXPECT_FALSE(overwrite->IsShown());

    choices_.Expect({Kind::Folder, "Select script library folder", dir_ / "src/lib"});
    Press("Button13");
    EXPECT_EQ(TreeLines("scriptlib"), (Pages{"a.tcl", "b.tcl", "sub", "  c.tcl"}));
    SelectNode("scriptlib", "sub");
    Press("Button14");
    EXPECT_EQ(TreeLines("scriptlib"), (Pages{"a.tcl", "b.tcl"}));

    choices_.Expect({Kind::Folder, "Select main templates folder", dir_ / "src/templates"});
    Press("Button9");
    choices_.Expect({Kind::Folder, "Select templates folder", dir_ / "src/templates/2_Wards"});
    Press("Button3");
    const Pages tree = TreeLines("tv");
    ASSERT_EQ(tree.size(), 4u) << ::testing::PrintToString(tree);
    EXPECT_EQ(tree[3], "  Bed");
    // An ordinary folder shows its position, which the combo box changes.
    SelectNode("tv", tree[2]);
    auto* details = Control<wxWindow>("TemplateFolderDetails");
    auto* position = Control<wxComboBox>("TemplateFolderPosition");
    EXPECT_TRUE(details->IsShown());
    EXPECT_EQ(position->GetValue(), "last");
    position->SetValue("3");
    EXPECT_EQ(Window().Engine().FolderPositionText(), "3");
    SelectNode("tv", tree[0]);
    EXPECT_FALSE(details->IsShown()) << "a main folder has no position";
    // The Delete key on the tree deletes the selected node.
    SelectNode("tv", tree[2]);
    wxKeyEvent key(wxEVT_KEY_UP);
    key.m_keyCode = WXK_DELETE;
    Control<wxTreeCtrl>("tv")->GetEventHandler()->ProcessEvent(key);
    EXPECT_EQ(TreeLines("tv").size(), 2u);

    choices_.Expect({Kind::Open, "Select Template", dir_ / "src/prompt/Ward label.txt",
                     "Orvento Template (*.txt)|*.txt"});
    Press("Button8");
    choices_.Expect({Kind::Open, "Select Template", dir_ / "src/prompt/Other.txt"});
    Press("Button8");
    EXPECT_EQ(ListLines("lbTemplates"), (Pages{"Ward label", "Other"}));
    Control<wxListBox>("lbTemplates")->SetSelection(0);
    Press("Button10");
    EXPECT_EQ(ListLines("lbTemplates"), (Pages{"Other"}));

    for (int twice = 0; twice < 2; ++twice) {
        choices_.Expect({Kind::Open, "Select client file", dir_ / "src/client/ovutil.dll",
                         "All files (*.*)|*.*"});
        Press("Button11");
    }
    EXPECT_EQ(ListLines("clientfiles"), (Pages{dir_ / "src/client/ovutil.dll"}));
    Control<wxListBox>("clientfiles")->SetSelection(0);
    Press("Button12");
    EXPECT_TRUE(ListLines("clientfiles").empty());
}

TEST_F(BuilderWindow, SummaryIsRebuiltOnEveryVisit) {
    TForm1& window = Open();
    SetCheck("ShowReadme", true);
    Type("readme", "First words");
    ASSERT_TRUE(window.ActivatePage("Summary"));
    EXPECT_EQ(Text("summary"), "Show the user the following text before installing:\r\nFirst "
                               "words\r\n--\r\n\r\n");
    Type("readme", "Second words");
    EXPECT_NE(Text("summary").find("First words"), std::string::npos) << "not while it shows";
    ASSERT_TRUE(window.ActivatePage("Setup"));
    ASSERT_TRUE(window.ActivatePage("Summary"));
    EXPECT_NE(Text("summary").find("Second words"), std::string::npos);
}

} // namespace
} // namespace zz::testing

namespace zz::testing {
namespace {

TEST(BuilderWindowStart, TakesTheFirstArgumentThatIsNoSwitchAsTheProject) {
    const struct {
        std::vector<std::string> arguments;
        bool test, nosign;
        const char* project;
    } cases[] = {
        {{}, false, false, ""},
        {{"-test"}, true, false, ""},
        {{"/NOSIGN", "-Test", "p.ovp"}, true, true, "p.ovp"},
        {{"/srv/p.ovp", "-test"}, true, false, "/srv/p.ovp"},
        {{"a.ovp", "b.ovp"}, false, false, "a.ovp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const BuilderStart start = BuilderWindowStart(CommandLine(c.arguments));
        EXPECT_EQ(start.testMode, c.test);
        EXPECT_EQ(start.nosignSwitch, c.nosign);
        EXPECT_EQ(start.projectFile, c.project);
    }
}

} // namespace
} // namespace zz::testing

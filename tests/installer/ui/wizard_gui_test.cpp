#include "../../support/scripted_dialogs.h"
#include "../installation_fixture.h"
#include "frame/run_mode.h"
#include "frame/ui/wx_text.h"
#include "gui_support.h"
#include "installer/installation_lock.h"
#include "installer/installer_engine.h"
#include "installer/ui/templates_tree_view.h"
#include "installer/ui/wizard.h"
#include "platform/run_lock.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

namespace zz::installer_test {
namespace {

using gui_test::Click;
using gui_test::Find;
using gui_test::PumpUntil;
using Message = zz::testing::ScriptedDialogs::Message;

// "Café" as the program keeps it, and as the document and the disk spell it.
const std::string kCafe = "Caf\xE9";
const std::string kCafeUtf8 = "Caf\xC3\xA9";

Message Warning(const std::string& text) {
    return {text,  kApplicationTitle, DialogIcon::Warning, DialogButtons::Ok,
            false, DialogAnswer::Ok};
}

// The wizard on a document file over the example installation, its boxes scripted.
class WizardWindow : public Installation {
protected:
    void SetUp() override {
        Installation::SetUp();
        fs::create_directories(Path("labels/1_Wards"));
        WriteBytes(Path("labels/1_Wards/1_Bed.txt"), "BED");
    }
    void TearDown() override {
        if (wizard_) {
            wizard_->Close(true);
            PumpUntil([this] { return !wizard_; });
        }
        EXPECT_TRUE(scripted_.Done());
    }

    // Opens the wizard on a document with the given flags and sections.
    void Open(bool readme, bool templates, const std::string& sections) {
        WriteBytes(Path("patch.xml"),
                   PatchDocument(true, false, templates, readme, false, sections));
        auto* wizard = new TForm2(CommandLine({"-xml", Path("patch.xml")}), &scripted_);
        wizard_ = wizard;
        wizard->WorkerStep().SetDirectoryRemover([](std::string_view directory) {
            std::error_code ignored;
            fs::remove_all(std::string(directory), ignored);
            return true;
        });
        ASSERT_TRUE(wizard->Load());
        wizard->Show();
    }
    void OnlyTheDefaultPractice() { fs::remove(Path("ovdata/branch2/ovmain.ini")); }

    static std::string IniChange() {
        return "<ovdata><ovmainini><![CDATA[[Printing]\r\nCopies=2\r\n]]></ovmainini></ovdata>";
    }
    static std::string PromptFolder() {
        return "<template_folders deleteallbeforeupdate=\"FALSE\"><folder name=\"\" "
               "installmode=\"prompt\" desiredposition=\"\" readonly=\"FALSE\"><template name=\"" +
               kCafeUtf8 + "\"><![CDATA[CAFE]]></template></folder></template_folders>";
    }

    std::string Log() { return FromWx(Find<wxTextCtrl>(wizard_, "Memo1")->GetValue()); }
    bool OnPage(int page) { return wizard_ && wizard_->ActivePage() == page; }
    void RunToEnd() {
        PumpUntil([this] { return wizard_->Engine().Finished() || wizard_->Engine().Stopped(); });
    }
    // The top-level node of the tree whose text is text.
    wxTreeItemId TopNode(const std::string& text) {
        TOVTemplatesTV* tree = wizard_->TemplatesTree();
        wxTreeItemIdValue cookie;
        for (wxTreeItemId item = tree->GetFirstChild(tree->GetRootItem(), cookie); item.IsOk();
             item = tree->GetNextChild(tree->GetRootItem(), cookie))
            if (FromWx(tree->GetItemText(item)) == text)
                return item;
        ADD_FAILURE() << "no node " << text;
        return {};
    }
    wxPoint Centre(const wxTreeItemId& item) {
        wxRect row;
        EXPECT_TRUE(wizard_->TemplatesTree()->GetBoundingRect(item, row));
        return {row.x + row.width / 2, row.y + row.height / 2};
    }

    zz::testing::ScriptedDialogs scripted_;
    wxWeakRef<TForm2> wizard_;
};

TEST_F(WizardWindow, OnePracticeWithoutReadmeRunsAtOnceToFinished) {
    OnlyTheDefaultPractice();
    Open(false, false, IniChange());
    ASSERT_TRUE(PumpUntil([this] { return OnPage(kFinishedPage); }));
    RunToEnd();
    EXPECT_NE(Log().find("ZIZoduz finished"), std::string::npos) << Log();
    EXPECT_NE(Read("ovdata/ovmain.ini").find("Copies=2"), std::string::npos);
    auto* cancel = Find<wxButton>(wizard_, "btnCancel");
    EXPECT_EQ(cancel->GetLabel(), "Finished");
    EXPECT_FALSE(Find<wxButton>(wizard_, "btnNext")->IsShown());
    auto* list = Find<wxListCtrl>(wizard_, "practices");
    EXPECT_TRUE(list->IsItemChecked(0));
    EXPECT_FALSE(list->IsEnabled());
    EXPECT_EQ(wizard_->GetTitle(), "Orvento Patch");

    // Cancel stays centred and Next 5 pixels to its right, whatever the size.
    wizard_->SetSize(wxSize(800, 500));
    gui_test::Settle();
    auto* next = Find<wxButton>(wizard_, "btnNext");
    const int width = cancel->GetParent()->GetClientSize().GetWidth();
    EXPECT_EQ(cancel->GetPosition().x, width / 2 - cancel->GetSize().GetWidth() / 2);
    EXPECT_EQ(next->GetPosition().x, cancel->GetPosition().x + cancel->GetSize().GetWidth() + 5);
    EXPECT_EQ(next->GetPosition().y, cancel->GetPosition().y);
}

TEST_F(WizardWindow, SeveralPracticesWithReadmeAreChosenOnTheirPage) {
    Open(true, false,
         "<readme><![CDATA[Read " + kCafeUtf8 + "\r\nsecond]]></readme>" + IniChange());
    ASSERT_TRUE(PumpUntil([this] { return OnPage(kReadmePage); }));
    EXPECT_EQ(FromWx(Find<wxTextCtrl>(wizard_, "readme")->GetValue()),
              "Read " + kCafe + "\nsecond");
    Click(Find<wxButton>(wizard_, "btnNext"));
    ASSERT_TRUE(OnPage(kPracticePage));
    auto* list = Find<wxListCtrl>(wizard_, "practices");
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(FromWx(list->GetItemText(1, 0)), Path("ovdata/branch2"));
    EXPECT_EQ(FromWx(list->GetItemText(1, 1)), Path("labels2"));

    scripted_.Expect(Warning("You must select at least one OVDATA directory to update!"));
    Click(Find<wxButton>(wizard_, "btnNext"));
    EXPECT_TRUE(OnPage(kPracticePage));
    list->CheckItem(1, true);
    list->CheckItem(0, true);
    Click(Find<wxButton>(wizard_, "btnNext"));
    RunToEnd();
    EXPECT_TRUE(OnPage(kFinishedPage));
    const std::string log = Log();
    const size_t first = log.find("Updated " + Path("ovdata") + "/OVMAIN.INI");
    const size_t second = log.find("Updated " + Path("ovdata/branch2") + "/OVMAIN.INI");
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_LT(first, second) << "list order, not the order of ticking";
    EXPECT_NE(Read("ovdata/branch2/ovmain.ini").find("Copies=2"), std::string::npos);
}

TEST_F(WizardWindow, ThePromptTemplateGoesIntoANewFolder) {
    OnlyTheDefaultPractice();
    Open(false, true, PromptFolder());
    ASSERT_TRUE(PumpUntil([this] { return OnPage(kInsertTemplatePage); }));
    EXPECT_EQ(FromWx(Find<wxStaticText>(wizard_, "lblInsertTemplate")->GetLabel()),
              "Where do you want to insert the template \"" + kCafe + "\"?");
    EXPECT_TRUE(TopNode(kCafe).IsOk()) << "the new template first, its name converted";

    auto* next = Find<wxButton>(wizard_, "btnNext");
    EXPECT_FALSE(Find<wxRadioButton>(wizard_, "RadioButton1")->GetValue());
    EXPECT_FALSE(Find<wxRadioButton>(wizard_, "RadioButton2")->GetValue());
    scripted_.Expect(Warning("You must specify where you wish to put the template"));
    Click(next);
    Find<wxRadioButton>(wizard_, "RadioButton2")->SetValue(true);
    scripted_.Expect(Warning("You must specify a name for the new folder"));
    Click(next);
    auto* name = Find<wxTextCtrl>(wizard_, "newfolder");
    name->ChangeValue("wards");
    scripted_.Expect(Warning("There is already a folder called wards"));
    Click(next);
    EXPECT_TRUE(OnPage(kInsertTemplatePage)) << "the page stays while the answer is refused";
    name->ChangeValue(wxString::FromUTF8("Fr" + std::string("\xC3\xA8") + "sh"));
    Click(next);
    // A second click before the worker has moved on must not place the template again.
    name->ChangeValue("Second");
    Click(next);
    RunToEnd();
    EXPECT_TRUE(OnPage(kFinishedPage));
    EXPECT_EQ(wizard_->Engine().ErrorCount(), 0) << Log();
    EXPECT_EQ(Read("labels/2_Fr\xC3\xA8sh/1_" + kCafeUtf8 + ".txt"), "CAFE");
    EXPECT_EQ(Read("labels/1_Wards/1_Bed.txt"), "BED");
    EXPECT_FALSE(fs::exists(Path("labels/3_Second")));
}

TEST_F(WizardWindow, ThePromptTemplateIsDraggedIntoAnExistingFolder) {
    OnlyTheDefaultPractice();
    Open(false, true, PromptFolder());
    ASSERT_TRUE(PumpUntil([this] { return OnPage(kInsertTemplatePage); }));
    TOVTemplatesTV* tree = wizard_->TemplatesTree();
    auto* next = Find<wxButton>(wizard_, "btnNext");
    Find<wxRadioButton>(wizard_, "RadioButton1")->SetValue(true);
    scripted_.Expect(Warning("You must move the new template into a folder first"));
    Click(next);

    // A right-button drag whose menu is cancelled changes nothing.
    tree->SetDropChooser([](const wxPoint&, bool& cancelled) {
        cancelled = true;
        return DropAction::Move;
    });
    tree->SelectItem(TopNode(kCafe));
    tree->BeginDragAt(Centre(TopNode(kCafe)), true);
    tree->DropAt(Centre(TopNode("Wards")));
    EXPECT_TRUE(TopNode(kCafe).IsOk());

    tree->SelectItem(TopNode(kCafe));
    tree->BeginDragAt(Centre(TopNode(kCafe)), false);
    tree->DragOverAt(Centre(TopNode("Wards")));
    EXPECT_GE(tree->MarkerY(), 0) << "the insertion line shows over an accepting folder";
    tree->DragOverAt(Centre(TopNode(kCafe)));
    EXPECT_EQ(tree->MarkerY(), -1) << "none over the dragged node itself";
    tree->DropAt(Centre(TopNode("Wards")));
    EXPECT_FALSE(tree->Dragging());
    EXPECT_EQ(FromWx(tree->GetItemText(tree->GetSelection())), kCafe);
    EXPECT_TRUE(tree->IsBold(tree->GetSelection())) << "the moved template stays marked";
    // "Edit..." opens the editor on it, modally.
    gui_test::Modals().Expect(ToWx("Edit Template \"" + kCafe + "\""), wxID_CANCEL);
    tree->Controller().Edit(tree->ObjectOf(tree->GetSelection()));
    EXPECT_TRUE(gui_test::Modals().Done());

    Click(next);
    RunToEnd();
    EXPECT_EQ(wizard_->Engine().ErrorCount(), 0) << Log();
    EXPECT_EQ(Read("labels/1_Wards/2_" + kCafeUtf8 + ".txt"), "CAFE");
    EXPECT_EQ(Read("labels/1_Wards/1_Bed.txt"), "BED");
}

TEST_F(WizardWindow, ClosingWhileTheWorkerWaitsEndsBoth) {
    OnlyTheDefaultPractice();
    Open(false, true, PromptFolder());
    ASSERT_TRUE(PumpUntil([this] { return OnPage(kInsertTemplatePage); }));
    wizard_->Close();
    EXPECT_TRUE(PumpUntil([this] { return !wizard_; }));
    EXPECT_FALSE(fs::exists(Path("labels/2_" + kCafeUtf8 + ".txt")));
    EXPECT_EQ(Read("labels/1_Wards/1_Bed.txt"), "BED");
}

TEST_F(WizardWindow, NoOvdataDirectoryLeavesTheWizardWithoutAPage) {
    RegWriteValue("HKLM\\SOFTWARE\\Harrowgate Systems\\Orvento\\InstallDir", "");
    scripted_.Expect(Message{"No OVDATA directory found.", kApplicationTitle, DialogIcon::Error,
                             DialogButtons::Ok, false, DialogAnswer::Ok});
    Open(false, false, IniChange());
    EXPECT_TRUE(PumpUntil([this] { return scripted_.Done(); }));
    gui_test::Settle();
    EXPECT_EQ(wizard_->ActivePage(), -1);
    EXPECT_FALSE(wizard_->Engine().Started());
}

TEST_F(WizardWindow, TestModeReadsNoDocument) {
    auto* wizard = new TForm2(CommandLine({"-xml", Path("missing.xml"), "/test"}), &scripted_);
    wizard_ = wizard;
    ASSERT_TRUE(wizard->Load());
    wizard->Show();
    gui_test::Settle();
    EXPECT_TRUE(wizard->TestMode());
    EXPECT_EQ(wizard->ActivePage(), -1);
    EXPECT_NE(wizard->UnpackingWindow(), nullptr) << "the unpacking window stays";
}

TEST_F(WizardWindow, ADocumentThatCannotBeReadIsReported) {
    scripted_.Expect(Warning("Cannot open file " + Path("missing.xml")));
    TForm2* wizard = new TForm2(CommandLine({"-xml", Path("missing.xml")}), &scripted_);
    EXPECT_FALSE(wizard->Load());
    wizard->Destroy();
    gui_test::Settle();
}

// Closing while the run pumps its first log lines, as a user would or as the program's end
// does (a close that cannot be refused): the run stops, nothing more is written, the window
// goes once the run has returned, and the installation is free again.
TEST_F(WizardWindow, ClosingDuringTheRunStopsItCleanly) {
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force ? "forced close" : "close");
        const std::string ini = Read("ovdata/ovmain.ini");
        Open(false, false, IniChange());
        ASSERT_TRUE(PumpUntil([this] { return OnPage(kPracticePage); }));
        Find<wxListCtrl>(wizard_, "practices")->CheckItem(0, true);
        // Runs inside the run's first message pump.
        wxWeakRef<TForm2> closed = wizard_;
        wizard_->CallAfter([closed, force] {
            if (closed)
                closed->Close(force);
        });
        Click(Find<wxButton>(wizard_, "btnNext"));
        EXPECT_TRUE(PumpUntil([this] { return !wizard_; }));
        EXPECT_EQ(Read("ovdata/ovmain.ini"), ini) << "nothing written after the close";
        EXPECT_NE(
            RunLock::Acquire(Path("ovdata/") + kLockFileName, std::chrono::milliseconds(0), {}),
            nullptr)
            << "the lock went with the window";
    }
}

TEST_F(WizardWindow, AnInstallationHeldByAnotherRunIsReportedAndNotTouched) {
    auto held = RunLock::Acquire(Path("ovdata/") + kLockFileName, std::chrono::milliseconds(0), {});
    ASSERT_NE(held, nullptr);
    const std::string ini = Read("ovdata/ovmain.ini");
    Open(false, false, IniChange());
    ASSERT_TRUE(PumpUntil([this] { return OnPage(kPracticePage); }));
    auto* list = Find<wxListCtrl>(wizard_, "practices");
    list->CheckItem(0, true);
    list->CheckItem(1, true);
    scripted_.Expect(Warning("Another run is updating " + Path("ovdata") +
                             ": gave up after waiting 0 second(s)."));
    Click(Find<wxButton>(wizard_, "btnNext"));
    EXPECT_TRUE(scripted_.Done());
    EXPECT_TRUE(OnPage(kPracticePage)) << "the user may try again";
    EXPECT_FALSE(wizard_->Engine().Started());
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(Read("ovdata/ovmain.ini"), ini);
    EXPECT_EQ(Read("ovdata/branch2/ovmain.ini").find("Copies=2"), std::string::npos)
        << "the free practice is left alone too";

    // Once the other run is over, Next runs, holding the lock until the run has finished.
    held.reset();
    Click(Find<wxButton>(wizard_, "btnNext"));
    RunToEnd();
    EXPECT_NE(Read("ovdata/ovmain.ini").find("Copies=2"), std::string::npos) << Log();
    gui_test::Settle();
    EXPECT_NE(RunLock::Acquire(Path("ovdata/") + kLockFileName, std::chrono::milliseconds(0), {}),
              nullptr)
        << "released when the run finished, though the window stays";
}

// A document refused before anything is read of it: the reason in the error box, no page.
TEST_F(WizardWindow, ARefusedDocumentOpensNoPage) {
    const std::string whole = PatchDocument(true, false, false, false, false, IniChange());
    const std::string cut = whole.substr(0, whole.find("</orvento>"));
    ASSERT_NE(cut.size(), whole.size());
    struct Case {
        std::string document;
        std::vector<std::string> extra;
        std::string refusal;
    };
    const Case cases[] = {
        {cut,
         {},
         "The patch document is incomplete: its orvento element is not closed, so it was cut "
         "short. Nothing was installed."},
        {whole, {"-requiresigned"}, kUnsignedRefusedText},
    };
    const std::string ini = Read("ovdata/ovmain.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        WriteBytes(Path("patch.xml"), c.document);
        std::vector<std::string> args = {"-xml", Path("patch.xml")};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        scripted_.Expect(Warning(c.refusal));
        TForm2* wizard = new TForm2(CommandLine(args), &scripted_);
        EXPECT_FALSE(wizard->Load());
        EXPECT_TRUE(scripted_.Done());
        EXPECT_EQ(wizard->UnpackingWindow(), nullptr);
        EXPECT_EQ(wizard->ActivePage(), -1);
        EXPECT_FALSE(wizard->Engine().Started());
        wizard->Destroy();
        gui_test::Settle();
        EXPECT_EQ(Read("ovdata/ovmain.ini"), ini);
    }
}

} // namespace
} // namespace zz::installer_test

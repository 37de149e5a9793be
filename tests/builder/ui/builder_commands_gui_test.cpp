// The window's commands end to end: the File menu on its keys, a build, the clipboard and
// test mode.
#include "builder_window_fixture.h"

#include "frame/payload.h"
#include "frame/registry.h"
#include "installer/ui/wizard.h"
#include "platform/files.h"

#include <wx/clipbrd.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

namespace zz::testing {
namespace {

const std::string kProjectFilter = "ZIZoduz files (*.ovp)|*.ovp|All files (*.*)|*.*";

// Presses a key with Ctrl held, as the person at the keyboard would.
void PressCtrl(wxWindow& window, char key) {
    window.Raise();
    window.SetFocus();
    Settle();
    wxUIActionSimulator keyboard;
    keyboard.Char(key, wxMOD_CONTROL);
    Settle();
}

TEST_F(BuilderWindow, SaveAndOpenThroughTheMenuKeys) {
    TForm1& window = Open();
    SetCheck("ShowReadme", true);
    Type("readme", "Read me first");
    Type("outputfile", dir_ / "out/patch");

    // Never loaded: Ctrl+S asks for a name.
    const std::string project = dir_ / "saved.ovp";
    choices_.Expect({Kind::Save, "Save File", project, kProjectFilter});
    PressCtrl(window, 'S');
    ASSERT_TRUE(PumpUntil([&] { return FileExists(project); }, 10));
    EXPECT_NE(ReadBytes(project).find("Read me first"), std::string::npos);

    // A change, then Ctrl+O brings the saved composition back.
    SetCheck("ShowReadme", false);
    Type("outputfile", "elsewhere");
    choices_.Expect({Kind::Open, "Select File", project, kProjectFilter});
    PressCtrl(window, 'O');
    ASSERT_TRUE(PumpUntil([&] { return Control<wxCheckBox>("ShowReadme")->GetValue(); }, 10));
    EXPECT_EQ(Text("outputfile"), dir_ / "out/patch");
    EXPECT_EQ(Text("readme"), "Read me first");
    EXPECT_EQ(FromWx(window.GetTitle()), "Orvento Patch Program - " + project);
    EXPECT_EQ(window.TabCaptions()[1], "Readme");

    // Loaded: Ctrl+S saves to the same file without a question.
    Type("readme", "Changed");
    PressCtrl(window, 'S');
    ASSERT_TRUE(
        PumpUntil([&] { return ReadBytes(project).find("Changed") != std::string::npos; }, 10));
}

TEST_F(BuilderWindow, BuildWritesThePatchWhoseDocumentTheXmlPageShows) {
    MakeSources();
    TForm1& window = Open();
    SetCheck("updateTemplates", true);
    SetCheck("updateshortcuts", true);
    Type("shortcutstoadd", "Label check,labelcheck.exe");
    choices_.Expect({Kind::Folder, "Select templates folder", dir_ / "src/templates/1_Forms"});
    Press("Button3");
    const std::string output = dir_ / "out/patch";
    Type("outputfile", output);
    ASSERT_TRUE(Text("Memo1").empty()) << "nothing before the first build";

    dialogs_.Expect(BuilderInformation("The file has been built successfully."));
    Press("Button2");
    const std::string document = Text("Memo1");
    EXPECT_NE(document.find("Label check,labelcheck.exe"), std::string::npos);
    EXPECT_EQ(ReadExecutablePayload(output), document);

    // Copy puts the memo's text on the clipboard.
    ASSERT_TRUE(window.ActivatePage("XML"));
    Press("Button6");
    wxTextDataObject copied;
    {
        wxClipboardLocker open;
        ASSERT_TRUE(!!open);
        ASSERT_TRUE(wxTheClipboard->GetData(copied));
    }
    EXPECT_EQ(FromWxLines(copied.GetText()), document);
}

TEST_F(BuilderWindow, NothingToDoIsAWarningAndWritesNothing) {
    Open();
    SetCheck("ShowReadme", true);
    const std::string output = dir_ / "out/patch";
    Type("outputfile", output);
    dialogs_.Expect(BuilderWarning("Unable to build executable : Nothing to do!"));
    Press("Button2");
    EXPECT_FALSE(FileExists(output));
}

// An installation for the wizard to find: the registry names the client directory, whose
// ovmain.ini names the OVDATA and labels directories.
void LayOutInstallation(const TempDir& dir) {
    for (const char* sub : {"client", "ovdata/scripts", "labels"})
        std::filesystem::create_directories(dir / sub);
    RegWriteValue("HKLM\\SOFTWARE\\Harrowgate Systems\\Orvento\\InstallDir", dir / "client");
    WriteBytes(dir / "client/ovmain.ini", "[Orvento]\r\nDBLocation=" + dir / "ovdata" +
                                              "\r\nLabelsDir=" + dir / "labels" + "\r\n");
    WriteBytes(dir / "ovdata/ovmain.ini", "[General]\r\nName=Main\r\n");
}

TEST_F(BuilderWindow, TestModeBuildsOpensTheWizardOnTheDocumentAndEnds) {
    LayOutInstallation(dir_);
    ScopedEnv windowsDir("WINDIR", dir_ / "windows");
    BuilderSettings settings = ReadBuilderSettings();
    settings.outputfile = dir_ / "out/test_patch";
    WriteBuilderSettings(settings);

    // The wizard is found once it shows, and closed as its user would once its run is done.
    bool wizardSeen = false;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* top : wxTopLevelWindows) {
            auto* wizard = dynamic_cast<TForm2*>(top);
            if (wizard && wizard->IsShown() && !wizardSeen && wizard->Engine().Finished()) {
                wizardSeen = true;
                EXPECT_FALSE(window_->IsEnabled()) << "the wizard is modal";
                wizard->Close();
            }
        }
    });
    watch.Start(20);
    BuilderStart start;
    start.testMode = true;
    Open(start, OpenTestInstaller);
    watch.Stop();
    EXPECT_TRUE(wizardSeen);
    EXPECT_TRUE(FileExists(dir_ / "out/test_patch"));
    // The program ends with the wizard: the builder window closes.
    EXPECT_TRUE(PumpUntil([this] { return !window_; }, 10));
}

TEST_F(BuilderWindow, TestModeReportsAWizardThatCannotOpen) {
    BuilderSettings settings = ReadBuilderSettings();
    settings.outputfile = dir_ / "out/test_patch";
    WriteBuilderSettings(settings);
    BuilderStart start;
    start.testMode = true;
    Open(start, [](wxWindow&, const std::string&) { throw Exception("no wizard here"); },
         {BuilderWarning("Test mode failed : no wizard here")});
    EXPECT_TRUE(PumpUntil([this] { return !window_; }, 10));
}

} // namespace
} // namespace zz::testing

namespace zz::testing {
namespace {

TEST_F(BuilderWindow, ExitClosesTheWindowAndTheSettingsAreWritten) {
    TForm1& window = Open();
    Type("outputfile", dir_ / "out/remembered");
    const int exit = window.GetMenuBar()->FindMenuItem("File", "Exit");
    ASSERT_NE(exit, wxNOT_FOUND);
    wxCommandEvent command(wxEVT_MENU, exit);
    window.GetEventHandler()->ProcessEvent(command);
    ASSERT_TRUE(PumpUntil([this] { return !window_; }, 10));
    EXPECT_EQ(ReadBuilderSettings().outputfile, dir_ / "out/remembered");
}

} // namespace
} // namespace zz::testing

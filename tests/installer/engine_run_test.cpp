#include "installation_fixture.h"
#include "installer/shortcuts.h"
#include "platform/exe_resources.h"
#include "platform/system_info.h"

#include <cctype>

namespace zz::installer_test {
namespace {

std::string StartLine() {
    return "ZIZoduz v" + GetFileVersionText(OwnExecutablePath()) + " started";
}

class EngineRun : public Installation {};

TEST_F(EngineRun, StartLineCarriesTheFourNumberVersion) {
    const std::string line = StartLine();
    const std::string prefix = "ZIZoduz v", suffix = " started";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    ASSERT_EQ(line.substr(line.size() - suffix.size()), suffix) << line;
    const std::string version =
        line.substr(prefix.size(), line.size() - prefix.size() - suffix.size());
    int numbers = 0;
    size_t start = 0;
    for (;;) {
        const size_t dot = version.find('.', start);
        const std::string part = version.substr(start, dot - start);
        EXPECT_FALSE(part.empty()) << version;
        for (char c : part)
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c))) << version;
        ++numbers;
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    EXPECT_EQ(numbers, 4) << version;
}

TEST_F(EngineRun, TwoDirectoriesWithIniScriptsLibraryClientAndShortcuts) {
    const std::string sections =
        "<ovdata><ovmainini><![CDATA[[Printing]\r\nCopies=2\r\n]]></ovmainini></ovdata>"
        "<scripts><script name=\"label\" overwrite=\"always\"><data>" +
        Base64Encode("script") + "</data><scriptdata name=\"d.dat\"><data>" + Base64Encode("data") +
        "</data></scriptdata></script></scripts>"
        "<scriptlib replaceall=\"TRUE\">" +
        FileElement("sub\\new.tcl", "lib", " overwrite=\"always\"") + "</scriptlib><client>" +
        FileElement("%CLIENTDIR%\\bin\\tool.exe", "tool", " overwrite=\"always\"") +
        FileElement("%clientdir%\\orvento.ocx", "ocx", " overwrite=\"always\" register=\"TRUE\"") +
        "</client><shortcuts><add>Help,help.chm</add><add>Tool,bin\\tool.exe</add></shortcuts>";
    engine_.ReadPatchDocument(PatchDocument(true, true, false, false, false, sections));
    std::vector<std::string> launched;
    engine_.SetComponentLauncher([&](std::string_view commandLine) {
        launched.emplace_back(commandLine);
        return 33u;
    });
    std::vector<std::string> shortcuts;
    engine_.SetShortcutCreator([&](const std::vector<std::string>& lines) {
        shortcuts = lines;
        engine_.AddToLog("shortcuts created");
    });

    EXPECT_TRUE(engine_.PracticeNext(BothPractices()));

    const std::string scripts1 = Path("ovdata/scripts"), scripts2 = Path("ovdata/branch2/scripts");
    const std::vector<std::string> expected = {
        StartLine(),
        "Updating OVDATA : " + Path("ovdata"),
        "Updating Scripts : " + scripts1,
        "Updated " + Path("ovdata") + "/OVMAIN.INI",
        "Updated " + scripts1 + "/label.tcl.enc",
        "Updated " + scripts1 + "/data/label/d.dat",
        "Updated " + scripts1 + "/lib/sub/new.tcl",
        "Updating OVDATA : " + Path("ovdata/branch2"),
        "Updating Scripts : " + scripts2,
        "Updated " + Path("ovdata/branch2") + "/OVMAIN.INI",
        "Updated " + scripts2 + "/label.tcl.enc",
        "Updated " + scripts2 + "/data/label/d.dat",
        "Updated " + scripts2 + "/lib/sub/new.tcl",
        "Saving " + Path("client/bin/tool.exe"),
        "Saving " + Path("client/orvento.ocx"),
        "Registering",
        "shortcuts created",
        "ZIZoduz finished",
    };
    EXPECT_EQ(engine_.LogLines(), expected);
    EXPECT_EQ(view_.log, expected);

    EXPECT_EQ(Read("ovdata/ovmain.ini"), "[General]\r\nName=Main\r\n[Printing]\r\nCopies=2\r\n");
    EXPECT_EQ(Read("ovdata/branch2/ovmain.ini"),
              "[General]\r\nName=Branch\r\n[Printing]\r\nCopies=2\r\n");
    EXPECT_FALSE(fs::exists(Path("ovdata/OVMAIN.INI"))) << "the existing ovmain.ini is the target";
    EXPECT_EQ(Read("ovdata/scripts/label.tcl.enc"), "script");
    EXPECT_EQ(Read("ovdata/branch2/scripts/data/label/d.dat"), "data");
    EXPECT_EQ(Read("ovdata/scripts/lib/sub/new.tcl"), "lib");
    EXPECT_FALSE(fs::exists(Path("ovdata/scripts/lib/old.tcl")))
        << "replaceall empties the library";
    EXPECT_EQ(removedTrees_, (std::vector<std::string>{scripts1 + "/lib", scripts2 + "/lib"}));
    EXPECT_EQ(Read("client/bin/tool.exe"), "tool");
    EXPECT_EQ(Read("client/orvento.ocx"), "ocx");
    EXPECT_EQ(launched,
              std::vector<std::string>{"regsvr32 /s \"" + Path("client/orvento.ocx") + "\""});
    EXPECT_EQ(shortcuts, (std::vector<std::string>{"Help,help.chm", "Tool,bin\\tool.exe"}));

    EXPECT_EQ(view_.pages, (std::vector<int>{kFinishedPage, kFinishedPage}));
    EXPECT_EQ(view_.progressMax, 2);
    EXPECT_EQ(view_.progressPositions, (std::vector<int>{1, 2}));
    EXPECT_TRUE(view_.progressShown);
    EXPECT_EQ(view_.cancelCaption, "Finished");
    EXPECT_TRUE(view_.cancelDefault);
    EXPECT_FALSE(view_.busy);
    EXPECT_TRUE(engine_.Finished());
    EXPECT_EQ(engine_.ErrorCount(), 0);
}

TEST_F(EngineRun, ClientFilesAreWrittenWithoutTheClientFlagAndAnnouncedWithIt) {
    const std::string client =
        "<client>" + FileElement("%CLIENTDIR%\\a.dll", "a", " overwrite=\"always\"") + "</client>";
    for (bool updateClient : {false, true}) {
        SCOPED_TRACE(updateClient);
        fs::remove(Path("client/a.dll"));
        RecordingView view;
        ScriptedDialogs dialogs;
        TInstallerEngine engine(view, dialogs, uiThread_);
        engine.ReadPatchDocument(PatchDocument(true, false, false, false, updateClient, client));
        engine.ShowFirstPage({{Path("ovdata"), Path("labels")}});
        std::vector<std::string> expected = {StartLine(), "Updating OVDATA : " + Path("ovdata")};
        if (updateClient)
            expected.push_back("Updating Client : " + Path("client"));
        expected.push_back("Saving " + Path("client/a.dll"));
        expected.push_back("ZIZoduz finished");
        EXPECT_EQ(engine.LogLines(), expected) << "no ini changes: no Updated line";
        EXPECT_EQ(Read("client/a.dll"), "a");
    }
}

TEST_F(EngineRun, FileInTheWayGetsRetryThenSaves) {
    // Nothing is locked here: a directory where the file goes makes the write fail the same way.
    fs::create_directories(Path("client/busy.dll/inside"));
    const std::string path = Path("client/busy.dll");
    const std::string prefix = "An error occurred while trying to save the file \"" + path + "\"";
    // The question's text is the error's message, then the advice.
    auto check = [&](const std::string& text) {
        EXPECT_EQ(text.rfind(prefix, 0), 0u) << text;
        EXPECT_NE(text.find("\r\n\r\nPlease close any applications which may be using this file "
                            "and press Retry otherwise press Cancel to skip this file.\r\n\r\n"
                            "You may need to run this patch again with administrative "
                            "privileges."),
                  std::string::npos)
            << text;
    };
    struct Capture : ScriptedDialogs {
        std::function<void(const std::string&)> seen;
        bool AskRetryOrCancel(const std::string& text, const std::string& caption) override {
            seen(text);
            return ScriptedDialogs::AskRetryOrCancel(expectedText, caption);
        }
        std::string expectedText = "q";
    };
    Capture dialogs;
    dialogs.seen = check;
    dialogs.ExpectRetryCancel("q", true);
    dialogs.ExpectRetryCancel("q", true, [&] { fs::remove_all(path); });
    TInstallerEngine engine(view_, dialogs, uiThread_);
    engine.ReadPatchDocument(PatchDocument(
        false, false, false, false, true,
        "<client>" + FileElement("%CLIENTDIR%\\busy.dll", "new", " overwrite=\"always\"") +
            "</client>"));
    engine.ShowFirstPage({{Path("ovdata"), Path("labels")}});
    EXPECT_EQ(Read("client/busy.dll"), "new");
    EXPECT_EQ(engine.LogLines().back(), "ZIZoduz finished");
    EXPECT_EQ(engine.ErrorCount(), 0);
}

TEST_F(EngineRun, CancelSkipsTheFileAndCountsAnError) {
    const std::string path = Path("client/busy.dll");
    fs::create_directories(path);
    struct AnyText : ScriptedDialogs {
        bool AskRetryOrCancel(const std::string& text, const std::string& caption) override {
            EXPECT_NE(text.find("You may need to run this patch again"), std::string::npos);
            return ScriptedDialogs::AskRetryOrCancel("q", caption);
        }
    } dialogs;
    dialogs.ExpectRetryCancel("q", false);
    TInstallerEngine engine(view_, dialogs, uiThread_);
    engine.ReadPatchDocument(PatchDocument(
        false, false, false, false, true,
        "<client>" + FileElement("%CLIENTDIR%\\busy.dll", "new", " overwrite=\"always\"") +
            FileElement("%CLIENTDIR%\\next.dll", "next", " overwrite=\"always\"") + "</client>"));
    engine.ShowFirstPage({{Path("ovdata"), Path("labels")}});
    const std::vector<std::string> expected = {
        StartLine(),
        "Updating Client : " + Path("client"),
        "Saving " + path,
        "ERROR : Unable to save file " + path,
        "Saving " + Path("client/next.dll"),
        "ZIZoduz finished with 1 error(s)",
    };
    EXPECT_EQ(engine.LogLines(), expected);
    EXPECT_EQ(Read("client/next.dll"), "next");
    EXPECT_EQ(engine.ErrorCount(), 1);
}

TEST_F(EngineRun, FailedRegistrationLogsBothLines) {
    engine_.ReadPatchDocument(PatchDocument(
        false, false, false, false, false,
        "<client>" +
            FileElement("%CLIENTDIR%\\ovutil.dll", "u", " overwrite=\"always\" register=\"TRUE\"") +
            "</client>"));
    engine_.SetComponentLauncher([](std::string_view) { return 2u; });
    engine_.ShowFirstPage({{Path("ovdata"), Path("labels")}});
    const std::string path = Path("client/ovutil.dll");
    const std::vector<std::string> expected = {
        StartLine(),
        "Saving " + path,
        "Registering",
        "ERROR : An error 2 occurred while registering " + path,
        "ZIZoduz finished with 1 error(s)",
    };
    EXPECT_EQ(engine_.LogLines(), expected);
    EXPECT_EQ(Read("client/ovutil.dll"), "u") << "the file is saved before registering";
}

TEST_F(EngineRun, DefaultLauncherSkipsRegistrationWithoutError) {
    engine_.ReadPatchDocument(PatchDocument(
        false, false, false, false, false,
        "<client>" +
            FileElement("%CLIENTDIR%\\ovutil.dll", "u", " overwrite=\"always\" register=\"TRUE\"") +
            "</client>"));
    engine_.ShowFirstPage({{Path("ovdata"), Path("labels")}});
    EXPECT_EQ(engine_.LogLines()[2], "Registering");
    EXPECT_EQ(engine_.LogLines().back(), "ZIZoduz finished");
}

TEST_F(EngineRun, UnwritableIniStopsTheRunInTheErrorBox) {
    // A directory standing where the ini file would be written.
    fs::remove(Path("ovdata/branch2/ovmain.ini"));
    fs::create_directories(Path("ovdata/branch2/OVMAIN.INI/x"));
    engine_.ReadPatchDocument(
        PatchDocument(true, false, false, false, true,
                      "<ovdata><ovmainini><![CDATA[[A]\r\nx=1]]></ovmainini></ovdata><client>" +
                          FileElement("%CLIENTDIR%\\a.dll", "a") + "</client>"));
    const std::string target = Path("ovdata/branch2") + "/OVMAIN.INI";
    dialogs_.ExpectMessage("Unable to write to " + target, "Orvento Patch Program",
                           DialogIcon::Error);
    engine_.PracticeNext(BothPractices());
    const std::vector<std::string> expected = {
        StartLine(),
        "Updating OVDATA : " + Path("ovdata"),
        "Updating Client : " + Path("client"),
        "Updated " + Path("ovdata") + "/OVMAIN.INI",
        "Updating OVDATA : " + Path("ovdata/branch2"),
        "Updating Client : " + Path("client"),
    };
    EXPECT_EQ(engine_.LogLines(), expected) << "no client files, no summary line";
    EXPECT_FALSE(fs::exists(Path("client/a.dll")));
    EXPECT_TRUE(engine_.Stopped());
    EXPECT_FALSE(engine_.Finished());
    EXPECT_EQ(view_.cancelCaption, "Cancel");
    EXPECT_EQ(view_.pages, std::vector<int>{kFinishedPage});
}

TEST_F(EngineRun, MissingScriptsDirectoryStopsTheRunInsteadOfWritingElsewhere) {
    fs::remove_all(Path("ovdata/branch2/scripts"));
    fs::remove_all(Path("ovdata/scripts"));
    engine_.ReadPatchDocument(PatchDocument(false, true, false, false, false,
                                            "<scripts></scripts><scriptlib replaceall=\"TRUE\">" +
                                                FileElement("a.tcl", "a") + "</scriptlib>"));
    dialogs_.ExpectMessage("Unable to locate script directory.", "Orvento Patch Program",
                           DialogIcon::Error);
    engine_.ShowFirstPage({{Path("ovdata/branch2"), Path("labels2")}});
    EXPECT_TRUE(removedTrees_.empty());
    EXPECT_TRUE(engine_.Stopped());
}

// A template step that records its calls and hands out workers the test ends.
class FakeTemplateStep : public TemplateStep {
public:
    struct Worker : TemplateWorker {
        explicit Worker(int* stops) : stops(stops) {}
        void Stop() override { ++*stops; }
        int* stops;
    };
    std::unique_ptr<TemplateWorker> Start(TInstallerEngine& engine) override {
        started.push_back(engine.CurrentDataDir() + " " + engine.CurrentTemplatesDir());
        auto worker = std::make_unique<Worker>(&stops);
        last = worker.get();
        return worker;
    }
    std::vector<std::string> started;
    const TemplateWorker* last = nullptr;
    int stops = 0;
};

TEST_F(EngineRun, TemplateWorkerHoldsTheRunUntilItEnds) {
    FakeTemplateStep step;
    engine_.SetTemplateStep(&step);
    engine_.ReadPatchDocument(PatchDocument(false, false, true, false, false,
                                            "<template_folders deleteallbeforeupdate=\"TRUE\">"
                                            "<folder name=\"x\"/></template_folders>"));
    engine_.PracticeNext(BothPractices());
    EXPECT_EQ(step.started, std::vector<std::string>{Path("ovdata") + " " + Path("labels")});
    EXPECT_EQ(engine_.LogLines().back(), "Updating Templates : " + Path("labels"));

    FakeTemplateStep::Worker stranger(&step.stops);
    engine_.WorkerTerminated(&stranger);
    EXPECT_EQ(step.started.size(), 1u) << "another thread's end does not move the run on";

    engine_.WorkerTerminated(step.last);
    EXPECT_EQ(step.started.size(), 2u);
    EXPECT_EQ(step.started[1], Path("ovdata/branch2") + " " + Path("labels2"));
    EXPECT_FALSE(engine_.Finished());
    engine_.WorkerTerminated(step.last);
    EXPECT_EQ(engine_.LogLines().back(), "ZIZoduz finished");
    EXPECT_EQ(step.stops, 0);
}

TEST_F(EngineRun, ClosingStopsTheWorkerAndEndsTheRun) {
    FakeTemplateStep step;
    engine_.SetTemplateStep(&step);
    engine_.ReadPatchDocument(PatchDocument(
        false, false, true, false, true,
        "<template_folders/><client>" + FileElement("%CLIENTDIR%\\a.dll", "a") + "</client>"));
    engine_.PracticeNext(BothPractices());
    engine_.Close();
    EXPECT_EQ(step.stops, 1);
    engine_.WorkerTerminated(step.last);
    EXPECT_EQ(step.started.size(), 1u);
    EXPECT_FALSE(fs::exists(Path("client/a.dll")));
    EXPECT_FALSE(engine_.Finished());
}

TEST_F(EngineRun, WithoutATemplateStepDirectoriesFollowDirectly) {
    engine_.ReadPatchDocument(
        PatchDocument(false, false, true, false, false, "<template_folders/>"));
    engine_.PracticeNext(BothPractices());
    EXPECT_EQ(engine_.LogLines().back(), "ZIZoduz finished");
    EXPECT_EQ(engine_.LogLines().size(), 4u);
}

TEST_F(EngineRun, ShortcutsAreCreatedIntoTheRunLogByDefault) {
    // Declared first: the folders are worked out again once the variables are restored.
    struct FoldersReset {
        ~FoldersReset() { InitShortcutFolders(); }
    } reset;
    ScopedEnv dataHome("XDG_DATA_HOME", Path("home"));
    ScopedEnv dataDirs("XDG_DATA_DIRS", Path("system"));
    fs::create_directories(Path("home/applications"));
    InitShortcutFolders();
    engine_.ReadPatchDocument(PatchDocument(
        false, false, false, false, false,
        "<shortcuts><add>%programs%\\Help, help.chm</add><add>Broken</add></shortcuts>"));
    engine_.ShowFirstPage({{Path("ovdata"), Path("labels")}});
    const std::vector<std::string> expected = {
        StartLine(),
        "Creating shortcut \"" + Path("home/applications/Help") + "\" -> \"" +
            Path("client/help.chm") + "\".",
        "ERROR : Invalid shortcut format!",
        "ZIZoduz finished with 1 error(s)",
    };
    EXPECT_EQ(engine_.LogLines(), expected);
    EXPECT_TRUE(fs::exists(Path("home/applications/Help.desktop")));
    EXPECT_EQ(engine_.ErrorCount(), 1);
}

TEST_F(EngineRun, LogSplitsLinesAndErrorsAreCounted) {
    engine_.AddToLog("");
    EXPECT_TRUE(engine_.LogLines().empty());
    EXPECT_EQ(view_.pumps, 1) << "an empty line still lets the window breathe";
    engine_.AddToLog("a\r\nb\r\n");
    engine_.AddToLog("c\nd");
    engine_.LogError("bad");
    engine_.LogError("worse");
    EXPECT_EQ(engine_.LogLines(),
              (std::vector<std::string>{"a", "b", "c\nd", "ERROR : bad", "ERROR : worse"}));
    EXPECT_EQ(engine_.ErrorCount(), 2);
    dialogs_.ExpectMessage("careful", "Orvento Patch Program", DialogIcon::Warning);
    engine_.ShowError("careful");
}

} // namespace
} // namespace zz::installer_test

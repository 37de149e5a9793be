#include "installation_fixture.h"
#include "installer/practices.h"
#include "platform/environment.h"
#include "platform/error.h"

namespace zz::installer_test {
namespace {

class WizardFlow : public Installation {};

std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& error) {
        return error.what();
    }
    return "";
}

TEST_F(WizardFlow, PracticesListTheDefaultAndEachPracticeWithItsDirectories) {
    ScopedEnv practice("OV_PRACTICE", "branch2");
    EXPECT_EQ(ListPractices().size(), 2u);
    const std::vector<TPractice> rows = ListPractices();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].DataDir, Path("ovdata"));
    EXPECT_EQ(rows[0].TemplatesDir, Path("labels"));
    EXPECT_EQ(rows[1].DataDir, Path("ovdata/branch2"));
    EXPECT_EQ(rows[1].TemplatesDir, Path("labels2"));
    EXPECT_EQ(GetEnv("OV_PRACTICE"), "branch2") << "the variable gets its value back";
}

TEST_F(WizardFlow, NoOvdataDirectoryIsReported) {
    RegWriteValue("HKLM\\SOFTWARE\\Harrowgate Systems\\Orvento\\InstallDir", "");
    ScopedEnv practice("OV_PRACTICE", "branch2");
    EXPECT_EQ(MessageOf([] { ListPractices(); }), "No OVDATA directory found.");
    EXPECT_EQ(GetEnv("OV_PRACTICE"), "branch2");
}

TEST_F(WizardFlow, InstallationCheckReportsTheFirstMissingDirectory) {
    EXPECT_EQ(MessageOf(CheckInstallation), "");
    {
        ScopedEnv labels("OV_LABELSDIR", std::nullopt);
        WriteBytes(Path("client/ovmain.ini"), "[Orvento]\r\nDBLocation=" + Path("ovdata") + "\r\n");
        EXPECT_EQ(MessageOf(CheckInstallation), "Unable to locate templates directory.");
    }
    fs::remove_all(Path("ovdata/scripts"));
    EXPECT_EQ(MessageOf(CheckInstallation), "Unable to locate script directory.");
    {
        ScopedEnv client("CLIENTNAME", "TERM7");
        fs::remove(Path("client/ovmain.ini"));
        EXPECT_EQ(MessageOf(CheckInstallation), "Unable to find ovmain.ini file!")
            << "the ini search's own failure";
    }
    RegWriteValue("HKLM\\SOFTWARE\\Harrowgate Systems\\Orvento\\InstallDir", "");
    EXPECT_EQ(MessageOf(CheckInstallation), "Unable to locate script directory.");
    {
        // OV_DATADIR gives an OVDATA directory with scripts but no templates directory
        // can be found without a client directory.
        ScopedEnv dataDir("OV_DATADIR", Path("ovdata/branch2"));
        EXPECT_EQ(MessageOf(CheckInstallation), "Unable to locate templates directory.");
    }
}

TEST_F(WizardFlow, FirstPageDependsOnReadmeAndPracticeCount) {
    const struct Case {
        bool readme;
        size_t practices;
        int page;
        bool started;
    } cases[] = {
        {true, 1, kReadmePage, false},
        {true, 2, kReadmePage, false},
        {false, 2, kPracticePage, false},
        {false, 1, kFinishedPage, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.readme) + " " + std::to_string(c.practices));
        RecordingView view;
        TInstallerEngine engine(view, dialogs_, uiThread_);
        engine.ReadPatchDocument(PatchDocument(false, false, false, c.readme, false,
                                               "<readme><![CDATA[Read me]]></readme>"));
        std::vector<TPractice> rows = BothPractices();
        rows.resize(c.practices);
        engine.ShowFirstPage(rows);
        ASSERT_FALSE(view.pages.empty());
        EXPECT_EQ(view.pages.front(), c.page);
        EXPECT_EQ(engine.Started(), c.started);
        EXPECT_EQ(engine.Finished(), c.started) << "a patch with nothing to do ends at once";
        EXPECT_EQ(engine.DataDirs().size(), c.practices == 1 ? 1u : 0u);
        EXPECT_EQ(engine.Patch().ReadmeText, "Read me");
    }
}

TEST_F(WizardFlow, ReadmeNextSkipsThePracticePageForOnePractice) {
    engine_.ReadPatchDocument(PatchDocument(false, false, false, true, false, ""));
    engine_.ShowFirstPage({BothPractices()[1]});
    engine_.ReadmeNext(1);
    EXPECT_EQ(view_.pages, (std::vector<int>{kReadmePage, kFinishedPage, kFinishedPage}));
    EXPECT_EQ(engine_.DataDirs(), std::vector<std::string>{Path("ovdata/branch2")});
    EXPECT_TRUE(engine_.Finished());

    RecordingView view;
    TInstallerEngine engine(view, dialogs_, uiThread_);
    engine.ReadPatchDocument(PatchDocument(false, false, false, true, false, ""));
    engine.ShowFirstPage(BothPractices());
    engine.ReadmeNext(2);
    EXPECT_EQ(view.pages, (std::vector<int>{kReadmePage, kPracticePage}));
    EXPECT_FALSE(engine.Started());
}

TEST_F(WizardFlow, PracticePageNeedsATickedRow) {
    engine_.ReadPatchDocument(PatchDocument(true, false, false, false, false, ""));
    engine_.ShowFirstPage(BothPractices());
    dialogs_.ExpectMessage("You must select at least one OVDATA directory to update!",
                           "Orvento Patch Program", DialogIcon::Warning);
    EXPECT_FALSE(engine_.PracticeNext({}));
    EXPECT_EQ(view_.pages, std::vector<int>{kPracticePage});
    EXPECT_FALSE(engine_.Started());
    EXPECT_TRUE(engine_.LogLines().empty());

    EXPECT_TRUE(engine_.PracticeNext(BothPractices()));
    EXPECT_EQ(engine_.DataDirs(),
              (std::vector<std::string>{Path("ovdata"), Path("ovdata/branch2")}));
    EXPECT_EQ(engine_.TemplateDirs(), (std::vector<std::string>{Path("labels"), Path("labels2")}));
    EXPECT_TRUE(engine_.Finished());
    // The finished page shown again does not start a second run.
    const size_t lines = engine_.LogLines().size();
    engine_.ShowPage(kFinishedPage);
    EXPECT_EQ(engine_.LogLines().size(), lines);
}

// The run gate is asked with the chosen practices wherever a run would start; a refusal starts
// nothing, logs nothing and leaves the page where it was.
TEST_F(WizardFlow, ARefusingRunGateStartsNoRun) {
    const struct Case {
        const char* name;
        bool readme;
        std::vector<TPractice> rows;
        std::vector<int> pages;
    } cases[] = {
        {"one practice at once", false, {BothPractices()[1]}, {}},
        {"one practice after the readme", true, {BothPractices()[1]}, {kReadmePage}},
        {"ticked on the practice page", false, BothPractices(), {kPracticePage}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingView view;
        TInstallerEngine engine(view, dialogs_, uiThread_);
        std::vector<std::vector<TPractice>> asked;
        engine.SetRunGate([&asked](const std::vector<TPractice>& chosen) {
            asked.push_back(chosen);
            return false;
        });
        engine.ReadPatchDocument(PatchDocument(true, false, false, c.readme, false, ""));
        engine.ShowFirstPage(c.rows);
        if (c.readme) {
            engine.ReadmeNext(c.rows.size());
        } else if (c.rows.size() > 1) {
            EXPECT_FALSE(engine.PracticeNext(c.rows));
        }
        ASSERT_EQ(asked.size(), 1u);
        ASSERT_EQ(asked[0].size(), c.rows.size());
        EXPECT_EQ(asked[0].back().DataDir, c.rows.back().DataDir);
        EXPECT_EQ(view.pages, c.pages);
        EXPECT_FALSE(engine.Started());
        EXPECT_TRUE(engine.LogLines().empty());
    }
}

// A view whose message pump closes the run, as a user closing the wizard does.
class ClosingView : public RecordingView {
public:
    void ProcessPendingMessages() override {
        RecordingView::ProcessPendingMessages();
        // The pump right before the first directory's writes.
        if (progressText == "Updating" && engine != nullptr)
            engine->Close();
    }
    TInstallerEngine* engine = nullptr;
};

TEST_F(WizardFlow, ClosingDuringAPumpWritesNothingMore) {
    const std::string ini = Read("ovdata/ovmain.ini");
    const std::string ini2 = Read("ovdata/branch2/ovmain.ini");
    ClosingView view;
    TInstallerEngine engine(view, dialogs_, uiThread_);
    view.engine = &engine;
    engine.ReadPatchDocument(PatchDocument(
        true, false, false, false, false,
        "<ovdata><ovmainini><![CDATA[[Printing]\r\nCopies=2\r\n]]></ovmainini></ovdata>"));
    engine.ShowFirstPage(BothPractices());
    EXPECT_TRUE(engine.PracticeNext(BothPractices()));
    EXPECT_TRUE(engine.Stopped());
    EXPECT_FALSE(engine.Finished());
    EXPECT_EQ(Read("ovdata/ovmain.ini"), ini);
    EXPECT_EQ(Read("ovdata/branch2/ovmain.ini"), ini2);
}

} // namespace
} // namespace zz::installer_test

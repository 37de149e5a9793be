// The unattended run end to end on an example installation, a document file on the command line.
#include "installer/unattended/options.h"
#include "unattended_fixture.h"

namespace zz::installer_test {
namespace {

const std::string kIniPatch =
    PatchDocument(true, false, false, false, false,
                  "<ovdata><ovmainini><![CDATA[[Printing]\r\nCopies=2\r\n]]></ovmainini></ovdata>");

TEST_F(UnattendedRun, UpdatesTheChosenPracticeAndLogsToStandardOutput) {
    EXPECT_EQ(Run(kIniPatch, {"-practice", "(default)"}), kExitSuccess) << err_.str();
    EXPECT_EQ(Read("ovdata/ovmain.ini"), "[General]\r\nName=Main\r\n[Printing]\r\nCopies=2\r\n");
    EXPECT_EQ(Read("ovdata/branch2/ovmain.ini"), "[General]\r\nName=Branch\r\n")
        << "the practice not chosen is left alone";
    EXPECT_EQ(out_.str(), StartLine() +
                              "\nThe patch is not signed.\nUpdating OVDATA : " + Path("ovdata") +
                              "\nUpdated " + Path("ovdata") + "/OVMAIN.INI\nZIZoduz finished\n");
    EXPECT_EQ(err_.str(), "");
}

TEST_F(UnattendedRun, RefusesBeforeWritingAnything) {
    const struct {
        std::vector<std::string> switches;
        const char* why;
    } cases[] = {
        {{"-practice", "nowhere"}, "a practice that is not listed"},
        {{}, "two practices and no -practice"},
        {{"-practice", "(default)", "-conflict", "maybe"}, "a -conflict value not understood"},
        {{"-practice", "(default)", "-log", "/proc/no/such/log"}, "a log file that cannot open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        out_.str("");
        err_.str("");
        EXPECT_EQ(Run(kIniPatch, c.switches), kExitNotStarted);
        EXPECT_EQ(out_.str(), "");
        EXPECT_NE(err_.str(), "") << "the reason reaches standard error";
        EXPECT_EQ(Read("ovdata/ovmain.ini"), "[General]\r\nName=Main\r\n");
    }
}

TEST_F(UnattendedRun, RefusalReachesTheLogFile) {
    EXPECT_EQ(Run(kIniPatch, {"-practice", "nowhere", "-log", Path("logs/run.log")}),
              kExitNotStarted);
    EXPECT_EQ(out_.str(), "");
    const std::string logged = Read("logs/run.log");
    ASSERT_FALSE(err_.str().empty());
    EXPECT_TRUE(logged.ends_with(" ERROR : " + err_.str())) << logged;
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1);
}

TEST_F(UnattendedRun, RequireSignedRefusesAnUnsignedPatch) {
    EXPECT_EQ(Run(kIniPatch, {"-practice", "(default)", "/RequireSigned", "-log", Path("run.log")}),
              kExitNotStarted);
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(err_.str(), std::string(kUnsignedRefusedText) + "\n");
    EXPECT_TRUE(Read("run.log").ends_with(std::string(" ERROR : ") + kUnsignedRefusedText + "\n"));
    EXPECT_EQ(Read("ovdata/ovmain.ini"), "[General]\r\nName=Main\r\n");
}

TEST_F(UnattendedRun, NoInstallationFoundIsRefused) {
    fs::remove_all(Path("ovdata/scripts"));
    EXPECT_EQ(Run(kIniPatch, {"-practice", "(default)"}), kExitNotStarted);
    EXPECT_EQ(out_.str(), "");
    EXPECT_NE(err_.str(), "");
}

TEST_F(UnattendedRun, PromptTemplatesGoToThePromptFolderOrCountAsErrors) {
    const std::string document = PromptTemplatePatch("k_ask", "ASK");

    EXPECT_EQ(Run(document, {"-practice", "(default)"}), kExitFinishedWithErrors);
    EXPECT_NE(out_.str().find("ERROR : " + PromptTemplateSkippedText("k_ask") + "\n"),
              std::string::npos)
        << out_.str();
    EXPECT_NE(out_.str().find("1 error"), std::string::npos) << "the last line counts them";
    EXPECT_FALSE(fs::exists(Path("labels/1_Asked")));

    out_.str("");
    EXPECT_EQ(Run(document, {"-practice", "(default)", "-promptfolder", "Asked"}), kExitSuccess)
        << out_.str();
    EXPECT_EQ(Read("labels/1_Asked/1_k_ask.txt"), "ASK");
}

TEST_F(UnattendedRun, InvalidTemplateNamesAreSkippedOneByOne) {
    const std::string document = PatchDocument(
        false, false, true, false, false,
        "<template_folders deleteallbeforeupdate=\"FALSE\"><folder name=\"Forms\" "
        "installmode=\"merge\" desiredposition=\"\" readonly=\"FALSE\"><template "
        "name=\"a/b\"><![CDATA[" +
            EncodeTemplateData("BAD") + "]]></template><template name=\"Good\"><![CDATA[" +
            EncodeTemplateData("GOOD") + "]]></template></folder></template_folders>");

    EXPECT_EQ(Run(document, {"-practice", "(default)"}), kExitFinishedWithErrors);
    EXPECT_EQ(Read("labels/1_Forms/1_Good.txt"), "GOOD") << "the next template is still placed";
    EXPECT_EQ(std::distance(fs::directory_iterator(Path("labels/1_Forms")), {}), 1);
    EXPECT_EQ(OutLines().back(), "ZIZoduz finished with 1 error(s)");
    EXPECT_NE(err_.str().find("a/b"), std::string::npos) << err_.str();
}

TEST_F(UnattendedRun, RunStoppedByAnErrorEndsWithTheCount) {
    // No template backup can be written where a file stands in for its directory: the run
    // stops before it changes the templates.
    WriteBytes(Path("ovdata/backup"), "");
    const std::string document = PatchDocument(
        false, false, true, false, true,
        "<template_folders deleteallbeforeupdate=\"FALSE\"/><client>" +
            FileElement("%CLIENTDIR%\\a.dll", "a", " overwrite=\"always\"") + "</client>");

    EXPECT_EQ(Run(document, {"-practice", "(default)"}), kExitFinishedWithErrors);
    const std::vector<std::string> lines = OutLines();
    ASSERT_EQ(lines.size(), 6u) << out_.str();
    EXPECT_EQ(lines[4], "ERROR : " + err_.str().substr(0, err_.str().size() - 1));
    EXPECT_EQ(lines[5], "ZIZoduz stopped with 1 error(s)");
    EXPECT_FALSE(fs::exists(Path("client/a.dll"))) << "nothing after the error runs";
}

} // namespace
} // namespace zz::installer_test

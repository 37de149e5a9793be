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

TEST_F(UnattendedRun, ADocumentCutShortIsRefusedBeforeAnyWrite) {
    const std::string whole = PatchDocument(
        true, false, false, false, true,
        "<ovdata><ovmainini><![CDATA[[Printing]\r\nCopies=2\r\n]]></ovmainini>"
        "</ovdata><client>" +
            FileElement("%CLIENTDIR%\\ovutil.dll", std::string(3000, 'x')) + "</client>");
    const std::string cut = whole.substr(0, whole.find("eHh4") + 1000);
    EXPECT_EQ(Run(cut, {"-practice", "(default)"}), kExitNotStarted);
    EXPECT_EQ(out_.str(), "");
    EXPECT_NE(err_.str().find("incomplete"), std::string::npos) << err_.str();
    EXPECT_EQ(Read("ovdata/ovmain.ini"), "[General]\r\nName=Main\r\n");
    EXPECT_FALSE(fs::exists(Path("client/ovutil.dll")));
}

TEST_F(UnattendedRun, CommandLinesItDoesNotUnderstandAreRefused) {
    const struct {
        std::vector<std::string> switches;
        const char* message;
    } cases[] = {
        {{"-practice", "(default)", "--dryrun"},
         "Unknown argument \"--dryrun\": did you mean -dryrun? Nothing was written.\n"},
        {{"-practice", "(default)", "-dry-run"},
         "Unknown argument \"-dry-run\": did you mean -dryrun? Nothing was written.\n"},
        {{"-practice", "(default)", "extra"},
         "Unknown argument \"extra\": it is neither a switch nor the value of one. Nothing was "
         "written.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        out_.str("");
        err_.str("");
        EXPECT_EQ(Run(kIniPatch, c.switches), kExitNotStarted);
        EXPECT_EQ(out_.str(), "");
        EXPECT_EQ(err_.str(), c.message);
        EXPECT_EQ(Read("ovdata/ovmain.ini"), "[General]\r\nName=Main\r\n");
    }
    err_.str("");
    EXPECT_EQ(RunUnattended(CommandLine({"-silent", "-practice", "(default)", "-xml"}), out_, err_),
              kExitNotStarted);
    EXPECT_EQ(err_.str(),
              "The switch -xml needs a file: -xml FILE names the patch document to install.\n");
}

TEST_F(UnattendedRun, ALogFileThatTheRunReadsOrWritesIsRefused) {
    const std::string clientPatch =
        PatchDocument(true, false, false, false, true,
                      "<ovdata><ovmainini><![CDATA[[Printing]\r\nCopies=2\r\n]]></ovmainini>"
                      "</ovdata><client>" +
                          FileElement("%CLIENTDIR%\\ovutil.dll", "dll") + "</client>");
    fs::create_directories(Path("links"));
    fs::create_symlink(Path("ovdata"), Path("links/data"));
    const struct {
        std::string log;
        const char* why;
    } cases[] = {
        {Path("patch.xml"), "the patch document"},
        {Path("ovdata/../ovdata/OVMAIN.INI"), "the ovmain.ini the run merges into"},
        {Path("links/data/ovmain.ini"), "the same, through a link"},
        {Path("client/ovutil.dll"), "a client file"},
        {Path("ovdata/scripts/run.log"), "the scripts folder"},
        {Path("labels/run.log"), "the templates folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        err_.str("");
        EXPECT_EQ(Run(clientPatch, {"-practice", "(default)", "-log", c.log}), kExitNotStarted);
        EXPECT_EQ(out_.str(), "");
        EXPECT_NE(err_.str().find("The log file " + c.log), std::string::npos) << err_.str();
        EXPECT_EQ(Read("patch.xml"), clientPatch);
        EXPECT_EQ(Read("ovdata/ovmain.ini"), "[General]\r\nName=Main\r\n");
        EXPECT_FALSE(fs::exists(Path("client/ovutil.dll")));
        EXPECT_FALSE(fs::exists(Path("ovdata/scripts/run.log")));
        EXPECT_FALSE(fs::exists(Path("labels/run.log")));
    }
    EXPECT_EQ(Run(clientPatch, {"-practice", "(default)", "-log", Path("ovdata/run.log")}),
              kExitSuccess)
        << "elsewhere in the data folder is fine: " << err_.str();
}

TEST_F(UnattendedRun, AFailingStandardOutputIsOneError) {
    struct Failing : std::streambuf {
        int_type overflow(int_type) override { return traits_type::eof(); }
        std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
    } failing;
    std::ostream out(&failing);
    WriteBytes(Path("patch.xml"), kIniPatch);
    EXPECT_EQ(
        RunUnattended(CommandLine({"-xml", Path("patch.xml"), "-silent", "-practice", "(default)"}),
                      out, err_),
        kExitFinishedWithErrors);
    EXPECT_EQ(err_.str(), "Unable to write to standard output; the log lines that follow are not "
                          "shown there.\n");
    EXPECT_EQ(Read("ovdata/ovmain.ini"), "[General]\r\nName=Main\r\n[Printing]\r\nCopies=2\r\n");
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

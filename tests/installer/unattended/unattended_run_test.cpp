// The unattended run end to end on an example installation, a document file on the command line.
#include "../installation_fixture.h"
#include "installer/unattended/options.h"
#include "installer/unattended/unattended_run.h"
#include "platform/exe_resources.h"
#include "platform/system_info.h"

#include <sstream>

namespace zz::installer_test {
namespace {

class UnattendedRun : public Installation {
protected:
    // Writes the document and runs with it and the given switches.
    int Run(const std::string& document, std::vector<std::string> switches) {
        WriteBytes(Path("patch.xml"), document);
        std::vector<std::string> arguments = {"-xml", Path("patch.xml"), "-silent"};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        return RunUnattended(CommandLine(arguments), out_, err_);
    }

    std::string StartLine() const {
        return "ZIZoduz v" + GetFileVersionText(OwnExecutablePath()) + " started";
    }

    std::ostringstream out_;
    std::ostringstream err_;
};

const std::string kIniPatch =
    PatchDocument(true, false, false, false, false,
                  "<ovdata><ovmainini><![CDATA[[Printing]\r\nCopies=2\r\n]]></ovmainini></ovdata>");

TEST_F(UnattendedRun, UpdatesTheChosenPracticeAndLogsToStandardOutput) {
    EXPECT_EQ(Run(kIniPatch, {"-practice", "(default)"}), kExitSuccess) << err_.str();
    EXPECT_EQ(Read("ovdata/ovmain.ini"), "[General]\r\nName=Main\r\n[Printing]\r\nCopies=2\r\n");
    EXPECT_EQ(Read("ovdata/branch2/ovmain.ini"), "[General]\r\nName=Branch\r\n")
        << "the practice not chosen is left alone";
    EXPECT_EQ(out_.str(), StartLine() + "\nUpdating OVDATA : " + Path("ovdata") + "\nUpdated " +
                              Path("ovdata") + "/OVMAIN.INI\nZIZoduz finished\n");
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

TEST_F(UnattendedRun, NoInstallationFoundIsRefused) {
    fs::remove_all(Path("ovdata/scripts"));
    EXPECT_EQ(Run(kIniPatch, {"-practice", "(default)"}), kExitNotStarted);
    EXPECT_EQ(out_.str(), "");
    EXPECT_NE(err_.str(), "");
}

TEST_F(UnattendedRun, PromptTemplatesGoToThePromptFolderOrCountAsErrors) {
    const std::string document =
        PatchDocument(false, false, true, false, false,
                      "<template_folders deleteallbeforeupdate=\"FALSE\"><folder name=\"\" "
                      "installmode=\"prompt\" desiredposition=\"\" readonly=\"FALSE\"><template "
                      "name=\"k_ask\"><![CDATA[" +
                          EncodeTemplateData("ASK") + "]]></template></folder></template_folders>");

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

} // namespace
} // namespace zz::installer_test

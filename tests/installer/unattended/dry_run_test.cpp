// The unattended dry run: everything read and decided, the decisions logged, nothing written.
#include "../../support/tree_snapshot.h"
#include "installer/installer_engine.h"
#include "installer/shortcuts.h"
#include "installer/unattended/options.h"
#include "unattended_fixture.h"

#include <regex>

namespace zz::installer_test {
namespace {

using zz::testing::TreeListing;

// Works the programs folders out again once the variables a test changed are restored.
struct FoldersReset {
    ~FoldersReset() { InitShortcutFolders(); }
};

// The installation with an existing script and the user's programs folder (and trash) inside
// the temporary directory.
class DryRun : public UnattendedRun {
protected:
    FoldersReset reset_;
    ScopedEnv dataHome_{"XDG_DATA_HOME", root_ / "home"};

    void SetUp() override {
        UnattendedRun::SetUp();
        fs::create_directories(Path("home/applications"));
        WriteBytes(Path("ovdata/scripts/label.tcl.enc"), "old script");
        InitShortcutFolders();
    }
};

// A patch touching every part of an installation.
std::string FullPatch() {
    return PatchDocument(
        true, true, true, false, true,
        "<ovdata><ovmainini><![CDATA[[General]\r\nName=Main\r\n[Printing]\r\nCopies=2\r\n]]>"
        "</ovmainini></ovdata>"
        "<template_folders deleteallbeforeupdate=\"FALSE\"><folder name=\"Forms\" "
        "installmode=\"merge\" desiredposition=\"\" readonly=\"FALSE\"><template "
        "name=\"Specimen\"><![CDATA[" +
            EncodeTemplateData("SPECIMEN") +
            "]]></template></folder></template_folders>"
            "<scripts><script name=\"label\" overwrite=\"if_exists\"><data>" +
            Base64Encode("new script") + "</data><scripttemplate name=\"report.txt\"><data>" +
            Base64Encode("report") + "</data></scripttemplate></script><script name=\"gone\" " +
            "overwrite=\"if_exists\"><data>" + Base64Encode("gone") +
            "</data></script></scripts><scriptlib replaceall=\"TRUE\">" +
            FileElement("new.tcl", "lib", " overwrite=\"not_if_exists\"") + "</scriptlib><client>" +
            FileElement("%CLIENTDIR%\\bin\\tool.exe", "tool", " overwrite=\"always\"") +
            FileElement("%clientdir%\\orvento.ocx", "ocx", " register=\"TRUE\"") +
            "</client><shortcuts><add>%programs%\\Help, help.chm</add></shortcuts>");
}

TEST_F(DryRun, LogsEveryDecisionAndWritesNothing) {
    WriteBytes(Path("patch.xml"), FullPatch());
    const auto before = TreeListing(root_.Path());

    EXPECT_EQ(Run(FullPatch(), {"-practice", "(default)", "-dryrun"}), kExitSuccess) << err_.str();
    EXPECT_EQ(TreeListing(root_.Path()), before) << "no file or directory changed";
    EXPECT_EQ(err_.str(), "");

    std::vector<std::string> lines = OutLines();
    // The backup's name holds the date and time of the run.
    const std::string backup =
        "Would back up the templates to " + Path("ovdata") + "/backup/labels_";
    const auto backupLine = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.starts_with(backup) && line.ends_with(".xml");
    });
    ASSERT_NE(backupLine, lines.end()) << out_.str();
    lines.erase(backupLine);

    const std::string scripts = Path("ovdata/scripts");
    const std::vector<std::string> expected = {
        StartLine(),
        "The patch is not signed.",
        "Dry run: nothing is written.",
        "Updating OVDATA : " + Path("ovdata"),
        "Updating Templates : " + Path("labels"),
        "Updating Scripts : " + scripts,
        "Updating Client : " + Path("client"),
        "Would update " + Path("ovdata") + "/OVMAIN.INI",
        "  [General] Name : \"Main\" (unchanged)",
        "  [Printing] Copies : (not set) -> \"2\"",
        "Would write " + scripts + "/label.tcl.enc (replaces the file there)",
        "Would write " + scripts + "/templates/label/report.txt (new file)",
        "Would skip " + scripts + "/gone.tcl.enc (written if it already exists)",
        "Would move " + scripts + "/lib to the recycle bin",
        "Would write " + scripts + "/lib/new.tcl (new file)",
        "Would create directory " + Path("labels") + "/1_Forms",
        "Would add " + Path("labels") + "/1_Forms/1_Specimen.txt",
        "Would save " + Path("client") + "/bin/tool.exe (new file)",
        "Would save " + Path("client") + "/orvento.ocx (new file)",
        "Would register " + Path("client") + "/orvento.ocx",
        "Would create shortcut \"" + Path("home/applications") + "/Help\" -> \"" + Path("client") +
            "/help.chm\".",
        "ZIZoduz finished (dry run: nothing was written)",
    };
    EXPECT_EQ(lines, expected);

    // The real run does what the dry run said.
    out_.str("");
    EXPECT_EQ(Run(FullPatch(), {"-practice", "(default)"}), kExitSuccess) << err_.str();
    const std::regex written("Would (write|save|add) (.*?)( \\((new file|replaces the file "
                             "there)\\))?");
    for (const std::string& line : expected) {
        std::smatch match;
        if (std::regex_match(line, match, written)) {
            EXPECT_TRUE(fs::is_regular_file(match[2].str())) << line;
        }
    }
    EXPECT_EQ(Read("ovdata/scripts/label.tcl.enc"), "new script");
    EXPECT_FALSE(fs::exists(Path("ovdata/scripts/gone.tcl.enc")));
    EXPECT_FALSE(fs::exists(Path("ovdata/scripts/lib/old.tcl")));
    EXPECT_TRUE(fs::is_directory(Path("labels/1_Forms")));
    EXPECT_TRUE(fs::exists(Path("home/applications/Help.desktop")));
    EXPECT_EQ(Read("ovdata/ovmain.ini"), "[General]\r\nName=Main\r\n[Printing]\r\nCopies=2\r\n");
}

TEST_F(DryRun, CountsTheErrorsTheRunWouldMeet) {
    const std::string document = PromptTemplatePatch("Ask", "ASK");
    WriteBytes(Path("patch.xml"), document);
    const auto before = TreeListing(root_.Path());

    EXPECT_EQ(Run(document, {"-practice", "(default)", "/DRYRUN"}), kExitFinishedWithErrors);
    EXPECT_EQ(TreeListing(root_.Path()), before);
    EXPECT_EQ(OutLines().back(), "ZIZoduz finished with 1 error(s) (dry run: nothing was written)");

    // Placed in the prompt folder, it is reported as the new folder and file it would make.
    out_.str("");
    EXPECT_EQ(Run(document, {"-practice", "(default)", "-dryrun", "-promptfolder", "Asked"}),
              kExitSuccess);
    EXPECT_EQ(TreeListing(root_.Path()), before);
    EXPECT_NE(out_.str().find("Would add " + Path("labels") + "/1_Asked/1_Ask.txt\n"),
              std::string::npos)
        << out_.str();
}

TEST_F(DryRun, IsRefusedWithoutSilent) {
    WriteBytes(Path("patch.xml"), FullPatch());
    const auto before = TreeListing(root_.Path());
    const CommandLine commandLine({"-xml", Path("patch.xml"), "-dryrun", "-practice", "*"});
    ASSERT_TRUE(IsUnattendedRun(commandLine)) << "it must never reach the wizard";
    EXPECT_EQ(RunUnattended(commandLine, out_, err_), kExitNotStarted);
    EXPECT_EQ(err_.str(), "The switch -dryrun works only with -silent; nothing was written.\n");
    EXPECT_EQ(TreeListing(root_.Path()), before);
}

} // namespace
} // namespace zz::installer_test

// An unattended run on an installation that other users or other runs share: planted links,
// names that would leave their folders, a run already in progress, a patch pushed again.
#include "../../support/planted_link.h"
#include "../../support/tree_snapshot.h"
#include "installer/installation_lock.h"
#include "installer/unattended/options.h"
#include "unattended_fixture.h"

#include <chrono>

namespace zz::installer_test {
namespace {

using zz::testing::PlantedLinkRefusal;
using zz::testing::PlantLink;
using zz::testing::TreeListing;

const std::string kIniPatch =
    PatchDocument(true, false, false, false, false,
                  "<ovdata><ovmainini><![CDATA[[Printing]\r\nCopies=2\r\n]]></ovmainini></ovdata>");

// A patch with one script that replaces the one there, and a companion template file.
std::string ScriptPatch(const std::string& companion = "report.txt") {
    return PatchDocument(false, true, false, false, false,
                         "<scripts><script name=\"label\" overwrite=\"always\"><data>" +
                             Base64Encode("new script") + "</data><scripttemplate name=\"" +
                             companion + "\"><data>" + Base64Encode("report") +
                             "</data></scripttemplate></script></scripts>");
}

// A patch placing the template Good in the merge folder Forms, with the given text.
std::string FormsPatch(const std::string& text) {
    return PatchDocument(false, false, true, false, false,
                         "<template_folders deleteallbeforeupdate=\"FALSE\"><folder name=\"Forms\" "
                         "installmode=\"merge\" desiredposition=\"\" readonly=\"FALSE\"><template "
                         "name=\"Good\"><![CDATA[" +
                             EncodeTemplateData(text) +
                             "]]></template></folder></template_folders>");
}

class ContainedRun : public UnattendedRun {
protected:
    void SetUp() override {
        UnattendedRun::SetUp();
        fs::create_directories(Path("elsewhere"));
        WriteBytes(Path("elsewhere/shadow"), "secret");
    }
    // The last line of standard output.
    std::string LastLine() const {
        const std::vector<std::string> lines = OutLines();
        return lines.empty() ? std::string() : lines.back();
    }
};

TEST_F(ContainedRun, NamesAreJudgedBeforeAnythingIsWritten) {
    const struct {
        const char* what;
        std::string document;
    } cases[] = {
        {"a companion file with a separator", ScriptPatch("..\\..\\escape.txt")},
        {"a client file outside the client directory",
         PatchDocument(false, false, false, false, true,
                       "<client>" + FileElement("%CLIENTDIR%\\ok.dll", "ok") +
                           FileElement("%CLIENTDIR%2\\escape.dll", "x") + "</client>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        out_.str("");
        err_.str("");
        const auto before = TreeListing(root_.Path());
        EXPECT_EQ(Run(c.document, {"-practice", "(default)"}), kExitNotStarted);
        EXPECT_EQ(out_.str(), "");
        EXPECT_EQ(err_.str().rfind("The patch is refused: The name \"", 0), 0u) << err_.str();
        fs::remove(Path("patch.xml"));
        EXPECT_EQ(TreeListing(root_.Path()), before) << "not even the script was written";
    }
}

TEST_F(ContainedRun, PlantedLinksStopTheRunAndTheDryRunAlike) {
    SKIP_UNLESS_LINKS_CAN_BE_PLANTED();
    const struct {
        const char* what;
        const char* link; // relative to the installation
        const char* target;
        std::string document;
    } cases[] = {
        {"a script", "ovdata/scripts/label.tcl.enc", "../../elsewhere/shadow", ScriptPatch()},
        {"ovmain.ini", "ovdata/ovmain.ini", "../elsewhere/shadow", kIniPatch},
        {"the template backup read", "labels/1_Forms", "../elsewhere", FormsPatch("NEW")},
        {"the backup folder", "ovdata/backup", "../elsewhere", FormsPatch("NEW")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool existed = fs::exists(Path(c.link));
        const std::string content = Read(c.link);
        fs::remove(Path(c.link));
        PlantLink(c.target, Path(c.link));
        for (const bool dryRun : {true, false}) {
            SCOPED_TRACE(dryRun ? "dry run" : "run");
            out_.str("");
            err_.str("");
            std::vector<std::string> switches = {"-practice", "(default)"};
            if (dryRun)
                switches.push_back("-dryrun");
            EXPECT_EQ(Run(c.document, switches), kExitFinishedWithErrors);
            EXPECT_NE(out_.str().find("ERROR : "), std::string::npos) << out_.str();
            EXPECT_NE(err_.str().find(PlantedLinkRefusal(Path(c.link))), std::string::npos)
                << err_.str();
            EXPECT_EQ(Read("elsewhere/shadow"), "secret");
            EXPECT_EQ(std::distance(fs::directory_iterator(Path("elsewhere")), {}), 1)
                << "nothing was added where the link points";
        }
        fs::remove(Path(c.link));
        if (existed)
            WriteBytes(Path(c.link), content);
    }
}

TEST_F(ContainedRun, PlantedLinkOfAClientFileCountsAsAFailedFile) {
    SKIP_UNLESS_LINKS_CAN_BE_PLANTED();
    PlantLink("../elsewhere/shadow", Path("client/ovutil.dll"));
    const std::string document = PatchDocument(
        false, false, false, false, true,
        "<client>" + FileElement("%CLIENTDIR%\\ovutil.dll", "dll", " overwrite=\"always\"") +
            FileElement("%CLIENTDIR%\\other.dll", "other", " overwrite=\"always\"") + "</client>");
    EXPECT_EQ(Run(document, {"-practice", "(default)", "-dryrun"}), kExitFinishedWithErrors);
    EXPECT_NE(out_.str().find("ERROR : " + PlantedLinkRefusal(Path("client/ovutil.dll"))),
              std::string::npos)
        << out_.str();
    out_.str("");
    EXPECT_EQ(Run(document, {"-practice", "(default)"}), kExitFinishedWithErrors);
    EXPECT_NE(out_.str().find(PlantedLinkRefusal(Path("client/ovutil.dll"))), std::string::npos)
        << out_.str();
    EXPECT_EQ(LastLine(), "ZIZoduz finished with 1 error(s)");
    EXPECT_EQ(Read("elsewhere/shadow"), "secret");
    EXPECT_EQ(Read("client/other.dll"), "other") << "the next file is still saved";
}

TEST_F(ContainedRun, ARunInProgressKeepsTheSecondOneOut) {
    ScopedEnv wait{"ZIZODUZ_LOCK_WAIT", "0"};
    auto held = RunLock::Acquire(Path("ovdata/") + kLockFileName, std::chrono::milliseconds(0), {});
    ASSERT_NE(held, nullptr);
    const std::string ini = Read("ovdata/ovmain.ini");

    EXPECT_EQ(Run(kIniPatch, {"-practice", "(default)", "-log", Path("run.log")}), kExitNotStarted);
    EXPECT_EQ(out_.str(), "Another run is updating " + Path("ovdata") +
                              ": waiting up to 0 second(s) for it to finish\n");
    EXPECT_EQ(err_.str(), "Another run is updating " + Path("ovdata") +
                              ": gave up after waiting 0 second(s).\n");
    EXPECT_NE(Read("run.log").find("ERROR : Another run"), std::string::npos) << Read("run.log");
    EXPECT_EQ(Read("ovdata/ovmain.ini"), ini) << "nothing written";

    out_.str("");
    err_.str("");
    EXPECT_EQ(Run(kIniPatch, {"-practice", "(default)", "-dryrun"}), kExitNotStarted)
        << "a dry run would meet the same wait";
    EXPECT_EQ(err_.str(), "Another run is updating " + Path("ovdata") +
                              ": gave up after waiting 0 second(s).\n");

    out_.str("");
    err_.str("");
    const auto other =
        RunLock::Acquire(Path("ovdata/branch2/") + kLockFileName, std::chrono::milliseconds(0), {});
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(Run(kIniPatch, {"-practice", "*"}), kExitNotStarted);
    EXPECT_EQ(Read("ovdata/ovmain.ini"), ini) << "no practice is updated while one is locked";
    EXPECT_EQ(Run(kIniPatch, {"-practice", "(default)"}), kExitNotStarted);
    held.reset();
    EXPECT_EQ(Run(kIniPatch, {"-practice", "(default)"}), kExitSuccess)
        << "each practice has a lock of its own" << err_.str();
}

TEST_F(ContainedRun, DryRunsMakeNoLockFileAndKeepNoneOut) {
    EXPECT_EQ(Run(kIniPatch, {"-practice", "(default)", "-dryrun"}), kExitSuccess) << err_.str();
    EXPECT_FALSE(fs::exists(Path("ovdata/") + kLockFileName));
    WriteBytes(Path("ovdata/") + kLockFileName, "");
    const auto preview =
        RunLock::Acquire(Path("ovdata/") + kLockFileName, std::chrono::milliseconds(0), {}, true);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(Run(kIniPatch, {"-practice", "(default)", "-dryrun"}), kExitSuccess)
        << "previews do not wait for each other" << err_.str();
    EXPECT_EQ(RunLock::Acquire(Path("ovdata/") + kLockFileName, std::chrono::milliseconds(0), {}),
              nullptr)
        << "a run waits for a preview";
}

TEST_F(ContainedRun, TheLockEndsWithTheRun) {
    EXPECT_EQ(Run(kIniPatch, {"-practice", "(default)"}), kExitSuccess) << err_.str();
    EXPECT_TRUE(fs::exists(Path("ovdata/") + kLockFileName));
    bool waited = false;
    EXPECT_NE(RunLock::Acquire(Path("ovdata/") + kLockFileName, std::chrono::milliseconds(0),
                               [&waited] { waited = true; }),
              nullptr);
    EXPECT_FALSE(waited);
}

TEST_F(ContainedRun, ThePatchPushedAgainFindsItsTemplatesInPlace) {
    EXPECT_EQ(Run(FormsPatch("SAME"), {"-practice", "(default)"}), kExitSuccess) << out_.str();
    EXPECT_EQ(Read("labels/1_Forms/1_Good.txt"), "SAME");

    out_.str("");
    EXPECT_EQ(Run(FormsPatch("SAME"), {"-practice", "(default)"}), kExitSuccess)
        << out_.str() << err_.str();
    EXPECT_NE(out_.str().find("Template \"Forms\\Good\" is already in place\n"), std::string::npos)
        << out_.str();
    EXPECT_EQ(LastLine(), "ZIZoduz finished");
    EXPECT_EQ(std::distance(fs::directory_iterator(Path("labels/1_Forms")), {}), 1);

    out_.str("");
    EXPECT_EQ(Run(FormsPatch("CHANGED"), {"-practice", "(default)"}), kExitFinishedWithErrors)
        << "another text under the name is still a conflict";
    EXPECT_EQ(Read("labels/1_Forms/1_Good.txt"), "SAME");
}

TEST_F(ContainedRun, APromptTemplatePushedAgainIsInPlaceToo) {
    const std::string document = PromptTemplatePatch("k_ask", "ASK");
    const std::vector<std::string> switches = {"-practice", "(default)", "-promptfolder", "Asked"};
    EXPECT_EQ(Run(document, switches), kExitSuccess) << out_.str();
    out_.str("");
    EXPECT_EQ(Run(document, switches), kExitSuccess) << out_.str() << err_.str();
    EXPECT_NE(out_.str().find("Template \"Asked\\k_ask\" is already in place\n"), std::string::npos)
        << out_.str();
    EXPECT_EQ(Read("labels/1_Asked/1_k_ask.txt"), "ASK");
}

} // namespace
} // namespace zz::installer_test

#include "installer/shortcuts.h"

#include "../platform/desktop_file_validator.h"
#include "../support/scoped_env.h"
#include "../support/temp_dir.h"
#include "frame/registry.h"
#include "installer/run_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zz {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteBytes;

// The log of a run as the run engine keeps it: lines in order and the error count.
class RecordingLog : public RunLog {
public:
    void AddToLog(const std::string& line) override {
        if (!line.empty())
            lines.push_back(line);
    }
    void LogError(const std::string& text) override {
        ++errors;
        AddToLog("ERROR : " + text);
    }
    std::vector<std::string> lines;
    int errors = 0;
};

// Works the folders out again once the variables a test changed are restored.
struct FoldersReset {
    ~FoldersReset() { InitShortcutFolders(); }
};

// An installation in a temporary directory: the client directory in the registry store, the
// user's and everyone's programs folders, and the default link folder under the latter.
class Shortcuts : public ::testing::Test {
protected:
    FoldersReset reset_;
    TempDir root_;
    ScopedEnv registryDir_{"ZIZODUZ_REGISTRY_DIR", root_ / "registry"};
    ScopedEnv dataHome_{"XDG_DATA_HOME", root_ / "home"};
    ScopedEnv dataDirs_{"XDG_DATA_DIRS", root_ / "system" + ":/usr/share"};

    void SetUp() override {
        for (const std::string& dir : {Programs(), Default(), Client(), root_ / "registry"})
            fs::create_directories(dir);
        RegWriteValue("HKLM\\SOFTWARE\\Harrowgate Systems\\Orvento\\InstallDir", root_ / "client");
        InitShortcutFolders();
    }

    std::string Programs() const { return root_ / "home/applications"; }
    std::string Common() const { return root_ / "system/applications"; }
    std::string Default() const { return Common() + "/Wrenfield/Orvento"; }
    std::string Client() const { return root_ / "client"; }

    static std::string Created(const std::string& link, const std::string& target) {
        return "Creating shortcut \"" + link + "\" -> \"" + target + "\".";
    }
    // Each launcher file must satisfy the freedesktop validator where it is installed.
    static void ExpectValid(const std::string& file) {
        ASSERT_TRUE(fs::exists(file)) << file;
        if (testing::HaveDesktopFileValidate()) {
            EXPECT_EQ(testing::DesktopFileValidateComplaints(file), "");
        }
    }
};

TEST(ShortcutPaths, AbsolutePaths) {
    struct Case {
        const char* path;
        bool absolute;
    } cases[] = {
        {"C:\\Orvento\\Help", true},
        {"c:", true},
        {"a:b:c", true},
        {"\\\\server\\share\\help.chm", true},
        {"/usr/share/applications/Help", true},
        {"Help", false},
        {"Wrenfield\\Orvento\\Help", false},
        {"\\Orvento\\Help", false},
        {"ab:c", false},
        {":c", false},
        {"%programs%\\Help", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsAbsolutePath(c.path), c.absolute);
    }
}

TEST_F(Shortcuts, FoldersComeFromTheXdgVariables) {
    EXPECT_EQ(ProgramsFolder(), Programs());
    EXPECT_EQ(CommonProgramsFolder(), Common());
}

TEST_F(Shortcuts, TokensAreReplacedInAnyCase) {
    const std::string p = Programs();
    const std::string c = Common();
    struct Case {
        std::string text;
        std::string expanded;
    } cases[] = {
        {"%programs%\\Help", p + "\\Help"},
        {"%PROGRAMS%/x and %Programs%", p + "/x and " + p},
        {"%Common_Programs%/Top", c + "/Top"},
        {std::string(kDefaultShortcutFolder), c + "\\Wrenfield\\Orvento\\"},
        {"%common_programs%%programs%", c + p},
        {"%programs %common-programs% programs%", "%programs %common-programs% programs%"},
        {"/opt/Help", "/opt/Help"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(ExpandFolderTokens(k.text), k.expanded);
    }
}

TEST_F(Shortcuts, LinesBecomeLauncherEntries) {
    const std::string client = Client() + "/";
    const std::string d = Default() + "/";
    fs::create_directories(root_ / "abs");
    fs::create_directories(Default() + "/Tools");
    struct Case {
        const char* what;
        std::string line;
        std::string link;   // as logged, without ".desktop"
        std::string target; // as logged
    } cases[] = {
        {"bare names: default folder, client directory", "Help,help.chm", d + "Help",
         client + "help.chm"},
        {"fields trimmed", " \tManual \t,\t manual.pdf \r", d + "Manual", client + "manual.pdf"},
        {"sub-folders given with backslashes", "Tools\\Setup, bin\\setup.exe",
         Default() + "/Tools/Setup", client + "bin/setup.exe"},
        {"user's programs folder", "%programs%\\Orvento Client, orvento.exe",
         Programs() + "/Orvento Client", client + "orvento.exe"},
        {"token in capitals", "%PROGRAMS%\\Upper, upper.exe", Programs() + "/Upper",
         client + "upper.exe"},
        {"everyone's programs folder", "%Common_Programs%\\Top, top.exe", Common() + "/Top",
         client + "top.exe"},
        {"native absolute link and target", Programs() + "/Abs, /opt/orvento/abs",
         Programs() + "/Abs", "/opt/orvento/abs"},
        {"\"..\" that stays inside", "%programs%\\Tools\\..\\Back, back.exe", Programs() + "/Back",
         client + "back.exe"},
        {"drive target", "Drive, C:\\Orvento\\help.chm", d + "Drive", "C:/Orvento/help.chm"},
        {"network target", "Net, \\\\server\\share\\help.chm", d + "Net",
         "//server/share/help.chm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingLog log;
        CreateShortcuts({c.line}, log);
        EXPECT_EQ(log.errors, 0);
        EXPECT_EQ(log.lines, std::vector<std::string>{Created(c.link, c.target)});
        ExpectValid(c.link + ".desktop");
    }
}

TEST_F(Shortcuts, EntryHoldsNameTargetDirectoryAndDescription) {
    RecordingLog log;
    CreateShortcuts({"Help, help.chm"}, log);
    EXPECT_EQ(ReadBytes(Default() + "/Help.desktop"), "[Desktop Entry]\n"
                                                      "Type=Application\n"
                                                      "Name=Help\n"
                                                      "Comment=" +
                                                          Default() +
                                                          "/Help\n"
                                                          "Exec=" +
                                                          Client() +
                                                          "/help.chm\n"
                                                          "Path=" +
                                                          Client() + "/\n");
}

TEST_F(Shortcuts, MalformedLinesAreCountedAndSkipped) {
    const std::vector<std::string> lines = {
        "Help",
        "Help, help.chm,",
        "Orvento, C:\\Orvento, Inc\\orvento.exe",
        "",
        "   ",
        ",",
        "Folder\\, folder.exe",
        "%programs%\\, programs.exe",
        "Help, help.chm",
    };
    RecordingLog log;
    CreateShortcuts(lines, log);
    std::vector<std::string> expected(8, "ERROR : Invalid shortcut format!");
    expected.push_back(Created(Default() + "/Help", Client() + "/help.chm"));
    EXPECT_EQ(log.lines, expected);
    EXPECT_EQ(log.errors, 8);
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(Default()), {}),
              std::vector<fs::path>{Default() + "/Help.desktop"});
}

TEST_F(Shortcuts, MissingFolderStopsTheRest) {
    fs::remove_all(Default());
    RecordingLog log;
    CreateShortcuts(
        {"%programs%\\First, first.exe", "Second, second.exe", "%programs%\\Third, third.exe"},
        log);
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{
                  Created(Programs() + "/First", Client() + "/first.exe"),
                  "ERROR : An error occurred while processing shortcuts : Cannot write file " +
                      Default() + "/Second.desktop : No such file or directory"}));
    EXPECT_EQ(log.errors, 1);
    EXPECT_TRUE(fs::exists(Programs() + "/First.desktop")) << "created links stay";
    EXPECT_FALSE(fs::exists(Programs() + "/Third.desktop")) << "no later line is attempted";
    EXPECT_FALSE(fs::exists(Default())) << "the folder is not created";
}

TEST_F(Shortcuts, PreviewTellsWhatWouldBeCreatedAndCreatesNothing) {
    RecordingLog existing;
    CreateShortcuts({"%programs%\\Old, old.exe"}, existing);
    fs::remove_all(Default());
    RecordingLog log;
    PreviewShortcuts({"%programs%\\New, new.exe", "%programs%\\Old, old.exe", "Broken",
                      "Second, second.exe", "%programs%\\Third, third.exe"},
                     log);
    EXPECT_EQ(
        log.lines,
        (std::vector<std::string>{
            "Would create shortcut \"" + Programs() + "/New\" -> \"" + Client() + "/new.exe\".",
            "Would replace shortcut \"" + Programs() + "/Old\" -> \"" + Client() + "/old.exe\".",
            "ERROR : Invalid shortcut format!",
            "ERROR : An error occurred while processing shortcuts : Cannot write file " +
                Default() + "/Second.desktop : the folder " + Default() + " does not exist"}));
    EXPECT_EQ(log.errors, 2);
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(Programs()), {}),
              std::vector<fs::path>{Programs() + "/Old.desktop"});
}

TEST_F(Shortcuts, LinksOutsideTheProgramsFoldersAreRefused) {
    fs::create_directories(root_ / "abs");
    WriteBytes(root_ / "victim.desktop", "keep");
    const std::string refused = "ERROR : An error occurred while processing shortcuts : Refused "
                                "the shortcut \"";
    const std::string folders =
        "\" : it does not lie in the programs folder " + Programs() + " or " + Common();
    const struct {
        const char* what;
        std::string line;
        std::string error;
    } cases[] = {
        {"absolute path elsewhere", root_ / "abs/Abs, abs.exe",
         refused + root_ / "abs/Abs" + folders},
        {"enough \"..\\\"", "..\\..\\..\\..\\victim, x.exe",
         refused + Common() + "/Wrenfield/Orvento/../../../../victim" + folders},
        {"\"..\" after a token", "%programs%\\..\\..\\..\\victim, x.exe",
         refused + Programs() + "/../../../victim" + folders},
        {"drive letter", "C:\\Orvento\\Help, help.chm", refused + "C:/Orvento/Help" + folders},
        {"network path", "\\\\server\\share\\Help, help.chm",
         refused + "//server/share/Help" + folders},
        {"NUL in the line", std::string("Help\0, help.chm", 15),
         "ERROR : An error occurred while processing shortcuts : Refused the shortcut line "
         "\"Help\\0, help.chm\" : it holds a NUL character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingLog log;
        CreateShortcuts({c.line, "Later, later.exe"}, log);
        EXPECT_EQ(log.lines, std::vector<std::string>{c.error}) << "a failed link ends the list";
        EXPECT_EQ(log.errors, 1);
        RecordingLog preview;
        PreviewShortcuts({c.line}, preview);
        EXPECT_EQ(preview.lines, std::vector<std::string>{c.error}) << "the dry run tells the same";
    }
    EXPECT_EQ(ReadBytes(root_ / "victim.desktop"), "keep");
    EXPECT_FALSE(fs::exists(root_ / "abs/Abs.desktop"));
    EXPECT_FALSE(fs::exists(Default() + "/Later.desktop"));
}

TEST_F(Shortcuts, ExistingEntryIsReplaced) {
    RecordingLog log;
    CreateShortcuts({"Help, old.chm", "Help, new.chm"}, log);
    EXPECT_EQ(log.errors, 0);
    EXPECT_NE(ReadBytes(Default() + "/Help.desktop").find("Exec=" + Client() + "/new.chm\n"),
              std::string::npos);
}

TEST_F(Shortcuts, CreateShortcutDescribesTheLinkAsGiven) {
    CreateShortcut("%programs%/Direct", "/opt/orvento/direct");
    EXPECT_EQ(ReadBytes(Programs() + "/Direct.desktop"), "[Desktop Entry]\n"
                                                         "Type=Application\n"
                                                         "Name=Direct\n"
                                                         "Comment=%programs%/Direct\n"
                                                         "Exec=/opt/orvento/direct\n"
                                                         "Path=/opt/orvento/\n");
    ExpectValid(Programs() + "/Direct.desktop");
}

} // namespace
} // namespace zz

/*
 * Checks the builder engine's life cycle. Creation probes for the signing tool, shows the fixed
 * pages and the pages of checked flags, loads a given project, or builds at once in test mode. The
 * tests also cover the start options read from the command line, the stored settings with their
 * defaults, and Close, which empties the content and writes the settings back. The fixture's PATH
 * is only dir_/bin, so each test decides whether a signing tool is found.
 */
#include "builder_fixture.h"

#include "builder/builder_settings.h"
#include "frame/registry.h"
#include "frame/switches.h"
#include "model/scripts.h"
#include "model/template_folders.h"
#include "platform/exe_resources.h"
#include "platform/paths.h"

namespace zz::testing {
namespace {

TEST_F(BuilderTest, CreationWithoutSigningToolWarnsOnceAndLocksNosign) {
    // bin has no openssl, so creation warns exactly once. nosign is forced on and its control
    // disabled, and noupx is locked the same way.
    TBuilderEngine& engine = Engine();
    EXPECT_TRUE(dialogs_.Done());
    EXPECT_TRUE(engine.nosign);
    EXPECT_FALSE(engine.nosignEnabled);
    EXPECT_TRUE(engine.noupx);
    EXPECT_FALSE(engine.noupxEnabled);
    EXPECT_EQ(engine.Caption(), "Orvento Patch Program");
    EXPECT_EQ(engine.ProjectFileName(), "");
    EXPECT_TRUE(engine.LastDocument().empty());
    EXPECT_FALSE(engine.OverwriteVisible());
    EXPECT_FALSE(engine.FolderDetailsVisible());
}

TEST_F(BuilderTest, CreationWithSigningToolLeavesNosignFree) {
    // An executable named openssl that exits 0 is enough for the probe, so nosign stays off and
    // editable.
    StandInTool("openssl", "exit 0");
    TBuilderEngine& engine = Engine();
    EXPECT_FALSE(engine.nosign);
    EXPECT_TRUE(engine.nosignEnabled);
}

TEST_F(BuilderTest, CreationShowsOnlyTheFixedPagesAndFlagsShowTheirPage) {
    TBuilderEngine& engine = Engine();
    const struct {
        BuilderPage page;
        bool visible;
    } initial[] = {{BuilderPage::Setup, true},      {BuilderPage::Readme, false},
                   {BuilderPage::OVDATA, false},    {BuilderPage::Scripts, false},
                   {BuilderPage::Templates, false}, {BuilderPage::Client, false},
                   {BuilderPage::Shortcuts, false}, {BuilderPage::Summary, true},
                   {BuilderPage::XML, true}};
    // Setup, Summary and XML are visible from the start; every other page waits for its flag.
    for (const auto& row : initial)
        EXPECT_EQ(engine.IsPageVisible(row.page), row.visible) << PageCaption(row.page);

    // Each flag in turn shows its own page when set and hides it when cleared.
    for (int flag = 0; flag < kBuilderFlagCount; ++flag) {
        const BuilderFlag f = BuilderFlag(flag);
        SCOPED_TRACE(std::string(PageCaption(PageOfFlag(f))));
        engine.SetFlag(f, true);
        EXPECT_TRUE(engine.Flag(f));
        EXPECT_TRUE(engine.IsPageVisible(PageOfFlag(f)));
        engine.SetFlag(f, false);
        EXPECT_FALSE(engine.IsPageVisible(PageOfFlag(f)));
    }
    EXPECT_EQ(PageOfFlag(BuilderFlag::updateshortcuts), BuilderPage::Shortcuts);
    EXPECT_EQ(PageOfFlag(BuilderFlag::ShowReadme), BuilderPage::Readme);
}

TEST_F(BuilderTest, StartReadsTestNosignAndTheFirstParameter) {
    // Switches are matched whatever their case and prefix, and the first plain argument is taken
    // as the project.
    const BuilderStart start = BuilderStartFromCommandLine(
        CommandLine(std::vector<std::string>{"project.ovp", "/NOSIGN", "-Test"}));
    EXPECT_TRUE(start.testMode);
    EXPECT_TRUE(start.nosignSwitch);
    EXPECT_EQ(start.projectFile, "project.ovp");
    const BuilderStart none = BuilderStartFromCommandLine(CommandLine(std::vector<std::string>{}));
    EXPECT_FALSE(none.testMode);
    EXPECT_FALSE(none.nosignSwitch);
    EXPECT_EQ(none.projectFile, "");
}

TEST_F(BuilderTest, CreationLoadsTheProjectItIsGiven) {
    // The fixture's engine saves a project, which a second engine built by hand then loads through
    // BuilderStart.projectFile.
    Engine().SetFlag(BuilderFlag::updateclient, true);
    Engine().outputfile = "/srv/given.exe";
    Engine().SaveProject(dir_ / "given.ovp");

    BuilderTools tools{TPatchSigner(5000), ExeCompressor(5000), SmallExecutable()};
    TBuilderEngine engine(view_, dialogs_, choices_, tools);
    // The second engine also finds no openssl, so its creation warns as well.
    dialogs_.Expect(BuilderWarning(kCannotSign));
    BuilderStart start;
    start.projectFile = dir_ / "given.ovp";
    engine.Create(start);
    EXPECT_EQ(engine.ProjectFileName(), dir_ / "given.ovp");
    EXPECT_TRUE(engine.Flag(BuilderFlag::updateclient));
    EXPECT_TRUE(engine.IsPageVisible(BuilderPage::Client));
    EXPECT_EQ(engine.outputfile, "/srv/given.exe");
}

TEST_F(BuilderTest, CloseFreesTheContent) {
    ComposeEverything();
    TBuilderEngine& engine = Engine();
    engine.Close();
    EXPECT_TRUE(engine.Scripts().Scripts().empty());
    EXPECT_TRUE(engine.Library().Empty());
    EXPECT_EQ(engine.TemplateFolders().FolderCount(), 0);
    EXPECT_EQ(engine.PromptFolder().TemplateCount(), 0);
    // Close wrote the composed output path into the settings before freeing the content.
    EXPECT_EQ(ReadSetting("outputfile", "-"), dir_ / "out/patch.exe");
}

TEST_F(BuilderTest, TestModeBuildsAtCreationAndEndsTheProgram) {
    BuilderTools tools{TPatchSigner(5000), ExeCompressor(5000), SmallExecutable()};
    TBuilderEngine engine(view_, dialogs_, choices_, tools);
    // Test mode takes its output path from the stored setting, which is written before creation.
    WriteSetting("outputfile", dir_ / "out/test.exe");
    dialogs_.Expect(BuilderWarning(kCannotSign));
    BuilderStart start;
    start.testMode = true;
    engine.Create(start);
    // Test mode checks the templates flag, and the build then hides every flag page again.
    EXPECT_TRUE(engine.Flag(BuilderFlag::updateTemplates));
    // The page of the checked box is hidden with the others after the build.
    EXPECT_FALSE(engine.IsPageVisible(BuilderPage::Templates));
    // One document reaches the view, and it is the one the engine kept as its last; the view is
    // told to end.
    ASSERT_EQ(view_.testDocuments.size(), 1u);
    EXPECT_EQ(view_.testDocuments[0], engine.LastDocument());
    EXPECT_TRUE(view_.ended);
    EXPECT_TRUE(dir_.Exists("out/test.exe"));
}

TEST_F(BuilderTest, TestModeFailureIsShownAndStillEnds) {
    // NullBuilderView cannot show the installer window, so the failure is reported in a warning
    // instead of a thrown exception.
    NullBuilderView view;
    BuilderTools tools{TPatchSigner(5000), ExeCompressor(5000), SmallExecutable()};
    TBuilderEngine engine(view, dialogs_, choices_, tools);
    WriteSetting("outputfile", dir_ / "out/test.exe");
    dialogs_.Expect(BuilderWarning(kCannotSign));
    dialogs_.Expect(
        BuilderWarning("Test mode failed : the installer window is not part of this program"));
    BuilderStart start;
    start.testMode = true;
    engine.Create(start);
}

TEST_F(BuilderTest, SettingsHaveLinuxDefaultsAndAreWrittenAtClose) {
    TBuilderEngine& engine = Engine();
    const std::string home = dir_ / "home";
    // Defaults are built from HOME, and scriptlibdir is the script directory plus "/lib".
    EXPECT_EQ(engine.Settings().scriptdir, home + "/ovdata/scripts");
    EXPECT_EQ(engine.Settings().scriptlibdir, home + "/ovdata/scripts/lib");
    EXPECT_EQ(engine.Settings().clientdir, home + "/orvento");
    EXPECT_EQ(engine.Settings().templatedir, "");
    EXPECT_EQ(ExtractFileName(engine.outputfile), "zizoduz_new.exe");

    engine.outputfile = "/srv/patches/new.exe";
    engine.Settings().templatedir = "/srv/templates";
    // Close writes each setting, including the unchanged defaults.
    engine.Close();
    EXPECT_EQ(ReadSetting("outputfile", "-"), "/srv/patches/new.exe");
    EXPECT_EQ(ReadSetting("scriptdir", "-"), home + "/ovdata/scripts");
    EXPECT_EQ(ReadSetting("scriptlibdir", "-"), home + "/ovdata/scripts/lib");
    EXPECT_EQ(ReadSetting("templatedir", "-"), "/srv/templates");
    EXPECT_EQ(ReadSetting("clientdir", "-"), home + "/orvento");
}

TEST_F(BuilderTest, StoredSettingsWinAndTheLibraryFollowsTheScripts) {
    WriteSetting("scriptdir", "/srv/scripts");
    // Only scriptdir is stored, so scriptlibdir follows it with "/lib" added.
    const BuilderSettings settings = ReadBuilderSettings();
    EXPECT_EQ(settings.scriptdir, "/srv/scripts");
    EXPECT_EQ(settings.scriptlibdir, "/srv/scripts/lib");
}

TEST_F(BuilderTest, DefaultOutputFileIsInAWritableDirectory) {
    const std::string proposed = DefaultOutputFile();
    EXPECT_EQ(ExtractFileName(proposed), "zizoduz_new.exe");
    // ExtractFilePath keeps the trailing separator, which the direct concatenation below depends
    // on.
    const std::string programDir = ExtractFilePath(OwnExecutablePath());
    // The test program's directory is writable, so the file is proposed there.
    EXPECT_EQ(proposed, programDir + "zizoduz_new.exe");
}

TEST_F(BuilderTest, ChoosingTheOutputFile) {
    TBuilderEngine& engine = Engine();
    const std::string before = engine.outputfile;
    // A cancelled save offers the current output file and leaves it unchanged.
    choices_.Expect({Kind::Save, "Specify output file", std::nullopt, std::nullopt, before});
    engine.ChooseOutputFile();
    EXPECT_EQ(engine.outputfile, before);
    choices_.Expect({Kind::Save, "Specify output file", "/srv/new.exe"});
    engine.ChooseOutputFile();
    EXPECT_EQ(engine.outputfile, "/srv/new.exe");
}

} // namespace
} // namespace zz::testing

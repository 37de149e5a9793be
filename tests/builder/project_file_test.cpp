/*
 * Checks how the builder engine writes a project file and reads it back: the exact XML ProjectText
 * produces, round trips through SaveProject and LoadProject, how flag attributes are read, and the
 * Save, Save As and Open commands. Most tests use the fixture's Engine() and its temporary dir_;
 * others build a second TBuilderEngine with its own view, dialogs and choices to show the file
 * alone carries the composition. Dialogs and file choices are queued with Expect before the call
 * that shows them, in the order they appear. LoadProject returns false for an unreadable file,
 * while missing sources load with one combined warning.
 */
#include "builder_fixture.h"

#include "model/scripts.h"
#include "model/template_folders.h"

#include <filesystem>

namespace zz::testing {
namespace {

// The rest of the composition when nothing of it is set.
const std::string kEmptyComposition = "<updateshortcuts>FALSE</updateshortcuts>\r\n"
                                      "<deletealltemplates>FALSE</deletealltemplates>\r\n"
                                      "<deletelibraryfirst>FALSE</deletelibraryfirst>\r\n"
                                      "<scripts>\r\n</scripts>\r\n"
                                      "<scriptlib path=\"\">\r\n</scriptlib>\r\n"
                                      "<template_folders>\r\n</template_folders>\r\n"
                                      "<prompt_templates>\r\n</prompt_templates>\r\n"
                                      "<clientfiles>\r\n</clientfiles>\r\n"
                                      "<shortcutstoadd><![CDATA[]]></shortcutstoadd>\r\n";

// Flags become attributes of the zizoduz root, unset ones FALSE; the output path is
// entity-escaped, so "a&b <new>" becomes "a&amp;b &lt;new&gt;", while readme and ini changes go in
// CDATA with their CRLFs kept.
TEST_F(BuilderTest, ProjectTextKeepsThePartsEntriesUnderTheZizoduzRoot) {
    TBuilderEngine& engine = Engine();
    engine.SetFlag(BuilderFlag::ShowReadme, true);
    engine.SetFlag(BuilderFlag::updateTemplates, true);
    engine.outputfile = "/srv/a&b <new>.exe";
    engine.readme = "line one\r\nline two";
    engine.ovmaininichanges = "[Orvento]\r\nx=1";
    EXPECT_EQ(engine.ProjectText("/srv/p.ovp"),
              "<?xml version=\"1.0\"?>\r\n"
              "<zizoduz ShowReadMe=\"TRUE\" updateOVDATA=\"FALSE\" updateScripts=\"FALSE\" "
              "updatetemplates=\"TRUE\" updateclient=\"FALSE\">\r\n"
              "<outputfile>/srv/a&amp;b &lt;new&gt;.exe</outputfile>\r\n"
              "<readme><![CDATA[line one\r\nline two]]></readme>\r\n"
              "<ovmaininichanges><![CDATA[[Orvento]\r\nx=1]]></ovmaininichanges>\r\n" +
                  kEmptyComposition + "</zizoduz>\r\n");
}

// "]]>" would end a CDATA section if written as is, so these texts show the writer copes with it;
// \xE9 is é in Latin-1 and must reach the file as the UTF-8 bytes C3 A9.
TEST_F(BuilderTest, TextsWithCdataEndsAndAccentsRoundTrip) {
    TBuilderEngine& engine = Engine();
    engine.SetFlag(BuilderFlag::ShowReadme, true);
    // Both text steps are checked, since an unchecked step's text is not loaded back.
    engine.SetFlag(BuilderFlag::updateOVDATA, true);
    engine.readme = "a ]]> b caf\xE9";
    engine.ovmaininichanges = "]]>";
    engine.outputfile = "/srv/caf\xE9&.exe";
    engine.SaveProject(dir_ / "p.ovp");
    // Cleared so the values compared below can only have come from the file.
    engine.readme.clear();
    engine.ovmaininichanges.clear();
    engine.outputfile.clear();
    ASSERT_TRUE(engine.LoadProject(dir_ / "p.ovp"));
    EXPECT_EQ(engine.readme, "a ]]> b caf\xE9");
    EXPECT_EQ(engine.ovmaininichanges, "]]>");
    EXPECT_EQ(engine.outputfile, "/srv/caf\xE9&.exe");
    // Written as UTF-8.
    EXPECT_NE(dir_.ReadFile("p.ovp").find("caf\xC3\xA9"), std::string::npos);
}

TEST_F(BuilderTest, LoadingReadsTheFlagsAsTheBooleanRuleSays) {
    TBuilderEngine& engine = Engine();
    const struct {
        const char* value;
        bool checked;
    } rows[] = {{"TRUE", true},   {"yes", true}, {"1", true}, {"maybe yes", true},
                {"false", false}, {"0", false},  {"", false}, {"2", false}};
    // Per the rows, TRUE, yes, 1 and even "maybe yes" read as checked while false, 0, empty and 2
    // do not; attribute names match whatever their case.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        dir_.WriteFile("flags.ovp", std::string("<?xml version=\"1.0\"?>\r\n<zizoduz "
                                                "showreadme=\"") +
                                        row.value + "\" UPDATECLIENT=\"" + row.value +
                                        "\"></zizoduz>\r\n");
        ASSERT_TRUE(engine.LoadProject(dir_ / "flags.ovp"));
        EXPECT_EQ(engine.Flag(BuilderFlag::ShowReadme), row.checked);
        EXPECT_EQ(engine.Flag(BuilderFlag::updateclient), row.checked);
        // The Client page shows exactly when updateclient is checked.
        EXPECT_EQ(engine.IsPageVisible(BuilderPage::Client), row.checked);
        // An attribute absent from the file reads as unchecked.
        EXPECT_FALSE(engine.Flag(BuilderFlag::updateScripts));
    }
}

TEST_F(BuilderTest, TextsOfUncheckedStepsAreKeptButNotLoaded) {
    TBuilderEngine& engine = Engine();
    engine.readme = "saved readme";
    engine.ovmaininichanges = "saved ini";
    // Texts are saved even with their steps unchecked.
    engine.SaveProject(dir_ / "p.ovp");
    EXPECT_NE(dir_.ReadFile("p.ovp").find("saved readme"), std::string::npos);
    engine.readme = "current readme";
    engine.ovmaininichanges = "current ini";
    // With the text steps unchecked in the file, loading keeps the current texts, yet it still
    // takes the file's name for the project and the caption.
    ASSERT_TRUE(engine.LoadProject(dir_ / "p.ovp"));
    EXPECT_EQ(engine.readme, "current readme");
    EXPECT_EQ(engine.ovmaininichanges, "current ini");
    EXPECT_EQ(engine.ProjectFileName(), dir_ / "p.ovp");
    EXPECT_EQ(engine.Caption(), "Orvento Patch Program - " + dir_ / "p.ovp");
}

TEST_F(BuilderTest, AnotherXmlFileLoadsAsNothingCheckedAndNoOutputFile) {
    MakeSources();
    AddScript("src/scripts/check.tcl.enc");
    TBuilderEngine& engine = Engine();
    for (int flag = 0; flag < kBuilderFlagCount; ++flag)
        engine.SetFlag(BuilderFlag(flag), true);
    // A root other than zizoduz: its updatescripts and outputfile are not read, so the flags come
    // back cleared and the output file empty.
    dir_.WriteFile("patch.xml", "<?xml version=\"1.0\"?><orvento updatescripts=\"TRUE\">"
                                "<outputfile>x</outputfile></orvento>");
    ASSERT_TRUE(engine.LoadProject(dir_ / "patch.xml"));
    for (int flag = 0; flag < kBuilderFlagCount - 1; ++flag)
        EXPECT_FALSE(engine.Flag(BuilderFlag(flag)));
    EXPECT_EQ(engine.outputfile, "");
    // A file without the rest of the composition leaves it as it was.
    EXPECT_TRUE(engine.Flag(BuilderFlag::updateshortcuts));
    EXPECT_EQ(engine.Scripts().Scripts().size(), 1u);
}

TEST_F(BuilderTest, TheFullCompositionRoundTrips) {
    ComposeEverything();
    TBuilderEngine& engine = Engine();
    engine.DeleteAllTemplates = true;
    engine.deletelibraryfirst = true;
    // Overwrite settings on a script, its data file and a library file, plus a folder position,
    // are set so the reload can be checked against them.
    TWFScript& script = *engine.Scripts().Scripts()[0];
    script.SetOverwrite("always");
    script.DataFiles()[0]->SetOverwrite("if_exists");
    engine.Library().Files()[1]->SetOverwrite("not_if_exists");
    engine.TemplateFolders().Folder(1).DesiredPosition = "2";
    engine.SaveProject(dir_ / "src/project.ovp");
    const std::string saved = dir_.ReadFile("src/project.ovp");
    // Paths below the project's directory are relative, with backslashes.
    EXPECT_NE(saved.find("path=\"scripts\\check.tcl.enc\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("path=\"templates\\1_Forms\""), std::string::npos) << saved;

    // A second builder opens it.
    ScriptedDialogs dialogs;
    ScriptedChoices choices;
    RecordingBuilderView view;
    TBuilderEngine other(view, dialogs, choices, BuilderTools{});
    ASSERT_TRUE(other.LoadProject(dir_ / "src/project.ovp"));
    // Saving the reloaded engine gives the same bytes, so nothing is lost or reordered between
    // save and load.
    EXPECT_EQ(other.ProjectText(dir_ / "src/project.ovp"), saved);
    for (int flag = 0; flag < kBuilderFlagCount; ++flag)
        EXPECT_TRUE(other.Flag(BuilderFlag(flag)));
    EXPECT_TRUE(other.DeleteAllTemplates);
    EXPECT_TRUE(other.deletelibraryfirst);
    EXPECT_EQ(other.shortcutstoadd, engine.shortcutstoadd);
    EXPECT_EQ(other.readme, engine.readme);
    EXPECT_EQ(other.SummaryText(), engine.SummaryText());
    EXPECT_EQ(other.Scripts().Scripts()[0]->DataFiles()[0]->GetOverwrite(), "if_exists");
    EXPECT_EQ(other.Library().Files()[1]->GetOverwrite(), "not_if_exists");
    EXPECT_EQ(other.TemplateFolders().Folder(1).DesiredPosition, "2");
    EXPECT_TRUE(other.TemplateFolders().Folder(0).IsMain);
    EXPECT_EQ(other.ClientFiles(), engine.ClientFiles());
}

TEST_F(BuilderTest, AMovedProjectFolderFindsItsSourcesAndOthersStayAbsolute) {
    ComposeEverything();
    TBuilderEngine& engine = Engine();
    dir_.MakeDir("elsewhere");
    dir_.WriteFile("elsewhere/extra.dll", "extra");
    AddClient("elsewhere/extra.dll");
    engine.SaveProject(dir_ / "src/project.ovp");
    // Renaming src moves the project and every source under it; paths stored relative to the
    // project folder follow, while extra.dll, outside it, was stored absolute.
    std::filesystem::rename(dir_ / "src", dir_ / "moved");

    ScriptedDialogs dialogs;
    ScriptedChoices choices;
    RecordingBuilderView view;
    TBuilderEngine other(view, dialogs, choices, BuilderTools{});
    ASSERT_TRUE(other.LoadProject(dir_ / "moved/project.ovp"));
    // No warnings: every source, moved or not, is found.
    EXPECT_TRUE(other.LoadWarnings().empty());
    // Client files keep their order: the one below the project, then the outside one.
    EXPECT_EQ(other.ClientFiles(), (std::vector<std::string>{dir_ / "moved/client/ovutil.dll",
                                                             dir_ / "elsewhere/extra.dll"}));
    EXPECT_EQ(other.Library().Root(), dir_ / "moved/lib");
    EXPECT_EQ(other.TemplateFolders().FolderCount(), 2);
    EXPECT_EQ(other.PromptFolder().TemplateCount(), 1);
    EXPECT_EQ(other.Scripts().Scripts().size(), 1u);
}

TEST_F(BuilderTest, MissingSourcesAreReportedInOneWarningAndTheRestLoads) {
    ComposeEverything();
    TBuilderEngine& engine = Engine();
    engine.SaveProject(dir_ / "src/project.ovp");
    std::filesystem::remove(dir_ / "src/client/ovutil.dll");
    std::filesystem::remove(dir_ / "src/lib/b.tcl");
    std::filesystem::remove_all(dir_ / "src/templates/1_Forms");
    std::filesystem::remove(dir_ / "src/scripts/data/check/values.dat");

    // One dialog lists every missing source, one line each joined by CRLF, in the order data file,
    // library file, template folder, client file; the library file is named relative to the
    // library root with a leading backslash.
    dialogs_.Expect(BuilderWarning("Some parts of the project could not be restored:\r\n"
                                   "The file \"values.dat\" of the script \"" +
                                   dir_ / "src/scripts/check.tcl.enc" +
                                   "\" was not found.\r\n"
                                   "The library file \"\\b.tcl\" was not found in \"" +
                                   dir_ / "src/lib" +
                                   "\".\r\n"
                                   "The template folder \"" +
                                   dir_ / "src/templates/1_Forms" +
                                   "\" was not found.\r\n"
                                   "The client file \"" +
                                   dir_ / "src/client/ovutil.dll" + "\" was not found."));
    ASSERT_TRUE(engine.LoadProject(dir_ / "src/project.ovp"));
    EXPECT_EQ(engine.LoadWarnings().size(), 4u);
    // The script stays though its data file is missing, and the project name is still taken.
    EXPECT_EQ(engine.Scripts().Scripts().size(), 1u);
    EXPECT_EQ(engine.Library().Files().size(), 2u);
    EXPECT_EQ(engine.TemplateFolders().FolderCount(), 1);
    EXPECT_TRUE(engine.ClientFiles().empty());
    EXPECT_EQ(engine.ProjectFileName(), dir_ / "src/project.ovp");
}

TEST_F(BuilderTest, AProjectThatCannotBeReadIsReportedAndKeepsTheName) {
    TBuilderEngine& engine = Engine();
    engine.SaveProject(dir_ / "good.ovp");
    ASSERT_TRUE(engine.LoadProject(dir_ / "good.ovp"));
    const std::string missing = dir_ / "missing.ovp";
    // The warning names the file and carries the underlying open error text.
    dialogs_.Expect(BuilderWarning("An error occurred while loading the ZIZoduz file \"" + missing +
                                   "\" : Cannot open file " + missing +
                                   " : No such file or directory"));
    // A failed load returns false and leaves the previous project name in place.
    EXPECT_FALSE(engine.LoadProject(missing));
    EXPECT_EQ(engine.ProjectFileName(), dir_ / "good.ovp");
}

TEST_F(BuilderTest, SaveAsksForANameUntilAProjectIsKnown) {
    TBuilderEngine& engine = Engine();
    const std::string filter = "ZIZoduz files (*.ovp)|*.ovp|All files (*.*)|*.*";
    // With no project loaded, Save shows the Save dialog with the project filter.
    choices_.Expect({Kind::Save, "Save File", dir_ / "new.ovp", filter, ""});
    engine.SaveCommand();
    EXPECT_TRUE(dir_.Exists("new.ovp"));
    EXPECT_EQ(engine.ProjectFileName(), ""); // saving does not change the name

    // An existing name: No shows the dialog again, Yes saves.
    const std::string question = "The file \"" + dir_ / "new.ovp" +
                                 "\" already exists.\r\n\r\nAre you sure you want to overwrite it?";
    engine.readme = "changed";
    choices_.Expect({Kind::Save, "Save File", dir_ / "new.ovp"});
    dialogs_.Expect(ScriptedDialogs::Message{question, kApplicationTitle, DialogIcon::None,
                                             DialogButtons::YesNoCancel, false, DialogAnswer::No});
    choices_.Expect({Kind::Save, "Save File", dir_ / "new.ovp"});
    dialogs_.Expect(ScriptedDialogs::Message{question, kApplicationTitle, DialogIcon::None,
                                             DialogButtons::YesNoCancel, false,
                                             DialogAnswer::Cancel});
    engine.SaveAsCommand();
    // Cancel wrote nothing, so the file still lacks "changed".
    EXPECT_EQ(dir_.ReadFile("new.ovp").find("changed"), std::string::npos);
    choices_.Expect({Kind::Save, "Save File", dir_ / "new.ovp"});
    dialogs_.Expect(ScriptedDialogs::Message{question, kApplicationTitle, DialogIcon::None,
                                             DialogButtons::YesNoCancel, false, DialogAnswer::Yes});
    engine.SaveAsCommand();
    EXPECT_NE(dir_.ReadFile("new.ovp").find("changed"), std::string::npos);

    // After a load, Save writes the loaded file without a question.
    choices_.Expect({Kind::Open, "Select File", dir_ / "new.ovp", filter, ""});
    // Opening sets the project name, so the next Save writes there with no dialog.
    engine.OpenCommand();
    engine.outputfile = "/srv/after.exe";
    engine.SaveCommand();
    EXPECT_NE(dir_.ReadFile("new.ovp").find("/srv/after.exe"), std::string::npos);
    // This Open expects dir_.Path(), the loaded project's folder, where the first Open expected an
    // empty string, and is given no file.
    choices_.Expect({Kind::Open, "Select File", std::nullopt, filter, dir_.Path()});
    engine.OpenCommand();
}

} // namespace
} // namespace zz::testing

/*
 * Drives the builder engine's editing commands with scripted file and folder choices and scripted
 * dialogs. It then checks the model collections, the selection state, the directories the commands
 * remember in the settings, and the trees and lists the engine fills. Each test calls MakeSources
 * first so the chosen paths exist under the temporary directory. Engine() creates the engine
 * lazily, and every expectation is queued before the command that meets it. Duplicates, limits,
 * cancellations and out-of-range indexes must leave the collections unchanged, and some of them
 * must show the warning the dialog script expects.
 */
#include "../support/recording_sinks.h"
#include "builder_fixture.h"

#include "model/scripts.h"
#include "model/template_folders.h"

namespace zz::testing {
namespace {

// Runs one of the engine's const tree-filling methods, passed as a member pointer, into a
// recording tree and returns the recorded node paths. Tests can then compare a tree as a plain
// list such as {"sub", "sub/c.tcl"}.
std::vector<std::string> Paths(const TBuilderEngine& engine,
                               void (TBuilderEngine::*fill)(TTreeSink&) const) {
    RecordingTree tree;
    (engine.*fill)(tree);
    return tree.Paths();
}

TEST_F(BuilderTest, AddScriptReadsItWithItsCompanionsAndSelectsIt) {
    MakeSources();
    // The engine is created, and its creation warning consumed, before this fuller expectation is
    // queued. The expectation also checks the filter and the initial directory, which is the
    // default script directory under the temporary HOME.
    Engine();
    choices_.Expect({Kind::Open, "Select script", dir_ / "src/scripts/check.tcl.enc",
                     "Orvento Extensions (*.tcl.enc)|*.tcl.enc", dir_ / "home/ovdata/scripts"});
    Engine().AddScript();
    ASSERT_EQ(Engine().Scripts().Scripts().size(), 1u);
    const TWFScript& script = *Engine().Scripts().Scripts()[0];
    EXPECT_EQ(view_.selected, &script);
    // The script directory remembered is the folder of the chosen file, not the file itself.
    EXPECT_EQ(Engine().Settings().scriptdir, dir_ / "src/scripts");
    // The companions come from the templates/check and data/check folders next to the script,
    // which hold one file each.
    EXPECT_EQ(script.Templates().size(), 1u);
    EXPECT_EQ(script.DataFiles().size(), 1u);

    // The same script again is refused with the collection's message.
    dialogs_.Expect(BuilderWarning("Unable to add script : The script \"check\" already exists"));
    // Scripts are told apart by the name "check", the file name without its extensions, so adding
    // the same file again is refused.
    AddScript("src/scripts/check.tcl.enc");
    EXPECT_EQ(Engine().Scripts().Scripts().size(), 1u);
}

TEST_F(BuilderTest, CancelledChoicesChangeNothing) {
    MakeSources();
    TBuilderEngine& engine = Engine();
    // A copy is taken so the remembered directories can be compared after every command has been
    // cancelled.
    const BuilderSettings before = engine.Settings();
    // A nullopt answer stands for a cancelled choice; each command below must return without
    // touching the model.
    choices_.Expect({Kind::Open, "Select script", std::nullopt});
    engine.AddScript();
    choices_.Expect({Kind::Folder, "Select script library folder", std::nullopt});
    engine.ChooseScriptLibrary();
    choices_.Expect({Kind::Folder, "Select templates folder", std::nullopt});
    engine.AddTemplateFolder(false);
    choices_.Expect({Kind::Open, "Select Template", std::nullopt});
    engine.AddPromptTemplate();
    choices_.Expect({Kind::Open, "Select client file", std::nullopt});
    engine.AddClientFile();
    EXPECT_TRUE(engine.Scripts().Scripts().empty());
    EXPECT_TRUE(engine.Library().Empty());
    EXPECT_EQ(engine.TemplateFolders().FolderCount(), 0);
    EXPECT_EQ(engine.PromptFolder().TemplateCount(), 0);
    EXPECT_TRUE(engine.ClientFiles().empty());
    EXPECT_EQ(engine.Settings().scriptdir, before.scriptdir);
    EXPECT_EQ(engine.Settings().templatedir, before.templatedir);
}

TEST_F(BuilderTest, ScriptSelectionShowsAndSetsTheOverwriteMode) {
    MakeSources();
    AddScript("src/scripts/check.tcl.enc");
    TBuilderEngine& engine = Engine();
    TWFScript& script = *engine.Scripts().Scripts()[0];
    // Each row selects one kind of object and gives the overwrite controls and the mode expected
    // for it. A null object, as a group node gives, hides both controls and shows an empty mode.
    const struct {
        const char* what;
        TModelObject* object;
        bool visible;
        const char* mode;
    } rows[] = {
        {"script", &script, true, "if_exists"},
        {"template file", script.Templates()[0].get(), true, "always"},
        {"data file", script.DataFiles()[0].get(), true, "not_if_exists"},
        {"group node", nullptr, false, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        engine.SelectScriptObject(row.object);
        EXPECT_EQ(engine.OverwriteVisible(), row.visible);
        EXPECT_EQ(engine.DeleteScriptVisible(), row.visible);
        EXPECT_EQ(engine.OverwriteText(), row.mode);
    }
    // The mode is set only on the selected data file; the script keeps its own "if_exists".
    engine.SelectScriptObject(script.DataFiles()[0].get());
    engine.SetScriptOverwrite("always");
    EXPECT_EQ(script.DataFiles()[0]->GetOverwrite(), "always");
    EXPECT_EQ(script.GetOverwrite(), "if_exists");
}

TEST_F(BuilderTest, DeletingScriptObjects) {
    MakeSources();
    AddScript("src/scripts/check.tcl.enc");
    AddScript("src/scripts/other.tcl.enc");
    TBuilderEngine& engine = Engine();
    TWFScript& check = *engine.Scripts().Scripts()[0];

    engine.SelectScriptObject(nullptr);
    engine.DeleteScriptObject(); // nothing selected: nothing happens
    EXPECT_EQ(engine.Scripts().Scripts().size(), 2u);

    // Deleting a template removes only that companion. The selection is gone afterwards, so the
    // overwrite controls hide.
    engine.SelectScriptObject(check.Templates()[0].get());
    engine.DeleteScriptObject();
    EXPECT_TRUE(check.Templates().empty());
    EXPECT_EQ(check.DataFiles().size(), 1u);
    EXPECT_FALSE(engine.OverwriteVisible());

    // Deleting the script itself removes it from the collection, and the script tree then starts
    // with the remaining "other".
    engine.SelectScriptObject(&check);
    engine.DeleteScriptObject();
    ASSERT_EQ(engine.Scripts().Scripts().size(), 1u);
    EXPECT_EQ(engine.Scripts().Scripts()[0]->Name(), "other");
    EXPECT_FALSE(engine.DeleteScriptVisible());
    EXPECT_EQ(Paths(engine, &TBuilderEngine::FillScriptTree).front(), "other");
}

TEST_F(BuilderTest, LibraryIsReadSortedWithoutSvnAndAsksBeforeReplacing) {
    MakeSources();
    // The library tree is sorted even though b.tcl is written before a.tcl, and both ".svn"
    // folders and their files are skipped.
    ChooseLibrary("src/lib");
    TBuilderEngine& engine = Engine();
    EXPECT_EQ(engine.Settings().scriptlibdir, dir_ / "src/lib");
    EXPECT_EQ(Paths(engine, &TBuilderEngine::FillLibraryTree),
              (std::vector<std::string>{"a.tcl", "b.tcl", "sub", "sub/c.tcl"}));
    std::vector<std::string> lines;
    for (const TWFFile* file : engine.Library().Files()) {
        lines.push_back(LibraryFileLine(*file));
        EXPECT_EQ(file->GetOverwrite(), "always");
    }
    // Each library line is the relative folder, a backslash, then the file name. Top-level files
    // have an empty folder, so their lines start with the backslash.
    EXPECT_EQ(lines, (std::vector<std::string>{"\\a.tcl", "\\b.tcl", "sub\\c.tcl"}));

    const char* question =
        "Selecting a library will clear the existing list of library files.\r\n\r\nAre you sure?";
    // No folder choice is queued, so answering No must stop the command before it asks for a
    // folder; the three files stay.
    dialogs_.Expect(BuilderQuestion(question, false));
    engine.ChooseScriptLibrary();
    EXPECT_EQ(engine.Library().Files().size(), 3u);

    dir_.MakeDir("src/lib2");
    dir_.WriteFile("src/lib2/z.tcl", "z");
    dialogs_.Expect(BuilderQuestion(question, true));
    // The trailing slash of the chosen folder is dropped in the stored scriptlibdir, as the check
    // below shows.
    ChooseLibrary("src/lib2/");
    EXPECT_EQ(Paths(engine, &TBuilderEngine::FillLibraryTree), std::vector<std::string>{"z.tcl"});
    EXPECT_EQ(engine.Settings().scriptlibdir, dir_ / "src/lib2");
}

TEST_F(BuilderTest, DeletingLibraryNodesIgnoresWhatIsNotThere) {
    MakeSources();
    ChooseLibrary("src/lib");
    TBuilderEngine& engine = Engine();
    // Index 2 is the "sub" folder node, as the tree order a.tcl, b.tcl, sub shows. Deleting it
    // also drops sub/c.tcl.
    const TModelObject* sub = engine.Library().Nodes()[2].get();
    engine.DeleteLibraryNode(sub);
    EXPECT_EQ(Paths(engine, &TBuilderEngine::FillLibraryTree),
              (std::vector<std::string>{"a.tcl", "b.tcl"}));
    // A null node and a node already deleted are both ignored, leaving the two files.
    engine.DeleteLibraryNode(nullptr);
    engine.DeleteLibraryNode(sub);
    EXPECT_EQ(engine.Library().Files().size(), 2u);
}

TEST_F(BuilderTest, TemplateFoldersAreAddedForOverwritingAtTheLastPosition) {
    MakeSources();
    // The main folder is shown as "(main)". Numeric prefixes are stripped from names, so "1_Forms"
    // becomes "Forms" and "1_Specimen.txt" becomes "Specimen".
    AddFolder("src/templates", true);
    AddFolder("src/templates/1_Forms");
    TBuilderEngine& engine = Engine();
    // templatedir becomes the last folder added itself, not its parent.
    EXPECT_EQ(engine.Settings().templatedir, dir_ / "src/templates/1_Forms");
    ASSERT_EQ(engine.TemplateFolders().FolderCount(), 2);
    for (const auto& folder : engine.TemplateFolders().Folders()) {
        EXPECT_EQ(folder->InstallMode, "overwrite");
        EXPECT_EQ(folder->DesiredPosition, "last");
    }
    EXPECT_EQ(Paths(engine, &TBuilderEngine::FillTemplateTree),
              (std::vector<std::string>{"(main)", "(main)/Specimen", "Forms", "Forms/Request"}));

    // Folder names are compared after the prefix is stripped, so the same folder again clashes on
    // "Forms".
    dialogs_.Expect(BuilderWarning(
        "Unable to add folder \"Forms\" as there is already folder with that name."));
    AddFolder("src/templates/1_Forms");
    EXPECT_EQ(engine.TemplateFolders().FolderCount(), 2);
}

TEST_F(BuilderTest, TheEleventhFolderIsRefusedButThePromptFolderDoesNotCount) {
    MakeSources();
    // The prompt folder is filled first to show it does not count toward the limit of ten ordinary
    // folders.
    AddPrompt("src/prompt/Ward label.txt");
    for (int i = 0; i < 10; ++i) {
        dir_.MakeDir("src/many/F" + std::to_string(i));
        AddFolder("src/many/F" + std::to_string(i));
    }
    // Unlike the duplicate warning, this one quotes the full path of the refused folder.
    dialogs_.Expect(BuilderWarning("Unable to add folder \"" + dir_ / "src/templates/2_Wards" +
                                   "\" as there is already the maximum number of folders (10)."));
    AddFolder("src/templates/2_Wards");
    EXPECT_EQ(Engine().TemplateFolders().FolderCount(), 10);
}

TEST_F(BuilderTest, TemplateSelectionShowsTheDetailsOfOrdinaryFolders) {
    MakeSources();
    AddFolder("src/templates", true);
    AddFolder("src/templates/1_Forms");
    TBuilderEngine& engine = Engine();
    TOVTemplateFolder& main = engine.TemplateFolders().Folder(0);
    TOVTemplateFolder& forms = engine.TemplateFolders().Folder(1);

    // The main folder shows no details; only an ordinary folder shows its position.
    engine.SelectTemplateObject(&main);
    EXPECT_FALSE(engine.FolderDetailsVisible());
    engine.SelectTemplateObject(&forms);
    EXPECT_TRUE(engine.FolderDetailsVisible());
    EXPECT_EQ(engine.FolderPositionText(), "last");
    engine.SetTemplateFolderPosition("3");
    EXPECT_EQ(forms.DesiredPosition, "3");
    // Selecting a template hides the folder details, and the position setter then has no folder to
    // change.
    engine.SelectTemplateObject(&forms.Template(0));
    EXPECT_FALSE(engine.FolderDetailsVisible());
    engine.SetTemplateFolderPosition("7"); // no folder selected
    EXPECT_EQ(forms.DesiredPosition, "3");
}

TEST_F(BuilderTest, DeletingInTheTemplateTree) {
    MakeSources();
    AddFolder("src/templates", true);
    AddFolder("src/templates/1_Forms");
    AddFolder("src/templates/2_Wards");
    TBuilderEngine& engine = Engine();

    engine.DeleteTemplateObject(); // nothing selected
    EXPECT_EQ(engine.TemplateFolders().FolderCount(), 3);

    engine.SelectTemplateObject(&engine.TemplateFolders().Folder(0).Template(0));
    // Key-up only deletes when it carries kDeleteKeyCode; any other code leaves the template.
    engine.TemplateTreeKeyUp(45); // not the Delete key
    EXPECT_EQ(engine.TemplateFolders().Folder(0).TemplateCount(), 1);
    engine.TemplateTreeKeyUp(kDeleteKeyCode);
    EXPECT_EQ(engine.TemplateFolders().Folder(0).TemplateCount(), 0);

    // Removing "Forms" moves "Wards" to index 1 and renumbers its Position to match. The selection
    // is cleared, so the details hide.
    engine.SelectTemplateObject(&engine.TemplateFolders().Folder(1));
    engine.DeleteTemplateObject();
    ASSERT_EQ(engine.TemplateFolders().FolderCount(), 2);
    EXPECT_EQ(engine.TemplateFolders().Folder(1).Name, "Wards");
    EXPECT_EQ(engine.TemplateFolders().Folder(1).Position, 1);
    EXPECT_FALSE(engine.FolderDetailsVisible());

    // A protected folder is refused with a warning and stays.
    engine.TemplateFolders().Folder(1).IsProtected = true;
    engine.SelectTemplateObject(&engine.TemplateFolders().Folder(1));
    dialogs_.Expect(BuilderWarning("You cannot delete this folder"));
    engine.DeleteTemplateObject();
    EXPECT_EQ(engine.TemplateFolders().FolderCount(), 2);
}

TEST_F(BuilderTest, PromptTemplatesRefuseTheSameTextUnderAnotherName) {
    MakeSources();
    Engine();
    // The initial directory is empty because templatedir has no default.
    choices_.Expect({Kind::Open, "Select Template", dir_ / "src/prompt/Ward label.txt",
                     "Orvento Template (*.txt)|*.txt", ""});
    Engine().AddPromptTemplate();
    EXPECT_EQ(Engine().Settings().templatedir, dir_ / "src/prompt");
    // "Copy.txt" holds the same line with a LF line end.
    dialogs_.Expect(BuilderWarning("This template has already been added."));
    // The content is compared with line ends ignored, so "Copy.txt" clashes with the first
    // template even under another name.
    AddPrompt("src/prompt/Copy.txt");
    AddPrompt("src/prompt/Other.txt");
    RecordingList list;
    Engine().FillPromptList(list);
    // The list shows names without ".txt" in the order added, and each entry points at its
    // template object.
    EXPECT_EQ(list.texts, (std::vector<std::string>{"Ward label", "Other"}));
    EXPECT_EQ(list.objects[0], &Engine().PromptFolder().Template(0));
}

TEST_F(BuilderTest, DeletingSelectedPromptTemplatesRenumbersTheRest) {
    MakeSources();
    dir_.WriteFile("src/prompt/Third.txt", "third");
    AddPrompt("src/prompt/Ward label.txt");
    AddPrompt("src/prompt/Other.txt");
    AddPrompt("src/prompt/Third.txt");
    TBuilderEngine& engine = Engine();
    // Indexes 0 and 2 remove "Ward label" and "Third", while 7 and -1 are out of range and
    // ignored. The survivor "Other" is renumbered to Position 1.
    engine.DeletePromptTemplates({0, 2, 7, -1});
    ASSERT_EQ(engine.PromptFolder().TemplateCount(), 1);
    EXPECT_EQ(engine.PromptFolder().Template(0).Name, "Other");
    EXPECT_EQ(engine.PromptFolder().Template(0).Position, 1);
}

TEST_F(BuilderTest, ClientFilesAreListedOnceAndDeletedBySelection) {
    MakeSources();
    Engine();
    // The initial directory is the default client directory under the temporary HOME.
    choices_.Expect({Kind::Open, "Select client file", dir_ / "src/client/ovutil.dll",
                     "All files (*.*)|*.*", dir_ / "home/orvento"});
    Engine().AddClientFile();
    // The same path added a second time is not listed again, so only two files remain after three
    // adds.
    AddClient("src/client/ovutil.dll");
    AddClient("src/client/readme.txt");
    TBuilderEngine& engine = Engine();
    EXPECT_EQ(engine.ClientFiles(), (std::vector<std::string>{dir_ / "src/client/ovutil.dll",
                                                              dir_ / "src/client/readme.txt"}));
    EXPECT_EQ(engine.Settings().clientdir, dir_ / "src/client");
    // -1 and 2 fall outside the two entries and change nothing, while 0 removes the first.
    engine.DeleteClientFile(-1);
    engine.DeleteClientFile(2);
    EXPECT_EQ(engine.ClientFiles().size(), 2u);
    engine.DeleteClientFile(0);
    EXPECT_EQ(engine.ClientFiles(), std::vector<std::string>{dir_ / "src/client/readme.txt"});
}

} // namespace
} // namespace zz::testing

/*
 * Tests the controller that shows template folders in a tree window and handles dropping,
 * deleting, renaming, read-only toggling and editing, asking the user through scripted dialogs.
 * RecordingTreeWindow takes the place of the real window: it records each node as a path and maps
 * paths to model objects, so a test can find a node by path and compare the whole tree as a list.
 * ScriptedDialogs holds the prompts a test expects, in order, each with its answer, and a test
 * queues them before the call that asks. The fixture loads kFoldersXml, passes it to SetFolders
 * and then calls AddNewTemplate, which puts the new template "New" at the top. Tests that need
 * another new-template name, or fresh state for each case, build their own controller.
 */
#include "../support/error_of.h"
#include "../support/scripted_dialogs.h"
#include "../support/temp_dir.h"
#include "frame/run_mode.h"
#include "installer/templates_tree_controller.h"
#include "model/template_errors.h"
#include "model/template_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace zz {
namespace {

using testing::ScriptedDialogs;
using Message = ScriptedDialogs::Message;
using Input = ScriptedDialogs::Input;
using Overwrite = ScriptedDialogs::OverwriteQuestion;

// A tree window recording its nodes as "folder" and "folder/template" paths.
class RecordingTreeWindow : public TemplatesTreeWindow {
public:
    // A node's path is its parent's own text plus its text, so it holds one level of nesting. Ids
    // start at 1 because of the pre-increment. A later node with the same path replaces the
    // earlier one in objects.
    TreeNodeId AddNode(TreeNodeId parent, std::string_view text, TModelObject* object) override {
        const std::string path =
            parent == kTreeRoot ? std::string(text) : texts[parent] + "/" + std::string(text);
        paths.push_back(path);
        texts[++lastId] = std::string(text);
        objects[path] = object;
        return lastId;
    }
    // texts and lastId survive a rebuild, so ids keep counting and never repeat within one window.
    void ClearTree() override {
        paths.clear();
        objects.clear();
    }
    // Leaves selected empty when the object has no node in the tree.
    void SelectNode(TModelObject* object) override {
        selected.clear();
        for (const auto& [path, node] : objects)
            if (node == object)
                selected = path;
    }
    // Records the object whose label editing is started again after a refused rename.
    void EditLabelLater(TModelObject* object) override { reedited = object; }
    // Records which template was opened for editing and reports the edit as accepted.
    bool EditTemplateText(TOVTemplate& item) override {
        edited = item.Name;
        return true;
    }

    std::vector<std::string> paths;
    // Keyed by node id and holding only the node's own text, for building child paths.
    std::map<TreeNodeId, std::string> texts;
    std::map<std::string, TModelObject*> objects;
    TreeNodeId lastId = 0;
    std::string selected;
    TModelObject* reedited = nullptr;
    std::string edited;
};

// The model's message for a template name taken in Wards.
std::string Taken(const std::string& name) {
    return "Unable to add template \"" + name +
           "\" to folder \"Wards\" because a template with that name already exists.";
}

// The name goes into the attribute as given; the text goes inside CDATA.
std::string TemplateXml(const std::string& name, const std::string& text) {
    return "<template name=\"" + name + "\"><![CDATA[" + text + "]]></template>";
}

// The main folder with A, Wards with Bed and A, an empty folder and a read-only one.
constexpr const char* kFoldersXml =
    "<template_folders deleteallbeforeupdate=\"FALSE\">"
    "<folder name=\"\" readonly=\"FALSE\"><template name=\"A\"><![CDATA[main a]]></template>"
    "</folder>"
    "<folder name=\"Wards\" readonly=\"FALSE\"><template name=\"Bed\"><![CDATA[bed]]></template>"
    "<template name=\"A\"><![CDATA[wards a]]></template></folder>"
    "<folder name=\"Empty\" readonly=\"FALSE\"></folder>"
    "<folder name=\"Locked\" readonly=\"TRUE\"><template name=\"L\"><![CDATA[l]]></template>"
    "</folder></template_folders>";

// The new template comes first, then each folder followed by its templates in document order. The
// main folder, whose name is empty, is shown as "(main)".
const std::vector<std::string> kInitialTree = {
    "New", "(main)", "(main)/A", "Wards", "Wards/Bed", "Wards/A", "Empty", "Locked", "Locked/L"};

class TemplatesTree : public ::testing::Test {
protected:
    // SetFolders must come before AddNewTemplate. Highlighted marks the template as the new one,
    // which later shows bold with the new-template image.
    void SetUp() override {
        source_ = TOVTemplateFolders::CreateFromXml(kFoldersXml, dialogs_);
        newTemplate_ = TOVTemplate::CreateFromText(nullptr, 1, "new text", newName_);
        newTemplate_->Highlighted = true;
        controller_.SetFolders(*source_);
        controller_.AddNewTemplate(*newTemplate_);
    }
    // An unknown path fails the test but returns nullptr, so the test goes on and reports more.
    TModelObject* Node(const std::string& path) {
        auto found = window_.objects.find(path);
        EXPECT_NE(found, window_.objects.end()) << path;
        return found == window_.objects.end() ? nullptr : found->second;
    }
    std::string TextOf(const std::string& path) {
        // Only for template paths: for a folder the cast gives nullptr.
        return dynamic_cast<TOVTemplate*>(Node(path))->GetData();
    }
    static Message Error(const std::string& text) {
        return {text,  kApplicationTitle, DialogIcon::Warning, DialogButtons::Ok,
                false, DialogAnswer::Ok};
    }
    static Message Question(const std::string& text, DialogAnswer answer) {
        return {text, kApplicationTitle, DialogIcon::Question, DialogButtons::YesNo, false, answer};
    }

    std::string newName_ = "New";
    ScriptedDialogs dialogs_;
    RecordingTreeWindow window_;
    // Declared after window_ and dialogs_, so both exist when the controller is built from them.
    TemplatesTreeController controller_{window_, dialogs_};
    std::unique_ptr<TOVTemplateFolders> source_;
    std::unique_ptr<TOVTemplate> newTemplate_;
};

// CheckTemplateMoved throws while the new template still sits unplaced at the top. Folder(1) is
// Wards, because index 0 is the main folder.
TEST_F(TemplatesTree, ShowsTheNewTemplateFirstThenACopyOfTheFolders) {
    EXPECT_EQ(window_.paths, kInitialTree);
    EXPECT_EQ(window_.selected, "New");
    EXPECT_THROW(controller_.CheckTemplateMoved(), OVExceptionTemplateNotMoved);
    // The copy is independent: changing it leaves the wizard's collection alone.
    controller_.Folders()->Folder(1).Name = "Changed";
    EXPECT_EQ(source_->Folder(1).Name, "Wards");
    EXPECT_NE(Node("New"), newTemplate_.get());
}

// upper says whether the pointer is over the target's upper half. before and expand are checked
// only for accepted drops. A folder dropped on a template counts as dropped on that template's
// folder: Empty on Wards/Bed, upper half, goes before Wards.
TEST_F(TemplatesTree, DropChecks) {
    const struct Case {
        const char* source;
        const char* target;
        bool upper;
        bool accept, before, expand;
    } cases[] = {
        {"New", "Wards", true, true, false, true},     // into a folder, always at its end
        {"New", "Wards/Bed", true, true, true, false}, // beside a template, upper half
        {"New", "Wards/Bed", false, true, false, false},
        {"New", "Locked", false, false, false, false},      // read-only folder
        {"New", "Locked/L", true, false, true, false},      // template of a read-only folder
        {"Wards/Bed", "Wards", false, false, false, false}, // its own folder
        {"Wards/Bed", "Empty", false, true, false, true},
        {"Wards/Bed", "New", true, false, true, false}, // the unmoved new template
        {"Empty", "Wards", true, true, true, false},
        {"Empty", "(main)", true, true, false, false},   // never before the main folder
        {"Empty", "Wards/Bed", true, true, true, false}, // a template stands for its folder
        {"Empty", "New", true, false, true, false},
        {"Empty", "Empty", true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " on " + c.target);
        const DropCheck check = controller_.CheckDrop(Node(c.source), Node(c.target), c.upper);
        EXPECT_EQ(check.accept, c.accept);
        if (c.accept) {
            EXPECT_EQ(check.insertBefore, c.before);
            EXPECT_EQ(check.expandTarget, c.expand);
        }
    }
    // The main folder cannot be dragged; other folders and the new template can.
    EXPECT_FALSE(controller_.CanDrag(Node("(main)")));
    EXPECT_TRUE(controller_.CanDrag(Node("Wards")));
    EXPECT_TRUE(controller_.CanDrag(Node("New")));
}

// One drop with its scripted questions and the tree it leaves.
struct DropCase {
    const char* name;
    // Lets a case give the new template a conflicting or invalid name.
    const char* newName; // of the template to place
    // "New" stands for the new template under whatever newName gives it.
    const char* source;
    const char* target;
    bool before;
    DropAction action;
    // Expected in this order, each with its scripted answer.
    std::vector<ScriptedDialogs::Prompt> prompts;
    // What Drop returns; when false, the tree must stay as it was.
    bool changed;
    std::vector<std::string> tree;
    // nullptr leaves the selection unchecked.
    const char* selected;
};

// Placing the new template removes it from the top of the tree; copying a template leaves "New"
// there. In the "name taken" cases the new template is named A and dropped into Wards, which
// already holds A. Overwrite leaves one Wards/A, while renaming to A2 adds Wards/A2 at the end.
// Renaming to Bed meets a second conflict, and cancelling it leaves the tree unchanged with "A"
// still on top.
TEST(TemplatesTreeDrops, EveryDropCaseAndConflictAnswer) {
    const std::string exists = Taken("A");
    const std::string question = "\r\n\r\nDo you want to overwrite or rename the NEW template?";
    const std::vector<DropCase> cases = {
        {"new template into a folder",
         "New",
         "New",
         "Empty",
         false,
         DropAction::Move,
         {},
         true,
         {"(main)", "(main)/A", "Wards", "Wards/Bed", "Wards/A", "Empty", "Empty/New", "Locked",
          "Locked/L"},
         "Empty/New"},
        {"new template before a template",
         "New",
         "New",
         "Wards/Bed",
         true,
         DropAction::Move,
         {},
         true,
         {"(main)", "(main)/A", "Wards", "Wards/New", "Wards/Bed", "Wards/A", "Empty", "Locked",
          "Locked/L"},
         "Wards/New"},
        {"template copied into another folder",
         "New",
         "Wards/Bed",
         "(main)",
         false,
         DropAction::Copy,
         {},
         true,
         {"New", "(main)", "(main)/A", "(main)/Bed", "Wards", "Wards/Bed", "Wards/A", "Empty",
          "Locked", "Locked/L"},
         "(main)/Bed"},
        {"template moved after a template of its folder",
         "New",
         "Wards/Bed",
         "Wards/A",
         false,
         DropAction::Move,
         {},
         true,
         {"New", "(main)", "(main)/A", "Wards", "Wards/A", "Wards/Bed", "Empty", "Locked",
          "Locked/L"},
         "Wards/Bed"},
        {"name taken, overwrite",
         "A",
         "New",
         "Wards",
         false,
         DropAction::Move,
         {Overwrite{exists + question, kApplicationTitle, OverwriteChoice::Overwrite}},
         true,
         {"(main)", "(main)/A", "Wards", "Wards/Bed", "Wards/A", "Empty", "Locked", "Locked/L"},
         "Wards/A"},
        {"name taken, rename",
         "A",
         "New",
         "Wards",
         false,
         DropAction::Move,
         {Overwrite{exists + question, kApplicationTitle, OverwriteChoice::Rename},
          Input{"Rename new template", "Rename new template : ", "A", "A2"}},
         true,
         {"(main)", "(main)/A", "Wards", "Wards/Bed", "Wards/A", "Wards/A2", "Empty", "Locked",
          "Locked/L"},
         "Wards/A2"},
        {"name taken, rename to a taken name, then cancel",
         "A",
         "New",
         "Wards",
         false,
         DropAction::Move,
         {Overwrite{exists + question, kApplicationTitle, OverwriteChoice::Rename},
          Input{"Rename new template", "Rename new template : ", "A", "Bed"},
          Overwrite{Taken("Bed") + question, kApplicationTitle, OverwriteChoice::Cancel}},
         false,
         {"A", "(main)", "(main)/A", "Wards", "Wards/Bed", "Wards/A", "Empty", "Locked",
          "Locked/L"},
         "A"},
        {"invalid name, renamed",
         "x/y",
         "New",
         "Empty",
         false,
         DropAction::Move,
         {Message{"", kApplicationTitle, DialogIcon::Warning, DialogButtons::Ok, false,
                  DialogAnswer::Ok},
          Input{"Rename template", "Rename template : ", "x/y", "xy"}},
         true,
         {"(main)", "(main)/A", "Wards", "Wards/Bed", "Wards/A", "Empty", "Empty/xy", "Locked",
          "Locked/L"},
         "Empty/xy"},
        {"invalid name, cancelled",
         "x/y",
         "New",
         "Empty",
         false,
         DropAction::Move,
         {Message{"", kApplicationTitle, DialogIcon::Warning, DialogButtons::Ok, false,
                  DialogAnswer::Ok},
          Input{"Rename template", "Rename template : ", "x/y", std::nullopt}},
         false,
         {},
         nullptr},
        {"folder moved before another",
         "New",
         "Empty",
         "Wards",
         true,
         DropAction::Move,
         {},
         true,
         {"New", "(main)", "(main)/A", "Empty", "Wards", "Wards/Bed", "Wards/A", "Locked",
          "Locked/L"},
         "Empty"},
        {"folder dropped on a template goes beside its folder",
         "New",
         "Locked",
         "Wards/Bed",
         true,
         DropAction::Move,
         {},
         true,
         {"New", "(main)", "(main)/A", "Locked", "Locked/L", "Wards", "Wards/Bed", "Wards/A",
          "Empty"},
         "Locked"},
        {"folder before the main folder",
         "New",
         "Empty",
         "(main)",
         true,
         DropAction::Move,
         {Message{"You cannot insert a folder before the main folder.", kApplicationTitle,
                  DialogIcon::Warning, DialogButtons::Ok, false, DialogAnswer::Ok}},
         false,
         {},
         nullptr},
        {"folder copied under a new name",
         "New",
         "Wards",
         "Empty",
         false,
         DropAction::Copy,
         {Input{"Name folder", "Please enter the new folder name: ", "Wards", "Beds"}},
         true,
         {"New", "(main)", "(main)/A", "Wards", "Wards/Bed", "Wards/A", "Beds", "Beds/Bed",
          "Beds/A", "Empty", "Locked", "Locked/L"},
         "Wards"},
        {"folder copy cancelled",
         "New",
         "Wards",
         "Empty",
         false,
         DropAction::Copy,
         {Input{"Name folder", "Please enter the new folder name: ", "Wards", std::nullopt}},
         false,
         {},
         nullptr},
        {"folder copy onto a taken name, overwrite",
         "New",
         "Wards",
         "Locked",
         false,
         DropAction::Copy,
         {Input{"Name folder", "Please enter the new folder name: ", "Wards", "empty"},
          Overwrite{"There is already a folder called \"empty\".\r\n\r\nDo you want to "
                    "overwrite or rename the folder?",
                    kApplicationTitle, OverwriteChoice::Overwrite}},
         true,
         {"New", "(main)", "(main)/A", "Wards", "Wards/Bed", "Wards/A", "Empty", "Empty/Bed",
          "Empty/A", "Locked", "Locked/L"},
         "Wards"},
        {"folder copy onto a taken name, rename",
         "New",
         "Wards",
         "Locked",
         false,
         DropAction::Copy,
         {Input{"Name folder", "Please enter the new folder name: ", "Wards", "Empty"},
          Overwrite{"There is already a folder called \"Empty\".\r\n\r\nDo you want to "
                    "overwrite or rename the folder?",
                    kApplicationTitle, OverwriteChoice::Rename},
          Input{"Rename folder", "Rename folder : ", "Empty", "Spare"}},
         true,
         {"New", "(main)", "(main)/A", "Wards", "Wards/Bed", "Wards/A", "Spare", "Spare/Bed",
          "Spare/A", "Empty", "Locked", "Locked/L"},
         "Wards"},
    };
    // Every case builds its own dialogs, window, controller and folders, so no answer or change
    // carries into the next.
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDialogs dialogs;
        RecordingTreeWindow window;
        TemplatesTreeController controller(window, dialogs);
        auto source = TOVTemplateFolders::CreateFromXml(kFoldersXml, dialogs);
        auto item = TOVTemplate::CreateFromText(nullptr, 1, "new text", c.newName);
        item->Highlighted = true;
        controller.SetFolders(*source);
        controller.AddNewTemplate(*item);
        const std::vector<std::string> before = window.paths;
        // Each prompt is copied, so filling in its text leaves the case table as written.
        for (auto prompt : c.prompts) {
            // The invalid-name message is the model's own; take it from the model.
            if (auto* message = std::get_if<Message>(&prompt); message && message->text.empty())
                message->text = zz::testing::ErrorOf([&] { CheckTemplateNameForPath(c.newName); });
            dialogs.Expect(prompt);
        }
        // The new template's node path is its own name.
        const std::string sourcePath = std::string(c.source) == "New" ? c.newName : c.source;
        EXPECT_EQ(controller.Drop(window.objects[sourcePath], window.objects[c.target], c.before,
                                  c.action),
                  c.changed);
        // A refused or cancelled drop leaves the tree exactly as before.
        EXPECT_EQ(window.paths, c.changed ? c.tree : before);
        if (c.selected) {
            EXPECT_EQ(window.selected, c.selected);
        }
    }
}

// After the move, CheckTemplateMoved stops throwing, and the placed template keeps its bold look,
// its image and its text. The expanded read-only Locked folder shows the open-folder image in red.
TEST_F(TemplatesTree, TheMovedNewTemplateStaysHighlightedAndCountsAsMoved) {
    ASSERT_TRUE(controller_.Drop(Node("New"), Node("Empty"), false, DropAction::Move));
    EXPECT_NO_THROW(controller_.CheckTemplateMoved());
    const NodeLook look = controller_.LookOf(Node("Empty/New"), false);
    EXPECT_TRUE(look.bold);
    EXPECT_EQ(look.image, kNewTemplateImage);
    EXPECT_EQ(TextOf("Empty/New"), "new text");
    EXPECT_EQ(controller_.LookOf(Node("Locked"), true).image, kOpenFolderImage);
    EXPECT_TRUE(controller_.LookOf(Node("Locked"), true).red);
    EXPECT_EQ(controller_.LookOf(Node("Wards/Bed"), false).image, kTemplateImage);
}

// The overwrite question names the NEW template even for a copied one. The copy replaces the text
// of Wards/A with "main a", and the source keeps its own text.
TEST_F(TemplatesTree, OverwritingATemplateTakesTheDraggedText) {
    dialogs_.Expect(Overwrite{Taken("A") + "\r\n\r\nDo you want to overwrite or rename the NEW "
                                           "template?",
                              kApplicationTitle, OverwriteChoice::Overwrite});
    ASSERT_TRUE(controller_.Drop(Node("(main)/A"), Node("Wards"), false, DropAction::Copy));
    EXPECT_EQ(TextOf("Wards/A"), "main a");
    EXPECT_EQ(TextOf("(main)/A"), "main a");
}

// The cases run in order on one tree: after No keeps Bed and Yes deletes it, Wards holds only A,
// so its question speaks of "the template" without a count. Locked, holding just L, reads the same
// way. Deleting the main folder gives an error, not a question.
TEST_F(TemplatesTree, DeleteAsksWithTheNamesAndCounts) {
    const struct Case {
        const char* node;
        std::string question;
        DialogAnswer answer;
        bool deleted;
    } cases[] = {
        {"Wards/Bed", "Are you sure you want to delete the template \"Bed\"?", DialogAnswer::No,
         false},
        {"Wards/Bed", "Are you sure you want to delete the template \"Bed\"?", DialogAnswer::Yes,
         true},
        {"Empty", "Are you sure you want to delete the template folder \"Empty\"?",
         DialogAnswer::Yes, true},
        {"Wards",
         "Are you sure you want to delete the template folder \"Wards\"?\r\n\r\nThis will also "
         "delete the template contained in it.",
         DialogAnswer::No, false},
        {"Locked",
         "Are you sure you want to delete the template folder \"Locked\"?\r\n\r\nThis will also "
         "delete the template contained in it.",
         DialogAnswer::Yes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        dialogs_.Expect(Question(c.question, c.answer));
        const size_t count = window_.paths.size();
        EXPECT_EQ(controller_.Delete(Node(c.node)), c.deleted);
        // A deleted node's path is gone from the rebuilt tree; a kept one is still there once.
        EXPECT_EQ(window_.objects.count(c.node), c.deleted ? 0u : 1u);
        EXPECT_LE(window_.paths.size(), count);
    }
    dialogs_.Expect(Error("You cannot delete the main folder."));
    EXPECT_FALSE(controller_.Delete(Node("(main)")));
}

// With three templates the question gives the count, "the 3 templates". With no new template
// added, only "(main)" is left afterwards.
TEST(TemplatesTreeDelete, AFolderOfThreeTemplatesNamesTheCount) {
    ScriptedDialogs dialogs;
    RecordingTreeWindow window;
    TemplatesTreeController controller(window, dialogs);
    auto folders = TOVTemplateFolders::CreateFromXml(
        "<template_folders><folder name=\"\"/><folder name=\"Three\">" + TemplateXml("a", "1") +
            TemplateXml("b", "2") + TemplateXml("c", "3") + "</folder></template_folders>",
        dialogs);
    controller.SetFolders(*folders);
    dialogs.Expect(Message{"Are you sure you want to delete the template folder \"Three\"?\r\n\r\n"
                           "This will also delete the 3 templates contained in it.",
                           kApplicationTitle, DialogIcon::Question, DialogButtons::YesNo, false,
                           DialogAnswer::Yes});
    // Found straight from window.objects, as this test has no fixture Node helper.
    EXPECT_TRUE(controller.Delete(window.objects["Three"]));
    EXPECT_EQ(window.paths, std::vector<std::string>{"(main)"});
}

// The main folder offers no menu items. Other folders offer open and read-only, checked only for
// Locked. Templates, the new one too, offer open and edit but not read-only. A null node gets no
// open item.
TEST_F(TemplatesTree, ContextMenuAndReadOnly) {
    const struct Case {
        const char* node;
        bool open, edit, readOnly, checked;
    } cases[] = {
        {"(main)", false, false, false, false}, {"Wards", true, false, true, false},
        {"Locked", true, false, true, true},    {"Wards/Bed", true, true, false, false},
        {"New", true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        const NodeMenu menu = controller_.MenuFor(Node(c.node));
        EXPECT_EQ(menu.open, c.open);
        EXPECT_EQ(menu.edit, c.edit);
        EXPECT_EQ(menu.readOnly, c.readOnly);
        EXPECT_EQ(menu.readOnlyChecked, c.checked);
    }
    EXPECT_FALSE(controller_.MenuFor(nullptr).open);
    // Once Wards is read-only, a drop into it is refused as for Locked.
    controller_.ToggleReadOnly(Node("Wards"));
    EXPECT_TRUE(controller_.MenuFor(Node("Wards")).readOnlyChecked);
    EXPECT_FALSE(controller_.CheckDrop(Node("New"), Node("Wards"), false).accept);

    controller_.Edit(Node("Wards/Bed"));
    EXPECT_EQ(window_.edited, "Bed");
    window_.edited.clear();
    // With AllowTemplateEdit off, Edit does not open the template, so edited stays empty.
    controller_.AllowTemplateEdit = false;
    controller_.Edit(Node("Wards/Bed"));
    EXPECT_EQ(window_.edited, "");
}

// Neither the main folder nor the new template's copy can be renamed in place.
TEST_F(TemplatesTree, InPlaceRenamingAndItsRefusals) {
    EXPECT_FALSE(controller_.CanEditLabel(Node("(main)")));
    EXPECT_FALSE(controller_.CanEditLabel(Node("New"))) << "the new template's copy";
    EXPECT_TRUE(controller_.CanEditLabel(Node("Wards")));
    EXPECT_TRUE(controller_.CanEditLabel(Node("Wards/Bed")));

    EXPECT_TRUE(controller_.RenameLabel(Node("Wards/Bed"), "Cot"));
    EXPECT_TRUE(controller_.RenameLabel(Node("Wards"), "Ward"));
    // The tree is rebuilt here so that the lookup finds the nodes under their new paths.
    controller_.RebuildTree();
    EXPECT_EQ(window_.objects.count("Ward/Cot"), 1u);

    // Ward holds A, yet renaming Cot to "a" is refused with the name as typed, so the check
    // ignores case. A refused rename starts label editing again on the same node.
    dialogs_.Expect(Error("There is already a template called \"a\"."));
    EXPECT_FALSE(controller_.RenameLabel(Node("Ward/Cot"), "a"));
    EXPECT_EQ(window_.reedited, Node("Ward/Cot")) << "editing starts again";
    dialogs_.Expect(Error("There is already a folder called \"Empty\"."));
    EXPECT_FALSE(controller_.RenameLabel(Node("Ward"), "Empty"));
    EXPECT_EQ(window_.reedited, Node("Ward"));
}

// CreateFromDir reads folder 1_Wards with template file 1_Bed.txt. Deleting the file afterwards
// makes the copy inside SetFolders fail, which reports "An error occurred while setting the
// templates", leaves no folders in the controller and adds no nodes.
TEST(TemplatesTreeSetFolders, AFailedCopyIsReportedWithOneMessage) {
    testing::TempDir dir;
    std::filesystem::create_directories(dir / "1_Wards");
    testing::WriteBytes(dir / "1_Wards/1_Bed.txt", "bed");
    auto folders = TOVTemplateFolders::CreateFromDir(dir.Path());
    // A template whose file has gone cannot be copied.
    std::filesystem::remove(dir / "1_Wards/1_Bed.txt");
    ScriptedDialogs dialogs;
    RecordingTreeWindow window;
    TemplatesTreeController controller(window, dialogs);
    EXPECT_EQ(testing::ErrorOf([&] { controller.SetFolders(*folders); }),
              "An error occurred while setting the templates");
    EXPECT_EQ(controller.Folders(), nullptr);
    EXPECT_TRUE(window.paths.empty());
}

} // namespace
} // namespace zz

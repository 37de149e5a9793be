#include "../support/scripted_dialogs.h"
#include "frame/run_mode.h"
#include "installer/installer_engine.h"
#include "installer/templates_tree_controller.h"
#include "installer/ui_thread.h"
#include "installer/wizard_rules.h"
#include "installer_fakes.h"
#include "model/template_folders.h"

#include <gtest/gtest.h>

namespace zz {
namespace {

TEST(WizardButtons, CancelCentredAndNextFivePixelsToItsRight) {
    const struct Case {
        int window, cancel, cancelLeft, nextLeft;
    } cases[] = {
        {607, 75, 303 - 37, 303 - 37 + 75 + 5},
        {608, 75, 304 - 37, 304 - 37 + 80},
        {800, 90, 355, 450},
        {61, 75, 30 - 37, 30 - 37 + 80}, // narrower than the button: it may start off the left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        const ButtonPlacement placement = ArrangeButtons(c.window, c.cancel);
        EXPECT_EQ(placement.cancelLeft, c.cancelLeft);
        EXPECT_EQ(placement.nextLeft, c.nextLeft);
    }
}

// A tree window that keeps nothing: the rules only read the controller.
class NoTreeWindow : public TemplatesTreeWindow {
public:
    TreeNodeId AddNode(TreeNodeId, std::string_view, TModelObject*) override { return ++last; }
    void ClearTree() override {}
    void SelectNode(TModelObject*) override {}
    void EditLabelLater(TModelObject*) override {}
    bool EditTemplateText(TOVTemplate&) override { return false; }
    TreeNodeId last = 0;
};

class InsertTemplateAnswer : public ::testing::Test {
protected:
    void SetUp() override {
        engine_.SetDestFolders(TOVTemplateFolders::CreateFromXml(
            "<template_folders><folder name=\"\"/><folder name=\"Wards\"><template "
            "name=\"Bed\"><![CDATA[BED]]></template></folder></template_folders>",
            dialogs_));
        prompt_ = TOVTemplate::CreateFromText(nullptr, 1, "NEW", "Caf\xE9");
        engine_.SetPromptTemplate(prompt_.get());
        tree_.SetFolders(*engine_.DestFolders());
        tree_.AddNewTemplate(*prompt_);
    }
    std::string Refusal(InsertChoice choice, const std::string& name) {
        try {
            AnswerInsertTemplate(engine_, choice, name, tree_);
        } catch (const Exception& error) {
            EXPECT_FALSE(engine_.Answer().IsSet()) << "the worker keeps waiting";
            return error.what();
        }
        return "";
    }

    installer_test::RecordingView view_;
    testing::ScriptedDialogs dialogs_;
    InlineUiThread ui_;
    TInstallerEngine engine_{view_, dialogs_, ui_};
    NoTreeWindow window_;
    TemplatesTreeController tree_{window_, dialogs_};
    std::unique_ptr<TOVTemplate> prompt_;
};

TEST_F(InsertTemplateAnswer, RefusedAnswers) {
    const struct Case {
        InsertChoice choice;
        const char* name;
        const char* message;
    } cases[] = {
        {InsertChoice::None, "Fresh", "You must specify where you wish to put the template"},
        {InsertChoice::ExistingFolder, "", "You must move the new template into a folder first"},
        {InsertChoice::NewFolder, "", "You must specify a name for the new folder"},
        {InsertChoice::NewFolder, "wards", "There is already a folder called wards"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(Refusal(c.choice, c.name), c.message);
    }
    EXPECT_EQ(engine_.DestFolders()->FolderCount(), 2);
}

TEST_F(InsertTemplateAnswer, ANewFolderTakesTheTemplate) {
    EXPECT_EQ(Refusal(InsertChoice::NewFolder, "Fresh"), "");
    EXPECT_TRUE(engine_.Answer().IsSet());
    TOVTemplateFolder* folder = engine_.DestFolders()->FindFolderByName("Fresh");
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(folder->TemplateCount(), 1);
    EXPECT_EQ(folder->Template(0).Name, "Caf\xE9");
    EXPECT_EQ(folder->Template(0).GetData(), "NEW");
}

TEST_F(InsertTemplateAnswer, ANewFolderThatCannotTakeTheTemplateIsNotKept) {
    prompt_->Name = "a/b";
    EXPECT_NE(Refusal(InsertChoice::NewFolder, "Fresh"), "");
    EXPECT_EQ(engine_.DestFolders()->FindFolderByName("Fresh"), nullptr)
        << "the next try may use the name";
}

TEST_F(InsertTemplateAnswer, TheTreesPlacementBecomesTheDestination) {
    TOVTemplateFolder& wards = tree_.Folders()->Folder(1);
    ASSERT_TRUE(tree_.Drop(tree_.TopTemplate(), &wards, false, DropAction::Move));
    EXPECT_EQ(Refusal(InsertChoice::ExistingFolder, ""), "");
    EXPECT_TRUE(engine_.Answer().IsSet());
    TOVTemplateFolder* dest = engine_.DestFolders()->FindFolderByName("Wards");
    ASSERT_NE(dest, nullptr);
    ASSERT_EQ(dest->TemplateCount(), 2);
    EXPECT_EQ(dest->Template(1).Name, "Caf\xE9");
    EXPECT_NE(engine_.DestFolders(), tree_.Folders()) << "a copy, not the tree's own";
}

} // namespace
} // namespace zz

// The run's template step end to end: the real worker on a UI thread this test pumps.
#include "../support/scripted_dialogs.h"
#include "../support/template_layout.h"
#include "../support/tree_snapshot.h"
#include "installation_fixture.h"
#include "installer/queued_ui_thread.h"
#include "installer/template_worker_step.h"
#include "model/template_folders.h"
#include "platform/exe_resources.h"
#include "platform/system_info.h"

#include <algorithm>

namespace zz::installer_test {
namespace {

using TestDialogs = zz::testing::ScriptedDialogs;

std::string StartLine() {
    return "ZIZoduz v" + GetFileVersionText(OwnExecutablePath()) + " started";
}

// A template element of a patch document.
std::string TemplateElement(const std::string& name, const std::string& text) {
    return "<template name=\"" + name + "\"><![CDATA[" + EncodeTemplateData(text) +
           "]]></template>";
}

// A folder element of a patch document.
std::string FolderElement(const std::string& name, const std::string& installMode,
                          const std::string& desiredPosition, const std::string& templates) {
    return "<folder name=\"" + name + "\" installmode=\"" + installMode + "\" desiredposition=\"" +
           desiredPosition + "\" readonly=\"FALSE\">" + templates + "</folder>";
}

// "Folder:name=text,..." in display order.
std::string Layout(const TOVTemplateFolders& folders) {
    return testing::TemplateLayout(folders, true);
}

class EngineTemplates : public Installation {
protected:
    void SetUp() override {
        Installation::SetUp();
        // The templates of the default practice: two main templates and two folders.
        for (const auto& [file, text] : std::vector<std::pair<std::string, std::string>>{
                 {"labels/1_k_main.txt", "MAIN"},
                 {"labels/2_k_spare.txt", "SPARE"},
                 {"labels/1_Standard/1_k_label.txt", "LABEL"},
                 {"labels/1_Standard/2_k_address.txt", "ADDRESS"},
                 {"labels/2_Pharmacy/1_k_drug.txt", "DRUG"},
             }) {
            fs::create_directories(fs::path(Path(file)).parent_path());
            WriteBytes(Path(file), text);
        }
        run_.SetTemplateStep(&step_);
        step_.SetDirectoryRemover([this](std::string_view directory) {
            trashed_.push_back(fs::path(std::string(directory)).filename().string());
            std::error_code ignored;
            fs::remove_all(std::string(directory), ignored);
            return true;
        });
    }

    // Every entry below a directory, sorted: "dir/" and "dir/file=text".
    std::vector<std::string> Tree(const std::string& relative) const {
        return zz::testing::TreeListing(Path(relative));
    }

    // The backup files written below an OVDATA directory.
    std::vector<std::string> Backups(const std::string& dataDir) const {
        std::vector<std::string> names;
        if (fs::exists(Path(dataDir + "/backup")))
            for (const auto& entry : fs::directory_iterator(Path(dataDir + "/backup")))
                names.push_back(entry.path().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The folders a backup file holds.
    std::string BackupLayout(const std::string& path) {
        std::string text = ReadBytes(path);
        const std::string declaration = "<?xml version=\"1.0\"?>\r\n";
        EXPECT_EQ(text.rfind(declaration, 0), 0u);
        return Layout(*TOVTemplateFolders::CreateFromXml(text, prompts_));
    }

    // Pumps the UI thread until the insert_template page is up or the run is over.
    void RunUntilPromptOrEnd() {
        ui_.RunPendingUntil([this] {
            return run_.Finished() || run_.Stopped() ||
                   (!view_.pages.empty() && view_.pages.back() == kInsertTemplatePage);
        });
    }
    // Pumps the UI thread until the run is over.
    void RunToEnd() {
        ui_.RunPendingUntil([this] { return run_.Finished() || run_.Stopped(); });
    }

    // The wizard's "new folder" answer: a folder of that name holding the prompt template.
    void AnswerWithNewFolder(const std::string& name) {
        TOVTemplate* item = run_.PromptTemplate();
        ASSERT_NE(item, nullptr);
        TOVTemplateFolder& folder = run_.DestFolders()->AddFolder(name, false);
        folder.AddTemplate(item->Name, item->GetData(), false);
        run_.Answer().Set();
    }

    // Declared in this order: the engine stops its worker before the step and the UI thread go.
    TestDialogs prompts_;
    QueuedUiThread ui_;
    TemplateWorkerStep step_{ui_};
    TInstallerEngine run_{view_, prompts_, ui_};
    std::vector<std::string> trashed_;
};

TEST(TemplateBackup, CommentCarriesDateAndTime) {
    std::array<std::string, 12> months;
    for (int i = 0; i < 12; ++i)
        months[size_t(i)] = "M" + std::to_string(i + 1);
    std::tm at{};
    at.tm_year = 2024 - 1900;
    at.tm_mon = 2;
    at.tm_mday = 5;
    at.tm_hour = 9;
    at.tm_min = 7;
    at.tm_sec = 3;
    EXPECT_EQ(TemplateBackupComment(at, months), "Backup by ZIZoduz on 05 M3 2024 at 09:07:03");
    at.tm_mon = 11;
    at.tm_mday = 31;
    at.tm_hour = 23;
    at.tm_min = 59;
    at.tm_sec = 59;
    EXPECT_EQ(TemplateBackupComment(at, months), "Backup by ZIZoduz on 31 M12 2024 at 23:59:59");
}

TEST_F(EngineTemplates, PlacesOverwritesAsksAndWritesTheFolders) {
    const std::string folders =
        "<template_folders deleteallbeforeupdate=\"FALSE\">" +
        FolderElement("Pharmacy", "overwrite", "", TemplateElement("k_drug2", "DRUG2")) +
        FolderElement("Standard", "install", "",
                      TemplateElement("k_label", "NEWLABEL") + TemplateElement("k_new", "NEW")) +
        FolderElement("Extra", "install", "1", TemplateElement("k_extra", "EXTRA")) +
        FolderElement("", "prompt", "", TemplateElement("k_ask", "ASK")) + "</template_folders>";
    run_.ReadPatchDocument(PatchDocument(false, false, true, false, false, folders));
    const std::string conflict =
        "Unable to add template \"k_label\" to folder \"Standard\" because "
        "a template with that name already exists.";
    prompts_.Expect(TestDialogs::OverwriteQuestion{
        conflict + "\r\n\r\nDo you want to overwrite or rename the template?",
        "Orvento Patch Program", OverwriteChoice::Rename});
    prompts_.Expect(
        TestDialogs::Input{"Rename template", "Rename template : ", "k_label", "k_label2"});

    run_.ShowFirstPage({{Path("ovdata"), Path("labels")}});
    RunUntilPromptOrEnd();
    ASSERT_EQ(view_.pages.back(), kInsertTemplatePage);
    EXPECT_EQ(run_.PromptTemplate()->Name, "k_ask");
    EXPECT_FALSE(run_.Answer().IsSet()) << "showing the page resets the answer";
    EXPECT_EQ(view_.progressText, "Processing template \"k_ask\" (5/5)");
    EXPECT_EQ(Tree("labels"),
              (std::vector<std::string>{"1_Standard/", "1_Standard/1_k_label.txt=LABEL",
                                        "1_Standard/2_k_address.txt=ADDRESS", "1_k_main.txt=MAIN",
                                        "2_Pharmacy/", "2_Pharmacy/1_k_drug.txt=DRUG",
                                        "2_k_spare.txt=SPARE"}))
        << "nothing is written while the user is asked";
    AnswerWithNewFolder("Asked");
    RunToEnd();

    EXPECT_EQ(Tree("labels"),
              (std::vector<std::string>{
                  "1_Extra/", "1_Extra/1_k_extra.txt=EXTRA", "1_k_main.txt=MAIN", "2_Standard/",
                  "2_Standard/1_k_label.txt=LABEL", "2_Standard/2_k_address.txt=ADDRESS",
                  "2_Standard/3_k_label2.txt=NEWLABEL", "2_Standard/4_k_new.txt=NEW",
                  "2_k_spare.txt=SPARE", "3_Pharmacy/", "3_Pharmacy/1_k_drug2.txt=DRUG2",
                  "4_Asked/", "4_Asked/1_k_ask.txt=ASK"}));

    const std::vector<std::string> backups = Backups("ovdata");
    ASSERT_EQ(backups.size(), 1u);
    const std::string name = fs::path(backups[0]).filename().string();
    EXPECT_EQ(name.rfind("labels_", 0), 0u) << name;
    EXPECT_EQ(fs::path(name).extension(), ".xml");
    EXPECT_EQ(BackupLayout(backups[0]), "(main):k_main=MAIN,k_spare=SPARE|Standard:k_label=LABEL,"
                                        "k_address=ADDRESS|Pharmacy:k_drug=DRUG");
    EXPECT_NE(ReadBytes(backups[0]).find("<comment>Backup by ZIZoduz on "), std::string::npos);

    const std::string labels = Path("labels");
    const std::vector<std::string> expected = {
        StartLine(),
        "Updating Templates : " + labels,
        "Created directory " + labels + "/1_Extra",
        "Added/Moved " + labels + "/1_Extra/1_k_extra.txt",
        "Rename directory \"" + labels + "/1_Standard\" to \"" + labels + "/2_Standard\"",
        "Added/Moved " + labels + "/2_Standard/3_k_label2.txt",
        "Added/Moved " + labels + "/2_Standard/4_k_new.txt",
        "Rename directory \"" + labels + "/2_Pharmacy\" to \"" + labels + "/3_Pharmacy\"",
        "Added/Moved " + labels + "/3_Pharmacy/1_k_drug2.txt",
        "Created directory " + labels + "/4_Asked",
        "Added/Moved " + labels + "/4_Asked/1_k_ask.txt",
        "ZIZoduz finished",
    };
    EXPECT_EQ(run_.LogLines(), expected);
    EXPECT_EQ(view_.pages,
              (std::vector<int>{kFinishedPage, kInsertTemplatePage, kFinishedPage, kFinishedPage}));
    EXPECT_EQ(run_.ErrorCount(), 0);
    EXPECT_EQ(run_.DestFolders(), nullptr) << "released with the directory";
}

TEST_F(EngineTemplates, DeleteAllBeforeUpdateInEveryChosenDirectory) {
    WriteBytes(Path("labels2/1_k_other.txt"), "OTHER");
    const std::string folders =
        "<template_folders deleteallbeforeupdate=\"TRUE\">" +
        FolderElement("Standard", "install", "", TemplateElement("k_label", "NEWLABEL")) +
        FolderElement("", "install", "", TemplateElement("k_main", "NEWMAIN")) +
        "</template_folders>";
    run_.ReadPatchDocument(PatchDocument(false, false, true, false, false, folders));
    EXPECT_TRUE(run_.PracticeNext(BothPractices()));
    RunToEnd();

    EXPECT_EQ(Tree("labels"),
              (std::vector<std::string>{"1_Standard/", "1_Standard/1_k_label.txt=NEWLABEL",
                                        "1_k_main.txt=NEWMAIN"}));
    EXPECT_EQ(Tree("labels2"),
              (std::vector<std::string>{"1_Standard/", "1_Standard/1_k_label.txt=NEWLABEL",
                                        "1_k_main.txt=NEWMAIN"}));
    EXPECT_EQ(trashed_, std::vector<std::string>{"2_Pharmacy"});
    ASSERT_EQ(Backups("ovdata").size(), 1u);
    ASSERT_EQ(Backups("ovdata/branch2").size(), 1u);
    EXPECT_EQ(BackupLayout(Backups("ovdata/branch2")[0]), "(main):k_other=OTHER");
    EXPECT_EQ(run_.LogLines().front(), StartLine());
    EXPECT_EQ(run_.LogLines()[1], "Updating Templates : " + Path("labels"));
    EXPECT_NE(std::find(run_.LogLines().begin(), run_.LogLines().end(),
                        "Updating Templates : " + Path("labels2")),
              run_.LogLines().end());
    EXPECT_EQ(run_.LogLines().back(), "ZIZoduz finished");
}

TEST_F(EngineTemplates, OverwriteAnswerReplacesAndCancelSkips) {
    const std::string folders = "<template_folders>" +
                                FolderElement("Standard", "install", "",
                                              TemplateElement("k_label", "NEWLABEL") +
                                                  TemplateElement("k_address", "NEWADDRESS")) +
                                "</template_folders>";
    run_.ReadPatchDocument(PatchDocument(false, false, true, false, false, folders));
    const auto question = [](const std::string& name) {
        return "Unable to add template \"" + name +
               "\" to folder \"Standard\" because a template with that name already "
               "exists.\r\n\r\nDo you want to overwrite or rename the template?";
    };
    prompts_.Expect(TestDialogs::OverwriteQuestion{question("k_label"), "Orvento Patch Program",
                                                   OverwriteChoice::Overwrite});
    prompts_.Expect(TestDialogs::OverwriteQuestion{question("k_address"), "Orvento Patch Program",
                                                   OverwriteChoice::Cancel});
    run_.ShowFirstPage({{Path("ovdata"), Path("labels")}});
    RunToEnd();
    EXPECT_EQ(Tree("labels/1_Standard"),
              (std::vector<std::string>{"1_k_label.txt=NEWLABEL", "2_k_address.txt=ADDRESS"}));
    EXPECT_EQ(run_.LogLines().back(), "ZIZoduz finished");
    EXPECT_EQ(run_.ErrorCount(), 0) << "template questions are not counted";
}

TEST_F(EngineTemplates, ClosingWhileThePromptWaitsEndsTheRunWithoutWriting) {
    const std::string folders = "<template_folders deleteallbeforeupdate=\"TRUE\">" +
                                FolderElement("", "prompt", "", TemplateElement("k_ask", "ASK")) +
                                "</template_folders>";
    run_.ReadPatchDocument(
        PatchDocument(false, false, true, false, false,
                      folders + "<client>" + FileElement("%CLIENTDIR%\\a.dll", "a") + "</client>"));
    run_.PracticeNext(BothPractices());
    RunUntilPromptOrEnd();
    ASSERT_EQ(view_.pages.back(), kInsertTemplatePage);
    const std::vector<std::string> before = Tree("labels");
    run_.Close();
    EXPECT_TRUE(run_.Answer().IsSet()) << "the waiting worker is woken";
    EXPECT_EQ(Tree("labels"), before) << "the deletion was never written";
    EXPECT_FALSE(fs::exists(Path("client/a.dll")));
    EXPECT_TRUE(Backups("ovdata/branch2").empty()) << "no further directory";
    EXPECT_FALSE(run_.Finished());
    EXPECT_EQ(ui_.RunPending(), 0) << "nothing is left for the UI thread";
}

TEST_F(EngineTemplates, DamagedTemplateFoldersAreReportedWhenThePatchIsRead) {
    prompts_.Expect(TestDialogs::Message{
        "Unable to parse xml : The template \"k_lost\" is not in a folder.",
        "Orvento Patch Program", DialogIcon::Warning, DialogButtons::Ok, true, DialogAnswer::Ok});
    run_.ReadPatchDocument(PatchDocument(false, false, true, false, false,
                                         "<template_folders>" + TemplateElement("k_lost", "LOST") +
                                             "</template_folders>"));
    ASSERT_NE(run_.PatchFolders(), nullptr);
    EXPECT_EQ(run_.PatchFolders()->FolderCount(), 0);
}

} // namespace
} // namespace zz::installer_test

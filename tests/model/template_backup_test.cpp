#include "model/template_backup.h"
#include "model/template_folders.h"
#include "platform/error.h"

#include "../support/scripted_dialogs.h"
#include "template_disk_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace zz {
namespace {

const std::array<std::string, 12> kEnglish = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::tm Date(int year, int month, int day) {
    std::tm date{};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    return date;
}

TEST(TemplateBackup, DateTextIsDayMonthNameTwoDigitYear) {
    struct Case {
        std::tm date;
        const char* text;
    } cases[] = {
        {Date(2024, 3, 5), "5Mar24"},
        {Date(2009, 12, 31), "31Dec09"},
        {Date(2100, 1, 1), "1Jan00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(BackupDateText(c.date, kEnglish), c.text);
    }
    std::array<std::string, 12> odd = kEnglish;
    odd[1] = "f\xE9v/r.";
    EXPECT_EQ(BackupDateText(Date(2024, 2, 9), odd), "9f\xE9v-r.24");
}

TEST(TemplateBackup, PlaceholderInAnyLetterCase) {
    EXPECT_EQ(ReplaceBackupDate("/d/backup/labels_%ts%.xml", "5Mar24"),
              "/d/backup/labels_5Mar24.xml");
    EXPECT_EQ(ReplaceBackupDate("%TS%-%Ts%-%t%", "X"), "X-X-%t%");
}

class TemplateBackupFiles : public testing::TemplateDiskTest {};

TEST_F(TemplateBackupFiles, TwoBackupsOnOneDayAreNumbered) {
    Make({"1_a.txt=A"});
    auto folders = Load();
    const std::string pattern = scratch / "data/backup/labels_%ts%.xml";
    scratch.MakeDir("data");
    EXPECT_EQ(folders->SaveBackup(pattern, "c", "5Mar24"),
              scratch / "data/backup/labels_5Mar24.xml");
    EXPECT_EQ(folders->SaveBackup(pattern, "c", "5Mar24"),
              scratch / "data/backup/labels_5Mar24.1.xml");
    EXPECT_EQ(folders->SaveBackup(pattern, "c", "5Mar24"),
              scratch / "data/backup/labels_5Mar24.2.xml");
    EXPECT_EQ(folders->SaveBackup(pattern, "c", "6Mar24"),
              scratch / "data/backup/labels_6Mar24.xml");
}

TEST_F(TemplateBackupFiles, AfterNineHundredNinetyNineTheLastIsOverwritten) {
    scratch.MakeDir("b");
    scratch.WriteFile("b/x.xml");
    for (int i = 1; i <= 998; ++i)
        scratch.WriteFile("b/x." + std::to_string(i) + ".xml");
    EXPECT_EQ(FreeBackupPath(scratch / "b/x.xml"), scratch / "b/x.999.xml");
    scratch.WriteFile("b/x.999.xml");
    EXPECT_EQ(FreeBackupPath(scratch / "b/x.xml"), scratch / "b/x.999.xml");
    EXPECT_EQ(FreeBackupPath(scratch / "b/new"), scratch / "b/new");
}

TEST_F(TemplateBackupFiles, ContentIsTheCollectionWithCommentReadFromDisk) {
    Make({"1_a.txt=A", "1_Forms/1_f.txt=F&"});
    auto folders = Load();
    const std::string path = folders->SaveBackup(scratch / "labels_%ts%.xml", "Backup <1>", "d");
    EXPECT_EQ(scratch.ReadFile("labels_d.xml"),
              "<?xml version=\"1.0\"?>\r\n"
              "<template_folders deleteallbeforeupdate=\"FALSE\"><comment>Backup &lt;1&gt;"
              "</comment><folder name=\"\" readonly=\"FALSE\"><template name=\"a\"><![CDATA["
              "--BEGIN-MIME-ENCODED-DATA--QQ==]]></template></folder><folder name=\"Forms\" "
              "readonly=\"FALSE\"><template name=\"f\"><![CDATA[--BEGIN-MIME-ENCODED-DATA--"
              "RiY=]]></template></folder></template_folders>");
    EXPECT_EQ(path, scratch / "labels_d.xml");
}

// Files the update deletes as stale without their text in the model are carried by the
// backup, which still reads back as the collection.
TEST_F(TemplateBackupFiles, UnlistedFilesTheUpdateDeletesAreInTheBackup) {
    Make({"1_a.txt=A", "1_b.txt=B", "x_y.txt=Y", "notes.txt=N", "1_Forms/2_f.txt=F",
          "1_Forms/2_g.txt=G"});
    auto folders = Load();
    folders->SaveBackup(scratch / "b.xml", "", "d");
    const std::string backup = scratch.ReadFile("b.xml");
    EXPECT_NE(backup.find("</folder><unlisted_files><file name=\"1_b.txt\"><![CDATA["
                          "--BEGIN-MIME-ENCODED-DATA--Qg==]]></file><file name=\"x_y.txt\">"
                          "<![CDATA[--BEGIN-MIME-ENCODED-DATA--WQ==]]></file><file name=\""
                          "1_Forms\\2_g.txt\"><![CDATA[--BEGIN-MIME-ENCODED-DATA--Rw==]]></file>"
                          "</unlisted_files></template_folders>"),
              std::string::npos)
        << backup;
    folders->UpdateOnDisk();
    EXPECT_EQ(Tree(), (std::vector<std::string>{"1_Forms/", "1_Forms/1_f.txt=F", "1_a.txt=A",
                                                "notes.txt=N"}));
    testing::ScriptedDialogs dialogs;
    auto restored = TOVTemplateFolders::CreateFromXml(backup.substr(backup.find('<', 1)), dialogs);
    ASSERT_EQ(restored->FolderCount(), 2);
    EXPECT_EQ(restored->Folder(0).TemplateCount(), 1);
    EXPECT_EQ(restored->Folder(1).Template(0).GetData(), "F");
}

TEST_F(TemplateBackupFiles, UnreadableTemplateLeavesNoBackup) {
    Make({"1_Forms/"});
    auto folders = Load();
    // A template whose file vanished stands for one that cannot be read.
    folders->Folder(1).AppendTemplate(
        std::make_unique<TOVTemplate>(&folders->Folder(1), 1, "1_gone.txt"));
    EXPECT_THROW(folders->SaveBackup(scratch / "b.xml", "", "d"), Exception);
    EXPECT_FALSE(scratch.Exists("b.xml"));
}

} // namespace
} // namespace zz

#include "model/template_folders.h"
#include "platform/error.h"
#include "platform/file_attributes.h"

#include "template_disk_fixture.h"

#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <string>
#include <vector>

namespace zz {
namespace {

using Names = std::vector<std::string>;

// "(main):1_a.txt,3_b.txt|Forms@2_Forms:..." for the folders and their templates' files.
std::string Layout(const TOVTemplateFolders& folders) {
    std::string layout;
    for (const auto& folder : folders.Folders()) {
        if (!layout.empty())
            layout += "|";
        layout += folder->Name + "@" + folder->DiskDirName + "#" +
                  std::to_string(folder->Position) + (folder->ReadOnly ? "(ro)" : "") + ":";
        for (const auto& item : folder->Templates())
            layout += (layout.back() == ':' ? "" : ",") + std::to_string(item->Position) + "=" +
                      item->FileName;
    }
    return layout;
}

bool HasExtendedAttributes(const std::string& path) {
    return ::setxattr(path.c_str(), "user.zz_probe", "1", 1, 0) == 0;
}

class TemplateFoldersDisk : public testing::TemplateDiskTest {};

TEST_F(TemplateFoldersDisk, ReadsNumberedFoldersAndTheFirstFileOfEachNumber) {
    Make({"1_a.txt", "3_b.txt", "3_c.txt", "12_x.txt", "a_y.txt", "readme.txt", "4_dir.txt/",
          "2_Forms/1_f.txt", "2_Forms/9_g.TXT", "2_other/", "5_Labels/", "12_Big/1_z.txt",
          "Misc/1_m.txt", "__Keep/", "6_Caf\xC3\xA9/1_\xC3\xA9t\xC3\xA9.txt",
          "7_\xE6\x97\xA5\xE6\x9C\xAC/1_j.txt", "8_Wide/1_\xE6\x97\xA5.txt"});
    SetReadOnly(templates + "/5_Labels", true);
    auto folders = Load();
    EXPECT_EQ(folders->Directory, templates + "/");
    const bool attributes = HasExtendedAttributes(templates);
    const std::string expected = "(main)@#0:1=1_a.txt,2=3_b.txt"
                                 "|Forms@2_Forms#1:1=1_f.txt,2=9_g.TXT"
                                 "|other@2_other#2:"
                                 "|dir.txt@4_dir.txt#3:"
                                 "|Labels@5_Labels#4" +
                                 std::string(attributes ? "(ro)" : "") +
                                 ":"
                                 "|Caf\xE9@6_Caf\xE9#5:1=1_\xE9t\xE9.txt"
                                 "|\xBF\xBF@7_\xBF\xBF#6:1=1_j.txt"
                                 "|Wide@8_Wide#7:1=1_\xBF.txt";
    EXPECT_EQ(Layout(*folders), expected);
    EXPECT_EQ(folders->Folder(0).Template(1).GetData(), "3_b.txt");
    // Names outside Windows-1252 read with "¿" still lead back to their entries.
    EXPECT_EQ(folders->Folder(5).Template(0).GetData(), "6_Caf\xC3\xA9/1_\xC3\xA9t\xC3\xA9.txt");
    EXPECT_EQ(folders->Folder(6).Template(0).GetData(), "7_\xE6\x97\xA5\xE6\x9C\xAC/1_j.txt");
    EXPECT_EQ(folders->Folder(7).Template(0).GetData(), "8_Wide/1_\xE6\x97\xA5.txt");
}

TEST_F(TemplateFoldersDisk, MissingDirectoryGivesAnEmptyMainFolder) {
    auto folders = TOVTemplateFolders::CreateFromDir(scratch / "none");
    EXPECT_EQ(Layout(*folders), "(main)@#0:");
    folders->LoadFromDir("");
    EXPECT_EQ(Layout(*folders), "(main)@#0:");
}

TEST_F(TemplateFoldersDisk, HiddenFolderDirectoriesAreNotRead) {
    if (!HasExtendedAttributes(templates))
        GTEST_SKIP() << "no extended attributes here";
    Make({"1_Shown/", "2_Hidden/", "3_System/"});
    SetDosAttributes(templates + "/2_Hidden", kFileAttributeHidden);
    SetDosAttributes(templates + "/3_System", kFileAttributeSystem);
    auto folders = Load();
    EXPECT_EQ(Layout(*folders), "(main)@#0:|Shown@1_Shown#1:");
    folders->UpdateOnDisk();
    EXPECT_EQ(Tree(), (Names{"1_Shown/", "2_Hidden/", "3_System/"}));
}

TEST_F(TemplateFoldersDisk, UnchangedModelChangesNothing) {
    Make({"1_a.txt=A", "1_Forms/1_f.txt=F", "Misc/", "12_Big/"});
    const Names before = Tree();
    auto folders = Load();
    folders->UpdateOnDisk();
    EXPECT_EQ(Tree(), before);
    EXPECT_EQ(folders->GetLog(), "");
    EXPECT_TRUE(trashed.empty());
}

TEST_F(TemplateFoldersDisk, GapsCloseAndFoldersKeepTheirTemplateFiles) {
    Make({"3_Forms/1_a.txt=A", "3_Forms/3_b.txt=B", "3_Forms/4_c.txt=C", "1_a.txt=M"});
    auto folders = Load();
    folders->UpdateOnDisk();
    EXPECT_EQ(Tree(), (Names{"1_Forms/", "1_Forms/1_a.txt=A", "1_Forms/2_b.txt=B",
                             "1_Forms/3_c.txt=C", "1_a.txt=M"}));
    const std::string t = templates + "/";
    EXPECT_EQ(folders->GetLog(),
              "Rename directory \"" + t + "3_Forms\" to \"" + t + "1_Forms\"\r\n" + "Renamed \"" +
                  t + "1_Forms/3_b.txt\" to \"" + t + "1_Forms/2_b.txt\"\r\n" + "Renamed \"" + t +
                  "1_Forms/4_c.txt\" to \"" + t + "1_Forms/3_c.txt\"");
    EXPECT_EQ(folders->Folder(1).DiskDirName, "3_Forms");
}

TEST_F(TemplateFoldersDisk, DeletedTemplateLeavesNoGapAndItsFileGoes) {
    Make({"1_Forms/1_a.txt=A", "1_Forms/2_b.txt=B", "1_Forms/3_c.txt=C", "1_Forms/0_x.txt=X",
          "1_Forms/10_y.txt=Y", "1_Forms/notes.txt=N"});
    auto folders = Load();
    TOVTemplateFolder& forms = folders->Folder(1);
    forms.DeleteTemplate(forms.Template(1));
    folders->UpdateOnDisk();
    EXPECT_EQ(Tree(), (Names{"1_Forms/", "1_Forms/10_y.txt=Y", "1_Forms/1_a.txt=A",
                             "1_Forms/2_c.txt=C", "1_Forms/notes.txt=N"}));
}

TEST_F(TemplateFoldersDisk, StaleDirectoriesGoToTheBin) {
    Make(
        {"1_Forms/1_a.txt", "2_Gone/1_g.txt", "__Keep/", "a_b/", "12_Big/", "Misc/", ".h_hidden/"});
    auto folders = Load();
    folders->DeleteFolder(folders->Folder(2));
    folders->UpdateOnDisk();
    EXPECT_EQ(trashed, (Names{"2_Gone", "__Keep", "a_b"}));
    EXPECT_EQ(Tree(), (Names{".h_hidden/", "12_Big/", "1_Forms/", "1_Forms/1_a.txt=1_Forms/1_a.txt",
                             "Misc/"}));
}

TEST_F(TemplateFoldersDisk, UnchangedTemplateWithEqualFileIsNotRewritten) {
    Make({"1_Forms/1_a.txt=A"});
    auto folders = Load();
    TOVTemplate& copy = folders->Folder(1).AddTemplate("a", "A", true);
    EXPECT_EQ(copy.State, TemplateState::Modified);
    folders->Folder(1).AddTemplate("b", "B", false);
    folders->UpdateOnDisk();
    EXPECT_EQ(copy.Status, "");
    EXPECT_EQ(folders->GetLog(), "Added/Moved " + templates + "/1_Forms/2_b.txt");
    folders->Folder(1).AddTemplate("a", "A2", true);
    folders->UpdateOnDisk();
    EXPECT_EQ(folders->Folder(1).Template(0).Status, "Updated " + templates + "/1_Forms/1_a.txt");
    EXPECT_EQ(Tree(), (Names{"1_Forms/", "1_Forms/1_a.txt=A2", "1_Forms/2_b.txt=B"}));
}

TEST_F(TemplateFoldersDisk, DesiredPositionPlacesANewFolder) {
    Make({"1_A/1_a.txt=a", "2_B/1_b.txt=b", "3_C/", "4_D/"});
    auto folders = Load();
    TOVTemplateFolder& added = folders->AddFolder("New", false);
    added.AddTemplate("n", "N", false);
    added.DesiredPosition = "2";
    folders->Folder(1).DesiredPosition = "last";
    folders->Folder(3).DesiredPosition = "99999999999999999999999";
    folders->UpdateOnDisk();
    EXPECT_EQ(&folders->Folder(2), &added);
    EXPECT_EQ(added.DesiredPosition, "");
    EXPECT_EQ(Tree(), (Names{"1_A/", "1_A/1_a.txt=a", "2_New/", "2_New/1_n.txt=N", "3_B/",
                             "3_B/1_b.txt=b", "4_C/", "5_D/"}));
    EXPECT_NE(folders->GetLog().find("Created directory " + templates + "/2_New"),
              std::string::npos);
}

TEST_F(TemplateFoldersDisk, DesiredPositionTableMovesAsThePassesSay) {
    struct Case {
        const char* desired; // per folder after the main one
        const char* order;   // folder names after the update
    } cases[] = {
        {"1...", "ABCD"},     {"...1", "DABC"},    {"3...", "BACD"},  {"..1.", "CABD"},
        {"last.x.4", "ABCD"}, {"4.4.4.4", "ABCD"}, {"2..1.", "CABD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desired);
        TOVTemplateFolders folders;
        folders.CreateFolder("", true);
        std::string desired = c.desired;
        std::vector<std::string> parts;
        for (size_t at = 0;;) {
            size_t dot = desired.find('.', at);
            parts.push_back(desired.substr(at, dot - at));
            if (dot == std::string::npos)
                break;
            at = dot + 1;
        }
        for (size_t i = 0; i < 4; ++i)
            folders.AddFolder(std::string(1, char('A' + i)), false).DesiredPosition =
                i < parts.size() ? parts[i] : "";
        folders.SetPositionsByDesiredPositions();
        std::string order;
        for (int i = 1; i < folders.FolderCount(); ++i)
            order += folders.Folder(i).Name;
        EXPECT_EQ(order, c.order);
    }
}

TEST_F(TemplateFoldersDisk, DesiredPositionZeroEndsTheUpdate) {
    Make({"1_A/"});
    auto folders = Load();
    folders->Folder(1).DesiredPosition = "0";
    try {
        folders->UpdateOnDisk();
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "You cannot insert a folder before the main folder.");
    }
}

TEST_F(TemplateFoldersDisk, DeleteAllThenPlaceAgain) {
    Make({"1_a.txt=a", "2_b.txt=b", "x.txt=x", "1_A/1_a.txt=A", "2_B/1_b.txt=B", "Misc/"});
    auto folders = Load();
    folders->DeleteAll();
    EXPECT_EQ(Layout(*folders), "(main)@#0:");
    folders->Folder(0).AddTemplate("b", "b", false);
    folders->AddFolder("B", false).AddTemplate("b", "B", false);
    folders->UpdateOnDisk();
    EXPECT_EQ(trashed, (Names{"1_A", "2_B"}));
    EXPECT_EQ(Tree(), (Names{"1_B/", "1_B/1_b.txt=B", "1_b.txt=b", "Misc/", "x.txt=x"}));
}

TEST_F(TemplateFoldersDisk, ReadOnlyAttributeIsWrittenBack) {
    if (!HasExtendedAttributes(templates))
        GTEST_SKIP() << "no extended attributes here";
    Make({"1_A/", "2_B/"});
    SetReadOnly(templates + "/1_A", true);
    auto folders = Load();
    folders->Folder(1).ReadOnly = false;
    folders->Folder(2).ReadOnly = true;
    folders->UpdateOnDisk();
    EXPECT_FALSE(IsReadOnly(templates + "/1_A"));
    EXPECT_TRUE(IsReadOnly(templates + "/2_B"));
}

// A folder whose directory name changes only in letter case is renamed, not deleted.
TEST_F(TemplateFoldersDisk, LetterCaseChangeRenamesTheDirectory) {
    Make({"1_forms/1_a.txt=A", "1_forms/2_b.txt=B"});
    auto folders = Load();
    folders->RenameFolder(folders->Folder(1), "Forms");
    folders->UpdateOnDisk();
    EXPECT_TRUE(trashed.empty());
    EXPECT_EQ(Tree(), (Names{"1_Forms/", "1_Forms/1_a.txt=A", "1_Forms/2_b.txt=B"}));
    EXPECT_EQ(folders->Folder(1).Status,
              "Rename directory \"" + templates + "/1_forms\" to \"" + templates + "/1_Forms\"");
}

// A renamed folder's templates are found in the new directory and renamed there.
TEST_F(TemplateFoldersDisk, TemplatesOfARenamedFolderAreRenamedInItsNewPlace) {
    Make({"1_A/1_x.txt=x", "4_Forms/1_a.txt=A", "4_Forms/5_b.txt=B"});
    auto folders = Load();
    folders->DeleteFolder(folders->Folder(1));
    folders->UpdateOnDisk();
    EXPECT_EQ(Tree(), (Names{"1_Forms/", "1_Forms/1_a.txt=A", "1_Forms/2_b.txt=B"}));
}

// Two directories that read as folders of one name change places without loss.
TEST_F(TemplateFoldersDisk, FoldersOfOneNameExchangeDirectories) {
    Make({"1_X/1_a.txt=first", "2_x/1_a.txt=second"});
    auto folders = Load();
    folders->MoveFolder(folders->Folder(2), folders->Folder(1), true);
    folders->UpdateOnDisk();
    EXPECT_TRUE(trashed.empty());
    EXPECT_EQ(Tree(), (Names{"1_x/", "1_x/1_a.txt=second", "2_X/", "2_X/1_a.txt=first"}));
}

// Two files that read as templates of one name change places without loss.
TEST_F(TemplateFoldersDisk, TemplatesOfOneNameExchangeFiles) {
    Make({"1_a.txt=first", "2_A.txt=second"});
    auto folders = Load();
    TOVTemplateFolder& main = folders->Folder(0);
    main.MoveTemplate(main.Template(1), main.Template(0), true);
    folders->UpdateOnDisk();
    EXPECT_EQ(Tree(), (Names{"1_A.txt=second", "2_a.txt=first"}));
}

TEST_F(TemplateFoldersDisk, FailuresEndTheUpdateWithTheirMessages) {
    const std::string t = templates + "/";
    {
        SCOPED_TRACE("create");
        Make({"1_New=a file in the way"});
        TOVTemplateFolders folders;
        folders.LoadFromDir(templates);
        UseTestBin(folders);
        folders.AddFolder("New", false);
        EXPECT_THROW(
            {
                try {
                    folders.UpdateOnDisk();
                } catch (const Exception& error) {
                    EXPECT_EQ(error.what(), "Unable to create the template folder " + t + "1_New");
                    throw;
                }
            },
            Exception);
        std::filesystem::remove(t + "1_New");
    }
    {
        SCOPED_TRACE("rename folder");
        Make({"2_Forms/1_a.txt", "1_Forms/1_keep.txt"});
        auto folders = TOVTemplateFolders::CreateFromDir(templates);
        folders->RecycleDirectory = [](std::string_view) { return false; };
        folders->DeleteFolder(folders->Folder(1));
        try {
            folders->UpdateOnDisk();
            ADD_FAILURE() << "no error";
        } catch (const Exception& error) {
            EXPECT_EQ(error.what(), "Unable to rename template folder from \"" + t +
                                        "2_Forms\" to \"" + t +
                                        "1_Forms\". Error : Directory not empty");
        }
        EXPECT_EQ(scratch.ReadFile("templates/2_Forms/1_a.txt"), "2_Forms/1_a.txt");
        EXPECT_EQ(scratch.ReadFile("templates/1_Forms/1_keep.txt"), "1_Forms/1_keep.txt");
    }
}

TEST_F(TemplateFoldersDisk, NoDirectoryNoUpdate) {
    TOVTemplateFolders folders;
    folders.CreateFolder("", true).AddTemplate("a", "A", false);
    EXPECT_THROW(folders.UpdateOnDisk(), Exception);
    EXPECT_THROW(folders.Folder(0).UpdateOnDisk(), Exception);
}

} // namespace
} // namespace zz

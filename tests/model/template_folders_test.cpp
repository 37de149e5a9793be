#include "model/move_in_list.h"
#include "model/template_errors.h"
#include "model/template_folders.h"
#include "platform/error.h"

#include "../support/error_of.h"
#include "../support/recording_sinks.h"
#include "../support/temp_dir.h"
#include "../support/template_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace zz {
namespace {

using testing::ExpectError;

// "(main):a,b|Forms:c" for the folders and their templates.
std::string Layout(const TOVTemplateFolders& folders) {
    return testing::TemplateLayout(folders, false);
}

std::vector<int> FolderPositions(const TOVTemplateFolders& folders) {
    std::vector<int> positions;
    for (const auto& folder : folders.Folders())
        positions.push_back(folder->Position);
    return positions;
}

// An on-disk style collection: the main folder, then folders named by layout entries
// "Name:abc" whose templates are named and filled by the letters.
std::unique_ptr<TOVTemplateFolders> Collection(std::vector<std::string> layouts) {
    auto folders = std::make_unique<TOVTemplateFolders>();
    folders->SetDirectory("/t/");
    for (const auto& layout : layouts) {
        size_t colon = layout.find(':');
        std::string name = layout.substr(0, colon);
        TOVTemplateFolder& folder =
            name == "(main)" ? folders->CreateFolder("", true) : folders->AddFolder(name, false);
        for (char c : layout.substr(colon + 1))
            folder.AddTemplate(std::string(1, c), std::string(1, c), false);
    }
    return folders;
}

TEST(MoveInList, EndsDirectlyBeforeOrAfterTheTarget) {
    struct Case {
        size_t from, to;
        bool before;
        std::vector<int> result;
    } cases[] = {
        {3, 1, true, {0, 3, 1, 2, 4}},  // T <= F, before: to T
        {3, 1, false, {0, 1, 3, 2, 4}}, // T <= F, after: to T + 1
        {1, 3, true, {0, 2, 1, 3, 4}},  // T > F, before: to T - 1
        {1, 3, false, {0, 2, 3, 1, 4}}, // T > F, after: to T
        {2, 2, true, {0, 1, 2, 3, 4}},  {0, 4, false, {1, 2, 3, 4, 0}},
        {4, 0, true, {4, 0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << "->" << c.to << " " << c.before);
        std::vector<int> list{0, 1, 2, 3, 4};
        MoveInList(list, c.from, c.to, c.before);
        EXPECT_EQ(list, c.result);
    }
}

TEST(TemplateFolders, AddFolderLimitsAndNames) {
    auto folders = Collection({"(main):", "A:", "B:"});
    TOVTemplateFolder& added = folders->AddFolder("7_Numbered", false);
    EXPECT_EQ(added.Name, "Numbered");
    EXPECT_EQ(added.Position, 3);
    EXPECT_EQ(added.DiskDirName, "");
    EXPECT_EQ(added.ParentDirectory, "/t/");
    EXPECT_FALSE(added.IsMain);
    ExpectError<Exception>([&] { folders->AddFolder("a", false); },
                           "Unable to add folder \"a\" as there is already folder with that name.");
    for (const char* name : {"D", "E", "F", "G", "H", "I"})
        folders->AddFolder(name, false);
    ASSERT_EQ(folders->FolderCount(), 10);
    ExpectError<Exception>([&] { folders->AddFolder("K", false); },
                           "Unable to add folder \"K\" as there is already the maximum number of "
                           "folders (10).");
    folders->AddFolder("a", true); // force skips both checks
    EXPECT_EQ(folders->FolderCount(), 11);
    ExpectError<OVExceptionFolderNameInvalid>(
        [&] { folders->AddFolder("..\\up", true); },
        "The folder name \"..\\up\" cannot contain \"\\\" or \"/\".");
}

TEST(TemplateFolders, CreateFolderReadsTheDirectoryItIsGiven) {
    testing::TempDir dir;
    dir.MakeDir("2_Forms");
    dir.WriteFile("2_Forms/1_Label.txt", "L");
    TOVTemplateFolders folders;
    TOVTemplateFolder& main = folders.CreateFolder("", true);
    TOVTemplateFolder& other = folders.CreateFolder(dir / "2_Forms", false);
    TOVTemplateFolder& missing = folders.CreateFolder(dir / "3_Gone", false);
    EXPECT_TRUE(main.IsMain);
    EXPECT_EQ(main.Name, "(main)");
    EXPECT_EQ(other.Name, "Forms");
    EXPECT_EQ(other.DiskDirName, dir / "2_Forms");
    EXPECT_EQ(other.Position, 1);
    ASSERT_EQ(other.TemplateCount(), 1);
    EXPECT_EQ(other.Template(0).GetData(), "L");
    EXPECT_EQ(missing.Name, "Gone");
    EXPECT_EQ(missing.DiskDirName, "");
    EXPECT_THROW(folders.CreateFolder(dir / "4_forms", false), Exception);
}

TEST(TemplateFolders, FindAndCount) {
    auto folders = Collection({"(main):ab", "Forms:cd"});
    EXPECT_EQ(folders->FindFolderByName("FORMS"), &folders->Folder(1));
    EXPECT_EQ(folders->FindFolderByName("Form"), nullptr);
    EXPECT_EQ(folders->FindTemplateByData("d"), &folders->Folder(1).Template(1));
    EXPECT_EQ(folders->FindTemplateByData("D"), nullptr);
    EXPECT_EQ(folders->GetTemplateCount(), 4);
    folders->SetDirectory("/other/");
    EXPECT_EQ(folders->Directory, "/other/");
    EXPECT_EQ(folders->Folder(1).ParentDirectory, "/other/");
}

TEST(TemplateFolders, MoveFolder) {
    struct Case {
        int from, to;
        bool before;
        const char* layout;
    } cases[] = {
        {4, 1, true, "(main):|D:|A:|B:|C:"}, // last before the first non-main: index 1
        {1, 3, true, "(main):|B:|A:|C:|D:"}, // index 1 before index 3: index 2
        {1, 0, false, "(main):|A:|B:|C:|D:"},
        {2, 4, false, "(main):|A:|C:|D:|B:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        auto folders = Collection({"(main):", "A:", "B:", "C:", "D:"});
        folders->MoveFolder(folders->Folder(c.from), folders->Folder(c.to), c.before);
        EXPECT_EQ(Layout(*folders), c.layout);
        EXPECT_EQ(FolderPositions(*folders), (std::vector<int>{0, 1, 2, 3, 4}));
    }
    auto folders = Collection({"(main):", "A:"});
    ExpectError<Exception>(
        [&] { folders->MoveFolder(folders->Folder(1), folders->Folder(0), true); },
        "You cannot insert a folder before the main folder.");
    ExpectError<Exception>(
        [&] { folders->MoveFolder(folders->Folder(0), folders->Folder(1), false); },
        "You cannot move the main folder.");
    EXPECT_EQ(Layout(*folders), "(main):|A:");
}

TEST(TemplateFolders, DeleteFolderAndTemplate) {
    auto folders = Collection({"(main):a", "A:bc", "B:d"});
    folders->DeleteTemplate(folders->Folder(1).Template(0));
    folders->DeleteFolder(folders->Folder(1));
    EXPECT_EQ(Layout(*folders), "(main):a|B:d");
    EXPECT_EQ(FolderPositions(*folders), (std::vector<int>{0, 1}));
}

TEST(TemplateFolders, PlaceTemplateRefusesATextAlreadyPresent) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"a", "The template already exists as \"a\"."},
        {"c", "The template already exists as \"Forms\\c\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto disk = Collection({"(main):ab", "Forms:c"});
        auto patch = Collection({"New:"});
        TOVTemplate& item = patch->Folder(0).AddTemplate("z", c.text, false);
        ExpectError<OVExceptionTemplateAlreadyExists>([&] { disk->PlaceTemplate(item, false); },
                                                      c.message);
        EXPECT_EQ(Layout(*disk), "(main):a,b|Forms:c");
        // An overwriting folder skips the check.
        TOVTemplate& placed = disk->PlaceTemplate(item, true);
        EXPECT_EQ(Layout(*disk), "(main):a,b|Forms:c|New:z");
        EXPECT_EQ(placed.GetData(), c.text);
        EXPECT_EQ(placed.State, TemplateState::New);
    }
}

TEST(TemplateFolders, PlaceTemplateIntoFolderOfTheSameName) {
    auto disk = Collection({"(main):a", "Forms:bc"});
    auto patch = Collection({"(main):", "FORMS:"});
    patch->Folder(1).InstallMode = "overwrite";
    TOVTemplate& item = patch->Folder(1).AddTemplate("B", "new b", false);
    item.Highlighted = true;
    ExpectError<OVExceptionTemplateNameAlreadyExists>(
        [&] { disk->PlaceTemplate(item, false); },
        "Unable to add template \"B\" to folder \"Forms\" because a template with that name "
        "already exists.");
    TOVTemplate& placed = disk->PlaceTemplate(item, patch->Folder(1).IsOverwrite());
    EXPECT_EQ(Layout(*disk), "(main):a|Forms:b,c"); // the replaced one keeps its name
    EXPECT_EQ(placed.GetData(), "new b");
    EXPECT_TRUE(placed.Highlighted);
    EXPECT_EQ(placed.State, TemplateState::Modified);
    TOVTemplate& intoMain =
        disk->PlaceTemplate(patch->Folder(0).AddTemplate("m", "m", false), false);
    EXPECT_EQ(intoMain.Folder, &disk->Folder(0));
}

TEST(TemplateFolders, PlaceTemplateWithTenFoldersFailsAndChangesNothing) {
    auto disk = Collection({"(main):", "A:", "B:", "C:", "D:", "E:", "F:", "G:", "H:", "I:"});
    auto patch = Collection({"New:"});
    TOVTemplate& item = patch->Folder(0).AddTemplate("z", "z", false);
    ExpectError<Exception>([&] { disk->PlaceTemplate(item, false); },
                           "Unable to add folder \"New\" as there is already the maximum number of "
                           "folders (10).");
    EXPECT_EQ(disk->FolderCount(), 10);
}

TEST(TemplateFolders, PlaceTemplateRefusesNamesThatLeaveTheirDirectory) {
    auto disk = Collection({"(main):"});
    auto patch = Collection({"Fine:", "x:"});
    patch->Folder(1).Name = "..\\..\\Windows";
    TOVTemplate& badFolder = patch->Folder(1).AddTemplate("t", "1", false);
    ExpectError<OVExceptionFolderNameInvalid>(
        [&] { disk->PlaceTemplate(badFolder, true); },
        "The folder name \"..\\..\\Windows\" cannot contain \"\\\" or \"/\".");
    TOVTemplate& badName = patch->Folder(0).AddTemplate("../../etc/x", "2", false);
    ExpectError<OVExceptionTemplateNameInvalid>(
        [&] { disk->PlaceTemplate(badName, true); },
        "The template name \"../../etc/x\" cannot contain \"\\\" or \"/\".");
    EXPECT_EQ(Layout(*disk), "(main):");
}

TEST(TemplateFolders, PlaceTemplateFailingInANewFolderLeavesNoFolder) {
    auto disk = Collection({"(main):"});
    auto patch = Collection({"New:"});
    // A template whose file cannot be read.
    TOVTemplate& item =
        patch->Folder(0).AppendTemplate(std::make_unique<TOVTemplate>(nullptr, 1, "1_gone.txt"));
    EXPECT_THROW(disk->PlaceTemplate(item, true), Exception);
    EXPECT_EQ(Layout(*disk), "(main):");
}

TEST(TemplateFolders, CopyFolder) {
    struct Case {
        int reference, source;
        bool before;
        const char* layout;
    } cases[] = {
        {2, 1, false, "(main):|A:a,b|Copy:a,b|B:"},
        {2, 1, true, "(main):|Copy:a,b|A:a,b|B:"},
        {0, 2, false, "(main):|A:a,b|B:|Copy:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        auto folders = Collection({"(main):", "A:ab", "B:"});
        TOVTemplateFolder& copy = folders->CopyFolder(folders->Folder(c.reference),
                                                      folders->Folder(c.source), c.before, "Copy");
        EXPECT_EQ(Layout(*folders), c.layout);
        EXPECT_FALSE(copy.IsMain); // not even when dropped on the main folder
        EXPECT_EQ(copy.DiskDirName, "");
        EXPECT_EQ(FolderPositions(*folders), (std::vector<int>{0, 1, 2, 3}));
        for (const auto& item : copy.Templates()) {
            EXPECT_EQ(item->Folder, &copy);
            EXPECT_EQ(item->State, TemplateState::New);
        }
    }
    auto folders = Collection({"(main):", "A:ab"});
    ExpectError<OVExceptionFolderNameInvalid>(
        [&] { folders->CopyFolder(folders->Folder(1), folders->Folder(1), false, ""); },
        "The folder name cannot be empty.");
    ExpectError<OVExceptionFolderNameAlreadyExists>(
        [&] { folders->CopyFolder(folders->Folder(1), folders->Folder(1), false, "a"); },
        "There is already a folder called \"a\".");
    ExpectError<OVExceptionFolderNameInvalid>(
        [&] { folders->CopyFolder(folders->Folder(1), folders->Folder(1), false, "x/y"); },
        "The folder name \"x/y\" cannot contain \"\\\" or \"/\".");
    for (const char* name : {"C", "D", "E", "F", "G", "H", "I", "J"})
        folders->AddFolder(name, false);
    ExpectError<Exception>(
        [&] { folders->CopyFolder(folders->Folder(1), folders->Folder(1), false, "K"); },
        "Unable to add folder \"K\" as there is already the maximum number of folders (10).");
    EXPECT_EQ(folders->FolderCount(), 10);
}

TEST(TemplateFolders, RenameFolder) {
    auto folders = Collection({"(main):", "A:ab", "B:"});
    TOVTemplateFolder& a = folders->Folder(1);
    ExpectError<Exception>([&] { folders->RenameFolder(a, ""); },
                           "The folder name cannot be empty.");
    ExpectError<Exception>([&] { folders->RenameFolder(a, "b"); },
                           "There is already a folder called \"b\".");
    ExpectError<OVExceptionFolderNameInvalid>(
        [&] { folders->RenameFolder(a, "..\\b"); },
        "The folder name \"..\\b\" cannot contain \"\\\" or \"/\".");
    a.Template(0).State = TemplateState::OnDisk;
    folders->RenameFolder(a, "A");
    folders->RenameFolder(a, "Renamed");
    EXPECT_EQ(Layout(*folders), "(main):|Renamed:a,b|B:");
    EXPECT_EQ(a.Template(0).State, TemplateState::Modified);
}

TEST(TemplateFolders, MoveTemplateTo) {
    struct Case {
        const char* name;
        int itemFolder, item, targetFolder, target;
        bool before, replace;
        std::optional<std::string> newName;
        const char* layout;
    } cases[] = {
        {"onto itself", 1, 0, 1, 0, true, false, std::nullopt, "(main):m|A:a,b,c|B:d,e"},
        {"same folder", 1, 0, 1, 2, false, false, std::nullopt, "(main):m|A:b,c,a|B:d,e"},
        {"same folder, name ignored", 1, 2, 1, 0, true, false, "x", "(main):m|A:c,a,b|B:d,e"},
        {"other folder before", 1, 1, 2, 1, true, false, std::nullopt, "(main):m|A:a,c|B:d,b,e"},
        {"other folder after", 1, 1, 2, 0, false, false, "z", "(main):m|A:a,c|B:d,z,e"},
        {"from main", 0, 0, 2, 1, false, false, std::nullopt, "(main):|A:a,b,c|B:d,e,m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto folders = Collection({"(main):m", "A:abc", "B:de"});
        TOVTemplate& item = folders->Folder(c.itemFolder).Template(c.item);
        TOVTemplate& result =
            folders->MoveTemplateTo(item, folders->Folder(c.targetFolder).Template(c.target),
                                    c.before, c.replace, c.newName);
        EXPECT_EQ(Layout(*folders), c.layout);
        EXPECT_EQ(result.Folder, &folders->Folder(c.targetFolder));
        EXPECT_EQ(folders->Folder(c.targetFolder).Holds(result), true);
    }
}

TEST(TemplateFolders, MoveTemplateToReplacingTheTarget) {
    auto folders = Collection({"(main):", "A:ab", "B:xby"});
    TOVTemplate& item = folders->Folder(1).Template(1);
    ExpectError<OVExceptionTemplateNameAlreadyExists>(
        [&] { folders->MoveTemplateTo(item, folders->Folder(2).Template(1), true, false, {}); },
        "Unable to add template \"b\" to folder \"B\" because a template with that name already "
        "exists.");
    EXPECT_EQ(Layout(*folders), "(main):|A:a,b|B:x,b,y");
    item.SetData("moved");
    TOVTemplate& result =
        folders->MoveTemplateTo(item, folders->Folder(2).Template(1), true, true, {});
    EXPECT_EQ(Layout(*folders), "(main):|A:a|B:x,b,y");
    EXPECT_EQ(result.GetData(), "moved");
    EXPECT_EQ(&folders->Folder(2).Template(1), &result);
    EXPECT_TRUE(folders->Folder(2).Replaced().empty());
}

TEST(TemplateFolders, CopiesAndFolderMovesOfTemplates) {
    auto folders = Collection({"(main):", "A:ab", "B:c"});
    TOVTemplate& a = folders->Folder(1).Template(0);
    folders->CopyTemplateTo(a, folders->Folder(2).Template(0), false, {});
    EXPECT_EQ(Layout(*folders), "(main):|A:a,b|B:c,a");
    folders->CopyTemplateToFolder(a, folders->Folder(0), false, "a2");
    EXPECT_EQ(Layout(*folders), "(main):a2|A:a,b|B:c,a");
    TOVTemplate& moved = folders->MoveTemplateToFolder(folders->Folder(1).Template(1),
                                                       folders->Folder(0), false, {});
    EXPECT_EQ(Layout(*folders), "(main):a2,b|A:a|B:c,a");
    EXPECT_EQ(moved.Position, 2);
    ExpectError<OVExceptionTemplateNameInvalid>(
        [&] { folders->CopyTemplateToFolder(a, folders->Folder(0), false, std::string()); },
        "You cannot have an empty template name.");
    ExpectError<OVExceptionTemplateNameInvalid>(
        [&] { folders->MoveTemplateToFolder(a, folders->Folder(2), true, "a\\..\\..\\x"); },
        "The template name \"a\\..\\..\\x\" cannot contain \"\\\" or \"/\".");
    EXPECT_EQ(Layout(*folders), "(main):a2,b|A:a|B:c,a");
}

TEST(TemplateFolders, AFolderlessTemplateStaysWithItsOwner) {
    auto folders = Collection({"(main):", "A:a"});
    auto added = TOVTemplate::CreateFromText(nullptr, 1, "new", "New");
    added->Highlighted = true;
    TOVTemplate& moved =
        folders->MoveTemplateTo(*added, folders->Folder(1).Template(0), true, false, {});
    EXPECT_EQ(Layout(*folders), "(main):|A:New,a");
    EXPECT_TRUE(moved.Highlighted);
    EXPECT_EQ(added->Name, "New"); // still alive: its owner frees it
    folders->MoveTemplateToFolder(*added, folders->Folder(0), false, {});
    EXPECT_EQ(Layout(*folders), "(main):New|A:New,a");
}

TEST(TemplateFolders, SummaryLogAndTree) {
    auto folders = Collection({"(main):", "A:ab", "B:c"});
    folders->Folder(1).InstallMode = "overwrite";
    EXPECT_EQ(folders->GetSummary(), "\r\nOverwrite  folder \"A\", with 2 template(s) :\r\na\r\nb"
                                     "\r\nInstall folder \"B\", with 1 template(s) :\r\nc");
    EXPECT_EQ(folders->GetLog(), "");
    folders->Folder(0).Status = "s0";
    folders->Folder(2).Template(0).Status = "s2";
    EXPECT_EQ(folders->GetLog(), "s0\r\ns2");
    testing::RecordingTree tree;
    folders->AddToTree(tree);
    EXPECT_EQ(tree.Paths(), (std::vector<std::string>{"(main)", "A", "A/a", "A/b", "B", "B/c"}));
}

TEST(TemplateFolders, ReleaseReplaced) {
    auto folders = Collection({"(main):", "A:ab"});
    folders->Folder(1).AddTemplate("a", "x", true);
    EXPECT_EQ(folders->Folder(1).Replaced().size(), 1u);
    folders->ReleaseReplaced();
    EXPECT_TRUE(folders->Folder(1).Replaced().empty());
}

} // namespace
} // namespace zz

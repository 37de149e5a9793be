#include "model/template_errors.h"
#include "model/template_folder.h"
#include "platform/error.h"

#include "../support/error_of.h"
#include "../support/recording_sinks.h"
#include "../support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace zz {
namespace {

std::vector<std::string> Names(const TOVTemplateFolder& folder) {
    std::vector<std::string> names;
    for (const auto& item : folder.Templates())
        names.push_back(item->Name);
    return names;
}

std::vector<int> Positions(const TOVTemplateFolder& folder) {
    std::vector<int> positions;
    for (const auto& item : folder.Templates())
        positions.push_back(item->Position);
    return positions;
}

// A folder holding templates named by the letters of names, each with its letter as text.
std::unique_ptr<TOVTemplateFolder> FolderOf(std::string_view names, std::string name = "Forms") {
    auto folder = std::make_unique<TOVTemplateFolder>("", false, 1, "1_" + name);
    for (char c : names)
        folder->AddTemplate(std::string(1, c), std::string(1, c), false);
    return folder;
}

using testing::ExpectError;

TEST(TemplateFolder, NamedAfterItsDirectory) {
    struct Case {
        const char* parent;
        bool isMain;
        const char* dirName;
        const char* name;
        bool main;
        bool isProtected;
        const char* parentDirectory;
    } cases[] = {
        {"/t", false, "3_Forms", "Forms", false, false, "/t/"},
        {"/t/", false, "13_Forms", "13_Forms", false, false, "/t/"},
        {"", false, "__Keep", "__Keep", false, true, ""},
        {"/t", false, "", "(main)", true, false, "/t/"},
        {"/t", true, "1_Forms", "(main)", true, false, "/t/"},
        {"/t", false, "sub\\2_Deep\\", "Deep", false, false, "/t/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dirName);
        TOVTemplateFolder folder(c.parent, c.isMain, 4, c.dirName);
        EXPECT_EQ(folder.Name, c.name);
        EXPECT_EQ(folder.IsMain, c.main);
        EXPECT_EQ(folder.IsNotMain(), !c.main);
        EXPECT_EQ(folder.IsProtected, c.isProtected);
        EXPECT_EQ(folder.ParentDirectory, c.parentDirectory);
        EXPECT_EQ(folder.DiskDirName, c.dirName);
        EXPECT_EQ(folder.Position, 4);
    }
}

TEST(TemplateFolder, SeventhTemplateFailsButReplacingOneOfSixKeepsItsIndex) {
    auto folder = FolderOf("abcdef");
    ExpectError<OVExceptionTooManyTemplatesInFolder>(
        [&] { folder->AddTemplate("g", "g", true); },
        "Unable to add template to folder because there is a maximum of 6 templates per folder.");
    EXPECT_EQ(folder->TemplateCount(), 6);

    TOVTemplate* old = folder->Templates()[2].get();
    TOVTemplate& replacement = folder->AddTemplate("C", "new text", true);
    EXPECT_EQ(folder->Templates()[2].get(), &replacement);
    EXPECT_EQ(Names(*folder), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
    EXPECT_EQ(replacement.GetData(), "new text");
    EXPECT_EQ(replacement.State, TemplateState::Modified);
    EXPECT_EQ(replacement.Folder, folder.get());
    EXPECT_EQ(replacement.Position, 3);
    // The replaced template lives on until the next renumbering.
    ASSERT_EQ(folder->Replaced().size(), 1u);
    EXPECT_EQ(folder->Replaced()[0].get(), old);
    EXPECT_EQ(old->GetData(), "c");
    folder->Renumber();
    EXPECT_TRUE(folder->Replaced().empty());
}

TEST(TemplateFolder, TakenNameWithoutReplacementFails) {
    auto folder = FolderOf("a");
    ExpectError<OVExceptionTemplateNameAlreadyExists>(
        [&] { folder->AddTemplate("A", "x", false); },
        "Unable to add template \"A\" to folder \"Forms\" because a template with that name "
        "already exists.");
    EXPECT_EQ(folder->Template(0).GetData(), "a");
}

TEST(TemplateFolder, NameIsComparedUnchangedBeforeANewTemplateIsMade) {
    auto folder = FolderOf("a");
    TOVTemplate& item = folder->AddTemplate("1_a.txt", "x", false);
    EXPECT_EQ(item.Name, "a");
    EXPECT_EQ(Positions(*folder), (std::vector<int>{1, 2}));
}

TEST(TemplateFolder, MoveTemplate) {
    struct Case {
        char item, target;
        bool before;
        const char* order;
    } cases[] = {
        {'a', 'c', true, "bac"},  {'a', 'c', false, "bca"}, {'c', 'a', true, "cab"},
        {'c', 'a', false, "acb"}, {'b', 'b', true, "abc"},  {'d', 'a', false, "adbc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((std::string{c.item, c.target}));
        auto folder = FolderOf(c.item == 'd' ? "abcd" : "abc");
        folder->AddTemplate("b", "again", true); // a replaced template is released by the move
        folder->MoveTemplate(*folder->FindTemplateByName({&c.item, 1}),
                             *folder->FindTemplateByName({&c.target, 1}), c.before);
        std::string order;
        for (const auto& name : Names(*folder))
            order += name;
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(Positions(*folder).back(), folder->TemplateCount());
        EXPECT_TRUE(folder->Replaced().empty());
    }
}

TEST(TemplateFolder, MoveOntoAReplacedTemplateMovesNothing) {
    auto folder = FolderOf("abc");
    TOVTemplate* replaced = folder->FindTemplateByName("a");
    folder->AddTemplate("a", "new", true);
    folder->MoveTemplate(*folder->FindTemplateByName("c"), *replaced, true);
    EXPECT_EQ(Names(*folder), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(folder->Replaced().empty());
}

TEST(TemplateFolder, DeleteTemplateRenumbers) {
    auto folder = FolderOf("abc");
    folder->DeleteTemplate(*folder->FindTemplateByName("b"));
    EXPECT_EQ(Names(*folder), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(Positions(*folder), (std::vector<int>{1, 2}));
    folder->ClearTemplates();
    EXPECT_EQ(folder->TemplateCount(), 0);
}

TEST(TemplateFolder, RenameTemplate) {
    auto folder = FolderOf("ab");
    TOVTemplate& a = *folder->FindTemplateByName("a");
    ExpectError<OVExceptionFolderNameInvalid>([&] { folder->RenameTemplate(a, ""); },
                                              "The template name cannot be empty.");
    ExpectError<Exception>([&] { folder->RenameTemplate(a, "B"); },
                           "There is already a template called \"B\".");
    ExpectError<OVExceptionTemplateNameInvalid>([&] { folder->RenameTemplate(a, "x/y"); },
                                                "The template name \"x/y\" cannot contain \"\\\" "
                                                "or \"/\".");
    EXPECT_EQ(a.Name, "a");
    a.FileName = "1_a.txt";
    a.State = TemplateState::OnDisk;
    folder->RenameTemplate(a, "A");
    EXPECT_EQ(a.Name, "A");
    EXPECT_EQ(a.FileName, "1_a.txt");
    EXPECT_EQ(a.State, TemplateState::OnDisk);
}

TEST(TemplateFolder, SetNameLoadsAndMarksEveryTemplate) {
    testing::TempDir dir;
    dir.MakeDir("1_Old");
    dir.WriteFile("1_Old/1_A.txt", "text a");
    dir.WriteFile("1_Old/2_B.txt", "text b");
    TOVTemplateFolder folder(dir.Path(), false, 1, "1_Old");
    folder.AppendTemplate(std::make_unique<TOVTemplate>(&folder, 1, "1_A.txt"));
    folder.AppendTemplate(std::make_unique<TOVTemplate>(&folder, 2, "2_B.txt"));
    folder.SetName("New");
    EXPECT_EQ(folder.Name, "New");
    for (const auto& item : folder.Templates()) {
        EXPECT_EQ(item->State, TemplateState::Modified);
        EXPECT_EQ(item->FileName, "");
    }
    EXPECT_EQ(folder.Template(0).LoadedData(), "text a");
    EXPECT_EQ(folder.Template(1).LoadedData(), "text b");
}

TEST(TemplateFolder, SetNameWithAnUnreadableTemplateChangesNothing) {
    testing::TempDir dir;
    TOVTemplateFolder folder(dir.Path(), false, 1, "1_Old");
    folder.AppendTemplate(std::make_unique<TOVTemplate>(&folder, 1, "1_Gone.txt"));
    EXPECT_THROW(folder.SetName("New"), Exception);
    EXPECT_EQ(folder.Name, "Old");
    EXPECT_EQ(folder.Template(0).FileName, "1_Gone.txt");
    EXPECT_EQ(folder.Template(0).State, TemplateState::OnDisk);
}

TEST(TemplateFolder, IsOverwriteAndDirName) {
    struct Case {
        const char* mode;
        bool overwrite;
    } cases[] = {{"overwrite", true},
                 {"prompt_overwrite_x", true},
                 {"Overwrite", false},
                 {"", false},
                 {"prompt", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        TOVTemplateFolder folder("", false, 1, "x");
        folder.InstallMode = c.mode;
        EXPECT_EQ(folder.IsOverwrite(), c.overwrite);
    }
    TOVTemplateFolder main("/t", true, 0, "");
    TOVTemplateFolder other("/t", false, 3, "1_Forms");
    TOVTemplateFolder bare("", false, 3, "1_Forms");
    EXPECT_EQ(main.GetDirName(), "");
    EXPECT_EQ(main.GetFullPath(), "/t/");
    EXPECT_EQ(other.GetDirName(), "3_Forms");
    EXPECT_EQ(other.GetFullPath(), "/t/3_Forms");
    EXPECT_EQ(bare.GetFullPath(), "3_Forms");
    for (const char* bad : {"..\\x", "../x", "a/b"}) {
        SCOPED_TRACE(bad);
        other.Name = bad;
        ExpectError<OVExceptionFolderNameInvalid>([&] { other.GetFullPath(); },
                                                  std::string("The folder name \"") + bad +
                                                      "\" cannot contain \"\\\" or \"/\".");
    }
}

TEST(TemplateFolder, CopyTemplate) {
    auto source = FolderOf("a", "Source");
    source->Template(0).Highlighted = true;
    source->Template(0).FileName = "1_a.txt";
    auto target = FolderOf("b", "Target");
    TOVTemplate& copy = target->CopyTemplate(source->Template(0), std::nullopt, false);
    EXPECT_EQ(copy.Name, "a");
    EXPECT_TRUE(copy.Highlighted);
    EXPECT_EQ(copy.FileName, "");
    EXPECT_EQ(copy.State, TemplateState::New);
    EXPECT_EQ(copy.Folder, target.get());
    TOVTemplate& renamed = target->CopyTemplate(source->Template(0), "c", false);
    EXPECT_EQ(renamed.Name, "c");
    EXPECT_THROW(target->CopyTemplate(source->Template(0), std::nullopt, false),
                 OVExceptionTemplateNameAlreadyExists);
    ExpectError<OVExceptionTemplateNameInvalid>(
        [&] { target->CopyTemplate(source->Template(0), "", false); },
        "You cannot have an empty template name.");
    ExpectError<OVExceptionTemplateNameInvalid>(
        [&] { target->CopyTemplate(source->Template(0), "..\\..\\x", false); },
        "The template name \"..\\..\\x\" cannot contain \"\\\" or \"/\".");
    EXPECT_EQ(Names(*target), (std::vector<std::string>{"b", "a", "c"}));
}

TEST(TemplateFolder, AddTemplateFromFileJoinsLinesWithCrLf) {
    struct Case {
        const char* content;
        const char* text;
    } cases[] = {
        {"", ""},
        {"one", "one\r\n"},
        {"one\ntwo\n", "one\r\ntwo\r\n"},
        {"one\r\ntwo", "one\r\ntwo\r\n"},
        {"one\rtwo\n\nthree", "one\r\ntwo\r\n\r\nthree\r\n"},
        {"\r\n\r\n", "\r\n\r\n"},
    };
    testing::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        dir.WriteFile("3_Label.TXT", c.content);
        auto folder = FolderOf("");
        TOVTemplate& item = folder->AddTemplateFromFile(dir / "3_Label.TXT");
        EXPECT_EQ(item.Name, "Label");
        EXPECT_EQ(item.GetData(), c.text);
        EXPECT_EQ(item.State, TemplateState::New);
    }
}

TEST(TemplateFolder, FindTemplateByDataIsExact) {
    auto folder = FolderOf("");
    folder->AddTemplate("one", "Text", false);
    TOVTemplate& two = folder->AddTemplate("two", "text", false);
    EXPECT_EQ(folder->FindTemplateByData("text"), &two);
    EXPECT_EQ(folder->FindTemplateByData("TEXT"), nullptr);
}

TEST(TemplateFolder, GetXml) {
    auto folder = FolderOf("");
    folder->Name = "Form(scanning) & \"co\"";
    folder->InstallMode = "overwrite";
    folder->DesiredPosition = "last";
    folder->AddTemplate("A", "abc", false);
    EXPECT_EQ(folder->GetXml(true),
              "<folder name=\"Form(scanning) &amp; &quot;co&quot;\" installmode=\"overwrite\" "
              "desiredposition=\"last\" readonly=\"FALSE\"><template name=\"A\"><![CDATA[--BEGIN-"
              "MIME-ENCODED-DATA--YWJj]]></template></folder>");
    folder->ReadOnly = true;
    EXPECT_EQ(folder->GetXml(false),
              "<folder name=\"Form(scanning) &amp; &quot;co&quot;\" readonly=\"TRUE\"><template "
              "name=\"A\"><![CDATA[--BEGIN-MIME-ENCODED-DATA--YWJj]]></template></folder>");
    TOVTemplateFolder main("", true, 0, "");
    main.InstallMode = "prompt";
    EXPECT_EQ(main.GetXml(true), "<folder name=\"\" installmode=\"prompt\" desiredposition=\"\" "
                                 "readonly=\"FALSE\"></folder>");
}

TEST(TemplateFolder, Summary) {
    struct Case {
        const char* mode;
        const char* heading;
        const char* names;
        const char* summary;
    } cases[] = {
        {"overwrite", "", "AB", "Overwrite  folder \"Forms\", with 2 template(s) :\r\nA\r\nB"},
        {"overwrites", "", "A", "Install folder \"Forms\", with 1 template(s) :\r\nA"},
        {"", "Templates placed by the user :", "A", "Templates placed by the user :\r\nA"},
        {"overwrite", "Heading", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary);
        auto folder = FolderOf(c.names);
        folder->InstallMode = c.mode;
        folder->SummaryHeading = c.heading;
        EXPECT_EQ(folder->GetSummary(), c.summary);
    }
}

TEST(TemplateFolder, Log) {
    auto folder = FolderOf("abc");
    EXPECT_EQ(folder->GetLog(), "");
    folder->Template(1).Status = "Updated b";
    EXPECT_EQ(folder->GetLog(), "Updated b");
    folder->Status = "Created directory x";
    folder->Template(2).Status = "Added/Moved c";
    EXPECT_EQ(folder->GetLog(), "Created directory x\r\nUpdated b\r\nAdded/Moved c");
}

TEST(TemplateFolder, AddToTreeAndList) {
    auto folder = FolderOf("ab");
    testing::RecordingTree tree;
    folder->AddToTree(tree);
    EXPECT_EQ(tree.Paths(), (std::vector<std::string>{"Forms", "Forms/a", "Forms/b"}));
    EXPECT_EQ(tree.nodes[0]->object, folder.get());
    EXPECT_EQ(folder->TreeNode, tree.IdOf(0));
    EXPECT_EQ(folder->Template(1).TreeNode, tree.IdOf(2));
    testing::RecordingList list;
    folder->AddToList(list);
    EXPECT_EQ(list.texts, (std::vector<std::string>{"a", "b"}));
}

} // namespace
} // namespace zz

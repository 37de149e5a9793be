#include "model/template.h"
#include "model/template_errors.h"
#include "model/template_folder.h"
#include "platform/error.h"

#include "../support/recording_sinks.h"
#include "../support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace zz {
namespace {

TEST(TemplateName, DerivedFromFileName) {
    struct Case {
        const char* fileName;
        const char* name;
    } cases[] = {
        {"1_Labels.TXT", "Labels"},     // digit, underscore, word, extension in capitals
        {"12_Labels.txt", "12_Labels"}, // two leading digits stay
        {"Labels.Txt", "Labels"},
        {"7_Labels", "Labels"},
        {"1_2_Labels.txt", "2_Labels"}, // only one prefix goes
        {"a_Labels.txt", "a_Labels"},
        {"Labels.txt.txt", "Labels.txt"},
        {"Labels.txtx", "Labels.txtx"},
        {"Labels.txt\n", "Labels\n"}, // "$" also stands before a final line break
        {"1_", ""},
        {"\xB2_Caf\xE9.txt", "\xB2_Caf\xE9"}, // a superscript two is no digit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        EXPECT_EQ(TemplateNameFromFileName(c.fileName), c.name);
        TOVTemplate item(nullptr, 1, c.fileName);
        EXPECT_EQ(item.Name, c.name);
        EXPECT_EQ(item.FileName, c.fileName);
        EXPECT_EQ(item.State, TemplateState::OnDisk);
        EXPECT_EQ(item.Status, "");
    }
}

TEST(Template, EmptyNameIsRefused) {
    try {
        TOVTemplate item(nullptr, 1, "");
        FAIL() << "no exception";
    } catch (const OVExceptionTemplateNameInvalid& error) {
        EXPECT_STREQ(error.what(), "You cannot have an empty template name.");
    }
    EXPECT_THROW(TOVTemplate::CreateFromData(nullptr, 1, "text", ""),
                 OVExceptionTemplateNameInvalid);
}

TEST(Template, CreateFromDataDecodesOnlyPrefixedText) {
    struct Case {
        const char* text;
        const char* data;
    } cases[] = {
        {"--BEGIN-MIME-ENCODED-DATA--YWJj", "abc"},
        {"--BEGIN-MIME-ENCODED-DATA--YW\r\nJj", "abc"},
        {"YWJj", "YWJj"},
        {" --BEGIN-MIME-ENCODED-DATA--YWJj", " --BEGIN-MIME-ENCODED-DATA--YWJj"},
        {"--begin-mime-encoded-data--YWJj", "--begin-mime-encoded-data--YWJj"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto item = TOVTemplate::CreateFromData(nullptr, 3, c.text, "2_Name.txt");
        EXPECT_EQ(item->GetData(), c.data);
        EXPECT_EQ(item->Name, "Name");
        EXPECT_EQ(item->FileName, "");
        EXPECT_EQ(item->State, TemplateState::New);
        EXPECT_FALSE(item->Highlighted);
        EXPECT_EQ(item->Position, 3);
    }
}

TEST(Template, CreateCopyTakesNameDataMarkFileNameAndState) {
    TOVTemplateFolder folder("", false, 1, "1_F");
    auto source = TOVTemplate::CreateFromData(&folder, 2, "text", "1_Name.txt");
    source->Highlighted = true;
    source->FileName = "2_Name.txt";
    source->Status = "Updated x";
    auto copy = TOVTemplate::CreateCopy(*source);
    EXPECT_EQ(copy->Name, "Name");
    EXPECT_EQ(copy->GetData(), "text");
    EXPECT_TRUE(copy->Highlighted);
    EXPECT_EQ(copy->FileName, "2_Name.txt");
    EXPECT_EQ(copy->State, TemplateState::New);
    EXPECT_EQ(copy->Folder, nullptr);
    EXPECT_EQ(copy->Status, "");
}

TEST(Template, PathsAndDisplayPath) {
    TOVTemplateFolder main("/data/templates", true, 0, "");
    TOVTemplateFolder other("/data/templates/", false, 2, "5_Forms");
    TOVTemplate inMain(&main, 4, "4_A.txt");
    TOVTemplate inOther(&other, 1, "3_B.txt");
    TOVTemplate alone(nullptr, 1, "C.txt");
    EXPECT_EQ(inMain.GetTargetFileName(), "4_A.txt");
    EXPECT_EQ(inMain.GetDisplayPath(), "A");
    EXPECT_EQ(inOther.GetDisplayPath(), "Forms\\B");
    EXPECT_EQ(alone.GetDisplayPath(), "C");
    EXPECT_EQ(inMain.GetCurrentPath(), "/data/templates/4_A.txt");
    EXPECT_EQ(inOther.GetCurrentPath(), "/data/templates/5_Forms/3_B.txt");
    EXPECT_EQ(inOther.GetTargetPath(), "/data/templates/2_Forms/1_B.txt");
    EXPECT_EQ(inMain.GetTargetPath(), "/data/templates/4_A.txt");
}

TEST(Template, NameWithSeparatorIsRefusedWhereItBecomesAPath) {
    for (const char* name : {"..\\..\\evil", "../evil", "a/b", "\\"}) {
        SCOPED_TRACE(name);
        // Reading keeps the name, so one bad name does not hide the rest of a patch.
        auto item = TOVTemplate::CreateFromData(nullptr, 1, "x", name);
        EXPECT_EQ(item->Name, name);
        try {
            item->GetTargetFileName();
            FAIL() << "no exception";
        } catch (const OVExceptionTemplateNameInvalid& error) {
            EXPECT_EQ(std::string(error.what()), std::string("The template name \"") + name +
                                                     "\" cannot contain \"\\\" or \"/\".");
        }
        EXPECT_THROW(item->GetTargetPath(), OVExceptionTemplateNameInvalid);
    }
}

TEST(Template, GetDataReadsTheFileOnceAndKeepsATextSetOnPurpose) {
    testing::TempDir dir;
    dir.MakeDir("2_Forms");
    dir.WriteFile("2_Forms/1_A.txt", "^XA\r\n%NAME%\r\n^XZ");
    TOVTemplateFolder folder(dir.Path(), false, 2, "2_Forms");
    TOVTemplate item(&folder, 1, "1_A.txt");
    EXPECT_EQ(item.LoadedData(), "");
    EXPECT_EQ(item.GetData(), "^XA\r\n%NAME%\r\n^XZ");
    dir.WriteFile("2_Forms/1_A.txt", "changed");
    EXPECT_EQ(item.GetData(), "^XA\r\n%NAME%\r\n^XZ");
    item.SetData("");
    EXPECT_EQ(item.State, TemplateState::Modified);
    EXPECT_EQ(item.GetData(), "");

    TOVTemplate missing(&folder, 2, "2_Missing.txt");
    EXPECT_THROW(missing.GetData(), Exception);
}

TEST(Template, GetXmlIsPrefixedBase64InCdata) {
    struct Case {
        const char* name;
        std::string data;
        std::string xml;
    } cases[] = {
        {"Plain", "abc",
         "<template name=\"Plain\"><![CDATA[--BEGIN-MIME-ENCODED-DATA--YWJj]]></template>"},
        {"A&B \"<x>\"", "",
         "<template name=\"A&amp;B &quot;&lt;x&gt;&quot;\"><![CDATA[--BEGIN-MIME-ENCODED-DATA--]]>"
         "</template>"},
        // 58 bytes: one full line of 76 characters, CR LF, then the last byte.
        {"Long", std::string(58, 'a'),
         "<template name=\"Long\"><![CDATA[--BEGIN-MIME-ENCODED-DATA--"
         "YWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFh\r\n"
         "YQ==]]></template>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = TOVTemplate::CreateFromText(nullptr, 1, c.data, c.name);
        EXPECT_EQ(item->GetXml(), c.xml);
    }
}

TEST(Template, AddToTreeAndList) {
    testing::RecordingTree tree;
    TOVTemplateFolder folder("", false, 1, "1_Forms");
    folder.TreeNode = tree.AddNode(kTreeRoot, "Forms", &folder);
    TOVTemplate& item = folder.AddTemplate("Label", "x", false);
    item.AddToTree(tree);
    EXPECT_EQ(tree.Paths(), (std::vector<std::string>{"Forms", "Forms/Label"}));
    EXPECT_EQ(item.TreeNode, tree.IdOf(1));
    EXPECT_EQ(tree.nodes[1]->object, &item);

    testing::RecordingList list;
    item.AddToList(list);
    ASSERT_EQ(list.texts, (std::vector<std::string>{"Label"}));
    EXPECT_EQ(list.objects[0], &item);
}

} // namespace
} // namespace zz

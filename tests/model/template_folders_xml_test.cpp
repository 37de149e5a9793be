#include "model/template_errors.h"
#include "model/template_folders.h"

#include "../support/scripted_dialogs.h"
#include "../support/template_layout.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

namespace zz {
namespace {

using testing::ScriptedDialogs;

constexpr const char* kCaption = "Orvento Patch Program";

// Expects the parse error box with message after "Unable to parse xml : ".
void ExpectParseError(ScriptedDialogs& dialogs, const std::string& message) {
    dialogs.Expect(ScriptedDialogs::Message{"Unable to parse xml : " + message, kCaption,
                                            DialogIcon::Warning, DialogButtons::Ok, true,
                                            DialogAnswer::Ok});
}

std::string Layout(const TOVTemplateFolders& folders) {
    return testing::TemplateLayout(folders, true);
}

std::string Template(const char* name, const char* base64) {
    return std::string("<template name=\"") + name + "\"><![CDATA[--BEGIN-MIME-ENCODED-DATA--" +
           base64 + "]]></template>";
}

TEST(TemplateFoldersXml, GetXmlByteForByte) {
    TOVTemplateFolders folders;
    folders.DeleteAllBeforeUpdate = true;
    TOVTemplateFolder& main = folders.CreateFolder("", true);
    main.AddTemplate("M", "abc", false);
    TOVTemplateFolder& forms = folders.AddFolder("Form(scanning)", false);
    forms.InstallMode = "overwrite";
    forms.DesiredPosition = "last";
    forms.AddTemplate("A<1>", "", false);
    forms.AddTemplate("B", "ab", false);
    const std::string prompt = "<folder name=\"\" installmode=\"prompt\" desiredposition=\"\" "
                               "readonly=\"FALSE\"></folder>";

    EXPECT_EQ(folders.GetXml(true, prompt, ""),
              "<template_folders deleteallbeforeupdate=\"TRUE\">"
              "<folder name=\"\" installmode=\"\" desiredposition=\"\" readonly=\"FALSE\">" +
                  Template("M", "YWJj") +
                  "</folder>"
                  "<folder name=\"Form(scanning)\" installmode=\"overwrite\" "
                  "desiredposition=\"last\" readonly=\"FALSE\">" +
                  Template("A&lt;1&gt;", "") + Template("B", "YWI=") + "</folder>" + prompt +
                  "</template_folders>");

    folders.DeleteAllBeforeUpdate = false;
    EXPECT_EQ(folders.GetXml(false, "", "Backup by ZIZoduz on 3 Mar 2024 at 10:00:00 <&>"),
              "<template_folders deleteallbeforeupdate=\"FALSE\">"
              "<comment>Backup by ZIZoduz on 3 Mar 2024 at 10:00:00 &lt;&amp;&gt;</comment>"
              "<folder name=\"\" readonly=\"FALSE\">" +
                  Template("M", "YWJj") +
                  "</folder>"
                  "<folder name=\"Form(scanning)\" readonly=\"FALSE\">" +
                  Template("A&lt;1&gt;", "") + Template("B", "YWI=") +
                  "</folder></template_folders>");
    EXPECT_EQ(TOVTemplateFolders().GetXml(true, "", ""),
              "<template_folders deleteallbeforeupdate=\"FALSE\"></template_folders>");
}

TEST(TemplateFoldersXml, ReadsFoldersTemplatesAndAttributes) {
    ScriptedDialogs dialogs;
    auto folders = TOVTemplateFolders::CreateFromXml(
        "<?xml version=\"1.0\"?>\r\n<template_folders deleteallbeforeupdate=\"yes\">"
        "<comment>ignored</comment>"
        "<folder name=\"Forms\" installmode=\"overwrite\" desiredposition=\"2\" readonly=\"1\">" +
            Template("1_A.TXT", "YWJj") +
            "<template name=\"Plain\"><![CDATA[^XA\r\n^XZ]]></template></folder>"
            "<folder name=\"\" installmode=\"prompt\"><template name=\"P\"></template></folder>"
            "</template_folders>",
        dialogs);
    EXPECT_EQ(Layout(*folders), "Forms:A=abc,Plain=^XA\r\n^XZ|(main):P=");
    EXPECT_TRUE(folders->DeleteAllBeforeUpdate);
    const TOVTemplateFolder& forms = folders->Folder(0);
    EXPECT_EQ(forms.InstallMode, "overwrite");
    EXPECT_EQ(forms.DesiredPosition, "2");
    EXPECT_TRUE(forms.ReadOnly);
    EXPECT_FALSE(forms.IsMain);
    EXPECT_EQ(forms.Position, 1);
    EXPECT_EQ(forms.DiskDirName, "");
    EXPECT_EQ(forms.ParentDirectory, "");
    const TOVTemplateFolder& prompt = folders->Folder(1);
    EXPECT_TRUE(prompt.IsMain);
    EXPECT_EQ(prompt.InstallMode, "prompt");
    EXPECT_EQ(prompt.DesiredPosition, "");
    EXPECT_FALSE(prompt.ReadOnly);
    EXPECT_EQ(prompt.Position, 2);
    EXPECT_EQ(forms.Template(0).State, TemplateState::New);
}

TEST(TemplateFoldersXml, FlagSpellings) {
    struct Case {
        const char* attribute;
        bool value;
    } cases[] = {
        {"", false},
        {" deleteallbeforeupdate=\"TRUE\"", true},
        {" deleteallbeforeupdate=\"true\"", true},
        {" deleteallbeforeupdate=\"Yes\"", true},
        {" deleteallbeforeupdate=\"1\"", true},
        {" deleteallbeforeupdate=\"untrue\"", true},
        {" DeleteAllBeforeUpdate=\"TRUE\"", true},
        {" deleteallbeforeupdate=\"FALSE\"", false},
        {" deleteallbeforeupdate=\"0\"", false},
        {" deleteallbeforeupdate=\"\"", false},
        {" deleteallbeforeupdate=\"11\"", false},
        {" deleteallbeforeupdate=\"y\"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attribute);
        ScriptedDialogs dialogs;
        std::string readOnly = c.attribute;
        if (!readOnly.empty())
            readOnly.replace(1, 21, "readonly");
        auto folders = TOVTemplateFolders::CreateFromXml(std::string("<template_folders") +
                                                             c.attribute + "><folder name=\"F\"" +
                                                             readOnly + "/></template_folders>",
                                                         dialogs);
        EXPECT_EQ(folders->DeleteAllBeforeUpdate, c.value);
        ASSERT_EQ(folders->FolderCount(), 1);
        EXPECT_EQ(folders->Folder(0).ReadOnly, c.value);
    }
}

TEST(TemplateFoldersXml, OddDocumentsAreReadByTheRules) {
    struct Case {
        const char* name;
        std::string xml;
        const char* layout;
        const char* error; // nullptr: no message box
    } cases[] = {
        {"unknown elements are walked",
         "<template_folders><group><folder name=\"F\"><extra>" + Template("T", "YQ==") +
             "</extra></folder></group><Folder name=\"G\"/></template_folders>",
         "F:T=a", nullptr},
        {"nested folders",
         "<template_folders><folder name=\"A\"><folder name=\"B\">" + Template("x", "eA==") +
             "</folder>" + Template("y", "eQ==") + "</folder></template_folders>",
         "A:|B:x=x,y=y", nullptr},
        {"template before any folder",
         "<template_folders>" + Template("T", "") + "<folder name=\"F\"/></template_folders>", "",
         "The template \"T\" is not in a folder."},
        {"wrong root keeps what was read",
         "<folders><folder name=\"F\">" + Template("T", "YQ==") + "</folder></folders>", "F:T=a",
         "Invalid xml structure"},
        {"not xml", "just text", "", "Invalid xml structure"},
        {"empty text", "", "", "Invalid xml structure"},
        {"empty template name",
         "<template_folders><folder name=\"F\">" + Template("A", "") + Template("", "") +
             Template("B", "") + "</folder></template_folders>",
         "F:A=", "You cannot have an empty template name."},
        {"seventh template",
         "<template_folders><folder name=\"F\">" + Template("1", "") + Template("2", "") +
             Template("3", "") + Template("4", "") + Template("5", "") + Template("6", "") +
             Template("7", "") + "</folder></template_folders>",
         "F:1=,2=,3=,4=,5=,6=",
         "Unable to add template to folder because there is a maximum of 6 templates per folder."},
        {"same name twice: the later text, decoded",
         "<template_folders><folder name=\"F\">" + Template("A", "YQ==") + Template("a", "Yg==") +
             "</folder></template_folders>",
         "F:A=b", nullptr},
        {"hostile names are kept for the placing to refuse",
         "<template_folders><folder name=\"..\\..\\Windows\">" +
             Template("../../etc/passwd", "YQ==") + "</folder></template_folders>",
         "..\\..\\Windows:../../etc/passwd=a", nullptr},
        {"entities and character references",
         "<template_folders><folder name=\"A&amp;B&#233;\"><template name=\"&lt;t&gt;\">"
         "x &amp; y</template></folder></template_folders>",
         "A&B\xE9:<t>=x & y", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDialogs dialogs;
        if (c.error)
            ExpectParseError(dialogs, c.error);
        auto folders = TOVTemplateFolders::CreateFromXml(c.xml, dialogs);
        EXPECT_EQ(Layout(*folders), c.layout);
        EXPECT_TRUE(dialogs.Done());
    }
}

TEST(TemplateFoldersXml, DeepNestingDoesNotExhaustTheStack) {
    std::string xml = "<template_folders>";
    for (int i = 0; i < 100000; i++)
        xml += "<x>";
    xml += "<folder name=\"Deep\"/></template_folders>";
    ScriptedDialogs dialogs;
    auto folders = TOVTemplateFolders::CreateFromXml(xml, dialogs);
    ASSERT_EQ(folders->FolderCount(), 1);
    EXPECT_EQ(folders->Folder(0).Name, "Deep");
}

TEST(TemplateFoldersXml, RoundTripKeepsEveryByte) {
    std::string allBytes;
    for (int i = 0; i < 256; i++)
        allBytes += char(i);
    TOVTemplateFolders folders;
    folders.DeleteAllBeforeUpdate = true;
    folders.CreateFolder("", true).AddTemplate("Main", "plain text\r\n", false);
    TOVTemplateFolder& odd = folders.AddFolder("Odd \"<&>\" \x01\t\xE9\xFF name", false);
    odd.InstallMode = "over\"write\" <x>";
    odd.DesiredPosition = "&last;";
    odd.ReadOnly = true;
    odd.AddTemplate("]]> & \" \r\n \x7F", allBytes, false);
    // A text that begins like encoded data must come back as it was, not decoded twice.
    odd.AddTemplate("Prefixed", "--BEGIN-MIME-ENCODED-DATA--YWJj", false);
    odd.AddTemplate("Empty", "", false);

    for (bool install : {true, false}) {
        SCOPED_TRACE(install);
        std::string first = folders.GetXml(install, "", "comment ]]> <&>");
        ScriptedDialogs dialogs;
        auto read = TOVTemplateFolders::CreateFromXml(first, dialogs);
        EXPECT_EQ(read->GetXml(install, "", "comment ]]> <&>"), first);
        const TOVTemplateFolder& readOdd = read->Folder(1);
        EXPECT_EQ(readOdd.Name, odd.Name);
        EXPECT_EQ(readOdd.Template(0).Name, odd.Template(0).Name);
        EXPECT_EQ(readOdd.Template(0).LoadedData(), allBytes);
        EXPECT_EQ(readOdd.Template(1).LoadedData(), "--BEGIN-MIME-ENCODED-DATA--YWJj");
        if (install) {
            EXPECT_EQ(readOdd.InstallMode, odd.InstallMode);
            EXPECT_EQ(readOdd.DesiredPosition, odd.DesiredPosition);
        }
    }
}

TEST(TemplateFoldersXml, PrefixedTextSurvivesPlacing) {
    ScriptedDialogs dialogs;
    auto patch = TOVTemplateFolders::CreateFromXml(
        "<template_folders><folder name=\"F\">" +
            Template("T", "LS1CRUdJTi1NSU1FLUVOQ09ERUQtREFUQS0tWVdKag==") +
            "</folder></template_folders>",
        dialogs);
    TOVTemplateFolders disk;
    disk.CreateFolder("", true);
    TOVTemplate& placed = disk.PlaceTemplate(patch->Folder(0).Template(0), false);
    EXPECT_EQ(placed.GetData(), "--BEGIN-MIME-ENCODED-DATA--YWJj");
}

TEST(TemplateFoldersXml, ScriptedDialogsReportAnUnexpectedPrompt) {
    ScriptedDialogs dialogs;
    EXPECT_NONFATAL_FAILURE(TOVTemplateFolders::CreateFromXml("<wrong/>", dialogs),
                            "unexpected message box");
}

} // namespace
} // namespace zz

#include "../support/temp_dir.h"
#include "frame/xml_document.h"
#include "model/managed_file.h"
#include "model/patch_document.h"
#include "model/scripts.h"
#include "model/template_folders.h"
#include "platform/error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zz {
namespace {

using testing::TempDir;
using testing::WriteBytes;

const std::string kDeclaration = "<?xml version=\"1.0\"?>\r\n";
const std::string kEmptyPromptFolder =
    "<folder name=\"\" installmode=\"prompt\" desiredposition=\"\" readonly=\"FALSE\"></folder>";

std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& error) {
        return error.what();
    }
    return "(no error)";
}

std::string TemplateElement(const std::string& name, const std::string& base64) {
    return "<template name=\"" + name + "\"><![CDATA[--BEGIN-MIME-ENCODED-DATA--" + base64 +
           "]]></template>";
}

std::string FileElement(const std::string& name, const std::string& overwrite, bool registered,
                        const std::string& base64) {
    return "<file  name=\"" + name + "\" overwrite=\"" + overwrite + "\" register=\"" +
           (registered ? "TRUE" : "FALSE") + "\" ><data><![CDATA[" + base64 + "]]></data></file>";
}

// The builder's state: its collections and the content that points at them.
class PatchDocument : public ::testing::Test {
protected:
    TempDir dir_;
    TOVTemplateFolders folders_;
    std::unique_ptr<TOVTemplateFolder> prompt_ = CreatePromptFolder();
    TOVScripts scripts_;
    PatchContent content_;

    void SetUp() override {
        content_.folders = &folders_;
        content_.promptFolder = prompt_.get();
        content_.scripts = &scripts_;
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        WriteBytes((dir_ / name), bytes);
        return (dir_ / name);
    }
};

TEST_F(PatchDocument, ReadmeAndOneTemplateFolder) {
    content_.ShowReadme = true;
    content_.updateTemplates = true;
    content_.readme = "Welcome\r\nto the patch";
    TOVTemplateFolder& folder = folders_.CreateFolder("Forms", false);
    folder.InstallMode = "overwrite";
    folder.DesiredPosition = "last";
    folder.AddTemplate("A", "abc", false);
    folder.AddTemplate("B", "ab", false);

    EXPECT_EQ(WritePatchDocument(content_),
              "<?xml version=\"1.0\"?>\r\n"
              "<orvento updateovdata=\"FALSE\" updatescripts=\"FALSE\" updatetemplates=\"TRUE\" "
              "showreadme=\"TRUE\" updateclient=\"FALSE\" updateshortcuts=\"FALSE\" >"
              "<readme><![CDATA[Welcome\r\nto the patch]]></readme>"
              "<template_folders deleteallbeforeupdate=\"FALSE\">"
              "<folder name=\"Forms\" installmode=\"overwrite\" desiredposition=\"last\" "
              "readonly=\"FALSE\">"
              "<template name=\"A\"><![CDATA[--BEGIN-MIME-ENCODED-DATA--YWJj]]></template>"
              "<template name=\"B\"><![CDATA[--BEGIN-MIME-ENCODED-DATA--YWI=]]></template>"
              "</folder>"
              "<folder name=\"\" installmode=\"prompt\" desiredposition=\"\" readonly=\"FALSE\">"
              "</folder>"
              "</template_folders>"
              "</orvento>");
}

TEST_F(PatchDocument, FlagCombinations) {
    content_.readme = "Hi";
    content_.ovmainIni = "[Orvento]\r\nA=1";
    content_.shortcuts = "a,b";
    const std::string readme = "<readme><![CDATA[Hi]]></readme>";
    const std::string ovdata =
        "<ovdata><ovmainini><![CDATA[[Orvento]\r\nA=1]]></ovmainini></ovdata>";
    const std::string templates = "<template_folders deleteallbeforeupdate=\"FALSE\">" +
                                  kEmptyPromptFolder + "</template_folders>";
    const std::string scripts = "<scripts></scripts><scriptlib replaceall=\"FALSE\"></scriptlib>";
    const std::string client = "<client></client>";
    const std::string shortcuts = "<shortcuts><add>a,b</add></shortcuts>";
    const struct {
        bool ovdata, scripts, templates, readme, client, shortcuts;
        std::string document;
    } cases[] = {
        {true, false, false, false, false, false,
         "<orvento updateovdata=\"TRUE\" updatescripts=\"FALSE\" updatetemplates=\"FALSE\" "
         "showreadme=\"FALSE\" updateclient=\"FALSE\" updateshortcuts=\"FALSE\" >" +
             ovdata + "</orvento>"},
        {false, true, false, false, false, false,
         "<orvento updateovdata=\"FALSE\" updatescripts=\"TRUE\" updatetemplates=\"FALSE\" "
         "showreadme=\"FALSE\" updateclient=\"FALSE\" updateshortcuts=\"FALSE\" >" +
             scripts + "</orvento>"},
        {false, false, true, false, false, false,
         "<orvento updateovdata=\"FALSE\" updatescripts=\"FALSE\" updatetemplates=\"TRUE\" "
         "showreadme=\"FALSE\" updateclient=\"FALSE\" updateshortcuts=\"FALSE\" >" +
             templates + "</orvento>"},
        {false, false, false, false, true, false,
         "<orvento updateovdata=\"FALSE\" updatescripts=\"FALSE\" updatetemplates=\"FALSE\" "
         "showreadme=\"FALSE\" updateclient=\"TRUE\" updateshortcuts=\"FALSE\" >" +
             client + "</orvento>"},
        {false, false, false, false, false, true,
         "<orvento updateovdata=\"FALSE\" updatescripts=\"FALSE\" updatetemplates=\"FALSE\" "
         "showreadme=\"FALSE\" updateclient=\"FALSE\" updateshortcuts=\"TRUE\" >" +
             shortcuts + "</orvento>"},
        {false, false, false, true, false, true,
         "<orvento updateovdata=\"FALSE\" updatescripts=\"FALSE\" updatetemplates=\"FALSE\" "
         "showreadme=\"TRUE\" updateclient=\"FALSE\" updateshortcuts=\"TRUE\" >" +
             readme + shortcuts + "</orvento>"},
        {true, false, true, true, false, false,
         "<orvento updateovdata=\"TRUE\" updatescripts=\"FALSE\" updatetemplates=\"TRUE\" "
         "showreadme=\"TRUE\" updateclient=\"FALSE\" updateshortcuts=\"FALSE\" >" +
             readme + ovdata + templates + "</orvento>"},
        {true, true, true, true, true, true,
         "<orvento updateovdata=\"TRUE\" updatescripts=\"TRUE\" updatetemplates=\"TRUE\" "
         "showreadme=\"TRUE\" updateclient=\"TRUE\" updateshortcuts=\"TRUE\" >" +
             readme + ovdata + templates + scripts + client + shortcuts + "</orvento>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        content_.updateOVDATA = c.ovdata;
        content_.updateScripts = c.scripts;
        content_.updateTemplates = c.templates;
        content_.ShowReadme = c.readme;
        content_.updateclient = c.client;
        content_.updateshortcuts = c.shortcuts;
        EXPECT_EQ(WritePatchDocument(content_), kDeclaration + c.document);
    }
}

TEST_F(PatchDocument, NothingToDoWithoutAnInstallStep) {
    bool asked = false;
    content_.DeleteAllTemplates = true;
    content_.confirmDeleteAllTemplates = [&asked] { asked = true; };
    content_.clientFiles = {(dir_ / "missing.dll")};
    for (const bool readme : {false, true}) {
        SCOPED_TRACE(readme);
        content_.ShowReadme = readme;
        EXPECT_EQ(ErrorOf([&] { WritePatchDocument(content_); }), "Nothing to do!");
    }
    EXPECT_FALSE(asked);
}

TEST_F(PatchDocument, EmptyScriptsAndLibraryKeepReplaceAll) {
    content_.updateScripts = true;
    content_.deletelibraryfirst = true;
    EXPECT_EQ(WritePatchDocument(content_),
              kDeclaration +
                  "<orvento updateovdata=\"FALSE\" updatescripts=\"TRUE\" "
                  "updatetemplates=\"FALSE\" showreadme=\"FALSE\" updateclient=\"FALSE\" "
                  "updateshortcuts=\"FALSE\" ><scripts></scripts>"
                  "<scriptlib replaceall=\"TRUE\"></scriptlib></orvento>");
    content_.scripts = nullptr;
    content_.deletelibraryfirst = false;
    EXPECT_EQ(WritePatchDocument(content_),
              kDeclaration +
                  "<orvento updateovdata=\"FALSE\" updatescripts=\"TRUE\" "
                  "updatetemplates=\"FALSE\" showreadme=\"FALSE\" updateclient=\"FALSE\" "
                  "updateshortcuts=\"FALSE\" ><scripts></scripts>"
                  "<scriptlib replaceall=\"FALSE\"></scriptlib></orvento>");
}

TEST_F(PatchDocument, ScriptsThenLibraryFilesInTreeOrder) {
    content_.updateScripts = true;
    scripts_.AddFromFile(Write("calc.tcl.enc", "abc"));
    std::filesystem::create_directories((dir_ / "lib/sub"));
    auto top = TWFFile::CreateFromFile(Write("lib/top.tcl", "xyz"), "");
    auto deep = TWFFile::CreateFromFile(Write("lib/sub/deep.tcl", "lib"), "sub");
    top->SetOverwrite(kOverwriteAlways);
    deep->SetOverwrite(kOverwriteAlways);
    content_.libraryFiles = {deep.get(), top.get()};

    EXPECT_EQ(WritePatchDocument(content_),
              kDeclaration +
                  "<orvento updateovdata=\"FALSE\" updatescripts=\"TRUE\" "
                  "updatetemplates=\"FALSE\" showreadme=\"FALSE\" updateclient=\"FALSE\" "
                  "updateshortcuts=\"FALSE\" >"
                  "<scripts><script  name=\"calc\" overwrite=\"if_exists\" register=\"FALSE\" >"
                  "<data><![CDATA[YWJj]]></data></script></scripts>"
                  "<scriptlib replaceall=\"FALSE\">" +
                  FileElement("sub\\deep.tcl", "always", false, "bGli") +
                  FileElement("top.tcl", "always", false, "eHl6") + "</scriptlib></orvento>");
}

TEST_F(PatchDocument, TemplatesEndWithThePromptFolder) {
    content_.updateTemplates = true;
    content_.folders = nullptr;
    content_.promptFolder = nullptr;
    const std::string head = kDeclaration +
                             "<orvento updateovdata=\"FALSE\" updatescripts=\"FALSE\" "
                             "updatetemplates=\"TRUE\" showreadme=\"FALSE\" updateclient=\"FALSE\" "
                             "updateshortcuts=\"FALSE\" >";
    EXPECT_EQ(WritePatchDocument(content_),
              head + "<template_folders deleteallbeforeupdate=\"FALSE\">" + kEmptyPromptFolder +
                  "</template_folders></orvento>");

    content_.folders = &folders_;
    content_.promptFolder = prompt_.get();
    folders_.CreateFolder("", true).AddTemplate("M", "a", false);
    TOVTemplateFolder& second = folders_.CreateFolder("Labels", false);
    second.InstallMode = "overwrite";
    second.DesiredPosition = "2";
    prompt_->AddTemplate("P<1>", "ab", false);
    prompt_->AddTemplate("Q", "abc", false);
    EXPECT_EQ(WritePatchDocument(content_),
              head +
                  "<template_folders deleteallbeforeupdate=\"FALSE\">"
                  "<folder name=\"\" installmode=\"\" desiredposition=\"\" readonly=\"FALSE\">" +
                  TemplateElement("M", "YQ==") +
                  "</folder>"
                  "<folder name=\"Labels\" installmode=\"overwrite\" desiredposition=\"2\" "
                  "readonly=\"FALSE\"></folder>"
                  "<folder name=\"\" installmode=\"prompt\" desiredposition=\"\" "
                  "readonly=\"FALSE\">" +
                  TemplateElement("P&lt;1&gt;", "YWI=") + TemplateElement("Q", "YWJj") +
                  "</folder></template_folders></orvento>");
}

TEST_F(PatchDocument, DeleteAllTemplatesIsConfirmedAndCopied) {
    content_.updateTemplates = true;
    content_.DeleteAllTemplates = true;
    int asked = 0;
    content_.confirmDeleteAllTemplates = [&asked] { ++asked; };
    const std::string document = WritePatchDocument(content_);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(folders_.DeleteAllBeforeUpdate);
    EXPECT_NE(document.find("<template_folders deleteallbeforeupdate=\"TRUE\">"),
              std::string::npos);

    // a refusal stops the writer with the callback's own error
    content_.confirmDeleteAllTemplates = [] { throw Exception("cancelled"); };
    EXPECT_EQ(ErrorOf([&] { WritePatchDocument(content_); }), "cancelled");

    // not asked while the templates are not written, nor without the delete-all box
    content_.confirmDeleteAllTemplates = [&asked] { ++asked; };
    content_.updateTemplates = false;
    content_.updateOVDATA = true;
    WritePatchDocument(content_);
    content_.updateTemplates = true;
    content_.DeleteAllTemplates = false;
    WritePatchDocument(content_);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(folders_.DeleteAllBeforeUpdate);
}

TEST_F(PatchDocument, ClientFilesRegisterOnlyTheThreeComponents) {
    std::filesystem::create_directories((dir_ / "bin"));
    const struct {
        std::string file;
        bool registered;
    } cases[] = {
        {"ovutil.dll", true},      {"OVUTIL.DLL", true},      {"Orvento.Ocx", true},
        {"bin/ve_dido.dll", true}, {"ovutil.dll.bak", false}, {"my_ovutil.dll", false},
        {"ovutil.exe", false},     {"bin/other.dll", false},
    };
    content_.updateclient = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(IsRegisteredClientFile((dir_ / c.file)), c.registered);
        content_.clientFiles = {Write(c.file, "dll"), Write("plain.txt", "a")};
        const std::string name = std::filesystem::path(c.file).filename().string();
        EXPECT_EQ(WritePatchDocument(content_),
                  kDeclaration +
                      "<orvento updateovdata=\"FALSE\" updatescripts=\"FALSE\" "
                      "updatetemplates=\"FALSE\" showreadme=\"FALSE\" updateclient=\"TRUE\" "
                      "updateshortcuts=\"FALSE\" ><client>" +
                      FileElement("%CLIENTDIR%\\" + name, "always", c.registered, "ZGxs") +
                      FileElement("%CLIENTDIR%\\plain.txt", "always", false, "YQ==") +
                      "</client></orvento>");
    }
}

TEST_F(PatchDocument, UnreadableClientFileStopsTheDocument) {
    content_.updateclient = true;
    content_.clientFiles = {Write("ovutil.dll", "dll"), (dir_ / "missing.dll")};
    EXPECT_THROW(WritePatchDocument(content_), Exception);
}

TEST_F(PatchDocument, ShortcutLines) {
    const struct {
        std::string text;
        std::string adds;
    } cases[] = {
        {"", ""},
        {"a,b", "<add>a,b</add>"},
        {"a,b\r\n", "<add>a,b</add>"},
        {"a,b\r\n\r\nc,d", "<add>a,b</add><add></add><add>c,d</add>"},
        {"\r\n", "<add></add>"},
        {"a,b\r\n\r\n", "<add>a,b</add><add></add>"},
        {"a,b\nc,d\rx,y\n", "<add>a,b</add><add>c,d</add><add>x,y</add>"},
        {"A<B>,\"q\" & 'r'", "<add>A&lt;B&gt;,&quot;q&quot; &amp; &apos;r&apos;</add>"},
    };
    content_.updateshortcuts = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        content_.shortcuts = c.text;
        EXPECT_EQ(WritePatchDocument(content_),
                  kDeclaration +
                      "<orvento updateovdata=\"FALSE\" updatescripts=\"FALSE\" "
                      "updatetemplates=\"FALSE\" showreadme=\"FALSE\" updateclient=\"FALSE\" "
                      "updateshortcuts=\"TRUE\" ><shortcuts>" +
                      c.adds + "</shortcuts></orvento>");
    }
}

// Texts that would end a CDATA section early, markup in a shortcut line and accented
// Windows-1252 text all read back unchanged.
TEST_F(PatchDocument, TextsReadBackUnchanged) {
    std::string highBytes;
    for (int byte = 128; byte < 256; ++byte)
        highBytes += char(byte);
    const struct {
        std::string readme, ini, shortcut;
    } cases[] = {
        {"Price \xA3"
         "5, caf\xE9\r\n",
         "[Orvento]\r\nName=R\xE9sum\xE9", "Caf\xE9,caf\xE9.exe"},
        {"a ]]> b]]>", "[Orvento]\r\nX=]]>", "<b>,x&y.exe"},
        {highBytes + "]]>" + highBytes, "]]]>", "\"q\",'r'"},
        {"", "", ""},
    };
    content_.ShowReadme = true;
    content_.updateOVDATA = true;
    content_.updateshortcuts = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.readme);
        content_.readme = c.readme;
        content_.ovmainIni = c.ini;
        content_.shortcuts = c.shortcut + "\r\nsecond,line";
        const auto document = TWFXMLDoc::CreateFromText(WritePatchDocument(content_));
        const TWFXMLNode& root = document->Root();
        ASSERT_EQ(root.Name(), "orvento");
        EXPECT_EQ(root.ChildCount(), 3u);
        EXPECT_EQ(document->NodeByPath("/orvento/readme").Text(), c.readme);
        EXPECT_EQ(document->NodeByPath("/orvento/ovdata/ovmainini").Text(), c.ini);
        EXPECT_EQ(document->NodeByPath("/orvento/shortcuts/add[1]").Text(), c.shortcut);
        EXPECT_EQ(document->NodeByPath("/orvento/shortcuts/add[2]").Text(), "second,line");
    }
}

TEST_F(PatchDocument, AccentedTextIsWrittenAsUtf8) {
    content_.ShowReadme = true;
    content_.updateOVDATA = true;
    content_.readme = "\xA3 caf\xE9";
    content_.ovmainIni = "\x80";
    const std::string document = WritePatchDocument(content_);
    EXPECT_NE(document.find("<readme><![CDATA[\xC2\xA3 caf\xC3\xA9]]></readme>"),
              std::string::npos);
    EXPECT_NE(document.find("<ovmainini><![CDATA[\xE2\x82\xAC]]></ovmainini>"), std::string::npos);
    EXPECT_TRUE(document.starts_with(kDeclaration + "<orvento "));
}

TEST(PatchDocumentLines, TextLines) {
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\n\r\n", {"a", ""}},
        {"\r\n\r\nb", {"", "", "b"}},
        {"a\nb\rc\r\n", {"a", "b", "c"}},
        {"a\n\rb", {"a", "", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextLines(c.text), c.lines);
    }
}

TEST(PatchDocumentPrompt, PromptFolderIsTheEmptyMainFolder) {
    const auto folder = CreatePromptFolder();
    EXPECT_TRUE(folder->IsMain);
    EXPECT_EQ(folder->InstallMode, "prompt");
    EXPECT_EQ(folder->TemplateCount(), 0);
    EXPECT_EQ(folder->GetXml(true), kEmptyPromptFolder);
}

} // namespace
} // namespace zz

#include "../support/error_of.h"
#include "../support/temp_dir.h"
#include "frame/xml_document.h"
#include "model/scripts.h"
#include "platform/error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zz {
namespace {

namespace fs = std::filesystem;
using testing::ErrorOf;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

std::unique_ptr<TOVScripts> ScriptsFromXml(const std::string& xml) {
    const auto document = TWFXMLDoc::CreateFromText(xml);
    return TOVScripts::CreateFromXml(document->Root());
}

// Records the nodes a content object adds.
class RecordingSink : public TTreeSink {
public:
    struct Node {
        TreeNodeId parent;
        std::string text;
        TModelObject* object;
    };
    TreeNodeId AddNode(TreeNodeId parent, std::string_view text, TModelObject* object) override {
        nodes.push_back({parent, std::string(text), object});
        return nodes.size();
    }
    std::vector<Node> nodes;
};

const std::string kScriptsXml =
    "<scripts><script  name=\"s\" overwrite=\"if_exists\" register=\"FALSE\" >"
    "<data><![CDATA[YWJj]]></data>"
    "<scriptdata  name=\"d.dat\" overwrite=\"not_if_exists\" register=\"FALSE\" >"
    "<data><![CDATA[MTI=]]></data></scriptdata>"
    "<scripttemplate  name=\"t.txt\" overwrite=\"always\" register=\"FALSE\" >"
    "<data><![CDATA[eHl6]]></data></scripttemplate></script></scripts>";

class Scripts : public ::testing::Test {
protected:
    TempDir dir_;

    // A script "s" on disk with one template file and one data file, as kScriptsXml holds it.
    std::string MakeScriptOnDisk(const std::string& root) const {
        fs::create_directories(root + "/templates/s/.svn");
        fs::create_directories(root + "/data/s");
        WriteBytes(root + "/s.tcl.enc", "abc");
        WriteBytes(root + "/templates/s/t.txt", "xyz");
        WriteBytes(root + "/data/s/d.dat", "12");
        return root + "/s.tcl.enc";
    }
};

TEST_F(Scripts, CollectsCompanionFilesFromDisk) {
    fs::create_directories(dir_ / "src/templates/s/.SVN");
    const std::string path = MakeScriptOnDisk(dir_ / "src");
    WriteBytes(dir_ / "src/templates/s/a.txt", "a");
    TOVScripts scripts;
    const TWFScript* script = scripts.AddFromFile(path);
    EXPECT_EQ(script->Name(), "s");
    EXPECT_EQ(script->Extension(), "tcl.enc");
    EXPECT_EQ(script->Data(), "abc");
    ASSERT_EQ(script->Templates().size(), 2u) << ".svn in any case is skipped";
    EXPECT_EQ(script->Templates()[0]->Name(), "a.txt");
    EXPECT_EQ(script->Templates()[1]->Name(), "t.txt");
    EXPECT_EQ(script->Templates()[1]->Owner(), script);
    ASSERT_EQ(script->DataFiles().size(), 1u);
    EXPECT_EQ(script->DataFiles()[0]->Data(), "12");

    WriteBytes(dir_ / "lonely.tcl.enc", "x");
    const TWFScript* lonely = scripts.AddFromFile(dir_ / "lonely.tcl.enc");
    EXPECT_EQ(lonely->Name(), "lonely");
    EXPECT_TRUE(lonely->Templates().empty());
    EXPECT_TRUE(lonely->DataFiles().empty());
    EXPECT_EQ(scripts.Scripts().size(), 2u);
}

TEST_F(Scripts, DuplicateNamesAreRefusedIgnoringCase) {
    TOVScripts scripts;
    fs::create_directories(dir_ / "b");
    WriteBytes(dir_ / "Label.tcl.enc", "1");
    WriteBytes(dir_ / "b/LABEL.tcl.enc", "2");
    scripts.AddFromFile(dir_ / "Label.tcl.enc");
    EXPECT_EQ(ErrorOf([&] { scripts.AddFromFile(dir_ / "b/LABEL.tcl.enc"); }),
              "The script \"Label\" already exists");
    ASSERT_EQ(scripts.Scripts().size(), 1u);
    EXPECT_EQ(scripts.Scripts()[0]->Data(), "1");
}

TEST_F(Scripts, GetXmlAndReadBack) {
    TOVScripts scripts;
    scripts.AddFromFile(MakeScriptOnDisk(dir_ / "src"));
    EXPECT_EQ(scripts.GetXml(), kScriptsXml);

    const auto copy = ScriptsFromXml(kScriptsXml);
    ASSERT_EQ(copy->Scripts().size(), 1u);
    const TWFScript& script = *copy->Scripts()[0];
    EXPECT_EQ(script.Name(), "s");
    EXPECT_EQ(script.Data(), "abc");
    ASSERT_EQ(script.Templates().size(), 1u);
    EXPECT_EQ(script.Templates()[0]->Data(), "xyz");
    ASSERT_EQ(script.DataFiles().size(), 1u);
    EXPECT_EQ(script.DataFiles()[0]->Data(), "12");
    EXPECT_EQ(copy->GetXml(), kScriptsXml);

    TOVScripts empty;
    EXPECT_EQ(empty.GetXml(), "<scripts></scripts>");
}

TEST_F(Scripts, FirstDataElementIsTheScriptsContent) {
    const auto scripts = ScriptsFromXml(
        "<scripts><script name=\"s\"><scripttemplate name=\"t\"><data>eHl6</data></scripttemplate>"
        "<data>YWJj</data><other><script name=\"inner\"/></other></script></scripts>");
    ASSERT_EQ(scripts->Scripts().size(), 2u) << "every script element of the subtree";
    EXPECT_EQ(scripts->Scripts()[0]->Data(), "xyz");
    EXPECT_EQ(scripts->Scripts()[0]->Templates().size(), 1u);
    EXPECT_EQ(scripts->Scripts()[1]->Name(), "inner");
}

TEST_F(Scripts, IfExistsScriptTakesItsCompanionsWithIt) {
    auto scripts = ScriptsFromXml(kScriptsXml);
    scripts->SetDirectory(dir_ / "scripts");
    TWFScript& script = *scripts->Scripts()[0];
    EXPECT_EQ(script.FullPath(), dir_ / "scripts/s.tcl.enc");
    EXPECT_FALSE(script.ShouldWrite());
    script.Install();
    EXPECT_FALSE(fs::exists(dir_ / "scripts/templates")) << "the always-mode template too";
    EXPECT_EQ(script.GetLog(), "");
}

TEST_F(Scripts, InstallWritesScriptThenTemplatesThenData) {
    auto scripts = ScriptsFromXml(kScriptsXml);
    const std::string root = dir_ / "scripts";
    fs::create_directories(root + "/data/s");
    WriteBytes(root + "/s.tcl.enc", "old");
    WriteBytes(root + "/data/s/d.dat", "kept");
    scripts->SetDirectory(root + "/");
    TWFScript& script = *scripts->Scripts()[0];
    ASSERT_TRUE(script.ShouldWrite());
    script.Install();
    EXPECT_EQ(ReadBytes(root + "/s.tcl.enc"), "abc");
    EXPECT_EQ(ReadBytes(root + "/templates/s/t.txt"), "xyz");
    EXPECT_EQ(ReadBytes(root + "/data/s/d.dat"), "kept") << "data only when missing";
    EXPECT_EQ(script.GetLog(),
              "Updated " + root + "/s.tcl.enc\r\nUpdated " + root + "/templates/s/t.txt");

    fs::remove(root + "/data/s/d.dat");
    script.Install();
    EXPECT_EQ(ReadBytes(root + "/data/s/d.dat"), "12");
    EXPECT_EQ(script.Log().back(), "Updated " + root + "/data/s/d.dat");
}

TEST_F(Scripts, WriteFailureStopsTheRest) {
    auto scripts = ScriptsFromXml(kScriptsXml);
    const std::string root = dir_ / "scripts";
    fs::create_directories(root);
    WriteBytes(root + "/s.tcl.enc", "old");
    WriteBytes(root + "/templates", "a file where a directory belongs");
    scripts->SetDirectory(root);
    TWFScript& script = *scripts->Scripts()[0];
    const std::string error = ErrorOf([&] { script.Install(); });
    EXPECT_EQ(error.rfind("An error occurred while trying to save the file \"" + root +
                              "/templates/s/t.txt\" : ",
                          0),
              0u)
        << error;
    EXPECT_FALSE(fs::exists(root + "/data/s/d.dat")) << "later files are not attempted";
    EXPECT_EQ(script.GetLog(), "Updated " + root + "/s.tcl.enc");
}

TEST_F(Scripts, NamesThatAreNotOneComponentAreRefused) {
    const char* scriptNames[] = {"..\\evil", "a/b", "..", ""};
    for (const char* name : scriptNames) {
        SCOPED_TRACE(name);
        auto scripts =
            ScriptsFromXml(std::string("<scripts><script name=\"") + name +
                           "\" overwrite=\"always\"><data>YWJj</data></script></scripts>");
        scripts->SetDirectory(dir_ / "scripts/inner");
        const std::string error = ErrorOf([&] { scripts->Scripts()[0]->Install(); });
        EXPECT_EQ(error.rfind("An error occurred while trying to save the file \"", 0), 0u)
            << error;
    }
    const char* companionNames[] = {"..\\..\\..\\evil.tcl.enc", "x/y", ".."};
    for (const char* name : companionNames) {
        SCOPED_TRACE(name);
        auto scripts = ScriptsFromXml(
            std::string("<scripts><script name=\"s\" overwrite=\"always\"><data>YWJj</data>"
                        "<scriptdata name=\"") +
            name + "\"><data>YWJj</data></scriptdata></script></scripts>");
        scripts->SetDirectory(dir_ / "scripts/inner");
        const std::string error = ErrorOf([&] { scripts->Scripts()[0]->Install(); });
        EXPECT_EQ(error.rfind("An error occurred while trying to save the file \"", 0), 0u)
            << error;
    }
    EXPECT_FALSE(fs::exists(dir_ / "scripts/evil.tcl.enc"));
    EXPECT_FALSE(fs::exists(dir_ / "evil.tcl.enc"));
}

TEST_F(Scripts, Summaries) {
    auto scripts = ScriptsFromXml(kScriptsXml);
    EXPECT_EQ(scripts->GetSummary(), "Install script \"s\" if it already exists\r\n"
                                     "Install script template file \"t.txt\" always\r\n"
                                     "Install script data file \"d.dat\" but only if it doesn't "
                                     "already exist");
    auto odd = ScriptsFromXml("<scripts><script name=\"a\" overwrite=\"ALWAYS\"/>"
                              "<script name=\"b\" overwrite=\"always\"/></scripts>");
    EXPECT_EQ(odd->GetSummary(), "Install script \"a\" \r\nInstall script \"b\" always");
    TOVScripts empty;
    EXPECT_EQ(empty.GetSummary(), "");
}

TEST_F(Scripts, TreeShowsScriptsAndGroups) {
    auto scripts = ScriptsFromXml(
        "<scripts><script name=\"plain\"/><script name=\"s\"><data/>"
        "<scriptdata name=\"d1\"/><scripttemplate name=\"t1\"/><scripttemplate name=\"t2\"/>"
        "</script></scripts>");
    RecordingSink sink;
    scripts->AddToTree(sink);
    const TWFScript& s = *scripts->Scripts()[1];
    const std::vector<RecordingSink::Node> expected = {
        {kTreeRoot, "plain", scripts->Scripts()[0].get()},
        {kTreeRoot, "s", scripts->Scripts()[1].get()},
        {2, "templates", nullptr},
        {3, "t1", s.Templates()[0].get()},
        {3, "t2", s.Templates()[1].get()},
        {2, "data", nullptr},
        {6, "d1", s.DataFiles()[0].get()},
    };
    ASSERT_EQ(sink.nodes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sink.nodes[i].parent, expected[i].parent);
        EXPECT_EQ(sink.nodes[i].text, expected[i].text);
        EXPECT_EQ(sink.nodes[i].object, expected[i].object);
    }
}

TEST_F(Scripts, RemoveByKind) {
    auto scripts = ScriptsFromXml(
        "<scripts><script name=\"a\"><scripttemplate name=\"t\"/><scriptdata name=\"d\"/>"
        "</script><script name=\"b\"/></scripts>");
    TWFScript* a = scripts->Scripts()[0].get();
    scripts->Remove(a->DataFiles()[0].get());
    EXPECT_EQ(a->DataFiles().size(), 1u) << "data files are not removed here";
    scripts->Remove(a->Templates()[0].get());
    EXPECT_TRUE(a->Templates().empty());
    TOVScript stranger;
    scripts->Remove(&stranger);
    EXPECT_EQ(scripts->Scripts().size(), 2u);
    scripts->Remove(a);
    ASSERT_EQ(scripts->Scripts().size(), 1u);
    EXPECT_EQ(scripts->Scripts()[0]->Name(), "b");

    TWFScript* b = scripts->Scripts()[0].get();
    auto other = ScriptsFromXml("<scripts><script name=\"x\"><scriptdata name=\"d\"/></script>"
                                "</scripts>");
    b->RemoveSubFile(other->Scripts()[0]->DataFiles()[0].get());
    EXPECT_EQ(other->Scripts()[0]->DataFiles().size(), 1u);
}

TEST_F(Scripts, LibraryReadsFlagAndFiles) {
    const struct Case {
        const char* attribute;
        bool replaceAll;
    } cases[] = {{"", false},
                 {" replaceall=\"\"", false},
                 {" replaceall=\"TRUE\"", true},
                 {" REPLACEALL=\"yes\"", true},
                 {" replaceall=\"FALSE\"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        const auto document = TWFXMLDoc::CreateFromText(
            std::string("<scriptlib") + c.attribute +
            "><file name=\"top.tcl\"><data>YWJj</data></file>"
            "<file name=\"sub\\x.tcl\" overwrite=\"always\"><data>eHl6</data></file></scriptlib>");
        const auto library = TOVScriptLib::CreateFromXml(document->Root());
        EXPECT_EQ(library->ReplaceAll(), c.replaceAll);
        ASSERT_EQ(library->Files().size(), 2u);
        EXPECT_EQ(library->Files()[1]->Name(), "sub\\x.tcl");
    }
}

TEST_F(Scripts, LibraryFilesGoBelowTheLibraryDirectory) {
    fs::create_directories(dir_ / "src/sub");
    WriteBytes(dir_ / "src/top.tcl", "abc");
    WriteBytes(dir_ / "src/sub/x.tcl", "xyz");
    TWFScriptLib built;
    built.AddFile(TWFFile::CreateFromFile(dir_ / "src/top.tcl", ""));
    built.AddFile(TWFFile::CreateFromFile(dir_ / "src/sub/x.tcl", "sub"));
    EXPECT_EQ(built.GetXml(),
              "<scriptlib replaceall=\"FALSE\">"
              "<file  name=\"top.tcl\" overwrite=\"not_if_exists\" register=\"FALSE\" >"
              "<data><![CDATA[YWJj]]></data></file>"
              "<file  name=\"sub\\x.tcl\" overwrite=\"not_if_exists\" register=\"FALSE\" >"
              "<data><![CDATA[eHl6]]></data></file></scriptlib>");

    const auto document = TWFXMLDoc::CreateFromText(built.GetXml());
    const auto library = TOVScriptLib::CreateFromXml(document->Root());
    const std::string lib = dir_ / "scripts/lib";
    library->SetDirectory(lib);
    for (const auto& file : library->Files())
        if (file->ShouldWrite())
            file->WriteToDisk();
    EXPECT_EQ(ReadBytes(lib + "/top.tcl"), "abc");
    EXPECT_EQ(ReadBytes(lib + "/sub/x.tcl"), "xyz");
    EXPECT_EQ(library->Files()[1]->GetStatus(), "Updated " + lib + "/sub/x.tcl");
}

} // namespace
} // namespace zz

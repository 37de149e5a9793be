#include "installation_fixture.h"
#include "installer/patch_state.h"
#include "platform/error.h"

namespace zz::installer_test {
namespace {

TEST(PatchReading, FlagsFollowTheBooleanTextRules) {
    const struct Case {
        const char* value;
        bool expected;
    } cases[] = {{"TRUE", true},   {"yes", true}, {"1", true}, {"xTrUex", true},
                 {"FALSE", false}, {"0", false},  {"", false}, {"11", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string value = c.value;
        const TPatchState state =
            ReadPatchDocument("<orvento showreadme=\"" + value + "\" updateovdata=\"" + value +
                              "\" updatescripts=\"" + value + "\" updatetemplates=\"" + value +
                              "\" updateclient=\"" + value + "\"/>");
        for (bool flag : {state.ShowReadme, state.UpdateOvdata, state.UpdateScripts,
                          state.UpdateTemplates, state.UpdateClient})
            EXPECT_EQ(flag, c.expected);
    }
    const TPatchState missing = ReadPatchDocument("<orvento/>");
    EXPECT_FALSE(missing.ShowReadme || missing.UpdateOvdata || missing.UpdateScripts ||
                 missing.UpdateTemplates || missing.UpdateClient);
}

TEST(PatchReading, SectionsAreReadInAnyOrderAndUnknownOnesIgnored) {
    const TPatchState state = ReadPatchDocument(
        "<?xml version=\"1.0\"?>\r\n<orvento updatetemplates=\"TRUE\">"
        "<shortcuts><add>A,a.exe</add><other>x</other><add></add></shortcuts>"
        "<unknown><readme>not this</readme></unknown>"
        "<client>" +
        FileElement("%CLIENTDIR%\\one.dll", "1") +
        "<note/></client>"
        "<scripts><script name=\"first\"><data>YQ==</data></script></scripts>"
        "<scripts><script name=\"second\"><data>Yg==</data></script></scripts>"
        "<ovdata><other>x</other><ovmainini><![CDATA[[A]\r\nx=1]]></ovmainini></ovdata>"
        "<template_folders deleteallbeforeupdate=\"FALSE\"><folder name=\"f\"/></template_folders>"
        "<template_folders><folder name=\"later\"/></template_folders>"
        "<readme><![CDATA[Hello\r\nworld]]></readme>"
        "<scriptlib replaceall=\"TRUE\">" +
        FileElement("a.tcl", "a") +
        "</scriptlib>"
        "<client>" +
        FileElement("%CLIENTDIR%\\two.dll", "2") +
        "</client>"
        "<shortcuts><add>B,b.exe</add></shortcuts>"
        "<README>ignored: names are compared with their letter case</README>"
        "</orvento>");
    EXPECT_EQ(state.ReadmeText, "Hello\r\nworld");
    EXPECT_EQ(state.IniChanges, "[A]\r\nx=1");
    ASSERT_TRUE(state.PatchScripts);
    ASSERT_EQ(state.PatchScripts->Scripts().size(), 1u);
    EXPECT_EQ(state.PatchScripts->Scripts()[0]->Name(), "second") << "a second element replaces";
    ASSERT_TRUE(state.PatchScriptLib);
    EXPECT_TRUE(state.PatchScriptLib->ReplaceAll());
    ASSERT_EQ(state.ClientFiles.size(), 2u) << "client sections append";
    EXPECT_EQ(state.ClientFiles[0]->Data(), "1");
    EXPECT_EQ(state.ClientFiles[1]->Data(), "2");
    EXPECT_EQ(state.Shortcuts, (std::vector<std::string>{"A,a.exe", "", "B,b.exe"}));
    EXPECT_EQ(state.TemplateFoldersXml,
              "<template_folders deleteallbeforeupdate=\"FALSE\"><folder name=\"f\">"
              "</folder></template_folders>");
    EXPECT_TRUE(state.UpdateTemplates);
}

// Reading gives back the memory of what it has taken; files of many pages lying side by side,
// and every text taken before or after them, must come out whole.
TEST(PatchReading, LargeNeighbouringSectionsAreReadWhole) {
    const auto bytes = [](size_t size, char seed) {
        std::string text(size, '\0');
        for (size_t i = 0; i < size; ++i)
            text[i] = char(seed + i * 7 % 251);
        return text;
    };
    const std::string template_(30000, 't');
    // Plain text, not CDATA: held by its node, not in the document text.
    const std::string ini = "[A]" + std::string(20000, 'k') + "=1";
    std::string document = "<orvento><client>";
    for (int i = 0; i < 4; ++i)
        document += FileElement("%CLIENTDIR%\\f" + std::to_string(i), bytes(50000 + i, char(i)));
    document += "</client><ovdata><ovmainini>" + ini +
                "</ovmainini></ovdata>"
                "<template_folders><folder name=\"f\"><template name=\"t\"><![CDATA[" +
                template_ +
                "]]></template></folder></template_folders>"
                "<scriptlib>" +
                FileElement("a.tcl", bytes(40000, 'a')) +
                "</scriptlib>"
                "<readme><![CDATA[" +
                std::string(9000, 'r') + "]]></readme></orvento>";
    const TPatchState state = ReadPatchDocument(document);
    ASSERT_EQ(state.ClientFiles.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(state.ClientFiles[size_t(i)]->Data(), bytes(50000 + size_t(i), char(i))) << i;
    EXPECT_EQ(state.IniChanges, ini);
    EXPECT_NE(state.TemplateFoldersXml.find(template_), std::string::npos);
    ASSERT_TRUE(state.PatchScriptLib);
    ASSERT_EQ(state.PatchScriptLib->Files().size(), 1u);
    EXPECT_EQ(state.PatchScriptLib->Files()[0]->Data(), bytes(40000, 'a'));
    EXPECT_EQ(state.ReadmeText, std::string(9000, 'r'));
}

TEST(PatchReading, ADocumentThatIsNoPatchIsRefused) {
    const char* documents[] = {
        "",
        "garbage \x01\x02 that is not xml",
        "<?xml version=\"1.0\"?>\r\n<zizoduz><readme>x</readme></zizoduz>",
        "<ORVENTO updateovdata=\"TRUE\"/>",
        "<!-- a comment only -->",
    };
    for (const char* document : documents) {
        SCOPED_TRACE(document);
        try {
            ReadPatchDocument(document);
            ADD_FAILURE() << "read as a patch";
        } catch (const Exception& error) {
            EXPECT_STREQ(error.what(), "The patch is damaged or is not an Orvento patch: its "
                                       "document has no orvento element.");
        }
    }
}

// Cut anywhere before its end, a patch would install a truncated file or drop what followed.
TEST(PatchReading, ADocumentCutShortIsRefused) {
    const std::string whole =
        PatchDocument(false, false, false, false, true,
                      "<client>" + FileElement("%CLIENTDIR%\\ovutil.dll", std::string(300, 'x')) +
                          "</client><shortcuts><add>A,a.exe</add></shortcuts>");
    const std::string cdata = "The patch document is incomplete: it ends inside a CDATA section, "
                              "so it was cut short. Nothing was installed.";
    const std::string root = "The patch document is incomplete: its orvento element is not "
                             "closed, so it was cut short. Nothing was installed.";
    const struct {
        std::string text;
        const std::string& message;
        const char* why;
    } cases[] = {
        {whole.substr(0, whole.find("eHh4") + 100), cdata, "in the middle of the base64"},
        {whole.substr(0, whole.find("]]>") + 2), cdata, "inside the CDATA terminator"},
        {whole.substr(0, whole.find("<shortcuts>")), root, "after the client files"},
        {whole.substr(0, whole.size() - 1), root, "inside the root's end tag"},
        {"<orvento updateclient=\"TRUE\"", root, "inside the root's start tag"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        try {
            ReadPatchDocument(c.text);
            ADD_FAILURE() << "read as a patch";
        } catch (const Exception& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
    EXPECT_EQ(ReadPatchDocument(whole).ClientFiles.size(), 1u);
    EXPECT_EQ(ReadPatchDocument(whole + "\r\n<!-- trailer").ClientFiles.size(), 1u)
        << "what follows the root is tolerated";
}

TEST(PatchReading, RefusedDocumentLeavesTheEngineUnchanged) {
    RecordingView view;
    ScriptedDialogs dialogs;
    InlineUiThread ui;
    TInstallerEngine engine(view, dialogs, ui);
    engine.ReadPatchDocument("<orvento showreadme=\"TRUE\"><readme>r</readme></orvento>");
    EXPECT_THROW(engine.ReadPatchDocument("<other/>"), Exception);
    EXPECT_EQ(engine.Patch().ReadmeText, "r");
}

} // namespace
} // namespace zz::installer_test

/*
 * Checks the summary the engine builds from its checked boxes. SummaryLines gives one block per
 * checked flag in flag order, usually closed by "--" and an empty line. SummaryText joins the
 * lines with CRLF. With no flag checked both are empty.
 */
#include "builder_fixture.h"

#include "model/scripts.h"
#include "model/template_folders.h"

namespace zz::testing {
namespace {

using Lines = std::vector<std::string>;

TEST_F(BuilderTest, SummaryIsEmptyWithNothingChecked) {
    EXPECT_TRUE(Engine().SummaryLines().empty());
    EXPECT_EQ(Engine().SummaryText(), "");
}

TEST_F(BuilderTest, SummaryBlocksFollowTheirBoxes) {
    TBuilderEngine& engine = Engine();
    engine.readme = "Hello\r\nthere";
    engine.ovmaininichanges = "[Orvento]\r\nx=1";
    engine.shortcutstoadd = "A,a.exe";
    // deletelibraryfirst only changes the library heading, and an empty library prints no heading,
    // so the scripts row shows just the empty script summary, "--" and "".
    engine.deletelibraryfirst = true; // no heading while the library is empty
    const struct {
        BuilderFlag flag;
        Lines lines;
    } rows[] = {
        {BuilderFlag::ShowReadme,
         {"Show the user the following text before installing:", "Hello\r\nthere", "--", ""}},
        {BuilderFlag::updateOVDATA, {"Update OVDATA with : ", "[Orvento]\r\nx=1", "--", ""}},
        {BuilderFlag::updateScripts, {"", "--", ""}},
        {BuilderFlag::updateTemplates, {"", "", "--", ""}},
        {BuilderFlag::updateclient, {}},
        {BuilderFlag::updateshortcuts, {"Add the following shortcuts:", "A,a.exe", ""}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.flag));
        // Exactly one flag is set per row, so each expected list is that flag's block alone. The
        // client block is empty, and the shortcuts block has no "--".
        for (int flag = 0; flag < kBuilderFlagCount; ++flag)
            engine.SetFlag(BuilderFlag(flag), BuilderFlag(flag) == row.flag);
        EXPECT_EQ(engine.SummaryLines(), row.lines);
    }
}

TEST_F(BuilderTest, SummaryOfAWholeComposition) {
    ComposeEverything();
    TBuilderEngine& engine = Engine();
    // Scripts, templates and client stay checked, and the client adds no lines.
    engine.SetFlag(BuilderFlag::ShowReadme, false);
    engine.SetFlag(BuilderFlag::updateOVDATA, false);
    engine.SetFlag(BuilderFlag::updateshortcuts, false);
    const std::string scripts = engine.Scripts().GetSummary();
    ASSERT_FALSE(scripts.empty());
    EXPECT_NE(engine.TemplateFolders().GetSummary().find("Request"), std::string::npos);
    // The library block follows the scripts block. The template folder summary is followed by the
    // prompt templates, which are listed under their own heading.
    EXPECT_EQ(engine.SummaryLines(),
              (Lines{scripts, "--", "The following files will be added to the script library:",
                     "\\a.tcl", "\\b.tcl", "sub\\c.tcl", "", engine.TemplateFolders().GetSummary(),
                     "Install the following templates prompting the user for the destination "
                     "folder:\r\nWard label",
                     "--", ""}));
    // Replacing the library first changes only the heading that opens the library block.
    engine.deletelibraryfirst = true;
    EXPECT_EQ(engine.SummaryLines()[2], "The script library will be REPLACED with the files:");
    // The first three lines joined with CRLF give scripts, "--" and the start of the next line.
    EXPECT_EQ(engine.SummaryText().substr(0, scripts.size() + 6), scripts + "\r\n--\r\n");
}

} // namespace
} // namespace zz::testing

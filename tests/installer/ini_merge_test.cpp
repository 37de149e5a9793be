#include "../support/error_of.h"
#include "installation_fixture.h"
#include "installer/ini_changes.h"
#include "installer/run_preview.h"

namespace zz {

void PrintTo(const TIniChange& change, std::ostream* out) {
    *out << "[" << change.Section << "] " << change.Key << "=" << change.Value;
}

namespace installer_test {
namespace {

using zz::testing::ErrorOf;

TEST(IniChanges, LinesAreReadLikeAnIniText) {
    const struct Case {
        const char* text;
        std::vector<TIniChange> expected;
    } cases[] = {
        {"[A]\r\nx=1\r\n[B]\r\ny=\r\nz", {{"A", "x", "1"}, {"B", "y", ""}}},
        {"x=0\n;[C]\n[A]\n;x=2\nx=1", {{"A", "x", "1"}}},
        {"[A]\rx=1\ry=a=b\n\n[B]\r\nq=2\r\n",
         {{"A", "x", "1"}, {"A", "y", "a=b"}, {"B", "q", "2"}}},
        {"[A]\r\n=nokey\r\n k = v \r\n", {{"A", " k ", " v "}}},
        {"[A]\r\nx=1\r\nX=2\r\n", {{"A", "x", "1"}, {"A", "X", "1"}}},
        {"[A]\r\nx=1\r\n[a]\r\nx=2\r\ny=3", {{"A", "x", "1"}, {"a", "x", "1"}, {"a", "y", "3"}}},
        {" [A]\r\nx=1", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseIniChanges(c.text), c.expected);
    }
}

TEST(IniChanges, MergeTellsEachKeysOldAndNewValue) {
    const TIniMerge merge = MergeIniText("[A]\r\nx=0\r\ny=\"q\"\r\n",
                                         {{"A", "x", "1"}, {"A", "y", "q"}, {"B", "z", ""}}, "f");
    EXPECT_EQ(merge.Text, "[A]\r\nx=1\r\ny=q\r\n[B]\r\nz=\r\n");
    ASSERT_EQ(merge.Keys.size(), 3u);
    EXPECT_EQ(merge.Keys[0].OldValue, "0");
    EXPECT_EQ(merge.Keys[0].NewValue, "1");
    EXPECT_TRUE(merge.Keys[0].Changes());
    EXPECT_EQ(merge.Keys[1].OldValue, "q") << "read as the product reads it, quotes removed";
    EXPECT_FALSE(merge.Keys[1].Changes());
    EXPECT_EQ(merge.Keys[2].OldValue, std::nullopt);
    EXPECT_TRUE(merge.Keys[2].Changes()) << "a missing key set empty is still a change";
}

TEST(IniChanges, MergeIsRefusedWholeForAnEntryTheFileCannotTake) {
    EXPECT_EQ(ErrorOf([] {
                  MergeIniText("[A]\r\n", {{"A", "x", "1"}, {"A", "[k]", "v"}}, "f.ini");
              }),
              "Unable to write to f.ini");
}

TEST(IniChanges, PreviewNamesTheFileAndEveryKey) {
    const TIniMerge unchanged = MergeIniText("[A]\r\nx=1\r\n", {{"A", "x", "1"}}, "f");
    EXPECT_EQ(IniMergePreview("f", true, unchanged),
              (std::vector<std::string>{"Would leave f unchanged", "  [A] x : \"1\" (unchanged)"}));
    const TIniMerge created = MergeIniText("", {{"A", "x", "1"}}, "f");
    EXPECT_EQ(IniMergePreview("f", false, created),
              (std::vector<std::string>{"Would create f", "  [A] x : (not set) -> \"1\""}));
}

class IniMerge : public Installation {};

TEST_F(IniMerge, ChangesMergeIntoTheExistingFileKeepingEverythingElse) {
    WriteBytes(Path("ovdata/ovmain.ini"),
               "; settings\r\n[A]\r\nx=0\r\nkeep=1\r\n\r\n[Orvento]\r\nDBLocation=here\r\n");
    engine_.ReadPatchDocument(PatchDocument(
        true, false, false, false, false,
        "<ovdata><ovmainini><![CDATA[before=1\r\n[A]\r\nx=1\r\n;comment=1\r\n[B]\r\ny=\r\nz\r\n]]>"
        "</ovmainini></ovdata>"));
    engine_.MergeIniChanges(Path("ovdata") + "/");
    EXPECT_EQ(Read("ovdata/ovmain.ini"), "; settings\r\n[A]\r\nx=1\r\nkeep=1\r\n\r\n[Orvento]\r\n"
                                         "DBLocation=here\r\n[B]\r\ny=\r\n");
    EXPECT_EQ(engine_.LogLines(),
              std::vector<std::string>{"Updated " + Path("ovdata") + "/OVMAIN.INI"});
    EXPECT_FALSE(fs::exists(Path("ovdata/OVMAIN.INI")));
}

TEST_F(IniMerge, MissingFileIsCreatedAsSpelled) {
    engine_.ReadPatchDocument(
        PatchDocument(true, false, false, false, false,
                      "<ovdata><ovmainini><![CDATA[[A]\nx=1]]></ovmainini></ovdata>"));
    engine_.MergeIniChanges(Path("labels"));
    EXPECT_EQ(Read("labels/OVMAIN.INI"), "[A]\r\nx=1\r\n");
}

TEST_F(IniMerge, EmptyChangesWriteNothing) {
    engine_.ReadPatchDocument(PatchDocument(true, false, false, false, false, ""));
    engine_.MergeIniChanges(Path("labels"));
    EXPECT_FALSE(fs::exists(Path("labels/OVMAIN.INI")));
    EXPECT_TRUE(engine_.LogLines().empty());
}

// A read-only file that already holds every value must not stop the run.
TEST_F(IniMerge, NothingToChangeLeavesAReadOnlyFileAlone) {
    const std::string before = "[A]\r\nx = 1\r\n  y=\"2\"\r\n";
    WriteBytes(Path("ovdata/ovmain.ini"), before);
    fs::permissions(Path("ovdata/ovmain.ini"), fs::perms::owner_read | fs::perms::group_read);
    engine_.ReadPatchDocument(PatchDocument(
        true, false, false, false, false,
        "<ovdata><ovmainini><![CDATA[[A]\r\nX=1\r\ny=\"2\"\r\n]]></ovmainini></ovdata>"));
    EXPECT_NO_THROW(engine_.MergeIniChanges(Path("ovdata")));
    EXPECT_EQ(Read("ovdata/ovmain.ini"), before);
}

TEST_F(IniMerge, Utf16FileStaysUtf16) {
    const auto utf16 = [](std::string_view ascii) {
        std::string bytes = "\xFF\xFE";
        for (const char c : ascii)
            bytes += std::string{c, '\0'};
        return bytes;
    };
    WriteBytes(Path("ovdata/ovmain.ini"), utf16("[A]\r\nx=0\r\n"));
    engine_.ReadPatchDocument(PatchDocument(
        true, false, false, false, false,
        "<ovdata><ovmainini><![CDATA[[A]\r\nx=1\r\n[B]\r\ny=2]]></ovmainini></ovdata>"));
    engine_.MergeIniChanges(Path("ovdata"));
    EXPECT_EQ(Read("ovdata/ovmain.ini"), utf16("[A]\r\nx=1\r\n[B]\r\ny=2\r\n"));
}

} // namespace
} // namespace installer_test
} // namespace zz

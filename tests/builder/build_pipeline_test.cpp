#include "builder_fixture.h"

#include "frame/payload.h"
#include "model/template_folders.h"
#include "platform/exe_resources.h"

#include <filesystem>

namespace zz::testing {
namespace {

const char* const kBuilt = "The file has been built successfully.";
const char* const kBuiltAndSigned = "The file has been built and signed successfully.";

// Dialogs that answer Ok and keep the texts they were shown.
class RecordingDialogs : public Dialogs {
public:
    DialogAnswer MessageBox(const std::string& text, const std::string&, DialogIcon, DialogButtons,
                            bool) override {
        texts.push_back(text);
        return DialogAnswer::Ok;
    }
    std::optional<std::string> InputBox(const std::string&, const std::string&,
                                        const std::string&) override {
        return std::nullopt;
    }
    OverwriteChoice AskOverwriteOrRename(const std::string&, const std::string&) override {
        return OverwriteChoice::Cancel;
    }
    bool AskRetryOrCancel(const std::string&, const std::string&) override { return false; }
    std::vector<std::string> texts;
};

// The names in a directory.
std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(BuilderTest, OnlyTheReadmeIsNothingToDo) {
    TBuilderEngine& engine = Engine();
    engine.SetFlag(BuilderFlag::ShowReadme, true);
    engine.outputfile = dir_ / "out/patch.exe";
    dialogs_.Expect(BuilderWarning("Unable to build executable : Nothing to do!"));
    EXPECT_EQ(engine.Build(), BuildOutcome::Failed);
    EXPECT_TRUE(Names(dir_ / "out").empty());
    EXPECT_EQ(engine.LastDocument(), "");
    EXPECT_EQ(view_.busy, (std::vector<bool>{true, false}));
}

TEST_F(BuilderTest, DecliningToDeleteAllTemplatesWritesAndShowsNothing) {
    ComposeEverything();
    TBuilderEngine& engine = Engine();
    dialogs_.Expect(BuilderInformation(kBuilt));
    ASSERT_EQ(engine.Build(), BuildOutcome::Built);
    const std::string previous = engine.LastDocument();
    const std::string before = dir_.ReadFile("out/patch.exe");

    engine.DeleteAllTemplates = true;
    dialogs_.Expect(BuilderQuestion("You have selected that this patch should delete ALL existing "
                                    "templates before being applied.\r\n\r\nAre you sure?",
                                    false));
    EXPECT_EQ(engine.Build(), BuildOutcome::Cancelled);
    EXPECT_EQ(engine.LastDocument(), previous);
    EXPECT_EQ(dir_.ReadFile("out/patch.exe"), before);
    EXPECT_EQ(Names(dir_ / "out"), std::vector<std::string>{"patch.exe"});
}

TEST_F(BuilderTest, ABuildCarriesItsDocumentAndReplacesTheOldPatch) {
    ComposeEverything();
    TBuilderEngine& engine = Engine();
    dir_.WriteFile("out/patch.exe", "old patch");
    dialogs_.Expect(BuilderInformation(kBuilt));
    ASSERT_EQ(engine.Build(), BuildOutcome::Built);
    const std::string output = dir_ / "out/patch.exe";
    EXPECT_EQ(ReadExecutablePayload(output), engine.LastDocument());
    EXPECT_NE(engine.LastDocument().find("<orvento updateovdata=\"TRUE\""), std::string::npos);
    EXPECT_NE(engine.LastDocument().find("Ward label"), std::string::npos);
    EXPECT_EQ(Names(dir_ / "out"), std::vector<std::string>{"patch.exe"});
    const auto perms = std::filesystem::status(output).permissions();
    EXPECT_NE(perms & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
    EXPECT_TRUE(std::find(view_.parts.begin(), view_.parts.end(), BuilderPart::Document) !=
                view_.parts.end());
}

TEST_F(BuilderTest, AFailedBuildLeavesTheOldPatchByteForByte) {
    ComposeEverything();
    TBuilderEngine& engine = Engine();
    dir_.WriteFile("out/patch.exe", "old patch");
    // A client file that is gone fails the document.
    std::filesystem::remove(dir_ / "src/client/ovutil.dll");
    dialogs_.Expect(BuilderWarning("Unable to build executable : Cannot open file " +
                                   dir_ / "src/client/ovutil.dll" +
                                   " : No such file or directory"));
    EXPECT_EQ(engine.Build(), BuildOutcome::Failed);
    EXPECT_EQ(dir_.ReadFile("out/patch.exe"), "old patch");
    EXPECT_EQ(Names(dir_ / "out"), std::vector<std::string>{"patch.exe"});
}

TEST_F(BuilderTest, AFailureAfterTheCopyRemovesTheHalfMadePatch) {
    // A program that is no executable cannot take the payload.
    dir_.WriteFile("notelf", "plain text");
    RecordingDialogs dialogs;
    BuilderTools tools{TPatchSigner(5000), ExeCompressor(5000), dir_ / "notelf"};
    TBuilderEngine engine(view_, dialogs, choices_, tools);
    engine.Create(BuilderStart{});
    engine.SetFlag(BuilderFlag::updateshortcuts, true);
    engine.outputfile = dir_ / "out/patch.exe";
    dir_.WriteFile("out/patch.exe", "old patch");
    EXPECT_EQ(engine.Build(), BuildOutcome::Failed);
    ASSERT_EQ(dialogs.texts.size(), 2u);
    EXPECT_EQ(dialogs.texts[0], kCannotSign);
    // The message names the temporary file the update was made on.
    const std::string prefix =
        "Unable to build executable : An error occurred while updating resource in " +
        dir_ / "out/.zizoduz-";
    EXPECT_EQ(dialogs.texts[1].rfind(prefix, 0), 0u) << dialogs.texts[1];
    EXPECT_NE(dialogs.texts[1].find(".tmp : "), std::string::npos) << dialogs.texts[1];
    EXPECT_EQ(dir_.ReadFile("out/patch.exe"), "old patch");
    EXPECT_EQ(Names(dir_ / "out"), std::vector<std::string>{"patch.exe"});
    // The failure came after the document was written: the XML page shows it.
    EXPECT_NE(engine.LastDocument().find("<shortcuts>"), std::string::npos);
}

TEST_F(BuilderTest, AnOutputFolderThatDoesNotExistFailsTheCopy) {
    TBuilderEngine& engine = Engine();
    engine.SetFlag(BuilderFlag::updateshortcuts, true);
    engine.outputfile = dir_ / "nowhere/patch.exe";
    dialogs_.Expect(BuilderWarning(
        "Unable to build executable : Unable to copy file : No such file or directory"));
    EXPECT_EQ(engine.Build(), BuildOutcome::Failed);
    EXPECT_FALSE(dir_.Exists("nowhere"));
}

} // namespace
} // namespace zz::testing

#include "installer/run_log.h"
#include "installer/unattended/console_dialogs.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zz {
namespace {

using namespace std::chrono_literals;

// A run log that records what reaches it, errors marked as the engine logs them.
class RecordingLog : public RunLog {
public:
    void AddToLog(const std::string& line) override { lines.push_back(line); }
    void LogError(const std::string& text) override {
        ++errors;
        lines.push_back("ERROR : " + text);
    }
    std::vector<std::string> lines;
    int errors = 0;
};

class ConsoleDialogsTest : public ::testing::Test {
protected:
    std::ostringstream errors_;
    std::vector<std::chrono::milliseconds> sleeps_;
    RecordingLog log_;

    ConsoleDialogs Make(ConflictPolicy conflict) {
        ConsoleDialogs dialogs(conflict, errors_, [this](std::chrono::milliseconds delay) {
            sleeps_.push_back(delay);
        });
        dialogs.SetLog(&log_);
        return dialogs;
    }
};

TEST_F(ConsoleDialogsTest, MessageBoxesAreReportedErrors) {
    const struct {
        DialogButtons buttons;
        DialogAnswer answer;
    } cases[] = {
        {DialogButtons::Ok, DialogAnswer::Ok},
        {DialogButtons::OkCancel, DialogAnswer::Cancel},
        {DialogButtons::YesNo, DialogAnswer::No},
        {DialogButtons::YesNoCancel, DialogAnswer::Cancel},
        {DialogButtons::RetryCancel, DialogAnswer::Cancel},
    };
    ConsoleDialogs dialogs = Make(ConflictPolicy::Skip);
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.buttons));
        EXPECT_EQ(dialogs.MessageBox("Unable to write to C\xE9zanne\r\nsecond line", "Title",
                                     DialogIcon::Warning, c.buttons, true),
                  c.answer);
    }
    EXPECT_EQ(dialogs.ReportedCount(), 5);
    EXPECT_EQ(log_.errors, 5);
    ASSERT_EQ(log_.lines.size(), 5u);
    // The log keeps the program's own text; standard error gets UTF-8 with native breaks.
    EXPECT_EQ(log_.lines[0], "ERROR : Unable to write to C\xE9zanne\r\nsecond line");
    std::string expected;
    for (int i = 0; i < 5; ++i)
        expected += "Unable to write to C\xC3\xA9zanne\nsecond line\n";
    EXPECT_EQ(errors_.str(), expected);
}

TEST_F(ConsoleDialogsTest, WithoutALogTextsAreCountedAndShownOnly) {
    ConsoleDialogs dialogs(ConflictPolicy::Skip, errors_, [](std::chrono::milliseconds) {});
    dialogs.MessageBox("Unable to parse xml : bad", "Title", DialogIcon::Warning, DialogButtons::Ok,
                       true);
    EXPECT_EQ(dialogs.ReportedCount(), 1);
    EXPECT_EQ(errors_.str(), "Unable to parse xml : bad\n");
    EXPECT_TRUE(log_.lines.empty());
}

TEST_F(ConsoleDialogsTest, NameConflictsFollowThePolicy) {
    const std::string question = "Unable to add template \"A\" to folder \"F\" because a template "
                                 "with that name already exists.\r\n\r\nDo you want to overwrite "
                                 "or rename the template?";
    ConsoleDialogs overwrite = Make(ConflictPolicy::Overwrite);
    EXPECT_EQ(overwrite.AskOverwriteOrRename(question, "Title"), OverwriteChoice::Overwrite);
    EXPECT_EQ(overwrite.ReportedCount(), 0);
    EXPECT_TRUE(log_.lines.empty());

    ConsoleDialogs skip = Make(ConflictPolicy::Skip);
    EXPECT_EQ(skip.AskOverwriteOrRename(question, "Title"), OverwriteChoice::Cancel);
    EXPECT_EQ(skip.ReportedCount(), 1);
    EXPECT_EQ(log_.errors, 1);
    const std::string reported = "Unable to add template \"A\" to folder \"F\" because a template "
                                 "with that name already exists. Skipped (-conflict skip).";
    EXPECT_EQ(log_.lines, std::vector<std::string>{"ERROR : " + reported});
    EXPECT_EQ(errors_.str(), reported + "\n");
}

TEST_F(ConsoleDialogsTest, InputBoxesAreCancelledSilently) {
    ConsoleDialogs dialogs = Make(ConflictPolicy::Overwrite);
    EXPECT_EQ(dialogs.InputBox("Rename template", "Rename template : ", "A"), std::nullopt);
    EXPECT_EQ(dialogs.ReportedCount(), 0);
    EXPECT_TRUE(log_.lines.empty());
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(ConsoleDialogsTest, FilesInUseAreRetriedFiveTimesOneSecondApart) {
    ConsoleDialogs dialogs = Make(ConflictPolicy::Skip);
    const std::string first = "An error occurred while trying to save the file \"/c/a.dll\" : "
                              "Text file busy\r\n\r\nPlease close any applications...";
    const std::string second = "An error occurred while trying to save the file \"/c/b.dll\" : "
                               "Permission denied\r\n\r\nPlease close any applications...";
    for (int i = 0; i < ConsoleDialogs::kRetryAttempts; ++i)
        EXPECT_TRUE(dialogs.AskRetryOrCancel(first, "File Save Error")) << i;
    EXPECT_EQ(sleeps_, std::vector<std::chrono::milliseconds>(5, 1000ms));
    EXPECT_TRUE(log_.lines.empty());
    EXPECT_FALSE(dialogs.AskRetryOrCancel(first, "File Save Error"));
    EXPECT_EQ(sleeps_.size(), 5u);
    // The caller counts the failure; the reason is only noted.
    EXPECT_EQ(log_.errors, 0);
    EXPECT_EQ(dialogs.ReportedCount(), 0);
    const std::string note = "Given up after 5 retries : An error occurred while trying to save "
                             "the file \"/c/a.dll\" : Text file busy";
    EXPECT_EQ(log_.lines, std::vector<std::string>{note});
    EXPECT_EQ(errors_.str(), note + "\n");

    // The next file starts afresh; a file that was saved after two retries does not shorten
    // the next one's turn.
    EXPECT_TRUE(dialogs.AskRetryOrCancel(second, "File Save Error"));
    EXPECT_TRUE(dialogs.AskRetryOrCancel(second, "File Save Error"));
    for (int i = 0; i < ConsoleDialogs::kRetryAttempts; ++i)
        EXPECT_TRUE(dialogs.AskRetryOrCancel(first, "File Save Error")) << i;
    EXPECT_FALSE(dialogs.AskRetryOrCancel(first, "File Save Error"));
    EXPECT_EQ(sleeps_.size(), 12u);
}

TEST(QuestionReason, IsTheTextBeforeTheFirstBlankLine) {
    EXPECT_EQ(QuestionReason("reason\r\n\r\nquestion\r\n\r\nmore"), "reason");
    EXPECT_EQ(QuestionReason("only a reason"), "only a reason");
    EXPECT_EQ(QuestionReason("line 1\r\nline 2\r\n\r\nq"), "line 1\r\nline 2");
}

} // namespace
} // namespace zz

#include "installer/patch_templates_thread.h"

#include "frame/run_mode.h"
#include "model/template_errors.h"
#include "worker_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zz::worker_test {
namespace {

using Dialogs = testing::ScriptedDialogs;
using Events = std::vector<std::string>;

const std::string kQuestionTail = "\r\n\r\nDo you want to overwrite or rename the template?";

Dialogs::Input Rename(const std::string& current, std::optional<std::string> answer) {
    return Dialogs::Input{"Rename template", "Rename template : ", current, std::move(answer)};
}

Dialogs::OverwriteQuestion Question(const std::string& name, const std::string& folder,
                                    OverwriteChoice answer) {
    return Dialogs::OverwriteQuestion{
        "Unable to add template \"" + name + "\" to folder \"" + folder +
            "\" because a template with that name already exists." + kQuestionTail,
        kApplicationTitle, answer};
}

std::string Progress(const std::string& name, int n, int total) {
    return "progress Processing template \"" + name + "\" (" + std::to_string(n) + "/" +
           std::to_string(total) + ")";
}

TEST(WorkerPatchTemplatesThread, PlacesTemplatesAndWritesTheFoldersAtTheEnd) {
    WorkerHarness run;
    AddFolder(run.host.patch, "Forms", {{"A", "a"}, {"B", "b"}}, "", "2");
    AddFolder(run.host.patch, "New", {{"C", "c"}}, "update", "last");
    AddFolder(*run.host.dest, "Forms", {{"X", "x"}}, "", "");
    run.writeHook = [](TOVTemplateFolders& folders) {
        for (const auto& folder : folders.Folders())
            EXPECT_EQ(folder->ParentDirectory, "/srv/ovdata/labels");
        folders.Folder(1).Status = "Created folder New";
    };

    run.Start();
    run.RunToEnd();

    EXPECT_EQ(Layout(*run.host.dest), "Forms:X=x,A=a,B=b|New:C=c");
    EXPECT_EQ(run.host.dest->Folder(0).DesiredPosition, "2");
    EXPECT_EQ(run.host.dest->Folder(1).DesiredPosition, "last");
    EXPECT_EQ(run.host.events,
              (Events{Progress("A", 1, 3), "log ", Progress("B", 2, 3), "log ", Progress("C", 3, 3),
                      "log ", "write /srv/ovdata/labels", "log Created folder New", "terminated"}));
    EXPECT_EQ(run.worker, nullptr) << "the end notification releases the worker";
}

TEST(WorkerPatchTemplatesThread, OverwriteFolderDropsTheOldTemplates) {
    WorkerHarness run;
    AddFolder(run.host.patch, "Forms", {{"A", "new a"}, {"Other", "o"}}, "overwrite");
    AddFolder(*run.host.dest, "Forms", {{"A", "old a"}, {"Gone", "g"}});
    AddFolder(*run.host.dest, "Keep", {{"K", "o"}});

    run.Start();
    run.RunToEnd();

    // Same name and same text as a template elsewhere: overwriting asks nothing.
    EXPECT_EQ(Layout(*run.host.dest), "Forms:A=new a,Other=o|Keep:K=o");
    EXPECT_EQ(run.host.events.back(), "terminated");
}

TEST(WorkerPatchTemplatesThread, TemplateWhoseTextExistsIsSkippedWithAnError) {
    WorkerHarness run;
    AddFolder(run.host.patch, "Forms", {{"A", "same"}, {"B", "b"}});
    AddFolder(*run.host.dest, "Other", {{"Z", "same"}});

    run.Start();
    run.RunToEnd();

    EXPECT_EQ(Layout(*run.host.dest), "Other:Z=same|Forms:B=b");
    EXPECT_EQ(
        run.host.events,
        (Events{Progress("A", 1, 2), "error The template already exists as \"Other\\Z\".",
                Progress("B", 2, 2), "log ", "write /srv/ovdata/labels", "log ", "terminated"}));
}

TEST(WorkerPatchTemplatesThread, NameConflictAnswers) {
    struct Case {
        const char* what;
        std::vector<Dialogs::Prompt> prompts;
        const char* layout;
    } cases[] = {
        {"overwrite covers only the template asked about",
         {Question("A", "Forms", OverwriteChoice::Overwrite),
          Question("B", "Forms", OverwriteChoice::Cancel)},
         "Forms:A=new a,B=old b"},
        {"rename to a free name",
         {Question("A", "Forms", OverwriteChoice::Rename), Rename("A", "A2"),
          Question("B", "Forms", OverwriteChoice::Cancel)},
         "Forms:A=old a,B=old b,A2=new a"},
        {"rename to a taken name asks again",
         {Question("A", "Forms", OverwriteChoice::Rename), Rename("A", "b"),
          Question("b", "Forms", OverwriteChoice::Rename), Rename("b", "C"),
          Question("B", "Forms", OverwriteChoice::Overwrite)},
         "Forms:A=old a,B=new b,C=new a"},
        {"cancelled rename keeps the name and asks again",
         {Question("A", "Forms", OverwriteChoice::Rename), Rename("A", std::nullopt),
          Question("A", "Forms", OverwriteChoice::Cancel),
          Question("B", "Forms", OverwriteChoice::Cancel)},
         "Forms:A=old a,B=old b"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        WorkerHarness run;
        AddFolder(run.host.patch, "Forms", {{"A", "new a"}, {"B", "new b"}});
        AddFolder(*run.host.dest, "Forms", {{"A", "old a"}, {"B", "old b"}});
        for (auto& prompt : c.prompts)
            run.dialogs.Expect(prompt);

        run.Start();
        run.RunToEnd();

        EXPECT_EQ(Layout(*run.host.dest), c.layout);
        EXPECT_TRUE(run.dialogs.Done());
        EXPECT_EQ(run.host.events.back(), "terminated");
        EXPECT_EQ(run.host.events.end()[-3], "write /srv/ovdata/labels");
    }
}

TEST(WorkerPatchTemplatesThread, InvalidNameIsRenamedAndRetried) {
    WorkerHarness run;
    AddFolder(run.host.patch, "Forms", {{"a/b", "x"}, {"Y", "y"}});
    run.dialogs.Expect(Rename("a/b", ""));
    run.dialogs.Expect(Rename("", "c"));

    run.Start();
    run.RunToEnd();

    EXPECT_EQ(Layout(*run.host.dest), "Forms:c=x,Y=y");
    EXPECT_EQ(run.host.events,
              (Events{Progress("a/b", 1, 2),
                      "error The template name \"a/b\" cannot contain \"\\\" or \"/\".",
                      "error You cannot have an empty template name.", "log ", Progress("Y", 2, 2),
                      "log ", "write /srv/ovdata/labels", "log ", "terminated"}));
}

TEST(WorkerPatchTemplatesThread, CancelledRenameEndsTheDirectoryWithoutWriting) {
    WorkerHarness run;
    AddFolder(run.host.patch, "Forms", {{"A", "a"}, {"b\\c", "x"}, {"D", "d"}});
    run.dialogs.Expect(Rename("b\\c", std::nullopt));

    run.Start();
    run.RunToEnd();

    EXPECT_EQ(Layout(*run.host.dest), "Forms:A=a");
    EXPECT_EQ(
        run.host.events,
        (Events{Progress("A", 1, 3), "log ", Progress("b\\c", 2, 3),
                "error The template name \"b\\c\" cannot contain \"\\\" or \"/\".", "terminated"}));
}

TEST(WorkerPatchTemplatesThread, UnexpectedErrorEndsExecute) {
    WorkerHarness run;
    std::vector<std::pair<std::string, std::string>> full;
    for (int i = 1; i <= kMaxTemplatesPerFolder; ++i)
        full.emplace_back("T" + std::to_string(i), "t" + std::to_string(i));
    AddFolder(run.host.patch, "Forms", {{"A", "a"}, {"B", "b"}});
    AddFolder(*run.host.dest, "Forms", full);

    run.Start();
    run.RunToEnd();

    EXPECT_EQ(run.host.dest->Folder(0).TemplateCount(), kMaxTemplatesPerFolder);
    EXPECT_EQ(run.host.events,
              (Events{Progress("A", 1, 2),
                      "error Unable to add template to folder because there is a maximum of 6 "
                      "templates per folder.",
                      "terminated"}));
}

TEST(WorkerPatchTemplatesThread, DiskFailureInFinishTemplatesIsShown) {
    WorkerHarness run;
    AddFolder(run.host.patch, "Forms", {{"A", "a"}});
    run.writeHook = [](TOVTemplateFolders&) { throw Exception("Unable to create folder 1_Forms"); };

    run.Start();
    run.RunToEnd();

    EXPECT_EQ(run.host.events, (Events{Progress("A", 1, 1), "log ", "write /srv/ovdata/labels",
                                       "error Unable to create folder 1_Forms", "terminated"}));
}

TEST(WorkerPatchTemplatesThread, NoTemplatesStillFinishes) {
    WorkerHarness run;
    AddFolder(run.host.patch, "Empty", {}, "overwrite");
    AddFolder(*run.host.dest, "Empty", {{"Old", "o"}});

    run.Start();
    run.RunToEnd();

    EXPECT_EQ(Layout(*run.host.dest), "Empty:");
    EXPECT_EQ(run.host.events, (Events{"write /srv/ovdata/labels", "log ", "terminated"}));
}

TEST(WorkerPatchTemplatesThread, TwoPromptTemplatesShowTheInsertPageTwice) {
    WorkerHarness run;
    AddFolder(run.host.patch, "Ask", {{"P1", "p1"}, {"P2", "p2"}}, "prompt");
    AddFolder(*run.host.dest, "Forms", {{"X", "x"}});
    run.answer.Set(); // a stale answer must not release the first wait

    run.Start();
    run.RunUntilPrompt(1);
    EXPECT_FALSE(run.answer.IsSet());
    ASSERT_NE(run.host.promptTemplate, nullptr);
    EXPECT_EQ(run.host.promptTemplate->Name, "P1");
    // The user moves P1 into an existing folder: the wizard replaces the collection.
    auto replaced = std::make_unique<TOVTemplateFolders>();
    AddFolder(*replaced, "Forms", {{"X", "x"}, {"P1", "p1"}});
    run.host.dest = std::move(replaced);
    run.answer.Set();

    run.RunUntilPrompt(2);
    EXPECT_FALSE(run.answer.IsSet());
    EXPECT_EQ(run.host.promptTemplate->Name, "P2");
    // The user names a new folder.
    run.host.dest->AddFolder("Fresh", false).CopyTemplate(*run.host.promptTemplate, {}, false);
    run.answer.Set();
    run.RunToEnd();

    EXPECT_EQ(Layout(*run.host.dest), "Forms:X=x,P1=p1|Fresh:P2=p2");
    EXPECT_EQ(run.host.events, (Events{Progress("P1", 1, 2), "prompt P1", "page 2", "page 3",
                                       Progress("P2", 2, 2), "prompt P2", "page 2", "page 3",
                                       "write /srv/ovdata/labels", "log ", "terminated"}));
}

TEST(WorkerPatchTemplatesThread, ClosingWhileWaitingForAnAnswerEndsAtOnce) {
    WorkerHarness run;
    AddFolder(run.host.patch, "Ask", {{"P1", "p1"}, {"P2", "p2"}}, "prompt");
    AddFolder(run.host.patch, "Forms", {{"A", "a"}});

    run.Start();
    run.RunUntilPrompt(1);
    run.worker->Stop(); // the wizard closes

    EXPECT_TRUE(run.worker->Finished());
    EXPECT_EQ(Layout(*run.host.dest), "");
    // No finished page, no further template, no disk update, and the waiter ends the run.
    EXPECT_EQ(run.host.events, (Events{Progress("P1", 1, 3), "prompt P1", "page 2"}));
    run.worker.reset();
    run.ui.RunPending();
    EXPECT_FALSE(run.host.terminated) << "the end notification of a waited thread is dropped";
}

TEST(WorkerPatchTemplatesThread, ClosingBeforeTheInsertPageShowsDoesNotHang) {
    WorkerHarness run;
    AddFolder(run.host.patch, "Ask", {{"P1", "p1"}}, "prompt");

    run.Start();
    // Stop right after the prompt template was handed over, before the page change (which
    // resets the answer event) has run on the UI thread.
    run.ui.RunPendingUntil([&run] { return run.host.promptTemplate != nullptr; });
    run.worker->RequestStop();
    run.answer.Set();
    run.worker->WaitFor();

    EXPECT_EQ(run.host.events, (Events{Progress("P1", 1, 1), "prompt P1", "page 2"}));
    EXPECT_FALSE(run.host.terminated);
}

} // namespace
} // namespace zz::worker_test

#pragma once

#include "installer/answer_event.h"
#include "installer/installer_view.h"
#include "installer/patch_templates_thread.h"
#include "installer/queued_ui_thread.h"
#include "installer/template_worker_host.h"
#include "model/template_folders.h"
#include "platform/error.h"

#include "../support/scripted_dialogs.h"
#include "../support/template_layout.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zz::worker_test {

// Scripted dialogs that also check that every box is shown on the UI thread.
class UiThreadDialogs : public testing::ScriptedDialogs {
public:
    explicit UiThreadDialogs(std::thread::id ui) : ui_(ui) {}
    std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                        const std::string& initialText) override {
        EXPECT_EQ(std::this_thread::get_id(), ui_) << "input box off the UI thread";
        return ScriptedDialogs::InputBox(caption, prompt, initialText);
    }
    OverwriteChoice AskOverwriteOrRename(const std::string& text,
                                         const std::string& caption) override {
        EXPECT_EQ(std::this_thread::get_id(), ui_) << "question off the UI thread";
        return ScriptedDialogs::AskOverwriteOrRename(text, caption);
    }

private:
    std::thread::id ui_;
};

// The wizard's side as the worker sees it: records what the UI thread is asked to do, one
// event a line ("page 2", "log ...", "error ...", "progress ...", "prompt T", "write D",
// "terminated"), and resets the answer event when it shows the insert_template page.
class FakeHost : public TemplateWorkerHost {
public:
    FakeHost(std::thread::id ui, AnswerEvent& answer) : ui_(ui), answer_(answer) {}

    void ShowPage(int index) override {
        Record("page " + std::to_string(index));
        if (index == kInsertTemplatePage)
            answer_.Reset();
        page = index;
    }
    void AddToLog(const std::string& line) override { Record("log " + line); }
    void ShowError(const std::string& text) override { Record("error " + text); }
    void SetProgressText(const std::string& text) override { Record("progress " + text); }
    void SetPromptTemplate(TOVTemplate* item) override {
        Record("prompt " + (item ? item->Name : std::string("(none)")));
        promptTemplate = item;
    }
    TOVTemplateFolders& PatchFolders() override { return patch; }
    TOVTemplateFolders& DestFolders() override { return *dest; }
    std::string CurrentTemplatesDir() override {
        EXPECT_EQ(std::this_thread::get_id(), ui_) << "templates directory off the UI thread";
        return templatesDir;
    }
    void WorkerTerminated(TPatchThread& sender) override {
        Record("terminated");
        terminated = true;
        if (onTerminated)
            onTerminated(sender);
    }

    // Records an event; every one must come on the UI thread.
    void Record(const std::string& event) {
        EXPECT_EQ(std::this_thread::get_id(), ui_) << event << " off the UI thread";
        events.push_back(event);
    }

    TOVTemplateFolders patch;
    std::unique_ptr<TOVTemplateFolders> dest = std::make_unique<TOVTemplateFolders>();
    std::string templatesDir = "/srv/ovdata/labels";
    std::vector<std::string> events;
    int page = -1;
    TOVTemplate* promptTemplate = nullptr;
    bool terminated = false;
    std::function<void(TPatchThread&)> onTerminated;

private:
    std::thread::id ui_;
    AnswerEvent& answer_;
};

// One worker over a fake wizard; the test's own thread is the UI thread and pumps.
struct WorkerHarness {
    WorkerHarness() {
        // The wizard releases the worker in its end notification.
        host.onTerminated = [this](TPatchThread& sender) {
            EXPECT_EQ(&sender, worker.get());
            worker.reset();
        };
    }
    ~WorkerHarness() {
        // A worker still waiting for an answer is told to stop, as the wizard does on close.
        if (worker) {
            worker->Stop();
        }
    }

    // Starts the worker; writes records the disk update and then runs writeHook.
    void Start() {
        worker = std::make_unique<TPatchTemplatesThread>(
            host, ui, ui, dialogs, answer, [this](TOVTemplateFolders& folders) {
                host.Record("write " + folders.Directory);
                if (writeHook)
                    writeHook(folders);
            });
    }
    // Pumps until the end notification has run.
    void RunToEnd() {
        ui.RunPendingUntil([this] { return host.terminated; });
    }
    // Pumps until the worker has shown the insert_template page count times in all.
    void RunUntilPrompt(int count) {
        ui.RunPendingUntil([this, count] {
            int shown = 0;
            for (const auto& event : host.events)
                shown += event == "page 2";
            return shown >= count;
        });
    }

    std::thread::id uiThread = std::this_thread::get_id();
    QueuedUiThread ui;
    AnswerEvent answer;
    UiThreadDialogs dialogs{uiThread};
    FakeHost host{uiThread, answer};
    std::function<void(TOVTemplateFolders&)> writeHook;
    std::unique_ptr<TPatchTemplatesThread> worker;
};

// Adds a folder with templates given as name and text pairs.
inline TOVTemplateFolder& AddFolder(TOVTemplateFolders& folders, const std::string& name,
                                    std::vector<std::pair<std::string, std::string>> templates,
                                    const std::string& installMode = "",
                                    const std::string& desiredPosition = "") {
    TOVTemplateFolder& folder = folders.AddFolder(name, true);
    folder.InstallMode = installMode;
    folder.DesiredPosition = desiredPosition;
    for (auto& [itemName, text] : templates)
        folder.AddTemplate(itemName, text, false);
    return folder;
}

// "Folder:name=text,name=text|Folder:..." in display order.
inline std::string Layout(const TOVTemplateFolders& folders) {
    return testing::TemplateLayout(folders, true);
}

} // namespace zz::worker_test

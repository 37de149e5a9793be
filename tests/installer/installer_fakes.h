#pragma once

#include "frame/dialogs.h"
#include "installer/installer_view.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace zz::installer_test {

// A wizard window that records what the engine asks of it.
class RecordingView : public InstallerView {
public:
    void ShowPage(int page) override { pages.push_back(page); }
    void AddLogLine(const std::string& line) override { log.push_back(line); }
    void ShowProgress() override { progressShown = true; }
    void SetProgressText(const std::string& text) override { progressText = text; }
    void SetProgressMax(int max) override { progressMax = max; }
    void SetProgressPosition(int position) override { progressPositions.push_back(position); }
    void SetCancelCaption(const std::string& caption, bool makeDefault) override {
        cancelCaption = caption;
        cancelDefault = makeDefault;
    }
    void SetBusyCursor(bool busy) override { this->busy = busy; }
    void ProcessPendingMessages() override { ++pumps; }

    std::vector<int> pages;
    std::vector<std::string> log;
    bool progressShown = false;
    std::string progressText;
    int progressMax = -1;
    std::vector<int> progressPositions;
    std::string cancelCaption = "Cancel";
    bool cancelDefault = false;
    bool busy = false;
    int pumps = 0;
};

// Dialogs that follow a script of expected prompts; an unexpected prompt, or one never shown,
// fails the test. A prompt may run an action before it is answered (the person closing the
// program that held a file).
class ScriptedDialogs : public Dialogs {
public:
    enum class Kind { Message, RetryCancel };
    struct Prompt {
        Kind kind;
        std::string text;
        std::string caption;
        DialogIcon icon = DialogIcon::None;
        bool retry = false;
        std::function<void()> action;
    };

    ~ScriptedDialogs() override {
        EXPECT_TRUE(script_.empty()) << script_.size() << " scripted prompt(s) never shown";
    }

    void ExpectMessage(std::string text, std::string caption, DialogIcon icon) {
        script_.push_back({Kind::Message, std::move(text), std::move(caption), icon, false, {}});
    }
    void ExpectRetryCancel(std::string text, bool retry, std::function<void()> action = {}) {
        script_.push_back({Kind::RetryCancel, std::move(text), "File Save Error",
                           DialogIcon::Question, retry, std::move(action)});
    }

    DialogAnswer MessageBox(const std::string& text, const std::string& caption, DialogIcon icon,
                            DialogButtons buttons, bool) override {
        const Prompt prompt = Next(Kind::Message, text);
        EXPECT_EQ(prompt.caption, caption);
        EXPECT_EQ(prompt.icon, icon);
        EXPECT_EQ(buttons, DialogButtons::Ok);
        return DialogAnswer::Ok;
    }
    std::optional<std::string> InputBox(const std::string&, const std::string& prompt,
                                        const std::string&) override {
        ADD_FAILURE() << "unexpected input box " << prompt;
        return std::nullopt;
    }
    OverwriteChoice AskOverwriteOrRename(const std::string& text, const std::string&) override {
        ADD_FAILURE() << "unexpected overwrite question " << text;
        return OverwriteChoice::Cancel;
    }
    bool AskRetryOrCancel(const std::string& text, const std::string& caption) override {
        const Prompt prompt = Next(Kind::RetryCancel, text);
        EXPECT_EQ(prompt.caption, caption);
        if (prompt.action)
            prompt.action();
        return prompt.retry;
    }

private:
    Prompt Next(Kind kind, const std::string& text) {
        if (script_.empty()) {
            ADD_FAILURE() << "unexpected prompt \"" << text << "\"";
            return {kind, text, "", DialogIcon::None, false, {}};
        }
        Prompt prompt = std::move(script_.front());
        script_.pop_front();
        EXPECT_EQ(prompt.kind, kind) << text;
        EXPECT_EQ(prompt.text, text);
        return prompt;
    }

    std::deque<Prompt> script_;
};

} // namespace zz::installer_test

#pragma once

#include "frame/dialogs.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <variant>

namespace zz::testing {

// Dialogs that follow a script: each prompt must be the next one expected, and gets the
// scripted answer. An unexpected prompt, or one left unshown, fails the test.
class ScriptedDialogs : public Dialogs {
public:
    struct Message {
        std::string text, caption;
        DialogIcon icon;
        DialogButtons buttons;
        bool topmost;
        DialogAnswer answer;
    };
    struct Input {
        std::string caption, prompt, initialText;
        std::optional<std::string> answer;
    };
    struct OverwriteQuestion {
        std::string text, caption;
        OverwriteChoice answer;
    };
    struct RetryQuestion {
        std::string text, caption;
        bool answer;
    };
    using Prompt = std::variant<Message, Input, OverwriteQuestion, RetryQuestion>;

    ~ScriptedDialogs() override {
        EXPECT_TRUE(script_.empty()) << script_.size() << " scripted prompt(s) never shown";
    }

    void Expect(Prompt prompt) { script_.push_back(std::move(prompt)); }
    bool Done() const { return script_.empty(); }

    DialogAnswer MessageBox(const std::string& text, const std::string& caption, DialogIcon icon,
                            DialogButtons buttons, bool topmost) override {
        auto expected = Next<Message>("message box \"" + text + "\"");
        if (!expected)
            return DialogAnswer::Cancel;
        EXPECT_EQ(expected->text, text);
        EXPECT_EQ(expected->caption, caption);
        EXPECT_EQ(expected->icon, icon);
        EXPECT_EQ(expected->buttons, buttons);
        EXPECT_EQ(expected->topmost, topmost);
        return expected->answer;
    }
    std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                        const std::string& initialText) override {
        auto expected = Next<Input>("input box \"" + prompt + "\"");
        if (!expected)
            return std::nullopt;
        EXPECT_EQ(expected->caption, caption);
        EXPECT_EQ(expected->prompt, prompt);
        EXPECT_EQ(expected->initialText, initialText);
        return expected->answer;
    }
    OverwriteChoice AskOverwriteOrRename(const std::string& text,
                                         const std::string& caption) override {
        auto expected = Next<OverwriteQuestion>("overwrite question \"" + text + "\"");
        if (!expected)
            return OverwriteChoice::Cancel;
        EXPECT_EQ(expected->text, text);
        EXPECT_EQ(expected->caption, caption);
        return expected->answer;
    }
    bool AskRetryOrCancel(const std::string& text, const std::string& caption) override {
        auto expected = Next<RetryQuestion>("retry question \"" + text + "\"");
        if (!expected)
            return false;
        EXPECT_EQ(expected->text, text);
        EXPECT_EQ(expected->caption, caption);
        return expected->answer;
    }

private:
    template <typename Kind> std::optional<Kind> Next(const std::string& what) {
        if (script_.empty()) {
            ADD_FAILURE() << "unexpected " << what;
            return std::nullopt;
        }
        Prompt prompt = std::move(script_.front());
        script_.pop_front();
        if (!std::holds_alternative<Kind>(prompt)) {
            ADD_FAILURE() << "unexpected " << what << " where another prompt was scripted";
            return std::nullopt;
        }
        return std::get<Kind>(std::move(prompt));
    }

    std::deque<Prompt> script_;
};

} // namespace zz::testing

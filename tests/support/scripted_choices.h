#pragma once

#include "builder/builder_ports.h"
#include "model/tree_sink.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zz::testing {

// File and folder choices that follow a script: each dialog must be the next one expected
// (kind, title, start), and gets the scripted answer (none: cancelled). An unexpected dialog,
// or one left unshown, fails the test.
class ScriptedChoices : public FileChoices {
public:
    enum class Kind { Open, Save, Folder };
    struct Choice {
        Kind kind;
        std::string title;
        std::optional<std::string> answer;
        // Checked when set: the filter and the start folder or file.
        std::optional<std::string> filter = std::nullopt;
        std::optional<std::string> start = std::nullopt;
    };

    ~ScriptedChoices() override {
        EXPECT_TRUE(script_.empty()) << script_.size() << " scripted choice(s) never shown";
    }

    void Expect(Choice choice) { script_.push_back(std::move(choice)); }

    std::optional<std::string> ChooseOpenFile(const std::string& title, const std::string& filter,
                                              const std::string& initialDir) override {
        return Next(Kind::Open, title, filter, initialDir);
    }
    std::optional<std::string> ChooseSaveFile(const std::string& title, const std::string& filter,
                                              const std::string& initialFile) override {
        return Next(Kind::Save, title, filter, initialFile);
    }
    std::optional<std::string> ChooseFolder(const std::string& title,
                                            const std::string& initialDir) override {
        return Next(Kind::Folder, title, std::nullopt, initialDir);
    }

private:
    std::optional<std::string> Next(Kind kind, const std::string& title,
                                    const std::optional<std::string>& filter,
                                    const std::string& start) {
        if (script_.empty()) {
            ADD_FAILURE() << "unexpected dialog \"" << title << "\"";
            return std::nullopt;
        }
        Choice expected = std::move(script_.front());
        script_.pop_front();
        EXPECT_EQ(expected.kind, kind) << title;
        EXPECT_EQ(expected.title, title);
        if (expected.filter) {
            EXPECT_EQ(expected.filter, filter) << title;
        }
        if (expected.start) {
            EXPECT_EQ(*expected.start, start) << title;
        }
        return expected.answer;
    }

    std::deque<Choice> script_;
};

// A builder view that records what the engine asked it to draw again.
class RecordingBuilderView : public BuilderView {
public:
    void Changed(BuilderPart part, const TModelObject* select) override {
        parts.push_back(part);
        if (select)
            selected = select;
    }
    void SetBusy(bool on) override { busy.push_back(on); }
    void RunTestInstaller(const std::string& document) override {
        testDocuments.push_back(document);
    }
    void EndApplication() override { ended = true; }

    std::vector<BuilderPart> parts;
    const TModelObject* selected = nullptr;
    std::vector<bool> busy;
    std::vector<std::string> testDocuments;
    bool ended = false;
};

} // namespace zz::testing

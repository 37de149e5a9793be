#pragma once

#include "../support/registry_store_dir.h"
#include "../support/scoped_env.h"
#include "../support/scripted_choices.h"
#include "../support/scripted_dialogs.h"
#include "../support/temp_dir.h"
#include "builder/builder_engine.h"
#include "frame/run_mode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace zz::testing {

using Kind = ScriptedChoices::Kind;

// A small executable the builds copy instead of the test program.
inline std::string SmallExecutable() {
    return std::string(ZIZODUZ_FIXTURES) + "/exe_resources/elf64_plain";
}

// The warning box every builder command shows its errors in.
inline ScriptedDialogs::Message BuilderWarning(const std::string& text) {
    return {text,  kApplicationTitle, DialogIcon::Warning, DialogButtons::Ok,
            false, DialogAnswer::Ok};
}

// A Yes/No question with the question icon, answered yes or no.
inline ScriptedDialogs::Message BuilderQuestion(const std::string& text, bool yes) {
    return {text,
            kApplicationTitle,
            DialogIcon::Question,
            DialogButtons::YesNo,
            false,
            yes ? DialogAnswer::Yes : DialogAnswer::No};
}

// An information box.
inline ScriptedDialogs::Message BuilderInformation(const std::string& text) {
    return {text,  kApplicationTitle, DialogIcon::Information, DialogButtons::Ok,
            false, DialogAnswer::Ok};
}

inline constexpr const char* kCannotSign =
    "You cannot sign code. Please ensure that openssl is in the path.";

// A builder engine with scripted dialogs and choices, its settings, home directory and
// search path inside a temporary directory; "bin", the whole search path, holds the stand-in
// tools (so the system's own signing tool is not found).
class BuilderTest : public ::testing::Test {
protected:
    BuilderTest()
        : registry_(dir_ / "registry"), home_("HOME", dir_ / "home"), path_("PATH", dir_ / "bin"),
          noDataDir_("OV_DATADIR", std::nullopt) {
        dir_.MakeDir("registry");
        dir_.MakeDir("home");
        dir_.MakeDir("bin");
        dir_.MakeDir("out");
    }

    // The engine, created; the probe of the missing signing tool warns first.
    TBuilderEngine& Engine() {
        if (!engine_) {
            BuilderTools tools{TPatchSigner(toolTimeoutMs_), ExeCompressor(toolTimeoutMs_),
                               SmallExecutable()};
            engine_ = std::make_unique<TBuilderEngine>(view_, dialogs_, choices_, tools);
            if (!dir_.Exists("bin/openssl"))
                dialogs_.Expect(BuilderWarning(kCannotSign));
            engine_->Create(BuilderStart{});
        }
        return *engine_;
    }

    // A stand-in tool on the search path: a shell script with this body.
    void StandInTool(const std::string& name, const std::string& body) {
        WriteExecutable(dir_ / ("bin/" + name), "#!/bin/sh\nPATH=/usr/bin:/bin\n" + body + "\n");
    }

    // Source files: a script with companions, a library with ".svn" folders, template
    // folders, prompt templates and client files under dir_/src.
    void MakeSources() {
        dir_.MakeDir("src/scripts/templates/check");
        dir_.MakeDir("src/scripts/data/check");
        dir_.WriteFile("src/scripts/check.tcl.enc", "check script");
        dir_.WriteFile("src/scripts/other.tcl.enc", "other script");
        dir_.WriteFile("src/scripts/templates/check/form.txt", "form");
        dir_.WriteFile("src/scripts/data/check/values.dat", "values");
        dir_.MakeDir("src/lib/sub/.svn");
        dir_.MakeDir("src/lib/.svn");
        dir_.WriteFile("src/lib/b.tcl", "b");
        dir_.WriteFile("src/lib/a.tcl", "a");
        dir_.WriteFile("src/lib/sub/c.tcl", "c");
        dir_.WriteFile("src/lib/sub/.svn/entries", "x");
        dir_.WriteFile("src/lib/.svn/entries", "y");
        dir_.MakeDir("src/templates/1_Forms");
        dir_.MakeDir("src/templates/2_Wards");
        dir_.WriteFile("src/templates/1_Specimen.txt", "^XA specimen");
        dir_.WriteFile("src/templates/1_Forms/1_Request.txt", "^XA request");
        dir_.WriteFile("src/templates/2_Wards/1_Bed.txt", "^XA bed");
        dir_.MakeDir("src/prompt");
        dir_.WriteFile("src/prompt/Ward label.txt", "^XA ward\r\n");
        dir_.WriteFile("src/prompt/Copy.txt", "^XA ward\n");
        dir_.WriteFile("src/prompt/Other.txt", "^XA other\r\n");
        dir_.MakeDir("src/client");
        dir_.WriteFile("src/client/ovutil.dll", "dll");
        dir_.WriteFile("src/client/readme.txt", "text");
    }

    // Commands that choose a file or folder, with the answer scripted.
    void AddScript(const std::string& relative) {
        choices_.Expect({Kind::Open, "Select script", dir_ / relative});
        Engine().AddScript();
    }
    void ChooseLibrary(const std::string& relative) {
        choices_.Expect({Kind::Folder, "Select script library folder", dir_ / relative});
        Engine().ChooseScriptLibrary();
    }
    void AddFolder(const std::string& relative, bool main = false) {
        choices_.Expect({Kind::Folder,
                         main ? "Select main templates folder" : "Select templates folder",
                         dir_ / relative});
        Engine().AddTemplateFolder(main);
    }
    void AddPrompt(const std::string& relative) {
        choices_.Expect({Kind::Open, "Select Template", dir_ / relative});
        Engine().AddPromptTemplate();
    }
    void AddClient(const std::string& relative) {
        choices_.Expect({Kind::Open, "Select client file", dir_ / relative});
        Engine().AddClientFile();
    }

    // Every part of a composition, from MakeSources.
    void ComposeEverything() {
        MakeSources();
        TBuilderEngine& engine = Engine();
        for (int flag = 0; flag < kBuilderFlagCount; ++flag)
            engine.SetFlag(BuilderFlag(flag), true);
        engine.readme = "Read me: caf\xE9\r\nline two";
        engine.ovmaininichanges = "[Orvento]\r\nLabelCopies=2";
        engine.shortcutstoadd = "Label check,labelcheck.exe";
        AddScript("src/scripts/check.tcl.enc");
        ChooseLibrary("src/lib");
        AddFolder("src/templates", true);
        AddFolder("src/templates/1_Forms");
        AddPrompt("src/prompt/Ward label.txt");
        AddClient("src/client/ovutil.dll");
        engine.outputfile = dir_ / "out/patch.exe";
    }

    // Time the stand-in tools get; a hang test shortens it.
    int toolTimeoutMs_ = 5000;
    TempDir dir_;
    ScopedRegistryDir registry_;
    ScopedEnv home_;
    ScopedEnv path_;
    ScopedEnv noDataDir_;
    ScriptedDialogs dialogs_;
    ScriptedChoices choices_;
    RecordingBuilderView view_;
    std::unique_ptr<TBuilderEngine> engine_;
};

} // namespace zz::testing

#pragma once

#include "../support/scoped_env.h"
#include "../support/temp_dir.h"
#include "frame/registry.h"
#include "installer/installer_engine.h"
#include "installer/ui_thread.h"
#include "installer_fakes.h"
#include "model/base64.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace zz::installer_test {

namespace fs = std::filesystem;
using zz::testing::ReadBytes;
using zz::testing::ScopedEnv;
using zz::testing::TempDir;
using zz::testing::WriteBytes;

// An installation laid out in a temporary directory: the registry store names the client
// directory, whose ovmain.ini points to the OVDATA directory "ovdata" (default practice, with
// scripts and a script library) and whose ovmain.branch2.ini points to "ovdata/branch2" (a
// second practice with scripts of its own). Every variable the locator reads is unset.
class Installation : public ::testing::Test {
protected:
    TempDir root_;
    ScopedEnv registryDir_{"ZIZODUZ_REGISTRY_DIR", root_ / "registry"};
    ScopedEnv windowsDir_{"WINDIR", root_ / "windows"};
    ScopedEnv practice_{"OV_PRACTICE", std::nullopt};
    ScopedEnv clientName_{"CLIENTNAME", std::nullopt};
    ScopedEnv dataDirVar_{"OV_DATADIR", std::nullopt};
    ScopedEnv labelsDirVar_{"OV_LABELSDIR", std::nullopt};

    RecordingView view_;
    ScriptedDialogs dialogs_;
    InlineUiThread uiThread_;
    TInstallerEngine engine_{view_, dialogs_, uiThread_};
    std::vector<std::string> removedTrees_;

    void SetUp() override {
        for (const char* dir : {"registry", "windows", "client", "ovdata/scripts/lib",
                                "ovdata/branch2/scripts", "labels", "labels2"})
            fs::create_directories(root_ / dir);
        RegWriteValue("HKLM\\SOFTWARE\\Harrowgate Systems\\Orvento\\InstallDir", Path("client"));
        WriteBytes(Path("client/ovmain.ini"), "[Orvento]\r\nDBLocation=" + Path("ovdata") +
                                                  "\r\nLabelsDir=" + Path("labels") + "\r\n");
        WriteBytes(Path("client/ovmain.branch2.ini"),
                   "[Orvento]\r\nDBLocation=" + Path("ovdata/branch2") +
                       "\r\nLabelsDir=" + Path("labels2") + "\r\n");
        WriteBytes(Path("ovdata/ovmain.ini"), "[General]\r\nName=Main\r\n");
        WriteBytes(Path("ovdata/branch2/ovmain.ini"), "[General]\r\nName=Branch\r\n");
        WriteBytes(Path("ovdata/scripts/lib/old.tcl"), "old");
        // The trash of the person running the tests is left alone.
        engine_.SetTreeRemover([this](std::string_view directory) {
            removedTrees_.emplace_back(directory);
            std::error_code ignored;
            fs::remove_all(std::string(directory), ignored);
        });
    }

    std::string Path(const std::string& relative) const { return root_ / relative; }
    std::string Read(const std::string& relative) const { return ReadBytes(Path(relative)); }

    // The practices of the installation, as the wizard lists them.
    std::vector<TPractice> BothPractices() const {
        return {{Path("ovdata"), Path("labels")}, {Path("ovdata/branch2"), Path("labels2")}};
    }
};

// A file element carrying bytes.
inline std::string FileElement(const std::string& name, const std::string& bytes,
                               const std::string& attributes = "") {
    return "<file name=\"" + name + "\"" + attributes + "><data><![CDATA[" + Base64Encode(bytes) +
           "]]></data></file>";
}

// A patch document with the given flags (five of the six, in document order) and sections.
inline std::string PatchDocument(bool ovdata, bool scripts, bool templates, bool readme,
                                 bool client, const std::string& sections) {
    auto flag = [](bool value) { return value ? "TRUE" : "FALSE"; };
    return std::string("<?xml version=\"1.0\"?>\r\n<orvento updateovdata=\"") + flag(ovdata) +
           "\" updatescripts=\"" + flag(scripts) + "\" updatetemplates=\"" + flag(templates) +
           "\" showreadme=\"" + flag(readme) + "\" updateclient=\"" + flag(client) +
           "\" updateshortcuts=\"FALSE\" >" + sections + "</orvento>";
}

} // namespace zz::installer_test

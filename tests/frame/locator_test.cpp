#include "../support/registry_store_dir.h"
#include "frame/locator.h"
#include "frame/registry.h"
#include "platform/error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zz {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::ScopedRegistryDir;
using testing::TempDir;
using testing::WriteBytes;

const std::string kInstallDirValue = "HKLM\\SOFTWARE\\Harrowgate Systems\\Orvento\\InstallDir";

// An installation laid out in a temporary directory: a registry store, a Windows directory and
// a client directory, with every variable the locator reads unset.
class Locator : public ::testing::Test {
protected:
    TempDir root_;
    ScopedRegistryDir registryDir_{root_ / "registry"};
    ScopedEnv windowsDir_{"WINDIR", root_ / "windows"};
    ScopedEnv practice_{"OV_PRACTICE", std::nullopt};
    ScopedEnv clientName_{"CLIENTNAME", std::nullopt};
    ScopedEnv dataDirVar_{"OV_DATADIR", std::nullopt};
    ScopedEnv labelsDirVar_{"OV_LABELSDIR", std::nullopt};

    void SetUp() override {
        for (const char* dir : {"registry", "windows", "client"})
            fs::create_directories(root_ / dir);
    }

    std::string Windows(const std::string& name = "") const { return root_ / "windows/" + name; }
    std::string Client(const std::string& name = "") const { return root_ / "client/" + name; }

    void Install() const { RegWriteValue(kInstallDirValue, root_ / "client"); }
    void Touch(const std::string& path, const std::string& content = "") const {
        fs::create_directories(fs::path(path).parent_path());
        WriteBytes(path, content);
    }
};

TEST_F(Locator, ClientDirComesFromTheRegistryWithASeparator) {
    EXPECT_EQ(GetClientDir(), "") << "no key";
    RegWriteValue("HKLM\\SOFTWARE\\Harrowgate Systems\\Orvento\\Other", "x");
    EXPECT_EQ(GetClientDir(), "") << "key without InstallDir must not read as the root";
    RegWriteValue(kInstallDirValue, "");
    EXPECT_EQ(GetClientDir(), "");
    Install();
    EXPECT_EQ(GetClientDir(), Client());
    RegWriteValue(kInstallDirValue, Client());
    EXPECT_EQ(GetClientDir(), Client()) << "an existing separator is not doubled";
}

TEST_F(Locator, LocalSessionSearchOrder) {
    Install();
    ScopedEnv practice("OV_PRACTICE", "branch2");
    const struct Case {
        std::vector<std::string> present;
        std::string expected;
    } cases[] = {
        {{Windows("ovmain.branch2.ini"), Windows("ovmain.ini"), Client("ovmain.branch2.ini"),
          Client("ovmain.ini")},
         Windows("ovmain.branch2.ini")},
        {{Windows("ovmain.ini"), Client("ovmain.branch2.ini"), Client("ovmain.ini")},
         Windows("ovmain.ini")},
        {{Client("ovmain.branch2.ini"), Client("ovmain.ini")}, Client("ovmain.branch2.ini")},
        {{Client("ovmain.ini")}, Client("ovmain.ini")},
        {{}, Client("ovmain.ini")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        for (const std::string& path : c.present)
            Touch(path);
        EXPECT_EQ(FindMainIniFile(), c.expected);
        for (const std::string& path : c.present)
            fs::remove(path);
    }
}

TEST_F(Locator, DefaultPracticeAndConsoleNameUseThePlainFile) {
    Install();
    Touch(Windows("ovmain.ini"));
    Touch(Windows("ovmain.console.ini"));
    for (const char* client : {"", "console", "  CONSOLE  "}) {
        SCOPED_TRACE(client);
        ScopedEnv name("CLIENTNAME", client);
        EXPECT_EQ(FindMainIniFile(), Windows("ovmain.ini"));
    }
    ScopedEnv practice("OV_PRACTICE", "");
    EXPECT_EQ(FindMainIniFile(), Windows("ovmain.ini")) << "an empty practice is the default";
}

TEST_F(Locator, TerminalSessionSearchOrder) {
    Install();
    ScopedEnv practice("OV_PRACTICE", "p2");
    ScopedEnv name("CLIENTNAME", " ws07 ");
    const std::vector<std::string> order = {
        Windows("ovmain.p2.ws07.ini"), Windows("ovmain.ws07.ini"), Windows("ovmain.ini"),
        Client("ovmain.p2.ws07.ini"),  Client("ovmain.ws07.ini"),  Client("ovmain.ini")};
    for (const std::string& path : order)
        Touch(path);
    for (const std::string& expected : order) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(FindMainIniFile(), expected);
        fs::remove(expected);
    }
    try {
        FindMainIniFile();
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "Unable to find ovmain.ini file!");
    }
}

TEST_F(Locator, WithoutAClientDirNoRelativeCandidateIsTried) {
    // A file in the working directory must never be taken for the main ini file.
    const fs::path saved = fs::current_path();
    fs::current_path(root_.Path());
    WriteBytes(root_ / "ovmain.ini", "");
    EXPECT_EQ(FindMainIniFile(), Windows("ovmain.ini"));
    {
        ScopedEnv name("CLIENTNAME", "ws07");
        EXPECT_THROW(FindMainIniFile(), Exception);
    }
    fs::current_path(saved);
}

TEST_F(Locator, DataDirFromTheIniFileOrTheEnvironment) {
    EXPECT_EQ(GetDataDir(), "") << "no client directory, no OV_DATADIR";
    Install();
    EXPECT_EQ(GetDataDir(), Client()) << "no ini file: the client directory is the default";
    Touch(Windows("ovmain.ini"), "[Orvento]\r\nDBLocation=" + root_ / "data\r\n");
    EXPECT_EQ(GetDataDir(), root_ / "data/");
    Touch(Windows("ovmain.ini"), "[orvento]\r\ndblocation=%ZZL_BASE%/data2/\r\n");
    {
        ScopedEnv base("ZZL_BASE", root_.Path());
        EXPECT_EQ(GetDataDir(), root_ / "data2/") << "references are expanded";
    }
    Touch(Windows("ovmain.ini"), "[Orvento]\r\nDBLocation=\r\n");
    EXPECT_EQ(GetDataDir(), "") << "an empty value is not the root";
    ScopedEnv dataDir("OV_DATADIR", "/nowhere/ovdata");
    EXPECT_EQ(GetDataDir(), "/nowhere/ovdata/") << "not checked for existence";
}

TEST_F(Locator, DataDirFromTheEnvironmentNeedsNoInstallation) {
    ScopedEnv dataDir("OV_DATADIR", root_ / "ovdata/");
    EXPECT_EQ(GetDataDir(), root_ / "ovdata/");
}

TEST_F(Locator, DataDirPassesOnTheMissingIniError) {
    Install();
    ScopedEnv name("CLIENTNAME", "ws07");
    EXPECT_THROW(GetDataDir(), Exception);
    EXPECT_THROW(GetTemplatesDir(), Exception);
}

TEST_F(Locator, ScriptDirInsideOrBesideTheDataDir) {
    const std::string data = root_ / "data";
    fs::create_directories(data);
    EXPECT_EQ(GetScriptDir(data), "");
    fs::create_directories(root_ / "scripts");
    EXPECT_EQ(GetScriptDir(data), data + "/../scripts") << "returned as composed";
    fs::create_directories(data + "/Scripts");
    EXPECT_EQ(GetScriptDir(data + "/"), data + "/scripts");
    EXPECT_EQ(GetScriptDir(), "") << "no OVDATA directory";
    ScopedEnv dataDir("OV_DATADIR", data);
    EXPECT_EQ(GetScriptDir(), data + "/scripts");
    WriteBytes(root_ / "other", "");
    EXPECT_EQ(GetScriptDir(root_ / "other"), "") << "a file is no directory";
}

TEST_F(Locator, TemplatesDir) {
    {
        ScopedEnv labels("OV_LABELSDIR", root_ / "labels");
        EXPECT_EQ(GetTemplatesDir(), "") << "the client directory comes first";
        Install();
        EXPECT_EQ(GetTemplatesDir(), root_ / "labels/");
        Touch(Client("ovmain.ini"), "[Orvento]\r\nLabelsDir=" + root_ / "tpl\r\n");
        EXPECT_EQ(GetTemplatesDir(), root_ / "labels/") << "the variable wins over the value";
        fs::remove(Client("ovmain.ini"));
    }
    EXPECT_EQ(GetTemplatesDir(), "") << "no LabelsDir value must not read as the root";
    Touch(Client("ovmain.ini"), "[Orvento]\r\nLabelsDir=" + root_ / "tpl\r\n");
    EXPECT_EQ(GetTemplatesDir(), root_ / "tpl/");
}

TEST_F(Locator, PracticesBelowTheDefaultDataDir) {
    const std::string data = root_ / "data/";
    Touch(data + "ovmain.ini");
    Touch(data + "branch2/ovmain.ini");
    Touch(data + "Clean/ovmain.ini");
    Touch(data + "CLEAN2/OVMAIN.INI");
    fs::create_directories(data + "empty");
    Touch(data + "notes/readme.txt");
    Touch(data + "file.ini");
    ScopedEnv dataDir("OV_DATADIR", data);
    ScopedEnv practice("OV_PRACTICE", "branch2");
    std::vector<std::string> practices = {"kept"};
    GetPractices(practices);
    EXPECT_EQ(practices, (std::vector<std::string>{"kept", "(default)", "branch2", "CLEAN2"}));
    EXPECT_STREQ(std::getenv("OV_PRACTICE"), "branch2") << "the practice is put back";
}

TEST_F(Locator, PracticesFollowTheDefaultPracticesIniFile) {
    Install();
    const std::string data = root_ / "data/";
    Touch(Windows("ovmain.ini"), "[Orvento]\r\nDBLocation=" + data + "\r\n");
    Touch(Windows("ovmain.p2.ini"), "[Orvento]\r\nDBLocation=" + root_ / "elsewhere\r\n");
    Touch(data + "p2/ovmain.ini");
    ScopedEnv practice("OV_PRACTICE", "p2");
    std::vector<std::string> practices;
    GetPractices(practices);
    EXPECT_EQ(practices, std::vector<std::string>{"p2"}) << "no ovmain.ini in the base";
    EXPECT_STREQ(std::getenv("OV_PRACTICE"), "p2");
}

TEST_F(Locator, PracticesRestoreTheVariableOnError) {
    Install();
    ScopedEnv practice("OV_PRACTICE", "p3");
    ScopedEnv name("CLIENTNAME", "ws07");
    std::vector<std::string> practices;
    EXPECT_THROW(GetPractices(practices), Exception);
    EXPECT_STREQ(std::getenv("OV_PRACTICE"), "p3");
    EXPECT_TRUE(practices.empty());
}

TEST_F(Locator, NoPracticesWithoutADataDir) {
    const fs::path saved = fs::current_path();
    fs::current_path(root_.Path());
    WriteBytes(root_ / "ovmain.ini", "");
    std::vector<std::string> practices;
    GetPractices(practices);
    fs::current_path(saved);
    EXPECT_TRUE(practices.empty());
}

} // namespace
} // namespace zz

#include "../support/error_of.h"
#include "../support/registry_store_dir.h"
#include "frame/registry.h"
#include "platform/error.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace zz {
namespace {

using testing::ErrorOf;
using testing::ReadBytes;
using testing::WriteBytes;

const std::string kHeader = "Windows Registry Editor Version 5.00\r\n\r\n";

class Registry : public testing::RegistryStoreTest {
protected:
    void SetUp() override {
        WriteBytes(StoreFile("HKEY_CURRENT_USER"),
                   kHeader +
                       "[HKEY_CURRENT_USER\\Software\\Maker]\r\n"
                       "\"Text\"=\"caf\xC3\xA9\"\r\n"
                       "\"Expand\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,5c,00,78,00,00,00\r\n"
                       "\"Answer\"=dword:0000002a\r\n"
                       "\"Minus\"=dword:ffffffff\r\n"
                       "\"ShortDword\"=hex(4):2a,00\r\n"
                       "\"Binary\"=hex:01,02\r\n"
                       "\"None\"=hex(0):\r\n"
                       "\"Multi\"=hex(7):61,00,00,00,00,00\r\n"
                       "\"Qword\"=hex(b):2a,00,00,00,00,00,00,00\r\n"
                       "\"Empty\"=\"\"\r\n"
                       "@=\"default\"\r\n"
                       "[HKEY_CURRENT_USER\\Root Values]\r\n");
        WriteBytes(StoreFile("HKEY_LOCAL_MACHINE"),
                   kHeader + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Harrowgate Systems\\Orvento]\r\n"
                             "\"InstallDir\"=\"/opt/orvento\"\r\n");
        WriteBytes(StoreFile("HKEY_CLASSES_ROOT"),
                   kHeader + "[HKEY_CLASSES_ROOT\\.ovp]\r\n@=\"Orvento.Project\"\r\n");
    }
};

TEST(RegistryValuePath, SplitsRootKeyAndName) {
    const struct Case {
        const char* path;
        RegistryRoot root;
        const char* key;
        const char* name;
    } cases[] = {
        {"HKLM\\SOFTWARE\\Maker\\InstallDir", RegistryRoot::LocalMachine, "SOFTWARE\\Maker",
         "InstallDir"},
        {"\\HKLM\\SOFTWARE\\Maker\\InstallDir", RegistryRoot::LocalMachine, "SOFTWARE\\Maker",
         "InstallDir"},
        {"hkey_local_machine\\S\\v", RegistryRoot::LocalMachine, "S", "v"},
        {"HKCR\\.ovp\\", RegistryRoot::ClassesRoot, ".ovp", ""},
        {"HKEY_CLASSES_ROOT\\a\\b", RegistryRoot::ClassesRoot, "a", "b"},
        {"HKCU\\S\\v", RegistryRoot::CurrentUser, "S", "v"},
        {"HKEY_USERS\\S\\v", RegistryRoot::CurrentUser, "S", "v"},
        {"anything\\S\\v", RegistryRoot::CurrentUser, "S", "v"},
        {"\\\\S\\v", RegistryRoot::CurrentUser, "S", "v"},
        {"HKLM\\v", RegistryRoot::LocalMachine, "", "v"},
        {"HKLM\\", RegistryRoot::LocalMachine, "", ""},
        {"HKLM\\\\\\v", RegistryRoot::LocalMachine, "\\", "v"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const RegistryValuePath parts = ParseRegistryValuePath(c.path);
        EXPECT_EQ(parts.root, c.root);
        EXPECT_EQ(parts.keyPath, c.key);
        EXPECT_EQ(parts.valueName, c.name);
    }
    for (const char* path : {"", "\\", "HKLM", "\\HKLM"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(ErrorOf([&] { ParseRegistryValuePath(path); }), "Invalid registry key format.");
    }
}

TEST_F(Registry, ReadsValuesByType) {
    const std::string maker = "HKEY_CURRENT_USER\\Software\\Maker\\";
    const struct Case {
        std::string path;
        const char* expected;
        bool exists;
    } cases[] = {
        {maker + "Text", "caf\xE9", true},
        {maker + "Expand", "%TEMP%\\x", true}, // not expanded
        {maker + "Answer", "42", true},
        {maker + "Minus", "-1", true},
        {maker + "ShortDword", "", true},
        {maker + "Binary", "", true},
        {maker + "None", "", true},
        {maker + "Multi", "", true},
        {maker + "Qword", "", true},
        {maker + "Empty", "", true},
        {maker, "default", true},
        {maker + "text", "caf\xE9", true},
        {"\\" + maker + "Answer", "42", true},
        {"HKCU\\SOFTWARE\\MAKER\\Answer", "42", true},
        {"HKEY_USERS\\Software\\Maker\\Answer", "42", true},
        {"Whatever\\Software\\Maker\\Answer", "42", true},
        {maker + "Missing", "", false},
        {"HKCU\\Software\\Nowhere\\Text", "", false},
        {"HKCU\\Root Values\\", "", false},
        {"HKCU\\Software\\\\Maker\\Text", "", false},
        {"HKLM\\SOFTWARE\\Harrowgate Systems\\Orvento\\InstallDir", "/opt/orvento", true},
        {"HKEY_LOCAL_MACHINE\\software\\harrowgate systems\\orvento\\installdir", "/opt/orvento",
         true},
        {"HKCU\\SOFTWARE\\Harrowgate Systems\\Orvento\\InstallDir", "", false},
        {"HKCR\\.ovp\\", "Orvento.Project", true},
        {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(RegReadValue(c.path), c.expected);
        EXPECT_EQ(RegValueExists(c.path), c.exists);
    }
    EXPECT_EQ(ErrorOf([] { RegReadValue("nobackslash"); }), "Invalid registry key format.");
    EXPECT_EQ(ErrorOf([] { RegValueExists("nobackslash"); }), "Invalid registry key format.");
}

TEST_F(Registry, DamagedStoreIsNotReadAsEmpty) {
    WriteBytes(StoreFile("HKEY_CURRENT_USER"), kHeader + "[HKEY_CURRENT_USER\\K\r\n");
    const std::string error = ErrorOf([] { RegReadValue("HKCU\\K\\v"); });
    EXPECT_TRUE(error.starts_with("Damaged registry file ")) << error;
    EXPECT_THROW(ReadSetting("X", "default"), Exception);
}

TEST_F(Registry, WritesStringsAndNumbers) {
    const struct Case {
        const char* value;
        const char* type;
        const char* readBack;
    } cases[] = {
        {"plain", "", "plain"},
        {"caf\xE9", "REG_SZ", "caf\xE9"},
        {"%TEMP%", "reg_sz", "%TEMP%"},
        {"", "REG_SZ", ""},
        {"42", "REG_DWORD", "42"},
        {"-1", "reg_dword", "-1"},
        {"+7", "REG_DWORD", "7"},
        {"  12", "REG_DWORD", "12"},
        {"$2A", "REG_DWORD", "42"},
        {"$ffffffff", "REG_DWORD", "-1"},
        {"0x10", "REG_DWORD", "16"},
        {"-$10", "REG_DWORD", "-16"},
        {"2147483647", "REG_DWORD", "2147483647"},
        {"-2147483648", "REG_DWORD", "-2147483648"},
        {"007", "REG_DWORD", "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " as " + c.type);
        RegWriteValue("HKCU\\Software\\New Key\\Deeper\\V", c.value, c.type);
        EXPECT_EQ(RegReadValue("HKCU\\Software\\New Key\\Deeper\\V"), c.readBack);
    }
    EXPECT_NE(ReadBytes(StoreFile("HKEY_CURRENT_USER")).find("\"V\"=dword:00000007"),
              std::string::npos);
}

TEST_F(Registry, WriteErrorsCarryTheirMessages) {
    const struct Case {
        const char* path;
        const char* value;
        const char* type;
        const char* error;
    } cases[] = {
        {"HKCU\\K\\V", "x", "REG_BINARY", "Unsupported value type REG_BINARY"},
        {"HKCU\\K\\V", "x", "REG_EXPAND_SZ", "Unsupported value type REG_EXPAND_SZ"},
        {"HKCU\\K\\V", "abc", "REG_DWORD", "'abc' is not a valid integer value"},
        {"HKCU\\K\\V", "", "REG_DWORD", "'' is not a valid integer value"},
        {"HKCU\\K\\V", "12 ", "REG_DWORD", "'12 ' is not a valid integer value"},
        {"HKCU\\K\\V", "2147483648", "REG_DWORD", "'2147483648' is not a valid integer value"},
        {"HKCU\\K\\V", "-2147483649", "REG_DWORD", "'-2147483649' is not a valid integer value"},
        {"HKCU\\K\\V", "$100000000", "REG_DWORD", "'$100000000' is not a valid integer value"},
        {"HKCU\\K\\V", "0x", "REG_DWORD", "'0x' is not a valid integer value"},
        {"HKCU\\K\\V", "-", "REG_DWORD", "'-' is not a valid integer value"},
        {"HKCU\\K\\V", "1.5", "REG_DWORD", "'1.5' is not a valid integer value"},
        {"novalue", "x", "REG_SZ", "Invalid registry key format."},
        {"", "x", "REG_SZ", "Invalid registry key format."},
        // A key that cannot be opened makes the write a silent no-op, whatever the type.
        {"HKCU\\a\\\\b\\V", "x", "REG_BINARY", "(no error)"},
        {"HKCU\\a\\\\b\\V", "x", "REG_SZ", "(no error)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(ErrorOf([&] { RegWriteValue(c.path, c.value, c.type); }), c.error);
        if (std::string_view(c.path).find('\\') != std::string_view::npos) {
            EXPECT_FALSE(RegValueExists(c.path)); // nothing was written
        }
    }
}

TEST_F(Registry, SettingsLiveUnderTheBuilderKey) {
    EXPECT_EQ(ReadSetting("OutputFile", "patch.exe"), "patch.exe");
    EXPECT_EQ(ReadSetting("OutputFile", ""), "");
    WriteSetting("OutputFile", "/tmp/out.exe");
    WriteSetting("LastProject", "");
    EXPECT_EQ(ReadSetting("outputfile", "patch.exe"), "/tmp/out.exe");
    EXPECT_EQ(ReadSetting("LastProject", "fallback"), ""); // an empty text is a value too
    EXPECT_EQ(RegReadValue("HKEY_CURRENT_USER\\Software\\Harrowgate Systems\\Orvento Patch "
                           "Builder\\OutputFile"),
              "/tmp/out.exe");
    // The values already in the file survive.
    EXPECT_EQ(RegReadValue("HKCU\\Software\\Maker\\Answer"), "42");
    EXPECT_EQ(RegReadValue("HKCU\\Software\\Maker\\Qword"), "");
    EXPECT_TRUE(RegValueExists("HKCU\\Software\\Maker\\Qword"));
}

// Several processes write their own settings at the same time; none may lose another's.
TEST_F(Registry, ConcurrentSettingsWritersLoseNothing) {
    constexpr int kWriters = 4;
    constexpr int kRounds = 25;
    std::vector<pid_t> children;
    for (int writer = 0; writer < kWriters; ++writer) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int status = 0;
            try {
                for (int round = 1; round <= kRounds; ++round)
                    WriteSetting("Writer" + std::to_string(writer), std::to_string(round));
            } catch (...) {
                status = 1;
            }
            _exit(status);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int writer = 0; writer < kWriters; ++writer)
        EXPECT_EQ(ReadSetting("Writer" + std::to_string(writer), "lost"), std::to_string(kRounds));
    EXPECT_EQ(RegReadValue("HKCU\\Software\\Maker\\Text"), "caf\xE9");
}

} // namespace
} // namespace zz

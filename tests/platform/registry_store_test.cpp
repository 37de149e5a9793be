#include "platform/registry_store.h"

#include "../support/registry_store_dir.h"
#include "platform/error.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace zz {
namespace {

using testing::ReadBytes;
using testing::ScopedEnv;
using testing::ScopedRegistryDir;
using testing::WriteBytes;

const std::string kHeader = "Windows Registry Editor Version 5.00\r\n\r\n";

class RegistryStore : public testing::RegistryStoreTest {};

TEST_F(RegistryStore, MissingFileIsAnEmptyRoot) {
    EXPECT_FALSE(QueryRegistryValue(RegistryRoot::CurrentUser, "Software", "x"));
    EXPECT_FALSE(RegistryKeyExists(RegistryRoot::LocalMachine, "SOFTWARE"));
    EXPECT_TRUE(RegistryKeyExists(RegistryRoot::ClassesRoot, ""));
}

TEST_F(RegistryStore, EachRootHasItsOwnFile) {
    const struct Case {
        RegistryRoot root;
        const char* file;
    } cases[] = {
        {RegistryRoot::CurrentUser, "HKEY_CURRENT_USER.reg"},
        {RegistryRoot::LocalMachine, "HKEY_LOCAL_MACHINE.reg"},
        {RegistryRoot::ClassesRoot, "HKEY_CLASSES_ROOT.reg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(RegistryStorePath(c.root), dir_ / c.file);
        auto key = RegistryKeyWriter::Open(c.root, "Software\\Maker");
        ASSERT_NE(key, nullptr);
        key->SetValue("Name", MakeRegistryString(c.file));
        key.reset();
        EXPECT_EQ(ReadBytes(dir_ / c.file), kHeader + "[" + RegistryRootName(c.root) +
                                                "\\Software\\Maker]\r\n\"Name\"=\"" + c.file +
                                                "\"\r\n\r\n");
        const auto value = QueryRegistryValue(c.root, "software\\maker", "NAME");
        ASSERT_TRUE(value);
        EXPECT_EQ(RegistryStringText(*value), c.file);
    }
}

TEST_F(RegistryStore, DefaultLocationsFollowTheDesktopConventions) {
    ScopedEnv noOverride("ZIZODUZ_REGISTRY_DIR", std::nullopt);
    const struct Case {
        std::optional<std::string> xdg;
        RegistryRoot root;
        std::string expected;
    } cases[] = {
        {"/x/config", RegistryRoot::CurrentUser, "/x/config/zizoduz/HKEY_CURRENT_USER.reg"},
        {"relative", RegistryRoot::CurrentUser, "/home/u/.config/zizoduz/HKEY_CURRENT_USER.reg"},
        {std::nullopt, RegistryRoot::CurrentUser, "/home/u/.config/zizoduz/HKEY_CURRENT_USER.reg"},
        {"/x/config", RegistryRoot::LocalMachine, "/etc/zizoduz/HKEY_LOCAL_MACHINE.reg"},
        {"/x/config", RegistryRoot::ClassesRoot, "/etc/zizoduz/HKEY_CLASSES_ROOT.reg"},
    };
    ScopedEnv home("HOME", "/home/u");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(RegistryStorePath(c.root), c.expected);
    }
}

TEST_F(RegistryStore, WritingKeepsEverythingElseInTheFile) {
    const std::string original = kHeader + "; hand-written note\r\n"
                                           "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
                                           "\"Q\"=hex(b):01,00,00,00,00,00,00,00\r\n"
                                           "\r\n"
                                           "[HKEY_CURRENT_USER\\Software\\Maker]\r\n"
                                           "\"Old\"=\"kept\"\r\n"
                                           "\r\n";
    WriteBytes(StoreFile("HKEY_CURRENT_USER"), original);
    auto key = RegistryKeyWriter::Open(RegistryRoot::CurrentUser, "Software\\Maker");
    ASSERT_NE(key, nullptr);
    key->SetValue("New", MakeRegistryDword(7));
    key.reset();
    const std::string expected =
        original.substr(0, original.size() - 2) + "\"New\"=dword:00000007\r\n\r\n";
    EXPECT_EQ(ReadBytes(StoreFile("HKEY_CURRENT_USER")), expected);
}

TEST_F(RegistryStore, DamagedFileIsReportedAndNeverReplaced) {
    const std::string damaged = kHeader + "[HKEY_CURRENT_USER\\Software]\r\n\"a\"=dword:zz\r\n";
    WriteBytes(StoreFile("HKEY_CURRENT_USER"), damaged);
    const std::string expected =
        "Damaged registry file " + StoreFile("HKEY_CURRENT_USER") + ", line 4: ";
    try {
        QueryRegistryValue(RegistryRoot::CurrentUser, "Software", "a");
        ADD_FAILURE() << "a damaged store was read";
    } catch (const Exception& error) {
        EXPECT_TRUE(std::string(error.what()).starts_with(expected)) << error.what();
    }
    EXPECT_THROW(RegistryKeyExists(RegistryRoot::CurrentUser, "Software"), Exception);
    EXPECT_THROW(RegistryKeyWriter::Open(RegistryRoot::CurrentUser, "Software"), Exception);
    EXPECT_EQ(ReadBytes(StoreFile("HKEY_CURRENT_USER")), damaged);
    // The lock is released after the failure: the next writer gets as far as the same error.
    EXPECT_THROW(RegistryKeyWriter::Open(RegistryRoot::CurrentUser, "Software"), Exception);
}

TEST_F(RegistryStore, KeysOfAnotherRootMakeTheFileDamaged) {
    WriteBytes(StoreFile("HKEY_CURRENT_USER"), kHeader + "[HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n");
    EXPECT_THROW(QueryRegistryValue(RegistryRoot::CurrentUser, "SOFTWARE", "x"), Exception);
}

TEST_F(RegistryStore, NamesNoKeyCanHaveCannotBeOpened) {
    const char* names[] = {"a\\\\b", "\\a", "a\\", "a\nb", "a\tb"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(RegistryKeyWriter::Open(RegistryRoot::CurrentUser, name), nullptr);
        EXPECT_FALSE(QueryRegistryValue(RegistryRoot::CurrentUser, name, "v"));
        EXPECT_FALSE(RegistryKeyExists(RegistryRoot::CurrentUser, name));
    }
    EXPECT_FALSE(std::filesystem::exists(StoreFile("HKEY_CURRENT_USER")));
}

TEST_F(RegistryStore, ValueNamesWithLineBreaksAreRefused) {
    auto key = RegistryKeyWriter::Open(RegistryRoot::CurrentUser, "K");
    ASSERT_NE(key, nullptr);
    EXPECT_THROW(key->SetValue("a\r\nb", MakeRegistryString("x")), Exception);
}

TEST_F(RegistryStore, StoreThatCannotBeWrittenCannotBeOpened) {
    WriteBytes(dir_ / "file", "");
    ScopedRegistryDir storeDir(dir_ / "file/sub");
    EXPECT_EQ(RegistryKeyWriter::Open(RegistryRoot::LocalMachine, "SOFTWARE"), nullptr);
    EXPECT_FALSE(QueryRegistryValue(RegistryRoot::LocalMachine, "SOFTWARE", "v"));
}

TEST_F(RegistryStore, StoreThatMayNotBeWrittenCannotBeOpened) {
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    const std::string locked = dir_ / "locked";
    ScopedRegistryDir storeDir(locked);
    std::filesystem::create_directory(locked);
    chmod(locked.c_str(), 0555);
    EXPECT_EQ(RegistryKeyWriter::Open(RegistryRoot::LocalMachine, "SOFTWARE"), nullptr);
    ScopedRegistryDir missingParent(locked + "/sub");
    EXPECT_EQ(RegistryKeyWriter::Open(RegistryRoot::LocalMachine, "SOFTWARE"), nullptr);
}

TEST_F(RegistryStore, UnreadableStoreReadsAsMissing) {
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    WriteBytes(StoreFile("HKEY_LOCAL_MACHINE"),
               kHeader + "[HKEY_LOCAL_MACHINE\\S]\r\n\"v\"=\"1\"\r\n");
    chmod(StoreFile("HKEY_LOCAL_MACHINE").c_str(), 0);
    EXPECT_FALSE(QueryRegistryValue(RegistryRoot::LocalMachine, "S", "v"));
    EXPECT_FALSE(RegistryKeyExists(RegistryRoot::LocalMachine, "S"));
}

TEST_F(RegistryStore, SaveKeepsModeAndSymbolicLink) {
    const std::string target = dir_ / "elsewhere.reg";
    WriteBytes(target, kHeader);
    chmod(target.c_str(), 0640);
    std::filesystem::create_symlink(target, StoreFile("HKEY_CURRENT_USER"));
    auto key = RegistryKeyWriter::Open(RegistryRoot::CurrentUser, "K");
    ASSERT_NE(key, nullptr);
    key->SetValue("v", MakeRegistryString("1"));
    EXPECT_TRUE(std::filesystem::is_symlink(StoreFile("HKEY_CURRENT_USER")));
    struct stat info;
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_NE(ReadBytes(target).find("\"v\"=\"1\""), std::string::npos);
    // Nothing but the store and its lock is left behind.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.Path()))
        ++entries;
    EXPECT_EQ(entries, 3u);
}

TEST_F(RegistryStore, DeleteValueRemovesOnlyThatValue) {
    auto key = RegistryKeyWriter::Open(RegistryRoot::CurrentUser, "K");
    ASSERT_NE(key, nullptr);
    key->SetValue("a", MakeRegistryString("1"));
    key->SetValue("b", MakeRegistryString("2"));
    key->DeleteValue("A");
    key->DeleteValue("missing");
    EXPECT_FALSE(QueryRegistryValue(RegistryRoot::CurrentUser, "K", "a"));
    EXPECT_TRUE(QueryRegistryValue(RegistryRoot::CurrentUser, "K", "b"));
}

TEST(RegistryValueText, StringsConvertBetweenCodePageAndUtf16) {
    const RegistryValue value = MakeRegistryString("caf\xE9 \x80");
    EXPECT_EQ(value.data, std::string("c\0a\0f\0\xE9\0 \0\xAC\x20\0\0", 14));
    EXPECT_EQ(RegistryStringText(value), "caf\xE9 \x80");
    EXPECT_EQ(RegistryStringText(RegistryValue{kRegSz, std::string("a\0\0\0b\0", 6)}), "a");
    EXPECT_EQ(RegistryStringText(RegistryValue{kRegSz, std::string("\x2D\x4E", 2)}), "\xBF");
    EXPECT_EQ(MakeRegistryDword(0x0102A0FF).data, "\xFF\xA0\x02\x01");
}

} // namespace
} // namespace zz

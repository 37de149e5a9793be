#include "platform/file_attributes.h"

#include "../support/temp_dir.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <optional>
#include <sys/xattr.h>

namespace zz {
namespace {

using namespace std::string_view_literals;

constexpr char kXattr[] = "user.DOSATTRIB";

// The stored value, or "(none)".
std::string StoredValue(const std::string& path) {
    char value[256];
    const ssize_t size = ::getxattr(path.c_str(), kXattr, value, sizeof value);
    return size < 0 ? "(none)" : std::string(value, size_t(size));
}

class FileAttributesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.WriteFile("file.txt");
        dir_.MakeDir("Folder");
        if (::setxattr(dir_.Path().c_str(), "user.zz_probe", "1", 1, 0) != 0)
            GTEST_SKIP() << "no user extended attributes on " << dir_.Path();
    }
    testing::TempDir dir_;
};

TEST_F(FileAttributesTest, ReadOnlyIsStoredAsHexText) {
    struct Case {
        const char* entry;
        std::optional<std::string_view> before; // stored value to start from
        bool readOnly;                          // what SetReadOnly is asked for
        const char* after;                      // stored value afterwards
        uint32_t attributes;
    } cases[] = {
        {"file.txt", std::nullopt, true, "0x1", 0x01},
        {"file.txt", "0x1", false, "(none)", 0x00},
        {"Folder", std::nullopt, true, "0x11", 0x11},
        {"Folder", "0x11", false, "(none)", 0x10},
        {"file.txt", "0x22", true, "0x23", 0x23}, // other bits are kept
        {"file.txt", "0x23", false, "0x22", 0x22},
        {"file.txt", "0x20", false, "0x20", 0x20}, // nothing to change
        {"file.txt", "0X2", true, "0x3", 0x03},
        {"file.txt", "0x22\0\3\0\3\0"sv, true, "0x23", 0x23}, // Samba
        {"file.txt", "garbage", true, "0x1", 0x01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " " + std::string(c.before.value_or("(none)")));
        const std::string path = dir_ / c.entry;
        ::removexattr(path.c_str(), kXattr);
        if (c.before) {
            ASSERT_EQ(::setxattr(path.c_str(), kXattr, c.before->data(), c.before->size(), 0), 0);
        }
        // The folder is asked for in another letter case.
        EXPECT_TRUE(SetReadOnly(dir_ / (std::string(c.entry) == "Folder" ? "FOLDER" : c.entry),
                                c.readOnly));
        EXPECT_EQ(StoredValue(path), c.after);
        EXPECT_EQ(IsReadOnly(path), c.readOnly);
        EXPECT_EQ(GetDosAttributes(path), c.attributes);
    }
}

TEST_F(FileAttributesTest, SetDosAttributesReplacesAll) {
    struct Case {
        const char* entry;
        uint32_t set;
        const char* stored;
        uint32_t read;
    } cases[] = {
        {"Folder", kFileAttributeDirectory | kFileAttributeReadOnly, "0x11", 0x11},
        {"Folder", kFileAttributeReadOnly, "0x11", 0x11}, // the directory bit follows the type
        {"Folder", kFileAttributeDirectory, "(none)", 0x10},
        {"file.txt", kFileAttributeArchive | kFileAttributeHidden, "0x22", 0x22},
        {"file.txt", kFileAttributeDirectory | kFileAttributeSystem, "0x4", 0x04},
        {"file.txt", kFileAttributeNormal, "(none)", 0x00},
        {"file.txt", 0, "(none)", 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " " + std::to_string(c.set));
        EXPECT_TRUE(SetDosAttributes(dir_ / c.entry, c.set));
        EXPECT_EQ(StoredValue(dir_ / c.entry), c.stored);
        EXPECT_EQ(GetDosAttributes(dir_ / c.entry), c.read);
    }
}

TEST_F(FileAttributesTest, MissingEntries) {
    EXPECT_FALSE(IsReadOnly(dir_ / "missing"));
    EXPECT_FALSE(SetReadOnly(dir_ / "missing", true));
    EXPECT_FALSE(SetDosAttributes(dir_ / "missing", kFileAttributeReadOnly));
    EXPECT_EQ(GetDosAttributes(dir_ / "missing"), std::nullopt);
    EXPECT_FALSE(dir_.Exists("missing"));
}

// procfs keeps no extended attributes: reads give no attributes and writes change nothing.
TEST(FileAttributes, WithoutExtendedAttributes) {
    const std::string path = "/proc/self/comm";
    char value[8];
    if (::getxattr(path.c_str(), kXattr, value, sizeof value) >= 0 || errno != ENOTSUP)
        GTEST_SKIP() << path << " is not free of extended attributes here";
    EXPECT_FALSE(IsReadOnly(path));
    EXPECT_TRUE(SetReadOnly(path, true));
    EXPECT_FALSE(IsReadOnly(path));
    EXPECT_TRUE(SetDosAttributes(path, kFileAttributeHidden));
    EXPECT_EQ(GetDosAttributes(path), 0u);
}

} // namespace
} // namespace zz

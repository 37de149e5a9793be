#include "platform/exe_resources.h"

#include "../support/error_of.h"
#include "exe_test_support.h"
#include "platform/error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace zz {
namespace {

using testing::ErrorOf;
using testing::Fixture;
using testing::TempDir;

TEST(ExeResources, NamesAreShownAsTextOrNumber) {
    EXPECT_EQ(ResourceName("XML").Text(), "XML");
    EXPECT_EQ(ResourceName(kRtRcData).Text(), "#10");
    EXPECT_EQ(ResourceName(uint16_t(65535)).Text(), "#65535");
}

TEST(ExeResources, FilesThatAreNotExecutablesAreReportedClearly) {
    TempDir dir;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text.xml", "<orvento></orvento>"},
        {"one byte", "M"},
        {"elf magic only", "\x7F"
                           "EL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / c.name;
        testing::WriteBytes(path, c.bytes);
        EXPECT_FALSE(ResourceExists(path, kRtRcData, "XML"));
        EXPECT_EQ(ErrorOf([&] { OpenResource(path, kRtRcData, "XML"); }),
                  "\"" + path + "\" is not an executable file");
    }
}

TEST(ExeResources, MissingFileCannotBeOpened) {
    TempDir dir;
    const std::string path = dir / "missing.exe";
    EXPECT_FALSE(ResourceExists(path, kRtRcData, "XML"));
    EXPECT_EQ(ErrorOf([&] { OpenResource(path, kRtRcData, "XML"); }), "Cannot open file " + path);
}

TEST(ExeResources, ResourceStreamIsAReadOnlyWindowOfTheFile) {
    std::unique_ptr<Stream> stream = OpenResource(Fixture("elf64_rsrc"), kRtRcData, "XML");
    const std::string all = ReadRest(*stream);
    EXPECT_EQ(stream->Size(), all.size());
    stream->Seek(2);
    char buffer[4];
    ASSERT_EQ(stream->Read(buffer, sizeof buffer), sizeof buffer);
    EXPECT_EQ(std::string(buffer, sizeof buffer), all.substr(2, 4));
    EXPECT_THROW(stream->Write("x", 1), Exception);
}

TEST(ExeResources, OwnExecutableIsTheRunningProgram) {
    const std::string own = OwnExecutablePath();
    EXPECT_EQ(std::filesystem::path(own), std::filesystem::read_symlink("/proc/self/exe"));
    // The test program carries no payload, and reading it is no error.
    EXPECT_FALSE(ResourceExists(own, kRtRcData, "XML"));
    EXPECT_EQ(ErrorOf([&] { OpenResource(own, kRtRcData, "XML"); }), "Resource XML not found");
}

TEST(ExeResources, UpdateFailuresNameTheFileAndTheReason) {
    TempDir dir;
    const std::string text = dir / "text.xml";
    testing::WriteBytes(text, "<orvento/>");
    const std::string pe = dir / "patch.exe";
    testing::WriteBytes(pe, testing::ReadBytes(Fixture("pe32.exe")));
    // A name so long that no temporary file can be made beside it.
    const std::string longName = dir / std::string(250, 'n');
    testing::WriteExecutable(longName, testing::ReadBytes(Fixture("elf64_rsrc")));
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {dir / "missing", "An error occurred while updating resource in " + dir / "missing" +
                              " : No such file or directory"},
        {dir / "",
         "An error occurred while updating resource in " + dir / "" + " : Is a directory"},
        {text,
         "An error occurred while updating resource in " + text + " : not an executable file"},
        {pe, "An error occurred while updating resource in " + pe +
                 " : writing resources into PE files is not supported"},
        {longName, "UpdateResource failed on " + longName + " : File name too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const bool existed = std::filesystem::is_regular_file(c.path);
        const std::string before = existed ? testing::ReadBytes(c.path) : std::string();
        StringStream data("payload");
        EXPECT_EQ(ErrorOf([&] { UpdateResourceFromStream(c.path, kRtRcData, "XML", data); }),
                  c.message);
        if (existed) {
            EXPECT_EQ(testing::ReadBytes(c.path), before);
        }
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / ""),
                            std::filesystem::directory_iterator()),
              3)
        << "a temporary file was left behind";
}

TEST(ExeResources, UpdateThroughALinkReplacesTheFileItNames) {
    TempDir dir;
    const std::string target = dir / "program";
    testing::WriteExecutable(target, testing::ReadBytes(Fixture("elf64_plain")));
    const std::string link = dir / "link";
    std::filesystem::create_symlink(target, link);
    StringStream data("payload");
    UpdateResourceFromStream(link, kRtRcData, "XML", data);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    std::unique_ptr<Stream> stream = OpenResource(target, kRtRcData, "XML");
    EXPECT_EQ(ReadRest(*stream), "payload");
}

TEST(ExeResources, NamedTypesAndIdNamesCanBeWritten) {
    TempDir dir;
    const std::string path = dir / "program";
    testing::WriteExecutable(path, testing::ReadBytes(Fixture("elf64_rsrc")));
    StringStream first("first");
    UpdateResourceFromStream(path, "MyType", uint16_t(42), first);
    StringStream second("second");
    // Names are compared without case: this replaces the resource written above.
    UpdateResourceFromStream(path, "MYTYPE", uint16_t(42), second);
    EXPECT_TRUE(ResourceExists(path, "mytype", uint16_t(42)));
    EXPECT_FALSE(ResourceExists(path, "mytype", uint16_t(43)));
    EXPECT_EQ(ReadRest(*OpenResource(path, "MyType", uint16_t(42))), "second");
    EXPECT_TRUE(ResourceExists(path, kRtRcData, "XML"));
}

} // namespace
} // namespace zz

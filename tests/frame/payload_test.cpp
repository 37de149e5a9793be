#include "frame/payload.h"

#include "../support/error_of.h"
#include "payload_fixture.h"
#include "platform/system_info.h"

#include <gtest/gtest.h>

namespace zz {
namespace {

using frame_test::RecordingProgress;

std::string DocumentOfSize(size_t size) {
    std::string text = "<?xml version=\"1.0\"?>\r\n<orvento >";
    while (text.size() < size)
        text += "<readme><![CDATA[line\r\n]]></readme>";
    text.resize(size);
    return text;
}

TEST(Payload, PlainFileIsReadWholeIn1024ByteBlocks) {
    const struct {
        size_t size;
        std::vector<std::string> advances;
    } cases[] = {
        {0, {"advance 0"}},
        {1, {"advance 1"}},
        {1023, {"advance 1023"}},
        // An exact multiple ends with an empty read that advances by 0.
        {1024, {"advance 1024", "advance 0"}},
        {2048, {"advance 1024", "advance 1024", "advance 0"}},
        {2500, {"advance 1024", "advance 1024", "advance 452"}},
    };
    testing::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string path = dir / "patch.xml";
        const std::string document = DocumentOfSize(c.size);
        testing::WriteBytes(path, document);
        RecordingProgress progress;
        EXPECT_EQ(ReadPlainPayloadFile(path, progress), document);
        std::vector<std::string> expected = {"max " + std::to_string(c.size)};
        expected.insert(expected.end(), c.advances.begin(), c.advances.end());
        EXPECT_EQ(progress.calls, expected);
    }
}

TEST(Payload, MissingPlainFileCannotBeOpened) {
    testing::TempDir dir;
    const std::string path = dir / "missing.xml";
    RecordingProgress progress;
    try {
        ReadPlainPayloadFile(path, progress);
        FAIL() << "read a missing file";
    } catch (const Exception& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot open file " + path);
    }
    EXPECT_TRUE(progress.calls.empty());
}

TEST(Payload, InstallerReadsThePlainFileTheXmlSwitchNames) {
    testing::TempDir dir;
    const std::string path = dir / "doc.xml";
    testing::WriteBytes(path, "<orvento/>");
    RecordingProgress progress;
    EXPECT_EQ(ReadInstallerPayload(CommandLine({"-xml", path}), progress), "<orvento/>");
    EXPECT_EQ(progress.calls, (std::vector<std::string>{"max 10", "advance 10"}));
}

TEST(Payload, InstallerWithoutAFileReadsItsOwnResource) {
    // The test program carries no payload: -xml without a value falls back to the resource.
    for (const CommandLine& commandLine : {CommandLine({"-xml"}), CommandLine()}) {
        RecordingProgress progress;
        try {
            ReadInstallerPayload(commandLine, progress);
            FAIL() << "read a payload the test program does not carry";
        } catch (const Exception& error) {
            EXPECT_STREQ(error.what(), "Resource XML not found");
        }
        EXPECT_EQ(progress.calls, std::vector<std::string>{"max 100"});
    }
    EXPECT_FALSE(HasOwnPayload());
}

class ExecutablePayload : public ::testing::Test {
protected:
    void SetUp() override {
        executable_ = frame_test::SystemExecutable();
        if (executable_.empty())
            GTEST_SKIP() << "no system executable to copy";
    }
    std::string executable_;
    testing::TempDir dir_;
};

// Text that compresses about as little as a document of encoded files.
std::string EncodedLikeDocument(size_t size) {
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text(size, '\0');
    uint32_t state = 12345;
    for (char& c : text) {
        state = state * 1103515245u + 12345u;
        c = alphabet[(state >> 16) & 63];
    }
    return text;
}

TEST_F(ExecutablePayload, ResourceIsDecompressedWithProgress) {
    const std::string patch = dir_ / "patch";
    // The room made for the document fits the encoded one; the repetitive one outgrows it.
    for (const std::string& document :
         {DocumentOfSize(200000), EncodedLikeDocument(300000), std::string()}) {
        SCOPED_TRACE(document.size());
        frame_test::MakePatchExecutable(executable_, patch, document);
        RecordingProgress progress;
        EXPECT_EQ(ReadExecutablePayload(patch, progress), document);
        EXPECT_EQ(progress.calls,
                  (std::vector<std::string>{"max 100", "position 33", "position 66"}));
        EXPECT_EQ(ReadExecutablePayload(patch), document);
    }
}

TEST_F(ExecutablePayload, DamagedOrMissingResourceIsReported) {
    const std::string compressed = [] {
        StringStream text(DocumentOfSize(5000)), packed;
        CompressStream(text, packed, kPayloadCompressionLevel);
        return packed.TakeData();
    }();
    const struct {
        const char* name;
        std::string stored;
        const char* message;
    } cases[] = {
        {"truncated", compressed.substr(0, compressed.size() / 2), "buffer error"},
        {"damaged", "\x78\xDB" + compressed.substr(2), "data error"},
    };
    const std::string patch = dir_ / "patch";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame_test::MakeRawPayloadExecutable(executable_, patch, c.stored);
        EXPECT_THROW(
            {
                try {
                    ReadExecutablePayload(patch);
                } catch (const EZDecompressionError& error) {
                    EXPECT_STREQ(error.what(), c.message);
                    throw;
                }
            },
            EZDecompressionError);
    }
    try {
        ReadExecutablePayload(executable_);
        FAIL() << "read a payload from a plain executable";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "Resource XML not found");
    }
}

// Payloads that decode to more than the limit, told with their size and the limit, never held.
TEST_F(ExecutablePayload, DocumentBeyondTheLimitIsRefusedWithItsSize) {
    const std::string compressedBomb = [] {
        StringStream zeros(std::string(3 << 20, '\0')), packed;
        CompressStream(zeros, packed, kPayloadCompressionLevel);
        return packed.TakeData();
    }();
    const std::string patch = dir_ / "patch";
    const struct {
        const char* name;
        std::string stored;
        uint64_t limit;
        std::string message;
    } cases[] = {
        {"just too large", "", 4999,
         "The patch document is too large for the memory of this computer: it holds 5000 "
         "bytes, and at most 4999 bytes can be read."},
        {"bomb measured to its end", compressedBomb, 1 << 20,
         "The patch document is too large for the memory of this computer: it holds 3.0 MiB, "
         "and at most 1.0 MiB can be read."},
        // Damage behind the limit: the size is what matters.
        {"bomb cut short", compressedBomb.substr(0, compressedBomb.size() - 8), 1 << 20,
         "The patch document is too large for the memory of this computer: it holds more than "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored.empty())
            frame_test::MakePatchExecutable(executable_, patch, DocumentOfSize(5000));
        else
            frame_test::MakeRawPayloadExecutable(executable_, patch, c.stored);
        RecordingProgress progress;
        const std::string message =
            testing::ErrorOf([&] { ReadExecutablePayload(patch, progress, c.limit); });
        EXPECT_EQ(message.substr(0, c.message.size()), c.message);
        EXPECT_EQ(progress.calls, std::vector<std::string>{"max 100"});
    }
    // At the limit exactly, the document is read.
    frame_test::MakePatchExecutable(executable_, patch, DocumentOfSize(5000));
    RecordingProgress progress;
    EXPECT_EQ(ReadExecutablePayload(patch, progress, 5000), DocumentOfSize(5000));
}

TEST(Payload, PlainFileBeyondTheLimitIsRefusedBeforeItIsRead) {
    testing::TempDir dir;
    const std::string path = dir / "patch.xml";
    testing::WriteBytes(path, DocumentOfSize(3000));
    RecordingProgress progress;
    EXPECT_EQ(testing::ErrorOf([&] { ReadPlainPayloadFile(path, progress, 2999); }),
              "The patch document is too large for the memory of this computer: it holds 3000 "
              "bytes, and at most 2999 bytes can be read.");
    EXPECT_TRUE(progress.calls.empty());
    EXPECT_EQ(ReadPlainPayloadFile(path, progress, 3000), DocumentOfSize(3000));
}

TEST(Payload, TheLimitIsAShareOfTheAvailableMemory) {
    const uint64_t limit = DocumentMemoryLimit();
    EXPECT_GT(limit, 0u);
    EXPECT_LE(limit, AvailableMemory());
}

} // namespace
} // namespace zz

#include "frame/extractor.h"

#include "frame/zlib_streams.h"
#include "payload_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

namespace zz {
namespace {

TEST(Extractor, LinesEndWithCrLfLikeAStringList) {
    using namespace std::string_literals;
    const struct {
        std::string document;
        std::string text;
    } cases[] = {
        {"", ""},
        {"a", "a\r\n"},
        {"a\r\nb", "a\r\nb\r\n"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\rb\r", "a\r\nb\r\n"},
        {"a\n\rb", "a\r\n\r\nb\r\n"},
        {"a\r\n\r\n", "a\r\n\r\n"},
        {"\n\n", "\r\n\r\n"},
        {"\r\r\n", "\r\n\r\n"},
        {"a\0b\nc"s, "a\0b\r\nc\r\n"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.document));
        EXPECT_EQ(CrLfLines(c.document), c.text);
    }
}

class ExtractorRun : public ::testing::Test {
protected:
    void SetUp() override {
        executable_ = frame_test::SystemExecutable();
        if (executable_.empty())
            GTEST_SKIP() << "no system executable to copy";
    }

    // Runs the extractor on arguments; returns the exit status and keeps the messages shown.
    int Run(const std::vector<std::string>& arguments) {
        return RunExtractor(CommandLine(arguments),
                            [this](const std::string& message) { shown_.push_back(message); });
    }

    std::vector<std::string> DirectoryEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string executable_;
    testing::TempDir dir_;
    std::vector<std::string> shown_;
};

TEST_F(ExtractorRun, WritesTheDocumentWithCrLfLineEnds) {
    const std::string patch = dir_ / "patch";
    const std::string output = dir_ / "out.xml";
    const struct {
        const char* name;
        std::string document;
        std::string text;
    } cases[] = {
        {"crlf", "<?xml version=\"1.0\"?>\r\n<orvento ></orvento>",
         "<?xml version=\"1.0\"?>\r\n<orvento ></orvento>\r\n"},
        {"lf only", "<a>\n<b/>\n</a>\n", "<a>\r\n<b/>\r\n</a>\r\n"},
        {"empty", "", ""},
    };
    testing::WriteBytes(output, "an older file that is replaced");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame_test::MakePatchExecutable(executable_, patch, c.document);
        EXPECT_EQ(Run({"-extractxml", patch, "-o", output}), 0);
        EXPECT_EQ(testing::ReadBytes(output), c.text);
        EXPECT_EQ(DirectoryEntries(), (std::vector<std::string>{"out.xml", "patch"}));
    }
    EXPECT_TRUE(shown_.empty());
}

TEST_F(ExtractorRun, EveryFailureIsShownAndLeavesTheOutputAlone) {
    const std::string patch = dir_ / "patch";
    frame_test::MakePatchExecutable(executable_, patch, "<orvento/>");
    const std::string damaged = dir_ / "damaged";
    frame_test::MakeRawPayloadExecutable(executable_, damaged, "\x78\xDA garbage");
    const std::string plain = dir_ / "plain";
    std::filesystem::copy_file(executable_, plain);
    const std::string text = dir_ / "notes.txt";
    testing::WriteBytes(text, "not an executable");
    const std::string output = dir_ / "out.xml";
    const std::string missing = dir_ / "missing.exe";
    const std::string noDirectory = dir_ / "nodir/out.xml";

    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {"no source", {"-extractxml"}, "You must specify the file to extract xml from"},
        {"no output switch", {"-extractxml", patch}, "You must specify an output file with -o"},
        {"no output value",
         {"-extractxml", patch, "-o"},
         "You must specify an output file with -o"},
        {"missing source",
         {"-extractxml", missing, "-o", output},
         "\"" + missing + "\" does not exist"},
        {"directory source",
         {"-extractxml", dir_.Path(), "-o", output},
         "\"" + dir_.Path() + "\" does not exist"},
        {"no payload", {"-extractxml", plain, "-o", output}, "Resource XML not found"},
        {"damaged payload", {"-extractxml", damaged, "-o", output}, "data error"},
        {"output in a missing directory",
         {"-extractxml", patch, "-o", noDirectory},
         "Cannot create file " + noDirectory},
        {"output is a directory",
         {"-extractxml", patch, "-o", dir_.Path()},
         "Cannot create file " + dir_.Path()},
    };
    const std::string before = "an older file that stays";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::WriteBytes(output, before);
        const auto entries = DirectoryEntries();
        shown_.clear();
        EXPECT_EQ(Run(c.arguments), 1);
        EXPECT_EQ(shown_, std::vector<std::string>{c.message});
        EXPECT_EQ(testing::ReadBytes(output), before);
        EXPECT_EQ(DirectoryEntries(), entries);
    }

    // A file that is no executable is reported as such, not read as something else.
    shown_.clear();
    EXPECT_EQ(Run({"-extractxml", text, "-o", output}), 1);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_NE(shown_[0].find(text), std::string::npos) << shown_[0];
    EXPECT_EQ(testing::ReadBytes(output), before);
}

// The document streams through in blocks; a CR LF split between two blocks is one line end.
TEST_F(ExtractorRun, LineEndsAcrossTheDecompressorsBlocksStayWhole) {
    const std::string patch = dir_ / "patch";
    const std::string output = dir_ / "out.xml";
    const size_t block = 8 * kZLibBlockSize;
    for (const size_t at : {block - 2, block - 1, block, 2 * block - 1}) {
        for (const char* lineEnd : {"\r\n", "\r", "\n", "\r\r\n"}) {
            SCOPED_TRACE(::testing::Message() << at << " " << ::testing::PrintToString(lineEnd));
            std::string document(at, 'x');
            document += lineEnd;
            document += std::string(1000, 'y');
            frame_test::MakePatchExecutable(executable_, patch, document);
            ASSERT_EQ(Run({"-extractxml", patch, "-o", output}), 0);
            EXPECT_EQ(testing::ReadBytes(output), CrLfLines(document));
        }
    }
}

TEST_F(ExtractorRun, DashWritesToStandardOutput) {
    const std::string patch = dir_ / "patch";
    frame_test::MakePatchExecutable(executable_, patch, "<orvento>\n</orvento>");
    ::testing::internal::CaptureStdout();
    const int status = Run({"-extractxml", patch, "-o", "-"});
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "<orvento>\r\n</orvento>\r\n");
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"patch"});
}

// A FIFO (as a device would be) is written into, not replaced by a file; so is a link to one.
TEST_F(ExtractorRun, OutputThatIsNoRegularFileIsWrittenInPlace) {
    const std::string patch = dir_ / "patch";
    const std::string document = "<orvento>\n<readme>text</readme>\n</orvento>";
    frame_test::MakePatchExecutable(executable_, patch, document);
    const std::string fifo = dir_ / "fifo";
    ASSERT_EQ(std::system(("mkfifo '" + fifo + "'").c_str()), 0);
    const std::string link = dir_ / "link";
    std::filesystem::create_symlink(fifo, link);
    for (const std::string& output : {fifo, link}) {
        SCOPED_TRACE(output);
        std::string received;
        std::thread reader([&] { received = testing::ReadBytes(fifo); });
        EXPECT_EQ(Run({"-extractxml", patch, "-o", output}), 0);
        reader.join();
        EXPECT_EQ(received, CrLfLines(document));
        EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(fifo)));
        EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(link)));
    }
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(DirectoryEntries(), (std::vector<std::string>{"fifo", "link", "patch"}));
}

TEST_F(ExtractorRun, OutputNamingThePatchItselfIsRefused) {
    const std::string patch = dir_ / "patch";
    frame_test::MakePatchExecutable(executable_, patch, "<orvento/>");
    const std::string before = testing::ReadBytes(patch);
    const std::string link = dir_ / "link";
    std::filesystem::create_symlink(patch, link);
    const std::string hardLink = dir_ / "hard";
    std::filesystem::create_hard_link(patch, hardLink);
    for (const std::string& output : {patch, link, hardLink, dir_ / "./patch"}) {
        SCOPED_TRACE(output);
        shown_.clear();
        EXPECT_EQ(Run({"-extractxml", patch, "-o", output}), 1);
        EXPECT_EQ(shown_, std::vector<std::string>{"Cannot create file " + output +
                                                   " : it is the patch the document is read from"});
        EXPECT_EQ(testing::ReadBytes(patch), before);
    }
    EXPECT_EQ(DirectoryEntries(), (std::vector<std::string>{"hard", "link", "patch"}));
}

} // namespace
} // namespace zz

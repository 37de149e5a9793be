#include "../support/temp_dir.h"
#include "platform/error.h"
#include "platform/profile.h"
#include "winapi_corpus.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace zz {
namespace {

namespace fs = std::filesystem;

const std::string kCorpus = ZIZODUZ_FIXTURES "/winapi_corpus";

class ProfileCorpus : public ::testing::Test {
protected:
    testing::TempDir dir_;
};

// Replays the case list. Its results were recorded from a Windows-compatible implementation of
// the profile API (probe/regenerate.sh), not from Windows itself: where that implementation
// departs from Windows, a "windows" line gives the documented Windows result we keep.
TEST_F(ProfileCorpus, MatchesTheRecordedProfileApi) {
    const auto lines = testing::ReadCorpus(kCorpus + "/profile_cases.txt");
    ASSERT_GT(lines.size(), 100u);
    std::string path;
    std::string caseName;
    int reads = 0;
    int writes = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto& line = lines[i];
        const std::string& op = line.Field(0);
        SCOPED_TRACE("profile_cases.txt line " + std::to_string(line.number) + ", case " +
                     caseName);
        if (op == "case") {
            caseName = line.Field(1);
            path = dir_ / (caseName + ".ini");
            if (line.Field(2) != "-")
                fs::copy_file(kCorpus + "/ini/" + line.Field(2), path);
        } else if (op == "read") {
            EXPECT_EQ(ReadProfileString(path, line.Field(1), line.Field(2), line.Field(3)),
                      testing::ExpectedResult(lines, i, 4));
            ++reads;
        } else if (op == "write") {
            std::string result = "ok";
            try {
                WriteProfileString(path, line.Field(1), line.Field(2), line.Field(3));
            } catch (const Exception& e) {
                EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
                result = "fail";
            }
            EXPECT_EQ(result, testing::ExpectedResult(lines, i, 4));
            ++writes;
        } else {
            EXPECT_EQ(op, "windows") << "unknown operation";
        }
    }
    EXPECT_GT(reads, 100);
    EXPECT_GT(writes, 20);
}

} // namespace
} // namespace zz

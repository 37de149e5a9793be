#include "platform/environment.h"
#include "platform/text.h"
#include "winapi_corpus.h"

#include <gtest/gtest.h>
#include <set>
#include <stdlib.h>

namespace zz {
namespace {

// Replays the case list. Its results were recorded from a Windows-compatible implementation of
// the environment API (probe/regenerate.sh), not from Windows itself.
TEST(EnvironmentCorpus, MatchesTheRecordedEnvironmentApi) {
    const auto lines = testing::ReadCorpus(ZIZODUZ_FIXTURES "/winapi_corpus/environment_cases.txt");
    ASSERT_GT(lines.size(), 30u);
    std::set<std::string> touched;
    int checks = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto& line = lines[i];
        const std::string& op = line.Field(0);
        SCOPED_TRACE("environment_cases.txt line " + std::to_string(line.number));
        if (op == "env") {
            SetEnv(line.Field(1), line.Field(2));
            touched.insert(line.Field(1));
        } else if (op == "unset") {
            ::unsetenv(Cp1252ToUtf8(line.Field(1)).c_str());
        } else if (op == "getenv") {
            EXPECT_EQ(GetEnv(line.Field(1), line.Field(2)), testing::ExpectedResult(lines, i, 3));
            ++checks;
        } else if (op == "expand") {
            std::string expected = testing::ExpectedResult(lines, i, 2);
            // The reference cannot expand past its buffer; we then keep the text as it was.
            if (expected == "<fail>")
                expected = line.Field(1);
            EXPECT_EQ(ExpandEnvVars(line.Field(1)), expected);
            ++checks;
        } else {
            EXPECT_EQ(op, "windows") << "unknown operation";
        }
    }
    for (const std::string& name : touched)
        ::unsetenv(Cp1252ToUtf8(name).c_str());
    EXPECT_GT(checks, 30);
}

} // namespace
} // namespace zz

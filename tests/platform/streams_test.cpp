#include "platform/streams.h"

#include "../support/temp_dir.h"
#include "platform/error.h"

#include <gtest/gtest.h>

namespace zz {
namespace {

TEST(Streams, StringStreamReadsWritesAndSeeks) {
    StringStream s;
    s.Write("hello", 5);
    s.Seek(1);
    s.Write("EL", 2);
    EXPECT_EQ(s.Data(), "hELlo");
    s.Seek(3);
    char buffer[8];
    EXPECT_EQ(s.Read(buffer, sizeof buffer), 2u);
    EXPECT_EQ(std::string(buffer, 2), "lo");
    EXPECT_EQ(s.Read(buffer, sizeof buffer), 0u);
}

TEST(Streams, SubStreamIsAWindow) {
    auto base = std::make_unique<StringStream>("0123456789");
    SubStream sub(std::move(base), 3, 4);
    EXPECT_EQ(sub.Size(), 4u);
    EXPECT_EQ(ReadRest(sub), "3456");
    sub.Seek(2);
    EXPECT_EQ(ReadRest(sub), "56");
}

TEST(Streams, FileStreamRoundTripAndErrors) {
    const testing::TempDir dir;
    const std::string path = dir / "f.bin";
    {
        FileStream out(path, FileStream::Mode::Create);
        out.Write("abc", 3);
    }
    FileStream in(path, FileStream::Mode::Read);
    EXPECT_EQ(in.Size(), 3u);
    EXPECT_EQ(ReadRest(in), "abc");
    const std::string missing = dir / "missing";
    try {
        FileStream bad(missing, FileStream::Mode::Read);
        FAIL() << "opened a missing file";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + missing);
    }
}

} // namespace
} // namespace zz

#include "model/base64.h"

#include "../support/temp_dir.h"
#include "platform/streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace zz {
namespace {

constexpr size_t kBlock = 2736;

std::string RandomBytes(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = char(random());
    return bytes;
}

std::string Replace(std::string text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A source that hands out at most `step` bytes per read, as a pipe or a slow file might.
class ShortReadStream : public Stream {
public:
    ShortReadStream(std::string data, size_t step) : inner_(std::move(data)), step_(step) {}
    size_t Read(void* buffer, size_t count) override {
        return inner_.Read(buffer, std::min(count, step_));
    }
    void Write(const void* buffer, size_t count) override { inner_.Write(buffer, count); }
    uint64_t Position() const override { return inner_.Position(); }
    void Seek(uint64_t position) override { inner_.Seek(position); }
    uint64_t Size() const override { return inner_.Size(); }

private:
    StringStream inner_;
    size_t step_;
};

std::string EncodeThroughStreams(const std::string& bytes, size_t step) {
    ShortReadStream source(bytes, step);
    StringStream target;
    Base64EncodeStream(source, target);
    return target.TakeData();
}

std::string DecodeThroughStreams(const std::string& text, size_t step) {
    ShortReadStream source(text, step);
    StringStream target;
    Base64DecodeStream(source, target);
    return target.TakeData();
}

// Sizes around lines (57 bytes), blocks (2736) and the encoder's larger reads and pieces.
const std::vector<size_t> kSizes = {0,
                                    1,
                                    2,
                                    3,
                                    4,
                                    56,
                                    57,
                                    58,
                                    59,
                                    113,
                                    114,
                                    115,
                                    171,
                                    kBlock - 1,
                                    kBlock,
                                    kBlock + 1,
                                    kBlock + 56,
                                    kBlock + 57,
                                    kBlock + 58,
                                    2 * kBlock - 1,
                                    2 * kBlock,
                                    2 * kBlock + 1,
                                    12 * kBlock,
                                    12 * kBlock + 1,
                                    48 * kBlock - 1,
                                    48 * kBlock,
                                    48 * kBlock + 1,
                                    49 * kBlock,
                                    100000};

class Base64Python : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("python3 -c pass >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "python3 is not available";
    }
    testing::TempDir dir_;
};

// Python's encoder, its text cut into lines of 76 joined by CR LF, and a CR LF after a
// source of whole 2736-byte blocks.
constexpr const char* kPythonEncoder = R"(
import base64, os, sys
folder = sys.argv[1]
for name in os.listdir(folder):
    if not name.endswith('.bin'):
        continue
    data = open(os.path.join(folder, name), 'rb').read()
    text = base64.b64encode(data)
    out = b'\r\n'.join(text[i:i + 76] for i in range(0, len(text), 76))
    if data and len(data) % 2736 == 0:
        out += b'\r\n'
    open(os.path.join(folder, name[:-4] + '.b64'), 'wb').write(out)
)";

TEST_F(Base64Python, EncodingMatchesAnotherEncoderInOurLineLayout) {
    for (const size_t size : kSizes) {
        testing::WriteBytes(dir_ / (std::to_string(size) + ".bin"),
                            RandomBytes(size, uint32_t(size)));
    }
    testing::WriteBytes(dir_ / "encode.py", kPythonEncoder);
    const std::string command = "python3 '" + (dir_ / "encode.py") + "' '" + dir_.Path() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    for (const size_t size : kSizes) {
        SCOPED_TRACE(size);
        const std::string bytes = RandomBytes(size, uint32_t(size));
        const std::string expected = testing::ReadBytes(dir_ / (std::to_string(size) + ".b64"));
        EXPECT_EQ(Base64Encode(bytes), expected);
        EXPECT_EQ(EncodeThroughStreams(bytes, size_t(-1)), expected);
        EXPECT_EQ(EncodeThroughStreams(bytes, 1000), expected);
        EXPECT_EQ(Base64Decode(expected), bytes);
        EXPECT_EQ(DecodeThroughStreams(expected, size_t(-1)), bytes);
    }
}

TEST(Base64, LineLayoutAtLineAndBlockEnds) {
    EXPECT_EQ(Base64Encode(""), "");

    const std::string line = Base64Encode(RandomBytes(57, 1));
    EXPECT_EQ(line.size(), 76u);
    EXPECT_EQ(line.find_first_of("\r\n="), std::string::npos);

    const std::string twoLines = Base64Encode(RandomBytes(58, 2));
    ASSERT_EQ(twoLines.size(), 76u + 2 + 4);
    EXPECT_EQ(twoLines.substr(76, 2), "\r\n");
    EXPECT_EQ(twoLines.substr(80), "==");

    const std::string block = Base64Encode(RandomBytes(kBlock, 3));
    ASSERT_EQ(block.size(), 48u * 78);
    for (size_t i = 0; i < 48; ++i)
        EXPECT_EQ(block.substr(i * 78 + 76, 2), "\r\n") << "line " << i;

    // The last line of a block that is not the last block of the source keeps its break too,
    // and a text one line into the next block does not end in one.
    const std::string more = Base64Encode(RandomBytes(kBlock + 57, 4));
    ASSERT_EQ(more.size(), 49u * 78 - 2);
    EXPECT_EQ(more.substr(48 * 78 - 2, 2), "\r\n");
}

TEST(Base64, EncodeStreamReadsTheWholeSourceAndWritesAtTheTargetPosition) {
    const std::string bytes = RandomBytes(3 * kBlock, 5);
    StringStream source(bytes);
    source.Seek(1000);
    StringStream target;
    target.Write(kTemplateDataPrefix.data(), kTemplateDataPrefix.size());
    Base64EncodeStream(source, target);
    EXPECT_EQ(target.Data(), EncodeTemplateData(bytes));
}

TEST(Base64, DecodeSkipsEveryByteOutsideTheAlphabet) {
    struct Case {
        const char* name;
        std::string text;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"only breaks, blanks and padding", "\r\n \r\n=\t==\n", ""},
        {"padded 1 byte", "QQ==", "A"},
        {"unpadded 1 byte", "QQ", "A"},
        {"padded 2 bytes", "QUI=", "AB"},
        {"unpadded 2 bytes", "QUI", "AB"},
        {"single pending character gives nothing", "QUJDR", "ABC"},
        {"lone character", "Q", ""},
        {"junk between characters", std::string("Q\0U*J-D\xFF\x80", 9), "ABC"},
        {"dashes and blanks", "-- QU JD --", "ABC"},
        // "=" is skipped like any other byte, so what follows continues the same groups.
        {"data after padding", "QQ==QUJD", "A\x04\x14$"},
        {"padding inside a group", "Q=U=J=D=", "ABC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Base64Decode(c.text), c.bytes);
        EXPECT_EQ(Base64DecodeBytewise(c.text), c.bytes);
        EXPECT_EQ(DecodeThroughStreams(c.text, 1), c.bytes);
    }
}

TEST(Base64, DecodeIgnoresLineBreaksAndWhiteSpace) {
    const std::string bytes = RandomBytes(1000, 6);
    const std::string text = Base64Encode(bytes);
    std::string spaced;
    for (const char c : text) {
        spaced += c;
        spaced += " \t";
    }
    const std::string variants[] = {
        Replace(text, "\r\n", ""),         Replace(text, "\r\n", "\n"),
        Replace(text, "\r\n", "\r\r\n  "), spaced,
        "\r\n" + text + "\r\n\r\n",
    };
    for (const std::string& variant : variants) {
        SCOPED_TRACE(variant.substr(0, 100));
        EXPECT_EQ(Base64Decode(variant), bytes);
    }
}

TEST(Base64, DecodeStreamStartsAtTheSourcePosition) {
    const std::string bytes = RandomBytes(500, 7);
    const std::string text = EncodeTemplateData(bytes);
    MemoryReadStream source(text);
    source.Seek(kTemplateDataPrefix.size());
    StringStream target;
    Base64DecodeStream(source, target);
    EXPECT_EQ(target.Data(), bytes);
}

TEST(Base64, DecodeCarriesItsStateAcrossBlocks) {
    // Groups and the pending end split by block boundaries and by the decoder's larger reads.
    const std::string ends[] = {"QUJD", "QUI", "QQ", "Q"};
    const std::string endBytes[] = {"ABC", "AB", "A", ""};
    for (const size_t boundary : {kBlock, 48 * kBlock}) {
        for (size_t shift = 0; shift < 4; ++shift) {
            for (size_t e = 0; e < 4; ++e) {
                SCOPED_TRACE(::testing::Message() << boundary << " " << shift << " " << e);
                const std::string text = std::string(boundary - shift, ' ') + ends[e];
                EXPECT_EQ(DecodeThroughStreams(text, size_t(-1)), endBytes[e]);
                EXPECT_EQ(DecodeThroughStreams(text, kBlock), endBytes[e]);
            }
        }
    }
    // Whole lines cut anywhere: every read of a few bytes leaves a different group open.
    const std::string bytes = RandomBytes(3 * kBlock + 100, 8);
    const std::string text = Base64Encode(bytes);
    for (const size_t step : {1, 3, 7, 77, 79, 2735}) {
        SCOPED_TRACE(step);
        EXPECT_EQ(DecodeThroughStreams(text, step), bytes);
    }
}

TEST(Base64, DecoderSplitAnywhereGivesTheSameBytes) {
    const std::string text = Replace(Base64Encode(RandomBytes(400, 9)), "\r\n", "\r\n=- ");
    const std::string whole = Base64Decode(text);
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        Base64Decoder decoder;
        std::string bytes;
        decoder.Decode(std::string_view(text).substr(0, cut), bytes);
        decoder.Decode(std::string_view(text).substr(cut), bytes);
        decoder.Finish(bytes);
        ASSERT_EQ(bytes, whole) << "cut at " << cut;
    }
    // Finish starts afresh: a second text is decoded on its own.
    Base64Decoder decoder;
    std::string bytes;
    decoder.Decode("QUJDR", bytes);
    decoder.Finish(bytes);
    decoder.Decode("QUI", bytes);
    decoder.Finish(bytes);
    EXPECT_EQ(bytes, "ABCAB");
}

TEST(Base64, TemplatePrefixRule) {
    const std::string bytes = RandomBytes(200, 10);
    const std::string data = EncodeTemplateData(bytes);
    ASSERT_TRUE(data.starts_with(kTemplateDataPrefix));
    EXPECT_EQ(data.substr(kTemplateDataPrefix.size()), Base64Encode(bytes));
    EXPECT_EQ(data.find("\r\n"), 27u + 76);
    EXPECT_EQ(DecodeTemplateData(data), bytes);
    EXPECT_EQ(EncodeTemplateData(""), kTemplateDataPrefix);
    EXPECT_EQ(DecodeTemplateData(kTemplateDataPrefix), "");

    // Without the exact prefix at the very start, the text is the template itself.
    const std::string plain[] = {
        "^XA^FO50,50^FD%PATIENT%^FS^XZ",
        "--begin-mime-encoded-data--QUJD",
        " --BEGIN-MIME-ENCODED-DATA--QUJD",
        "--BEGIN-MIME-ENCODED-DATA-QUJD",
        "",
    };
    for (const std::string& text : plain) {
        SCOPED_TRACE(text);
        EXPECT_EQ(DecodeTemplateData(text), text);
    }
    // Managed files carry no prefix, so its letters are decoded with the rest.
    EXPECT_EQ(Base64Decode(std::string(kTemplateDataPrefix) + "QUJD"),
              Base64Decode("BEGINMIMEENCODEDDATAQUJD"));
}

// Well-formed text and text damaged in the ways a hand-edited or mangled document is: the
// fast line and group paths must give exactly what the byte-at-a-time rule gives.
TEST(Base64, FastDecoderAgreesWithBytewiseDecoder) {
    std::mt19937 random(20240611);
    const std::string junk = std::string("=-. \t\r\n\x80\xFF\0*", 12);
    const auto pick = [&](size_t n) { return size_t(random() % n); };
    for (int round = 0; round < 1500; ++round) {
        const size_t size = round % 10 == 0 ? pick(4 * kBlock) : pick(600);
        const std::string bytes = RandomBytes(size, random());
        std::string text = Base64Encode(bytes);
        const int damage = round % 8;
        const size_t count = 1 + pick(4);
        for (size_t i = 0; i < count && !text.empty(); ++i) {
            const size_t at = pick(text.size());
            if (damage == 1)
                text[at] = junk[pick(junk.size())]; // keeps the line length
            else if (damage == 2)
                text.insert(at, 1, junk[pick(junk.size())]);
            else if (damage == 3)
                text.erase(at, 1);
            else if (damage == 4)
                text.resize(at);
            else if (damage == 5)
                text = Replace(text, "\r\n", "\n");
            else if (damage == 6)
                text[at] = char(random());
        }
        if (damage == 7)
            text = RandomBytes(pick(400), random());
        SCOPED_TRACE(::testing::Message() << "round " << round << " damage " << damage);

        const std::string expected = Base64DecodeBytewise(text);
        if (damage == 0) {
            ASSERT_EQ(expected, bytes);
        }
        ASSERT_EQ(Base64Decode(text), expected);
        ASSERT_EQ(DecodeThroughStreams(text, 1 + pick(300)), expected);
        Base64Decoder decoder;
        std::string pieces;
        for (size_t at = 0; at < text.size();) {
            const size_t n = std::min(text.size() - at, 1 + pick(200));
            decoder.Decode(std::string_view(text).substr(at, n), pieces);
            at += n;
        }
        decoder.Finish(pieces);
        ASSERT_EQ(pieces, expected);
    }
}

} // namespace
} // namespace zz

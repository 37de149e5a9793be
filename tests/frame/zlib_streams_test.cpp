#include "frame/zlib_streams.h"

#include "../support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <ostream>
#include <random>
#include <zlib.h>

namespace zz {
namespace {

std::string RandomBytes(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = char(random());
    return bytes;
}

// Text that compresses well, with line breaks, like a patch document.
std::string DocumentLike(size_t count, unsigned seed) {
    static const char* const words[] = {"<template ", "name=\"",          "Label ",
                                        "%PATIENT%",  "^XA^FO50",         "]]>",
                                        "\r\n",       "QUJDREVGR0hJSktM", "</folder>"};
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < count)
        text += words[random() % std::size(words)];
    text.resize(count);
    return text;
}

std::string Compress(const std::string& data, int level = kPayloadCompressionLevel) {
    StringStream in(data), out;
    CompressStream(in, out, level);
    return out.TakeData();
}

// The two decoders: DecompressStream (ISA-L where built) and zlib alone; both must behave
// alike on every stream.
struct Decoder {
    const char* name;
    void (*decompress)(Stream& input, Stream& output);
};
const Decoder kDecoders[] = {{"Default", DecompressStream}, {"ZLib", DecompressStreamWithZLib}};
// Test names and failures show the decoder's name, not the bytes of its pointers.
void PrintTo(const Decoder& decoder, std::ostream* out) {
    *out << decoder.name;
}

std::string DecompressWith(const Decoder& decoder, const std::string& compressed) {
    StringStream in(compressed), out;
    decoder.decompress(in, out);
    return out.TakeData();
}

std::string Decompress(const std::string& compressed) {
    return DecompressWith(kDecoders[0], compressed);
}

// The smallest length of random bytes whose level-9 compression has exactly this size.
size_t RandomLengthCompressingTo(size_t compressedSize, unsigned seed) {
    for (size_t length = compressedSize - 64; length <= compressedSize; ++length)
        if (Compress(RandomBytes(length, seed)).size() == compressedSize)
            return length;
    return 0;
}

template <class Error>
void ExpectZLibError(const std::function<void()>& action, const char* text, int code) {
    try {
        action();
        ADD_FAILURE() << "no error, expected " << text;
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), text);
        EXPECT_EQ(error.Code(), code);
    }
}

class ZLibDecoding : public ::testing::TestWithParam<Decoder> {
protected:
    std::string Decompress(const std::string& compressed) {
        return DecompressWith(GetParam(), compressed);
    }
    void DecompressStream(Stream& input, Stream& output) { GetParam().decompress(input, output); }
};

INSTANTIATE_TEST_SUITE_P(Decoders, ZLibDecoding, ::testing::ValuesIn(kDecoders),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(ZLibDecoding, RoundTripsAcrossBlockBoundaries) {
    const struct {
        const char* name;
        std::string data;
    } cases[] = {
        {"one byte", "x"},
        {"text below a block", DocumentLike(32767, 1)},
        {"text of one block", DocumentLike(32768, 2)},
        {"text one past a block", DocumentLike(32769, 3)},
        {"random of several blocks", RandomBytes(5 * 32768 + 17, 4)},
        {"text of many blocks", DocumentLike(3'000'000, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string compressed = Compress(c.data);
        ASSERT_GE(compressed.size(), 2u);
        // RFC 1950 header of deflate, 32 KiB window, best compression.
        EXPECT_EQ(uint8_t(compressed[0]), 0x78);
        EXPECT_EQ(uint8_t(compressed[1]), 0xDA);
        EXPECT_EQ(Decompress(compressed), c.data);
    }
}

TEST_P(ZLibDecoding, EmptyInputGivesEmptyOutputBothWays) {
    EXPECT_EQ(Compress(""), "");
    EXPECT_EQ(Decompress(""), "");
}

TEST_P(ZLibDecoding, WorksFromAndAtTheStreamsPositions) {
    const std::string data = DocumentLike(70000, 6);
    StringStream in("PREFIX" + data), out("HEAD");
    in.Seek(6);
    out.Seek(4);
    CompressStream(in, out, kPayloadCompressionLevel);
    EXPECT_EQ(out.Data(), "HEAD" + Compress(data));

    StringStream packed("PREFIX" + Compress(data)), unpacked("HEAD");
    packed.Seek(6);
    unpacked.Seek(4);
    DecompressStream(packed, unpacked);
    EXPECT_EQ(unpacked.Data(), "HEAD" + data);
}

TEST_P(ZLibDecoding, LeavesInputOnTheFirstByteAfterTheStream) {
    const size_t exactBlock = RandomLengthCompressingTo(32768, 7);
    const size_t blockAndOne = RandomLengthCompressingTo(32769, 8);
    ASSERT_NE(exactBlock, 0u);
    ASSERT_NE(blockAndOne, 0u);
    const struct {
        const char* name;
        std::string data;
    } cases[] = {
        {"small stream", DocumentLike(1000, 9)},
        {"stream of exactly one block", RandomBytes(exactBlock, 7)},
        {"stream one byte past a block", RandomBytes(blockAndOne, 8)},
        {"stream of several blocks", RandomBytes(100000, 10)},
    };
    const std::string trailer = "unrelated bytes after the stream";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string compressed = Compress(c.data);
        for (const std::string& tail : {std::string(), trailer, RandomBytes(40000, 11)}) {
            StringStream in(compressed + tail), out;
            DecompressStream(in, out);
            EXPECT_EQ(out.Data(), c.data);
            EXPECT_EQ(in.Position(), compressed.size());
            EXPECT_EQ(ReadRest(in), tail);
        }
    }
}

TEST_P(ZLibDecoding, CompressedSizesOfOneBlockAndOneMoreDecompress) {
    for (const size_t compressedSize : {size_t(32768), size_t(32769)}) {
        SCOPED_TRACE(compressedSize);
        const size_t length = RandomLengthCompressingTo(compressedSize, 12);
        ASSERT_NE(length, 0u);
        const std::string data = RandomBytes(length, 12);
        const std::string compressed = Compress(data);
        ASSERT_EQ(compressed.size(), compressedSize);
        EXPECT_EQ(Decompress(compressed), data);
    }
}

TEST_P(ZLibDecoding, TruncatedStreamIsABufferError) {
    const std::string compressed = Compress(DocumentLike(200000, 13));
    for (const size_t kept : {size_t(1), size_t(2), compressed.size() / 2, compressed.size() - 1}) {
        SCOPED_TRACE(kept);
        ExpectZLibError<EZDecompressionError>([&] { Decompress(compressed.substr(0, kept)); },
                                              "buffer error", -5);
    }
}

TEST_P(ZLibDecoding, DamagedStreamIsADataError) {
    const std::string compressed = Compress(DocumentLike(50000, 14));
    const struct {
        const char* name;
        size_t offset;
        uint8_t value;
    } cases[] = {
        {"header check", 1, 0xDB},
        {"compression method", 0, 0x77},
        {"checksum", compressed.size() - 1, uint8_t(compressed.back() ^ 0x01)},
        {"reserved block type", 2, 0x07},
        {"window larger than 32 KiB", 0, 0x88},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string damaged = compressed;
        damaged[c.offset] = char(c.value);
        ExpectZLibError<EZDecompressionError>([&] { Decompress(damaged); }, "data error", -3);
    }
}

TEST_P(ZLibDecoding, PresetDictionaryIsRejectedAsDamaged) {
    const std::string dictionary = "<template name=\"";
    const std::string data = DocumentLike(5000, 15);
    z_stream stream{};
    ASSERT_EQ(deflateInit(&stream, 9), Z_OK);
    ASSERT_EQ(deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(dictionary.data()),
                                   uInt(dictionary.size())),
              Z_OK);
    std::string compressed(deflateBound(&stream, uLong(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(compressed.data());
    stream.avail_out = uInt(compressed.size());
    ASSERT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    compressed.resize(stream.total_out);
    deflateEnd(&stream);

    ExpectZLibError<EZDecompressionError>([&] { Decompress(compressed); }, "data error", -3);
    // Header and dictionary id alone: nothing more will ever come.
    ExpectZLibError<EZDecompressionError>([&] { Decompress(compressed.substr(0, 6)); },
                                          "data error", -3);
}

TEST_P(ZLibDecoding, LevelsAndBadLevel) {
    const std::string data = DocumentLike(100000, 16);
    for (const int level : {-1, 0, 1, 9}) {
        SCOPED_TRACE(level);
        EXPECT_EQ(Decompress(Compress(data, level)), data);
    }
    ExpectZLibError<EZCompressionError>([&] { Compress(data, 10); }, "stream error", -2);
}

// What a decoder made of an input: its output, the error it raised, where it left the input.
struct Outcome {
    std::string output;
    std::string error;
    int code = 0;
    uint64_t position = 0;
    bool operator==(const Outcome&) const = default;
};

Outcome DecodeOutcome(const Decoder& decoder, const std::string& input) {
    Outcome outcome;
    StringStream in(input), out;
    try {
        decoder.decompress(in, out);
    } catch (const EZDecompressionError& error) {
        outcome.error = error.what();
        outcome.code = error.Code();
    }
    outcome.output = out.TakeData();
    outcome.position = in.Position();
    return outcome;
}

TEST(ZLibDecoders, AgreeOnDamagedTruncatedAndTrailedStreams) {
    const std::string streams[] = {
        Compress(DocumentLike(300000, 20)),
        Compress(RandomBytes(70000, 21)),
        Compress(DocumentLike(40000, 22), 0),
        Compress(DocumentLike(3000, 23), 1),
    };
    std::mt19937 random(24);
    int failures = 0;
    for (const std::string& stream : streams) {
        for (int round = 0; round < 150; ++round) {
            std::string input = stream;
            switch (round % 3) {
            case 0: // a damaged byte, up to three times
                for (unsigned n = 1 + random() % 3; n > 0; --n)
                    input[random() % input.size()] = char(random());
                break;
            case 1: // cut short
                input.resize(random() % input.size());
                break;
            default: // unrelated bytes after the stream
                input += RandomBytes(random() % 70000, unsigned(random()));
                break;
            }
            Outcome fast = DecodeOutcome(kDecoders[0], input);
            Outcome zlib = DecodeOutcome(kDecoders[1], input);
            failures += !fast.error.empty();
            // Before an error each decoder passes on what it decoded so far, in blocks of its
            // own: the outputs agree as far as both go.
            if (!fast.error.empty()) {
                const size_t common = std::min(fast.output.size(), zlib.output.size());
                fast.output.resize(common);
                zlib.output.resize(common);
            }
            if (!(fast == zlib)) {
                ADD_FAILURE() << "round " << round << " of a stream of " << stream.size()
                              << " bytes: \"" << fast.error << "\" vs \"" << zlib.error
                              << "\", output " << fast.output.size() << " vs " << zlib.output.size()
                              << ", position " << fast.position << " vs " << zlib.position;
                return;
            }
        }
    }
    // The damage must have been seen, or the table shows nothing.
    EXPECT_GT(failures, 200);
}

TEST(ZLibStreams, ErrorsCarryZLibsTextAndCode) {
    const struct {
        int code;
        const char* text;
    } cases[] = {{-1, "file error"},          {-2, "stream error"}, {-3, "data error"},
                 {-4, "insufficient memory"}, {-5, "buffer error"}, {-6, "incompatible version"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const EZCompressionError compression(c.code);
        const EZDecompressionError decompression(c.code);
        for (const EZLibError* error : {static_cast<const EZLibError*>(&compression),
                                        static_cast<const EZLibError*>(&decompression)}) {
            EXPECT_STREQ(error->what(), c.text);
            EXPECT_EQ(error->Code(), c.code);
            EXPECT_NE(dynamic_cast<const Exception*>(error), nullptr);
        }
    }
}

// python3's zlib module judges our output and supplies streams for us to read.
class ZLibStreamsPython : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("python3 -c 'import zlib' >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "python3 with zlib is not available";
    }

    // mode: c = compress at level 9 with our parameters, d = decompress, v = library version.
    std::string Python(char mode, const std::string& input) {
        testing::WriteBytes(dir_ / "in", input);
        const std::string command = "python3 -c 'import zlib,sys\n"
                                    "m,s,d=sys.argv[1:4]\n"
                                    "b=open(s,\"rb\").read()\n"
                                    "if m==\"c\":\n"
                                    " o=zlib.compressobj(9,zlib.DEFLATED,15,8,zlib.Z_DEFAULT_"
                                    "STRATEGY);r=o.compress(b)+o.flush()\n"
                                    "elif m==\"d\": r=zlib.decompress(b)\n"
                                    "else: r=zlib.ZLIB_RUNTIME_VERSION.encode()\n"
                                    "open(d,\"wb\").write(r)' " +
                                    std::string(1, mode) + " " + dir_ / "in" + " " + dir_ / "out";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return testing::ReadBytes(dir_ / "out");
    }

    testing::TempDir dir_;
};

TEST_F(ZLibStreamsPython, AgreesWithPythonBothWays) {
    const bool sameLibrary = Python('v', "") == zlibVersion();
    const struct {
        const char* name;
        std::string data;
    } cases[] = {
        {"empty", ""},
        {"text", DocumentLike(150000, 17)},
        {"random", RandomBytes(100000, 18)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string ours = Compress(c.data);
        if (!c.data.empty()) {
            EXPECT_EQ(Python('d', ours), c.data);
        }
        const std::string theirs = Python('c', c.data);
        EXPECT_EQ(Decompress(theirs), c.data);
        // The same library with the same parameters must give the same bytes.
        if (sameLibrary && !c.data.empty()) {
            EXPECT_EQ(ours, theirs);
        }
    }
}

} // namespace
} // namespace zz

#include "frame/zlib_streams.h"

#include <memory>
#include <zlib.h>

namespace zz {

EZCompressionError::EZCompressionError(int code) : EZLibError(ZLibErrorText(code), code) {}

EZDecompressionError::EZDecompressionError(int code) : EZLibError(ZLibErrorText(code), code) {}

std::string ZLibErrorText(int code) {
    return zError(code);
}

namespace {

// Ends the deflate stream on every path; the end call's result is checked by the caller on
// the normal path only.
struct DeflateGuard {
    z_stream* stream;
    ~DeflateGuard() {
        if (stream)
            deflateEnd(stream);
    }
};

struct InflateGuard {
    z_stream* stream;
    ~InflateGuard() {
        if (stream)
            inflateEnd(stream);
    }
};

int CheckCompression(int result) {
    if (result < 0)
        throw EZCompressionError(result);
    return result;
}

int CheckDecompression(int result) {
    // The builder never writes a preset dictionary; waiting for one would never end, so such a
    // stream counts as damaged.
    if (result == Z_NEED_DICT)
        result = Z_DATA_ERROR;
    if (result < 0)
        throw EZDecompressionError(result);
    return result;
}

// Inflate's output block. Its size changes nothing but speed: with 32 KiB blocks inflate copies
// into its window after every call, which cost about a tenth of the decompression time.
constexpr size_t kInflateOutputSize = 8 * kZLibBlockSize;

// Hands the bytes zlib produced into an output block of blockSize to the output stream.
void WriteProduced(Stream& output, const unsigned char* block, size_t blockSize,
                   const z_stream& stream) {
    const size_t produced = blockSize - stream.avail_out;
    if (produced > 0)
        output.Write(block, produced);
}

} // namespace

void CompressStream(Stream& input, Stream& output, int level) {
    z_stream stream{};
    CheckCompression(deflateInit2(&stream, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY));
    DeflateGuard guard{&stream};
    const auto inBlock = std::make_unique<unsigned char[]>(kZLibBlockSize);
    const auto outBlock = std::make_unique<unsigned char[]>(kZLibBlockSize);

    bool anyInput = false;
    while (const size_t count = input.Read(inBlock.get(), kZLibBlockSize)) {
        anyInput = true;
        stream.next_in = inBlock.get();
        stream.avail_in = uInt(count);
        while (stream.avail_in > 0) {
            stream.next_out = outBlock.get();
            stream.avail_out = uInt(kZLibBlockSize);
            CheckCompression(deflate(&stream, Z_NO_FLUSH));
            WriteProduced(output, outBlock.get(), kZLibBlockSize, stream);
        }
    }
    // An empty input stays empty: no header, no trailer.
    if (anyInput) {
        int result;
        do {
            stream.next_out = outBlock.get();
            stream.avail_out = uInt(kZLibBlockSize);
            result = CheckCompression(deflate(&stream, Z_FINISH));
            WriteProduced(output, outBlock.get(), kZLibBlockSize, stream);
        } while (result != Z_STREAM_END);
    }
    guard.stream = nullptr;
    CheckCompression(deflateEnd(&stream));
}

void DecompressStreamWithZLib(Stream& input, Stream& output) {
    z_stream stream{};
    CheckDecompression(inflateInit2(&stream, 15));
    InflateGuard guard{&stream};
    const auto inBlock = std::make_unique<unsigned char[]>(kZLibBlockSize);
    const auto outBlock = std::make_unique<unsigned char[]>(kInflateOutputSize);

    bool anyInput = false;
    bool ended = false;
    while (!ended) {
        const size_t count = input.Read(inBlock.get(), kZLibBlockSize);
        if (count == 0)
            break;
        anyInput = true;
        stream.next_in = inBlock.get();
        stream.avail_in = uInt(count);
        while (!ended && stream.avail_in > 0) {
            stream.next_out = outBlock.get();
            stream.avail_out = uInt(kInflateOutputSize);
            ended = CheckDecompression(inflate(&stream, Z_NO_FLUSH)) == Z_STREAM_END;
            WriteProduced(output, outBlock.get(), kInflateOutputSize, stream);
        }
    }
    if (ended && stream.avail_in > 0)
        input.Seek(input.Position() - stream.avail_in);
    // An empty input is an empty document; input that stops early fails here with
    // "buffer error".
    if (anyInput && !ended) {
        int result;
        do {
            stream.next_out = outBlock.get();
            stream.avail_out = uInt(kInflateOutputSize);
            result = CheckDecompression(inflate(&stream, Z_FINISH));
            WriteProduced(output, outBlock.get(), kInflateOutputSize, stream);
        } while (result != Z_STREAM_END);
    }
    guard.stream = nullptr;
    CheckDecompression(inflateEnd(&stream));
}

} // namespace zz

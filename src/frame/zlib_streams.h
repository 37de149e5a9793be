#pragma once

#include "platform/error.h"
#include "platform/streams.h"

#include <string>

// The compressed form of the payload: one zlib stream, streamed in 32768-byte blocks.
namespace zz {

// A failed zlib call: zlib's text for the result code, and the code.
class EZLibError : public Exception {
public:
    EZLibError(const std::string& message, int code) : Exception(message), code_(code) {}
    int Code() const { return code_; }

private:
    int code_;
};

// A compression call returned a negative code.
class EZCompressionError : public EZLibError {
public:
    explicit EZCompressionError(int code);
};

// A decompression call returned a negative code, or the stream is unusable.
class EZDecompressionError : public EZLibError {
public:
    explicit EZDecompressionError(int code);
};

// The level the build always compresses the payload with.
inline constexpr int kPayloadCompressionLevel = 9;
// Size of the input and output blocks of both directions.
inline constexpr size_t kZLibBlockSize = 32768;

// zlib's text for a result code ("data error", "buffer error", ...).
std::string ZLibErrorText(int code);

// Compresses input from its position to its end into output at its position. level is 0 to 9
// or -1 for zlib's default. Empty input writes nothing, not even a header.
void CompressStream(Stream& input, Stream& output, int level);

// Decompresses one zlib stream from input's position into output. Input is left on the first
// byte after the zlib stream. Empty input writes nothing. Decodes with ISA-L where the build
// has it, with zlib otherwise; failures are zlib's, text and code alike.
void DecompressStream(Stream& input, Stream& output);

// The same with zlib alone: the reference whose errors DecompressStream reports.
void DecompressStreamWithZLib(Stream& input, Stream& output);

// True when DecompressStream decodes with ISA-L.
bool FastInflateBuiltIn();

} // namespace zz

#pragma once

#include "platform/error.h"
#include "platform/streams.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Bounds-checked reading of executable files: every offset and size is checked against the
// window it lies in before a byte is read, so damaged or hostile files fail cleanly.
namespace zz {

// An executable whose structures point outside the file or contradict themselves; the
// message says what is wrong and where, without the file name.
class ExeFormatError : public Exception {
public:
    using Exception::Exception;
};

// Little-endian reads from a window of a stream, or of bytes it holds. Every read outside
// the window throws ExeFormatError naming what was read and the window's name.
class ByteReader {
public:
    // The whole stream; region names it in messages ("the file").
    ByteReader(Stream& stream, std::string region);
    // Bytes the reader keeps; fileOffset is where they came from, for FileOffset().
    ByteReader(std::string bytes, uint64_t fileOffset, std::string region);

    uint64_t Size() const { return size_; }
    const std::string& Region() const { return region_; }
    // Offset in the underlying stream of a position in this window.
    uint64_t FileOffset(uint64_t at) const { return base_ + at; }

    bool Contains(uint64_t at, uint64_t count) const { return at <= size_ && count <= size_ - at; }
    // Throws unless [at, at + count) lies in the window.
    void Require(uint64_t at, uint64_t count, std::string_view what) const;

    uint8_t U8(uint64_t at, std::string_view what) const;
    uint16_t U16(uint64_t at, std::string_view what) const;
    uint32_t U32(uint64_t at, std::string_view what) const;
    uint64_t U64(uint64_t at, std::string_view what) const;
    std::string Bytes(uint64_t at, uint64_t count, std::string_view what) const;

    // A sub-window [at, at + count) sharing the same source, named region.
    ByteReader Window(uint64_t at, uint64_t count, std::string_view what, std::string region) const;
    // The range [at, at + count) read into memory once, for many small reads of a table.
    ByteReader Load(uint64_t at, uint64_t count, std::string_view what) const;

private:
    ByteReader(const ByteReader& parent, uint64_t at, uint64_t count, std::string region);
    void ReadInto(uint64_t at, void* buffer, size_t count, std::string_view what) const;

    Stream* stream_ = nullptr;
    std::shared_ptr<const std::string> bytes_;
    uint64_t base_ = 0;  // offset of the window in the stream or the file
    uint64_t start_ = 0; // offset of the window in stream_ or bytes_
    uint64_t size_ = 0;
    std::string region_;
};

// Little-endian helpers for building and patching byte strings.
void PutU16(std::string& out, size_t at, uint16_t value);
void PutU32(std::string& out, size_t at, uint32_t value);
void PutU64(std::string& out, size_t at, uint64_t value);
void AppendU16(std::string& out, uint16_t value);
void AppendU32(std::string& out, uint32_t value);
void AppendU64(std::string& out, uint64_t value);
// Pads with zero bytes to a multiple of alignment.
void PadTo(std::string& out, size_t alignment);

} // namespace zz

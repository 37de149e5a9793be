#include "platform/byte_reader.h"

#include "platform/text.h"

#include <cstring>

namespace zz {

ByteReader::ByteReader(Stream& stream, std::string region)
    : stream_(&stream), size_(stream.Size()), region_(std::move(region)) {}

ByteReader::ByteReader(std::string bytes, uint64_t fileOffset, std::string region)
    : bytes_(std::make_shared<const std::string>(std::move(bytes))), base_(fileOffset),
      region_(std::move(region)) {
    size_ = bytes_->size();
}

ByteReader::ByteReader(const ByteReader& parent, uint64_t at, uint64_t count, std::string region)
    : stream_(parent.stream_), bytes_(parent.bytes_), base_(parent.base_ + at),
      start_(parent.start_ + at), size_(count), region_(std::move(region)) {}

void ByteReader::Require(uint64_t at, uint64_t count, std::string_view what) const {
    if (!Contains(at, count))
        throw ExeFormatError(Format("%.*s (offset %llu, %llu bytes) lies past the end of %s",
                                    int(what.size()), what.data(), (unsigned long long)at,
                                    (unsigned long long)count, region_.c_str()));
}

void ByteReader::ReadInto(uint64_t at, void* buffer, size_t count, std::string_view what) const {
    Require(at, count, what);
    if (count == 0)
        return;
    if (bytes_) {
        std::memcpy(buffer, bytes_->data() + start_ + at, count);
        return;
    }
    stream_->Seek(start_ + at);
    if (stream_->Read(buffer, count) != count)
        throw ExeFormatError(Format("%.*s (offset %llu) could not be read: the file ends early",
                                    int(what.size()), what.data(), (unsigned long long)at));
}

uint8_t ByteReader::U8(uint64_t at, std::string_view what) const {
    unsigned char b[1];
    ReadInto(at, b, sizeof b, what);
    return b[0];
}

uint16_t ByteReader::U16(uint64_t at, std::string_view what) const {
    unsigned char b[2];
    ReadInto(at, b, sizeof b, what);
    return uint16_t(b[0] | b[1] << 8);
}

uint32_t ByteReader::U32(uint64_t at, std::string_view what) const {
    unsigned char b[4];
    ReadInto(at, b, sizeof b, what);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

uint64_t ByteReader::U64(uint64_t at, std::string_view what) const {
    unsigned char b[8];
    ReadInto(at, b, sizeof b, what);
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | b[i];
    return value;
}

std::string ByteReader::Bytes(uint64_t at, uint64_t count, std::string_view what) const {
    Require(at, count, what);
    std::string result(size_t(count), '\0');
    ReadInto(at, result.data(), result.size(), what);
    return result;
}

ByteReader ByteReader::Window(uint64_t at, uint64_t count, std::string_view what,
                              std::string region) const {
    Require(at, count, what);
    return ByteReader(*this, at, count, std::move(region));
}

ByteReader ByteReader::Load(uint64_t at, uint64_t count, std::string_view what) const {
    if (bytes_)
        return Window(at, count, what, region_);
    return ByteReader(Bytes(at, count, what), base_ + at, region_);
}

void PutU16(std::string& out, size_t at, uint16_t value) {
    out[at] = char(value & 0xFF);
    out[at + 1] = char(value >> 8);
}

void PutU32(std::string& out, size_t at, uint32_t value) {
    PutU16(out, at, uint16_t(value & 0xFFFF));
    PutU16(out, at + 2, uint16_t(value >> 16));
}

void PutU64(std::string& out, size_t at, uint64_t value) {
    PutU32(out, at, uint32_t(value & 0xFFFFFFFF));
    PutU32(out, at + 4, uint32_t(value >> 32));
}

void AppendU16(std::string& out, uint16_t value) {
    out.append(2, '\0');
    PutU16(out, out.size() - 2, value);
}

void AppendU32(std::string& out, uint32_t value) {
    out.append(4, '\0');
    PutU32(out, out.size() - 4, value);
}

void AppendU64(std::string& out, uint64_t value) {
    out.append(8, '\0');
    PutU64(out, out.size() - 8, value);
}

void PadTo(std::string& out, size_t alignment) {
    if (const size_t rest = out.size() % alignment)
        out.append(alignment - rest, '\0');
}

} // namespace zz

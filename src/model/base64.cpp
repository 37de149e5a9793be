#include "model/base64.h"

#include "platform/streams.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

// Our own codec rather than a library's: the line layout (CR LF after each 76 characters, a
// trailing CR LF only after whole 2736-byte blocks) and the decoder that skips every byte
// outside the alphabet, padding included, are what stored patch documents rely on.
namespace zz {
namespace {

constexpr size_t kLineBytes = 57;                // input bytes per line
constexpr size_t kLineChars = 76;                // characters per line
constexpr size_t kLineText = kLineChars + 2;     // a line with its CR LF
constexpr size_t kBlockBytes = 48 * kLineBytes;  // 2736
constexpr size_t kReadSize = 48 * kBlockBytes;   // whole blocks, so the line layout is kept
constexpr size_t kPieceBytes = 12 * kBlockBytes; // bytes encoded per cache-sized step
constexpr size_t kPieceText = 420 * kLineText;   // characters decoded per cache-sized step
constexpr size_t kPrefetchLines = 16;            // how far ahead the source is fetched
constexpr uint8_t kNotAlphabet = 0xFF;
constexpr uint32_t kInvalidQuad = 0xFF000000; // any bit above the 3 output bytes

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Two characters for each 12-bit value, the first in the low byte.
constexpr std::array<uint16_t, 4096> kEncodePair = [] {
    std::array<uint16_t, 4096> table{};
    for (unsigned i = 0; i < 4096; ++i)
        table[i] = uint16_t(uint8_t(kAlphabet[i >> 6]) | uint8_t(kAlphabet[i & 63]) << 8);
    return table;
}();

// The 6-bit value of each alphabet character; kNotAlphabet for every other byte.
constexpr std::array<uint8_t, 256> kDecodeValue = [] {
    std::array<uint8_t, 256> table{};
    table.fill(kNotAlphabet);
    for (unsigned i = 0; i < 64; ++i)
        table[uint8_t(kAlphabet[i])] = uint8_t(i);
    return table;
}();

// For the character at position `slot` of a group of 4, its bits already placed in the
// 3 output bytes (first byte lowest), so that a group decodes with three ORs; bytes outside
// the alphabet give kInvalidQuad.
constexpr std::array<uint32_t, 256> MakeQuadTable(int slot) {
    std::array<uint32_t, 256> table{};
    for (unsigned c = 0; c < 256; ++c) {
        const uint32_t v = kDecodeValue[c];
        if (v == kNotAlphabet)
            table[c] = kInvalidQuad;
        else if (slot == 0)
            table[c] = v << 2;
        else if (slot == 1)
            table[c] = v >> 4 | (v & 0x0F) << 12;
        else if (slot == 2)
            table[c] = (v >> 2) << 8 | (v & 0x03) << 22;
        else
            table[c] = v << 16;
    }
    return table;
}
constexpr std::array<std::array<uint32_t, 256>, 4> kQuad = {MakeQuadTable(0), MakeQuadTable(1),
                                                            MakeQuadTable(2), MakeQuadTable(3)};

inline uint64_t LoadBigEndian64(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::little)
        w = __builtin_bswap64(w);
    return w;
}

inline void StoreLittleEndian64(char* p, uint64_t w) {
    if constexpr (std::endian::native == std::endian::big)
        w = __builtin_bswap64(w);
    std::memcpy(p, &w, sizeof w);
}

inline void StoreLittleEndian32(char* p, uint32_t w) {
    if constexpr (std::endian::native == std::endian::big)
        w = __builtin_bswap32(w);
    std::memcpy(p, &w, sizeof w);
}

// Asks early for the bytes some lines ahead: a line is encoded or decoded faster than the
// hardware prefetcher fetches the source on its own (about twice as fast with this).
inline void PrefetchAhead(const uint8_t* at, const uint8_t* end, size_t distance) {
    if (size_t(end - at) > distance)
        __builtin_prefetch(at + distance);
}

// Encodes one 57-byte line into its 76 characters.
inline void EncodeLine(const uint8_t* in, char* out) {
    // Nine steps of 6 bytes (read as 8, which stays inside the line), then the last 3.
    for (int i = 0; i < 9; ++i, in += 6, out += 8) {
        const uint64_t w = LoadBigEndian64(in);
        StoreLittleEndian64(out, uint64_t(kEncodePair[(w >> 52) & 0xFFF]) |
                                     uint64_t(kEncodePair[(w >> 40) & 0xFFF]) << 16 |
                                     uint64_t(kEncodePair[(w >> 28) & 0xFFF]) << 32 |
                                     uint64_t(kEncodePair[(w >> 16) & 0xFFF]) << 48);
    }
    const uint32_t group = uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
    StoreLittleEndian32(out, kEncodePair[group >> 12] | uint32_t(kEncodePair[group & 0xFFF]) << 16);
}

// Encodes fewer than 57 bytes, with "=" padding, as the last line of a text.
char* EncodeLastLine(const uint8_t* in, size_t size, char* out) {
    for (; size >= 3; size -= 3, in += 3) {
        *out++ = kAlphabet[in[0] >> 2];
        *out++ = kAlphabet[(in[0] & 0x03) << 4 | in[1] >> 4];
        *out++ = kAlphabet[(in[1] & 0x0F) << 2 | in[2] >> 6];
        *out++ = kAlphabet[in[2] & 0x3F];
    }
    if (size == 0)
        return out;
    *out++ = kAlphabet[in[0] >> 2];
    if (size == 1) {
        *out++ = kAlphabet[(in[0] & 0x03) << 4];
        *out++ = '=';
    } else {
        *out++ = kAlphabet[(in[0] & 0x03) << 4 | in[1] >> 4];
        *out++ = kAlphabet[(in[1] & 0x0F) << 2];
    }
    *out++ = '=';
    return out;
}

// Characters EncodeRange gives for size bytes.
size_t EncodedSize(size_t size) {
    if (size == 0)
        return 0;
    const size_t lines = (size + kLineBytes - 1) / kLineBytes;
    const size_t breaks = lines - 1 + (size % kBlockBytes == 0 ? 1 : 0);
    return (size + 2) / 3 * 4 + 2 * breaks;
}

// Encodes bytes that start at a block boundary: every full block with a CR LF after each
// line, then a last shorter block without the break after its last line. Returns the end.
char* EncodeRange(const uint8_t* in, size_t size, char* out) {
    const uint8_t* const end = in + size;
    const size_t lines = size / kLineBytes;
    const size_t rest = size % kLineBytes;
    // A full block is written before the end of the source is known, so its last line keeps
    // its break; only the very last line of a shorter block goes without.
    const bool lastLineBreak = rest != 0 || size % kBlockBytes == 0;
    for (size_t i = 0; i < lines; ++i, in += kLineBytes) {
        PrefetchAhead(in, end, kPrefetchLines * kLineBytes);
        EncodeLine(in, out);
        out += kLineChars;
        if (i + 1 < lines || lastLineBreak) {
            *out++ = '\r';
            *out++ = '\n';
        }
    }
    return rest != 0 ? EncodeLastLine(in, rest, out) : out;
}

// Decodes 4 characters into 3 bytes, written as 4; false when one is outside the alphabet.
inline bool DecodeQuad(const uint8_t* in, char* out) {
    const uint32_t w = kQuad[0][in[0]] | kQuad[1][in[1]] | kQuad[2][in[2]] | kQuad[3][in[3]];
    StoreLittleEndian32(out, w);
    return w < (1u << 24);
}

// Decodes the 76 characters of a line into 57 bytes (58 written); false when the line holds
// a byte outside the alphabet, and then the output is to be discarded.
inline bool DecodeLine(const uint8_t* in, char* out) {
    uint32_t seen = 0;
    // Eight characters at a time: 9 steps, then the last 4.
    for (int i = 0; i < 9; ++i, in += 8, out += 6) {
        uint64_t w;
        std::memcpy(&w, in, sizeof w);
        if constexpr (std::endian::native == std::endian::big)
            w = __builtin_bswap64(w);
        const uint32_t first = kQuad[0][w & 0xFF] | kQuad[1][(w >> 8) & 0xFF] |
                               kQuad[2][(w >> 16) & 0xFF] | kQuad[3][(w >> 24) & 0xFF];
        const uint32_t second = kQuad[0][(w >> 32) & 0xFF] | kQuad[1][(w >> 40) & 0xFF] |
                                kQuad[2][(w >> 48) & 0xFF] | kQuad[3][w >> 56];
        seen |= first | second;
        StoreLittleEndian64(out, first | uint64_t(second) << 24);
    }
    seen |= DecodeQuad(in, out) ? 0 : kInvalidQuad;
    return seen < (1u << 24);
}

// Bytes Base64Decoder::DecodeInto may write for size characters: 3 for each 4 (with up to
// 3 pending from before), plus 1 for the 4-byte stores.
size_t MaxDecodedSize(size_t size) {
    return (size + 3) / 4 * 3 + 1;
}

// Appends the text of bytes that start at a block boundary to out.
void AppendEncoded(const uint8_t* in, size_t size, std::string& out) {
    out.reserve(out.size() + EncodedSize(size));
    // Piece by piece of whole blocks, so that each piece's zero-filled room is still in the
    // cache when the text is written into it.
    for (size_t done = 0; done < size;) {
        const size_t piece = std::min(size - done, kPieceBytes);
        const size_t start = out.size();
        out.resize(start + EncodedSize(piece));
        const char* end = EncodeRange(in + done, piece, out.data() + start);
        out.resize(size_t(end - out.data()));
        done += piece;
    }
}

// Reads until count bytes are in or the source ends; a short read is the end of the source.
size_t ReadFull(Stream& source, uint8_t* buffer, size_t count) {
    size_t total = 0;
    while (total < count) {
        const size_t n = source.Read(buffer + total, count - total);
        if (n == 0)
            break;
        total += n;
    }
    return total;
}

} // namespace

void Base64EncodeStream(Stream& source, Stream& target) {
    source.Seek(0);
    std::vector<uint8_t> block(kReadSize);
    std::string text;
    for (;;) {
        const size_t n = ReadFull(source, block.data(), block.size());
        if (n == 0)
            break;
        text.clear();
        AppendEncoded(block.data(), n, text);
        target.Write(text.data(), text.size());
        if (n < block.size())
            break;
    }
}

void Base64DecodeStream(Stream& source, Stream& target) {
    std::vector<char> block(kReadSize);
    std::string bytes;
    Base64Decoder decoder;
    for (;;) {
        const size_t n = source.Read(block.data(), block.size());
        if (n == 0)
            break;
        bytes.clear();
        decoder.Decode(std::string_view(block.data(), n), bytes);
        target.Write(bytes.data(), bytes.size());
    }
    bytes.clear();
    decoder.Finish(bytes);
    target.Write(bytes.data(), bytes.size());
}

std::string Base64Encode(std::string_view bytes) {
    std::string text;
    AppendEncoded(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), text);
    return text;
}

std::string Base64Decode(std::string_view text) {
    std::string bytes;
    Base64Decoder decoder;
    decoder.Decode(text, bytes);
    decoder.Finish(bytes);
    return bytes;
}

std::string EncodeTemplateData(std::string_view bytes) {
    std::string text(kTemplateDataPrefix);
    text += Base64Encode(bytes);
    return text;
}

std::string DecodeTemplateData(std::string_view text) {
    if (!text.starts_with(kTemplateDataPrefix))
        return std::string(text);
    return Base64Decode(text.substr(kTemplateDataPrefix.size()));
}

void Base64Decoder::Decode(std::string_view text, std::string& out) {
    // Each piece may briefly hold its own rounding and slack beyond the whole's bound.
    out.reserve(out.size() + MaxDecodedSize(text.size()) + 8);
    // Piece by piece, so that each piece's zero-filled room is still in the cache when the
    // bytes are written into it; the state carries over as between any two pieces.
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t done = 0; done < text.size();) {
        const size_t piece = std::min(text.size() - done, kPieceText);
        const size_t start = out.size();
        out.resize(start + MaxDecodedSize(piece));
        out.resize(start + DecodeInto(in + done, piece, out.data() + start));
        done += piece;
    }
}

size_t Base64Decoder::DecodeInto(const unsigned char* in, size_t size, char* out) {
    const unsigned char* const end = in + size;
    char* const first = out;
    while (in != end) {
        if (pending_ == 0) {
            // Fast paths for the usual text: whole lines of 76 characters and CR LF, then
            // groups of 4 up to the first byte outside the alphabet (a line break, the
            // padding, a line split by a block boundary).
            while (size_t(end - in) >= kLineText && in[kLineChars] == '\r' &&
                   in[kLineChars + 1] == '\n' && DecodeLine(in, out)) {
                PrefetchAhead(in, end, kPrefetchLines * kLineText);
                in += kLineText;
                out += kLineBytes;
            }
            while (size_t(end - in) >= 4 && DecodeQuad(in, out)) {
                in += 4;
                out += 3;
            }
            if (in == end)
                break;
        }
        const uint8_t value = kDecodeValue[*in++];
        if (value == kNotAlphabet)
            continue;
        bits_ = bits_ << 6 | value;
        if (++pending_ == 4) {
            *out++ = char(bits_ >> 16);
            *out++ = char(bits_ >> 8);
            *out++ = char(bits_);
            bits_ = 0;
            pending_ = 0;
        }
    }
    return size_t(out - first);
}

void Base64Decoder::Finish(std::string& out) {
    if (pending_ == 3) {
        out += char(bits_ >> 10);
        out += char(bits_ >> 2);
    } else if (pending_ == 2) {
        out += char(bits_ >> 4);
    }
    bits_ = 0;
    pending_ = 0;
}

std::string Base64DecodeBytewise(std::string_view text) {
    std::string bytes;
    uint32_t bits = 0;
    unsigned pending = 0;
    for (const char c : text) {
        const uint8_t value = kDecodeValue[uint8_t(c)];
        if (value == kNotAlphabet)
            continue;
        bits = bits << 6 | value;
        if (++pending == 4) {
            bytes += char(bits >> 16);
            bytes += char(bits >> 8);
            bytes += char(bits);
            bits = 0;
            pending = 0;
        }
    }
    if (pending == 3) {
        bytes += char(bits >> 10);
        bytes += char(bits >> 2);
    } else if (pending == 2) {
        bytes += char(bits >> 4);
    }
    return bytes;
}

} // namespace zz

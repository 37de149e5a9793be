#include "frame/xml_decode.h"

#include "platform/text.h"

#include <cstdint>
#include <cstring>

namespace zz {

namespace {

constexpr uint64_t kHighBits = 0x8080808080808080ull;

uint64_t LoadWord(const char* p) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// Length of the ASCII prefix of a range.
size_t AsciiPrefix(const char* data, size_t size) {
    size_t i = 0;
    while (i + 8 <= size && (LoadWord(data + i) & kHighBits) == 0)
        i += 8;
    while (i < size && static_cast<unsigned char>(data[i]) < 0x80)
        ++i;
    return i;
}

} // namespace

bool IsAsciiText(const char* data, size_t size) {
    size_t i = 0;
    // Four words per step let the compiler keep the loop in vector registers.
    while (i + 64 <= size) {
        uint64_t any = 0;
        for (size_t k = 0; k < 64; k += 8)
            any |= LoadWord(data + i + k);
        if (any & kHighBits)
            return false;
        i += 64;
    }
    return AsciiPrefix(data + i, size - i) == size - i;
}

char DecodeUtf8Char(const char* p, const char* end, size_t& used) {
    const auto lead = static_cast<unsigned char>(*p);
    int extra = lead >= 0xF5 ? -1 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
    char32_t cp = extra == 1 ? lead & 0x1F : extra == 2 ? lead & 0x0F : lead & 0x07;
    used = 1;
    if (extra < 0)
        return kUnknownChar;
    for (int k = 0; k < extra; ++k, ++used) {
        if (p + used >= end || (static_cast<unsigned char>(p[used]) & 0xC0) != 0x80)
            return kUnknownChar;
        cp = (cp << 6) | (static_cast<unsigned char>(p[used]) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return kUnknownChar;
    if (cp >= 0xA0 && cp <= 0xFF)
        return char(cp);
    const int code = Cp1252FromCodePoint(cp);
    return code < 0 ? kUnknownChar : char(code);
}

size_t DecodeUtf8InPlace(char* data, size_t size) {
    const char* const end = data + size;
    size_t read = AsciiPrefix(data, size);
    size_t write = read;
    while (read < size) {
        size_t used;
        data[write++] = DecodeUtf8Char(data + read, end, used);
        read += used;
        // Move the following ASCII run as one block.
        const size_t run = AsciiPrefix(data + read, size - read);
        std::memmove(data + write, data + read, run);
        read += run;
        write += run;
    }
    return write;
}

} // namespace zz

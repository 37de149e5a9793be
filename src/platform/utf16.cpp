#include "platform/utf16.h"

#include "platform/text.h"

// Our own codec rather than GLib's: these conversions must replace malformed input instead of
// failing, so that a value with stray bytes still round-trips through a store file.
namespace zz {

namespace {

constexpr char32_t kReplacement = kReplacementChar;

bool IsHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out += char16_t(0xD800 + (cp >> 10));
        out += char16_t(0xDC00 + (cp & 0x3FF));
    } else {
        out += char16_t(cp);
    }
}

// Decodes one code point at text[pos], advancing pos; unpaired surrogates yield U+FFFD.
char32_t DecodeUtf16(std::u16string_view text, size_t& pos) {
    const char32_t unit = text[pos++];
    if (IsHighSurrogate(unit) && pos < text.size() && IsLowSurrogate(text[pos]))
        return 0x10000 + ((unit - 0xD800) << 10) + (text[pos++] - 0xDC00);
    if (IsHighSurrogate(unit) || IsLowSurrogate(unit))
        return kReplacement;
    return unit;
}

} // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string result;
    result.reserve(text.size());
    bool valid;
    for (size_t pos = 0; pos < text.size();)
        AppendUtf16(result, DecodeUtf8(text, pos, valid));
    return result;
}

bool IsValidUtf8(std::string_view text) {
    bool valid = true;
    for (size_t pos = 0; valid && pos < text.size();)
        DecodeUtf8(text, pos, valid);
    return valid;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string result;
    result.reserve(text.size());
    for (size_t pos = 0; pos < text.size();)
        AppendUtf8(result, DecodeUtf16(text, pos));
    return result;
}

std::u16string Cp1252ToUtf16(std::string_view text) {
    std::u16string result;
    result.reserve(text.size());
    for (char c : text)
        result += char16_t(CodePointFromCp1252(static_cast<unsigned char>(c)));
    return result;
}

std::string Utf16ToCp1252(std::u16string_view text) {
    std::string result;
    result.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        const int code = Cp1252FromCodePoint(DecodeUtf16(text, pos));
        result += code < 0 ? kUnknownChar : char(code);
    }
    return result;
}

std::string Utf16ToLeBytes(std::u16string_view text) {
    std::string result;
    result.reserve(text.size() * 2);
    for (char16_t unit : text) {
        result += char(unit & 0xFF);
        result += char(unit >> 8);
    }
    return result;
}

std::u16string Utf16FromLeBytes(std::string_view bytes) {
    std::u16string result;
    result.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        result += char16_t(static_cast<unsigned char>(bytes[i]) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8));
    return result;
}

} // namespace zz

#pragma once

#include <string>
#include <string_view>

// UTF-16 text as the Windows registry and its export files hold it.
namespace zz {

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool IsValidUtf8(std::string_view text);
// Malformed UTF-8 becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

std::u16string Cp1252ToUtf16(std::string_view text);
// Characters the code page lacks become kUnknownChar.
std::string Utf16ToCp1252(std::u16string_view text);

// UTF-16 code units stored little-endian, and back (an odd last byte is dropped).
std::string Utf16ToLeBytes(std::u16string_view text);
std::u16string Utf16FromLeBytes(std::string_view bytes);

// The upper-case form of one code unit by the Unicode tables; surrogates and units whose
// upper case lies outside the basic plane stay as they are.
char16_t Utf16UpperUnit(char16_t unit);

} // namespace zz

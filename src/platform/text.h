#pragma once

#include <string>
#include <string_view>

// Text helpers. Internal strings are Windows-1252 bytes; names are compared ignoring the
// letter case of A to Z only, as the product does.
namespace zz {

// printf-style formatting of a message text.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

inline char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}
inline char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - ('a' - 'A')) : c;
}
std::string AsciiLowerCase(std::string_view text);
std::string AsciiUpperCase(std::string_view text);

// Equality ignoring the case of A to Z.
bool SameText(std::string_view a, std::string_view b);
// Three-way comparison ignoring the case of A to Z (bytes compared as unsigned).
int CompareText(std::string_view a, std::string_view b);
bool StartsWithText(std::string_view text, std::string_view prefix);
bool EndsWithText(std::string_view text, std::string_view suffix);

// Removes leading and trailing characters up to and including the space (32).
std::string_view Trim(std::string_view text);

// The byte that stands for characters Windows-1252 lacks and for malformed UTF-8.
inline constexpr char kUnknownChar = char(0xBF);

// Windows-1252 code of a Unicode code point, or -1 when the code page lacks it.
int Cp1252FromCodePoint(char32_t codePoint);
// Unicode code point of a Windows-1252 byte (the five unassigned bytes map to C1 controls).
char32_t CodePointFromCp1252(unsigned char byte);

std::string Cp1252ToUtf8(std::string_view text);

inline constexpr char32_t kReplacementChar = 0xFFFD;
// Decodes one UTF-8 sequence at text[pos] and advances pos past it. A malformed sequence gives
// kReplacementChar, clears valid and consumes its lead byte and the continuation bytes that
// followed it.
char32_t DecodeUtf8(std::string_view text, size_t& pos, bool& valid);
void AppendUtf8(std::string& out, char32_t codePoint);
// Malformed sequences and characters the code page lacks become kUnknownChar.
std::string Utf8ToCp1252(std::string_view text);

} // namespace zz

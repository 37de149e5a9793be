#pragma once

#include <cstddef>

// UTF-8 to Windows-1252 decoding as the XML scanner needs it: the same results as
// Utf8ToCp1252, but in place and with a fast path for ASCII, since most of a patch document
// is base64 text.
namespace zz {

// Whether every byte of the range is below 128.
bool IsAsciiText(const char* data, size_t size);

// Decodes the UTF-8 sequence that starts at p (whose byte is 128 or above) into one
// Windows-1252 byte; used receives the number of bytes it takes (at least 1). A character
// the code page lacks, or a malformed sequence, gives kUnknownChar.
char DecodeUtf8Char(const char* p, const char* end, size_t& used);

// Decodes a UTF-8 range into Windows-1252 in place and returns the decoded length, which
// never exceeds the original one.
size_t DecodeUtf8InPlace(char* data, size_t size);

} // namespace zz

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Base64 text (MIME alphabet) as the patch document carries every binary payload: lines of
// 76 characters separated by CR LF; decoding skips every byte outside the alphabet.
namespace zz {

class Stream;

// The text that opens a template's encoded data in the patch document.
inline constexpr std::string_view kTemplateDataPrefix = "--BEGIN-MIME-ENCODED-DATA--";

// Writes the whole source, read from its start, to target as base64 text. The source is
// taken in blocks of 2736 bytes (48 lines); every full block ends with CR LF, the last
// shorter block does not, so a source of a whole number of blocks gives a trailing CR LF.
void Base64EncodeStream(Stream& source, Stream& target);
// Decodes the source from its position to its end into target.
void Base64DecodeStream(Stream& source, Stream& target);

// Base64EncodeStream of a byte string.
std::string Base64Encode(std::string_view bytes);
// Base64DecodeStream of a text.
std::string Base64Decode(std::string_view text);

// Template data as the document carries it: the prefix, then the base64 text.
std::string EncodeTemplateData(std::string_view bytes);
// A text that begins with the prefix is decoded from just after it; any other text is the
// template's plain text and comes back unchanged.
std::string DecodeTemplateData(std::string_view text);

// Decoding state carried from one piece of text to the next, so that a text may be decoded
// in pieces split anywhere.
class Base64Decoder {
public:
    // Appends the bytes of every 4 alphabet characters completed by text to out.
    void Decode(std::string_view text, std::string& out);
    // Appends the bytes of the 2 or 3 characters still pending (a single one gives nothing)
    // and starts afresh.
    void Finish(std::string& out);

private:
    size_t DecodeInto(const unsigned char* text, size_t size, char* out);

    uint32_t bits_ = 0;    // the pending characters' 6-bit values, latest lowest
    unsigned pending_ = 0; // 0 to 3
};

// One byte at a time, the plain rule the fast decoder must reproduce (tests, benchmarks).
std::string Base64DecodeBytewise(std::string_view text);

} // namespace zz

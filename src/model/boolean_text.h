#pragma once

#include <string_view>

// Booleans as the patch document and the project file carry them.
namespace zz {

// "TRUE" or "FALSE".
inline const char* BooleanText(bool value) {
    return value ? "TRUE" : "FALSE";
}

// True when the text is exactly "1" or contains "TRUE" or "YES" in any letter case; false for
// anything else, the empty text included.
bool ReadBooleanText(std::string_view text);

} // namespace zz

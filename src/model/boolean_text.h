#pragma once

#include <string_view>

namespace zz {

// The documents' boolean text: true when exactly "1" or when it contains "TRUE" or "YES" in
// any letter case; false otherwise (an empty text too).
bool TextToBool(std::string_view text);

// "TRUE" or "FALSE".
inline const char* BoolToText(bool value) {
    return value ? "TRUE" : "FALSE";
}

} // namespace zz

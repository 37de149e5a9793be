#pragma once

#include "platform/text.h"

#include <string>
#include <string_view>
#include <wx/string.h>

// The program's texts are Windows-1252; the toolkit's are Unicode. Every text that goes into
// or comes out of a window passes through these two, and nowhere else.
namespace zz {

inline wxString ToWx(std::string_view text) {
    return wxString::FromUTF8(Cp1252ToUtf8(text));
}

// Characters Windows-1252 lacks become kUnknownChar.
inline std::string FromWx(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return Utf8ToCp1252(std::string_view(utf8.data(), utf8.length()));
}

// A multi-line text for a text box, whose lines end with a bare line feed: CR LF and lone
// CRs become line feeds.
inline wxString ToWxLines(std::string_view text) {
    std::string lines;
    lines.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            lines += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            lines += text[i];
        }
    }
    return ToWx(lines);
}

// A text box's lines joined with CR LF, as the program keeps texts.
inline std::string FromWxLines(const wxString& text) {
    const std::string lines = FromWx(text);
    std::string joined;
    joined.reserve(lines.size() + lines.size() / 16);
    for (char c : lines) {
        if (c == '\r')
            continue; // a box holds none; one pasted in would double the line break
        if (c == '\n')
            joined += '\r';
        joined += c;
    }
    return joined;
}

} // namespace zz

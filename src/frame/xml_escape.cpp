#include "frame/xml_escape.h"

namespace zz {

std::string XMLEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
        case '"':
            out += "&quot;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '\'':
            out += "&apos;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            if (byte < 32 || byte >= 128) {
                out += "&#";
                out += std::to_string(byte);
                out += ';';
            } else {
                out += c;
            }
        }
    }
    return out;
}

} // namespace zz

#include "frame/xml_cdata.h"

#include "platform/text.h"

namespace zz {

std::string CDataSection(std::string_view text) {
    const std::string utf8 = Cp1252ToUtf8(text);
    std::string out = "<![CDATA[";
    out.reserve(utf8.size() + 12);
    size_t start = 0;
    for (size_t end; (end = utf8.find("]]>", start)) != std::string::npos; start = end + 2) {
        // "]]" closes this section and ">" opens the next one
        out.append(utf8, start, end + 2 - start);
        out += "]]><![CDATA[";
    }
    out.append(utf8, start);
    out += "]]>";
    return out;
}

} // namespace zz

#include "model/boolean_text.h"

#include "platform/text.h"

namespace zz {

bool ReadBooleanText(std::string_view text) {
    if (text == "1")
        return true;
    const std::string upper = AsciiUpperCase(text);
    return upper.find("TRUE") != std::string::npos || upper.find("YES") != std::string::npos;
}

} // namespace zz

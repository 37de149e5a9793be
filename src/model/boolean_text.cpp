#include "model/boolean_text.h"

#include "platform/text.h"

#include <string>

namespace zz {

bool TextToBool(std::string_view text) {
    if (text == "1")
        return true;
    std::string upper = AsciiUpperCase(text);
    return upper.find("TRUE") != std::string::npos || upper.find("YES") != std::string::npos;
}

} // namespace zz

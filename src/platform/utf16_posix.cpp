#include "platform/utf16.h"

#include <glib.h>

namespace zz {

char16_t Utf16UpperUnit(char16_t unit) {
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return unit;
    const gunichar upper = g_unichar_toupper(unit);
    return upper <= 0xFFFF ? char16_t(upper) : unit;
}

} // namespace zz

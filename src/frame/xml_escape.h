#pragma once

#include <string>
#include <string_view>

namespace zz {

// Escapes a Windows-1252 text for an XML attribute value: markup characters become entity
// references, control and high bytes numeric references, so any byte survives a read back.
std::string XMLEscape(std::string_view text);

} // namespace zz

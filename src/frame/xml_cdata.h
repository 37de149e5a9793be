#pragma once

#include <string>
#include <string_view>

namespace zz {

// A CDATA section that the document model reads back as exactly this Windows-1252 text: the
// text is written as UTF-8 (how an undeclared document is read) and a "]]>" inside it is
// split across two sections, so no text can end the section early.
std::string CDataSection(std::string_view text);

} // namespace zz

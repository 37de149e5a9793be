#include "platform/paths.h"

#include "platform/text.h"

namespace zz {

std::string OsPath(std::string_view path) { return Cp1252ToUtf8(path); }

} // namespace zz

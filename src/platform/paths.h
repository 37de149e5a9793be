#pragma once

#include <string>
#include <string_view>

// Paths at the OS boundary.
namespace zz {

// The path the OS sees for a Windows-1252 path: converted to UTF-8 and, where the exact
// spelling does not exist, each existing component matched ignoring ASCII case.
std::string OsPath(std::string_view path);

} // namespace zz

#pragma once

#include <array>
#include <ctime>
#include <string>
#include <string_view>

// The clock and the user's locale as dates in file names and texts need them.
namespace zz {

// The current local date and time.
std::tm LocalTimeNow();

// The twelve abbreviated month names (January first) of a locale, in Windows-1252. An empty
// name stands for the user's locale (LC_ALL, LC_TIME, LANG); a locale that is not installed
// gives the C locale's English names.
std::array<std::string, 12> AbbreviatedMonthNames(std::string_view localeName = "");

// A text in the given character set (an iconv name such as "UTF-8" or "ISO-8859-15") as
// Windows-1252; characters the code page lacks become "¿". A character set iconv does not
// know leaves ASCII as it is and turns every other byte into "¿".
std::string CharsetToCp1252(std::string_view text, std::string_view charset);

} // namespace zz

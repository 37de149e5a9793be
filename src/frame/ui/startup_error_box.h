#pragma once

#include <string>

namespace zz {

// The start-up error box: a warning box captioned with the application title when a display
// is available, else the text on standard error.
void ShowStartupErrorBox(const std::string& message);

} // namespace zz

#pragma once

#include <string>

namespace zz {

// True when a graphical display is configured (DISPLAY or WAYLAND_DISPLAY is not empty).
bool DisplayAvailable();

// The start-up error box: a warning box with an OK button, captioned with the application
// title, when a display is available; else the text on standard error. Starts the toolkit
// only for the box when nothing has started it yet.
void ShowStartupErrorBox(const std::string& message);

} // namespace zz

#pragma once

#include "frame/switches.h"

// The installer with its wizard window: the toolkit's start, the wizard, its message loop.
namespace zz {

// What a desktop start without a display says on standard error.
inline constexpr const char* kNoDisplayMessage =
    "zizoduz: no display to show the installer on; use -silent to install without a window";

// Runs the wizard until it closes. Without a display: kNoDisplayMessage and status 1.
int RunInstallerWizard(const CommandLine& commandLine, int argc, char** argv);

} // namespace zz

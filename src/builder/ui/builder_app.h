#pragma once

#include "frame/switches.h"

// The builder with its window: the toolkit's start, the window, its message loop.
namespace zz {

// What a start without a display says on standard error.
inline constexpr const char* kBuilderNoDisplayMessage =
    "zizoduz: no display to show the builder on; use -build PROJECT.ovp to build a patch "
    "without a window";

// Runs the builder window until it closes. Without a display: kBuilderNoDisplayMessage and
// status 1.
int RunBuilderWindow(const CommandLine& commandLine, int argc, char** argv);

} // namespace zz

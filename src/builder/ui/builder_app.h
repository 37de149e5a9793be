#pragma once

#include "builder/builder_engine.h"
#include "frame/switches.h"

// The builder with its window: the toolkit's start, the window, its message loop.
namespace zz {

// What a start without a display says on standard error.
inline constexpr const char* kBuilderNoDisplayMessage =
    "zizoduz: no display to show the builder on; use -build PROJECT.ovp to build a patch "
    "without a window";

// The window's start: the project is the first argument that is not one of its switches, so
// "-test" or "-nosign" alone is not taken for a project file.
BuilderStart BuilderWindowStart(const CommandLine& commandLine);

// Runs the builder window until it closes. Without a display: kBuilderNoDisplayMessage and
// status 1.
int RunBuilderWindow(const CommandLine& commandLine, int argc, char** argv);

} // namespace zz

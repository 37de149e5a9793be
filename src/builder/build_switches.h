#pragma once

#include "frame/switches.h"

#include <string>
#include <string_view>

// The switches of a headless build: zizoduz -build PROJECT.ovp [-o FILE] [-nosign] [-yes].
namespace zz {

// A switch the headless build knows, and whether the next argument is its value.
struct BuildSwitch {
    std::string_view name;
    bool takesValue;
};

// Every switch -build accepts; anything else on its command line is refused.
inline constexpr BuildSwitch kBuildSwitches[] = {
    {"build", true},
    {"o", true},
    {"nosign", false},
    {"yes", false},
};

// The headless build as the command line asks for it.
struct HeadlessBuildOptions {
    // The project file to build.
    std::string project;
    // -o FILE: the patch executable to write instead of the project's output file.
    std::string output;
    // -nosign: no signing.
    bool nosign = false;
    // -yes: the question whether to delete all templates is answered Yes.
    bool yes = false;
};

// Whether the command line asks for a headless build (-build or /build, any letter case).
bool IsHeadlessBuild(const CommandLine& commandLine);

// Reads the switches; throws zz::Exception naming what it cannot use: an argument that is
// not one of the switches (or a switch's value), or a switch without its value.
HeadlessBuildOptions ParseHeadlessBuildOptions(const CommandLine& commandLine);

} // namespace zz

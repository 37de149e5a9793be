/*
 * Recognizes and reads the switches of a headless build. FindSwitch matches one argument against
 * kBuildSwitches after a window switch character, ignoring letter case. ParseHeadlessBuildOptions
 * walks the arguments once, takes the argument after a value switch as its value, and gathers
 * everything unmatched to refuse at the end.
 */
#include "builder/build_switches.h"

#include "platform/error.h"
#include "platform/text.h"

#include <vector>

namespace zz {

namespace {

// The known switch an argument names, or null.
const BuildSwitch* FindSwitch(std::string_view argument) {
    // An argument of one character, such as a lone "-", is never a switch, so it is counted as
    // unknown.
    if (argument.size() < 2 || kWindowSwitchChars.find(argument.front()) == std::string_view::npos)
        return nullptr;
    for (const BuildSwitch& known : kBuildSwitches)
        if (SameText(argument.substr(1), known.name))
            return &known;
    return nullptr;
}

} // namespace

bool IsHeadlessBuild(const CommandLine& commandLine) {
    return commandLine.HasSwitch("build", kWindowSwitchChars);
}

HeadlessBuildOptions ParseHeadlessBuildOptions(const CommandLine& commandLine) {
    HeadlessBuildOptions options;
    std::vector<std::string> unknown;
    const auto& arguments = commandLine.Arguments();
    for (size_t i = 0; i < arguments.size(); ++i) {
        const BuildSwitch* known = FindSwitch(arguments[i]);
        if (!known) {
            unknown.push_back(arguments[i]);
            continue;
        }
        if (!known->takesValue) {
            (known->name == "yes" ? options.yes : options.nosign) = true;
            continue;
        }
        // A value switch at the end, or followed by an empty argument, is refused: "-build" alone
        // throws "The switch -build needs a value."
        if (i + 1 >= arguments.size() || arguments[i + 1].empty())
            throw Exception(Format("The switch -%.*s needs a value.", int(known->name.size()),
                                   known->name.data()));
        (known->name == "build" ? options.project : options.output) = arguments[++i];
    }
    // Unknown arguments are reported together, e.g. x and y become "\"x\", \"y\"".
    if (!unknown.empty()) {
        std::string names;
        for (const std::string& argument : unknown)
            names += (names.empty() ? "\"" : ", \"") + argument + "\"";
        throw Exception("Unknown argument(s) for -build: " + names +
                        ". Use: -build PROJECT.ovp [-o FILE] [-nosign] [-yes]");
    }
    return options;
}

} // namespace zz

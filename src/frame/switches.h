#pragma once

#include <string>
#include <string_view>
#include <vector>

// Command-line switch tests over the arguments after the program name.
namespace zz {

// Switch characters the start-up accepts before a switch name.
inline constexpr std::string_view kEntrySwitchChars = "-";
// Switch characters the builder and installer windows accept.
inline constexpr std::string_view kWindowSwitchChars = "-/";
// Longest remainder of an argument the value lookup compares.
inline constexpr size_t kMaxSwitchNameLength = 1000;

// The program's arguments (without the program name), built once at start-up.
class CommandLine {
public:
    CommandLine() = default;
    explicit CommandLine(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}
    // From main's argv; the arguments are converted from UTF-8 to Windows-1252.
    static CommandLine FromMain(int argc, const char* const* argv);

    const std::vector<std::string>& Arguments() const { return arguments_; }

    // True when an argument is one of switchChars followed by name, ignoring ASCII case.
    bool HasSwitch(std::string_view name, std::string_view switchChars = kEntrySwitchChars) const;

    // The argument after the first one whose remainder after its first character (whatever it
    // is, cut to 1000 characters) equals name ignoring ASCII case; empty when that one is the
    // last argument; defaultValue when none matches.
    std::string SwitchValue(std::string_view name, const std::string& defaultValue = {}) const;

private:
    std::vector<std::string> arguments_;
};

} // namespace zz

#pragma once

#include <span>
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
// How faithfully an argument's text reached the program.
enum class ArgumentText {
    Faithful,
    // The bytes were not valid UTF-8.
    NotUtf8,
    // Valid UTF-8 holding characters Windows-1252 lacks.
    NotCp1252,
};

class CommandLine {
public:
    CommandLine() = default;
    explicit CommandLine(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}
    // From main's argv; the arguments are converted from UTF-8 to Windows-1252, and whatever
    // could not be converted faithfully is noted.
    static CommandLine FromMain(int argc, const char* const* argv);

    const std::vector<std::string>& Arguments() const { return arguments_; }
    // How the argument at index (from 0) was converted.
    ArgumentText TextOf(size_t index) const {
        return index < texts_.size() ? texts_[index] : ArgumentText::Faithful;
    }

    // True when an argument is one of switchChars followed by name, ignoring ASCII case.
    bool HasSwitch(std::string_view name, std::string_view switchChars = kEntrySwitchChars) const;

    // The argument after the first one whose remainder after its first character (whatever it
    // is, cut to 1000 characters) equals name ignoring ASCII case; empty when that one is the
    // last argument; defaultValue when none matches.
    std::string SwitchValue(std::string_view name, const std::string& defaultValue = {}) const;

private:
    std::vector<std::string> arguments_;
    std::vector<ArgumentText> texts_;
};

// A switch a role without a window knows, and whether the argument after it is its value.
struct KnownSwitch {
    std::string_view name;
    bool takesValue;
};

// Checks the command line of a role without a window before it does anything: every argument
// must be one of switchChars followed by a known switch's name (ignoring ASCII case), or the
// value that follows a switch taking one; and every argument must have come as UTF-8 text the
// program can hold. Throws with a message naming the first argument that is not, and the
// known switch it resembles.
void CheckArguments(const CommandLine& commandLine, std::span<const KnownSwitch> known,
                    std::string_view switchChars = kWindowSwitchChars);

// The known switch an unknown argument was probably meant to be ("--dryrun", "-dry-run" and
// "-dryrn" all mean dryrun); empty when none is close.
std::string_view ResemblingSwitch(std::string_view argument, std::span<const KnownSwitch> known);

} // namespace zz

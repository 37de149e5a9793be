#pragma once

#include "frame/switches.h"

#include <string>
#include <string_view>
#include <vector>

// The switches of an unattended installation and its exit status.
namespace zz {

// What -conflict answers when a template's name is already taken in its folder.
enum class ConflictPolicy { Skip, Overwrite };

// The unattended installation as the command line asks for it.
struct UnattendedOptions {
    // -silent: no window at all.
    bool Silent = false;
    // -log FILE: the file the log lines are appended to; empty for none.
    std::string LogFile;
    // Every -practice value in command-line order: names, "(default)" or "*".
    std::vector<std::string> Practices;
    // -promptfolder NAME: where templates of "prompt" folders go; empty for none.
    std::string PromptFolder;
    ConflictPolicy Conflict = ConflictPolicy::Skip;
    // -dryrun: report without writing.
    bool DryRun = false;
    // -requiresigned: an unsigned patch is refused.
    bool RequireSigned = false;
};

// The process exit status of an unattended run.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitNotStarted = 1;
inline constexpr int kExitFinishedWithErrors = 2;

// The switches of an unattended installation; anything else on its command line is refused.
inline constexpr KnownSwitch kUnattendedSwitches[] = {
    {"silent", false}, {"dryrun", false},  {"requiresigned", false}, {"xml", true},
    {"log", true},     {"practice", true}, {"promptfolder", true},   {"conflict", true},
};

// The value of every argument the value lookup matches for name (any first character, the
// rest compared ignoring ASCII case), in order; a match that is the last argument gives an
// empty value. A value is never itself taken for a switch.
std::vector<std::string> SwitchValues(const CommandLine& commandLine, std::string_view name);

// Reads the unattended switches: -silent, -dryrun, -requiresigned (presence, "-" or "/"), -log,
// -practice, -promptfolder and -conflict (value lookup). Throws zz::Exception with a message for an
// administrator when a value is missing or not understood; the run must then not start.
UnattendedOptions ParseUnattendedOptions(const CommandLine& commandLine);

// The error logged for a template of a "prompt" folder when no -promptfolder says where it
// goes.
std::string PromptTemplateSkippedText(std::string_view templateName);

// 1 when the run could not start, 2 when it finished with errors, otherwise 0.
int UnattendedExitStatus(bool started, int errorCount);

} // namespace zz

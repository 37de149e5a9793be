#include "installer/unattended/options.h"

#include "frame/signed_payload.h"
#include "platform/error.h"
#include "platform/text.h"

namespace zz {

namespace {

// The one value a switch may carry (the first, as the value lookup reads it); throws missing
// when the switch is given without a value.
std::string SingleValue(const CommandLine& commandLine, std::string_view name,
                        const char* missing) {
    const std::vector<std::string> values = SwitchValues(commandLine, name);
    for (const std::string& value : values)
        if (value.empty())
            throw Exception(missing);
    return values.empty() ? std::string() : values.front();
}

ConflictPolicy ParseConflict(const CommandLine& commandLine) {
    const std::vector<std::string> values = SwitchValues(commandLine, "conflict");
    // Every occurrence is checked: a mistyped second one must not pass unnoticed.
    for (const std::string& value : values) {
        if (value.empty())
            throw Exception("The switch -conflict needs a value: overwrite or skip.");
        if (!SameText(value, "overwrite") && !SameText(value, "skip"))
            throw Exception(Format("Unknown value \"%s\" for -conflict: use -conflict overwrite or "
                                   "-conflict skip.",
                                   value.c_str()));
    }
    if (!values.empty() && SameText(values.front(), "overwrite"))
        return ConflictPolicy::Overwrite;
    return ConflictPolicy::Skip;
}

} // namespace

std::vector<std::string> SwitchValues(const CommandLine& commandLine, std::string_view name) {
    const std::vector<std::string>& arguments = commandLine.Arguments();
    std::vector<std::string> values;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        const std::string_view rest =
            argument.empty() ? argument : argument.substr(1, kMaxSwitchNameLength);
        if (!SameText(rest, name))
            continue;
        if (i + 1 < arguments.size())
            values.push_back(arguments[++i]);
        else
            values.emplace_back();
    }
    return values;
}

UnattendedOptions ParseUnattendedOptions(const CommandLine& commandLine) {
    UnattendedOptions options;
    options.Silent = commandLine.HasSwitch("silent", kWindowSwitchChars);
    options.DryRun = commandLine.HasSwitch("dryrun", kWindowSwitchChars);
    options.RequireSigned = RequiresSignedPatch(commandLine);
    options.LogFile = SingleValue(commandLine, "log", "The switch -log needs a file name.");
    options.Practices = SwitchValues(commandLine, "practice");
    for (const std::string& name : options.Practices)
        if (name.empty())
            throw Exception("The switch -practice needs a practice name, \"(default)\" or \"*\".");
    options.PromptFolder =
        SingleValue(commandLine, "promptfolder", "The switch -promptfolder needs a folder name.");
    options.Conflict = ParseConflict(commandLine);
    // Refused rather than ignored: a run meant to change nothing must never open the wizard,
    // which writes.
    if (options.DryRun && !options.Silent)
        throw Exception("The switch -dryrun works only with -silent; nothing was written.");
    return options;
}

std::string PromptTemplateSkippedText(std::string_view templateName) {
    return Format("The template \"%.*s\" asks where it goes and was skipped: give -promptfolder "
                  "to place it.",
                  int(templateName.size()), templateName.data());
}

int UnattendedExitStatus(bool started, int errorCount) {
    if (!started)
        return kExitNotStarted;
    return errorCount > 0 ? kExitFinishedWithErrors : kExitSuccess;
}

} // namespace zz

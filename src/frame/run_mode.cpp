#include "frame/run_mode.h"

namespace zz {

RunMode ChooseRunMode(const CommandLine& commandLine, const std::function<bool()>& hasOwnPayload) {
    if (commandLine.HasSwitch("extractxml", kEntrySwitchChars))
        return RunMode::Extractor;
    if (commandLine.HasSwitch("xml", kEntrySwitchChars) || hasOwnPayload())
        return RunMode::Installer;
    return RunMode::Builder;
}

} // namespace zz

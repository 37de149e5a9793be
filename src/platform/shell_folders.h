#pragma once

#include <string>

// The shell's special folders that hold start-menu programs. On Linux they are the
// freedesktop.org application folders: the user's under $XDG_DATA_HOME, everyone's under the
// first directory of $XDG_DATA_DIRS.
namespace zz {

// Special-folder identifiers, numbered as the Windows shell numbers them.
enum class SpecialFolder : int {
    Programs = 2,
    CommonPrograms = 23,
};

// The folder's path without a trailing separator, "" when it has none (no home directory).
// Worked out from the environment on every call, so callers that want it fixed for the run
// keep the result.
std::string GetSpecialFolder(SpecialFolder folder);

// The program's own per-user configuration folder: $XDG_CONFIG_HOME/zizoduz, by default
// ~/.config/zizoduz ("" without a home directory). No trailing separator.
std::string UserConfigDir();
// The program's configuration folder for the whole machine: /etc/zizoduz.
std::string MachineConfigDir();

} // namespace zz

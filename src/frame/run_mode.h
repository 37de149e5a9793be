#pragma once

#include "frame/switches.h"

#include <functional>

// The role the program plays, chosen once at start-up before any toolkit starts.
namespace zz {

// Caption of every start-up error box and of the program's windows.
inline constexpr const char* kApplicationTitle = "Orvento Patch Program";

enum class RunMode { Extractor, Installer, Builder };

// Extractor when -extractxml is present; else installer when -xml is present or the running
// executable carries the payload (asked only then); else builder.
RunMode ChooseRunMode(const CommandLine& commandLine, const std::function<bool()>& hasOwnPayload);

} // namespace zz

#pragma once

#include "frame/switches.h"

#include <iosfwd>

// The installer without a window: the whole run driven from the command line.
namespace zz {

// True when the command line asks for an unattended run (-silent or /silent), or for a dry run
// (which is refused without -silent).
bool IsUnattendedRun(const CommandLine& commandLine);

// Checks the installation, reads the switches and the patch document, updates the chosen
// practices and answers the process exit status (see UnattendedExitStatus). out receives the
// readme and the log lines, errors every message a window would have shown.
int RunUnattended(const CommandLine& commandLine, std::ostream& out, std::ostream& errors);
// The same on standard output and standard error.
int RunUnattended(const CommandLine& commandLine);

} // namespace zz

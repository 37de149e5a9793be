#pragma once

#include "frame/switches.h"

#include <iosfwd>

// The check role: "-check PATCH" tells whether a patch executable is sound and who signed it,
// without a window and without installing anything.
namespace zz {

// True when the command line asks for a check (-check).
bool IsCheckRun(const CommandLine& commandLine);

// Checks the patch named after -check: its payload decompresses completely (zlib's checksum
// included), its document has the patch root element, and its signature verifies or it has
// none. Writes one line per finding to out and answers the exit status: 0 for a sound patch,
// 1 otherwise (and for a command line with anything but "-check PATCH", told on errors).
int RunPatchCheck(const CommandLine& commandLine, std::ostream& out, std::ostream& errors);
// The same on standard output and standard error.
int RunPatchCheck(const CommandLine& commandLine);

} // namespace zz

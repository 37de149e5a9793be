#pragma once

#include <string>
#include <string_view>

// The contract the build keeps with the outside programs it starts (the compressor and the
// signing tool): started from a command line, allowed a fixed time, judged by the exit code.
namespace zz {

// Time allowed for each outside program, in milliseconds.
inline constexpr int kExternalToolTimeoutMs = 20000;

// The texts one tool's failures are reported with.
struct ExternalToolMessages {
    // printf format of the file name and the system's message: the program did not start.
    const char* startFailed;
    // The name the time-out message gives the program.
    std::string programName;
    // printf format of the exit code: the program ended with another code than 0.
    const char* exitFailed;
};

// Whether the command line's program can be started; it is not waited for, and what it
// writes is discarded.
bool ProbeExternalTool(std::string_view commandLine);

// Runs the command line and waits at most timeoutMs; throws the tool's message when the
// program cannot start (naming fileName), runs out of time ("A timeout occurred waiting for "
// and the program's name) or ends with another exit code than 0.
void RunExternalTool(std::string_view commandLine, bool hidden, int timeoutMs,
                     const ExternalToolMessages& messages, std::string_view fileName);

} // namespace zz

#pragma once

#include <string>
#include <string_view>
#include <vector>

// Starting other programs from a command line. No shell is involved: the command line is split
// as Windows programs split theirs, and the first argument names the program, searched for on
// PATH. Texts are Windows-1252.
namespace zz {

// Splits a command line by the Windows rules: blanks (space, tab) separate arguments, double
// quotes group them; 2n backslashes before a quote give n backslashes and the quote groups,
// 2n+1 give n backslashes and a literal quote; other backslashes stand for themselves; inside
// quotes, two quotes give a literal quote and end the group. The program name (the first
// argument) runs to the next blank, or from an opening quote to the next quote.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// The outcome of starting (and perhaps waiting for) a program.
struct ProcessResult {
    // False when the program could not be started; errorCode and error say why.
    bool started = false;
    // The time allowed ran out; the program and what it started were then ended.
    bool timedOut = false;
    // The exit code; 128 + the signal number when a signal ended the program.
    int exitCode = 0;
    int errorCode = 0;
    std::string error;
};

// Waiting for ever.
inline constexpr int kInfiniteTimeout = -1;

// Starts the command line and waits for it to end, at most timeoutMs. The program runs in a
// process group of its own that is killed when the time runs out, so that it cannot go on
// changing files after the caller has moved on. Standard input is /dev/null; no other
// descriptor than standard output and error is inherited. Programs have no windows to hide
// here, so `hidden` changes nothing.
ProcessResult RunProcess(std::string_view commandLine, bool hidden, int timeoutMs);

// Starts the command line without waiting; the program is reaped in the background when it ends.
ProcessResult StartProcess(std::string_view commandLine, bool hidden);

// As StartProcess, with the program's standard output and error going to /dev/null: for a
// program started only to learn whether it can be, whose text would mix into ours.
ProcessResult StartQuietProcess(std::string_view commandLine);

// Starts the command line without waiting, with the result contract of the Windows launcher:
// above 31 on success; on failure 2 (file not found), 3 (path not found), 5 (access denied),
// 11 (not an executable format) or 0 (out of resources, anything else).
unsigned WinExecLike(std::string_view commandLine, bool hidden);

} // namespace zz

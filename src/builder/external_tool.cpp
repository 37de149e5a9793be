/*
 * Starts outside programs and turns their failures into exceptions. A probe only checks the start,
 * while a run waits and then judges the start, the time limit and the exit code, in that order.
 */
#include "builder/external_tool.h"

#include "platform/error.h"
#include "platform/process.h"
#include "platform/text.h"

namespace zz {

bool ProbeExternalTool(std::string_view commandLine) {
    return StartQuietProcess(commandLine).started;
}

void RunExternalTool(std::string_view commandLine, bool hidden, int timeoutMs,
                     const ExternalToolMessages& messages, std::string_view fileName) {
    const ProcessResult result = RunProcess(commandLine, hidden, timeoutMs);
    if (!result.started)
        throw Exception(
            Format(messages.startFailed, std::string(fileName).c_str(), result.error.c_str()));
    if (result.timedOut)
        throw Exception("A timeout occurred waiting for " + messages.programName);
    // Any code other than 0, negative ones included, fails.
    if (result.exitCode != 0)
        throw Exception(Format(messages.exitFailed, result.exitCode));
}

} // namespace zz

/*
 * Forms the compressor's command lines and runs it through the shared external-tool functions:
 * Probe only checks that it starts, and Compress runs it on the file, not hidden, within the
 * instance's time limit.
 */
#include "builder/exe_compressor.h"

#include "platform/text.h"

namespace zz {

std::string ExeCompressor::ProgramName() {
    return "upx";
}

std::string ExeCompressor::ProbeCommandLine() {
    return ProgramName() + " --help";
}

std::string ExeCompressor::CompressCommandLine(std::string_view file) {
    return Format("%s -q --best \"%s\"", ProgramName().c_str(), std::string(file).c_str());
}

bool ExeCompressor::Probe() const {
    return ProbeExternalTool(ProbeCommandLine());
}

void ExeCompressor::Compress(std::string_view file, std::string_view displayName) const {
    // Built once, on the first call.
    static const ExternalToolMessages messages{
        "Unable to compress \"%s\" due to error : %s", ProgramName(),
        "An error (%d) occurred while compressing the file."};
    RunExternalTool(CompressCommandLine(file), false, timeoutMs_, messages, displayName);
}

} // namespace zz

#pragma once

#include "builder/external_tool.h"

#include <string>
#include <string_view>

// The executable compressor the build may run over a patch executable.
namespace zz {

class ExeCompressor {
public:
    ExeCompressor() = default;
    // timeoutMs: the time the program is allowed instead of the usual one.
    explicit ExeCompressor(int timeoutMs) : timeoutMs_(timeoutMs) {}

    // The program started, found on the search path.
    static std::string ProgramName();
    // "<program> --help"
    static std::string ProbeCommandLine();
    // "<program> -q --best \"<file>\""
    static std::string CompressCommandLine(std::string_view file);

    // Whether the program can be started.
    bool Probe() const;
    // Compresses file in place; errors name displayName, the file the user knows.
    void Compress(std::string_view file, std::string_view displayName) const;

private:
    int timeoutMs_ = kExternalToolTimeoutMs;
};

} // namespace zz

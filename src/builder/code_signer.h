#pragma once

#include "builder/external_tool.h"

#include <string>
#include <string_view>

// The code-signing tool that signs every patch executable. Its name, probe and command line
// live here only, so another tool replaces it by changing this component alone.
namespace zz {

// The description the build gives the signature.
inline constexpr std::string_view kSignatureDescription = "Orvento Patch";

class CodeSigner {
public:
    CodeSigner() = default;
    // timeoutMs: the time the program is allowed instead of the usual one.
    explicit CodeSigner(int timeoutMs) : timeoutMs_(timeoutMs) {}

    // The program started, found on the search path.
    static std::string ToolName();
    // "<tool> /?"
    static std::string ProbeCommandLine();
    // The signing command line for a description and the file to sign.
    static std::string SignCommandLine(std::string_view description, std::string_view file);

    // Whether the tool can be started.
    bool Probe() const;
    // Signs file in place (hidden); errors name displayName, the file the user knows.
    void Sign(std::string_view description, std::string_view file,
              std::string_view displayName) const;

private:
    int timeoutMs_ = kExternalToolTimeoutMs;
};

} // namespace zz

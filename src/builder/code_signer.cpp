/*
 * Builds the signing tool's command lines and runs the tool through the shared external-tool
 * functions. The static methods only form text. Probe checks that the tool can start, and Sign
 * runs it hidden within the instance's time limit, reporting failures with the signing messages.
 */
#include "builder/code_signer.h"

#include "platform/text.h"

namespace zz {

namespace {

// A public timestamping service, so that signatures outlive the certificate.
constexpr const char* kTimestampService = "http://timestamp.digicert.com";

} // namespace

std::string CodeSigner::ToolName() {
    return "signcode.exe";
}

std::string CodeSigner::ProbeCommandLine() {
    return ToolName() + " /?";
}

std::string CodeSigner::SignCommandLine(std::string_view description, std::string_view file) {
    return Format("%s -cn \"Wrenfield Ltd\" -tr 5 -tw 2 -n \"%s\" -t %s -sp chain \"%s\"",
                  ToolName().c_str(), std::string(description).c_str(), kTimestampService,
                  std::string(file).c_str());
}

bool CodeSigner::Probe() const {
    return ProbeExternalTool(ProbeCommandLine());
}

void CodeSigner::Sign(std::string_view description, std::string_view file,
                      std::string_view displayName) const {
    // Built once, on the first call, and shared by every later call.
    static const ExternalToolMessages messages{
        "Unable to sign \"%s\" due to error : %s", ToolName(),
        "An error (%d) occurred while signing the file. Please ensure that you have the "
        "\"Wrenfield Ltd\" certificate installed."};
    RunExternalTool(SignCommandLine(description, file), true, timeoutMs_, messages, displayName);
}

} // namespace zz

#pragma once

#include "builder/external_tool.h"

#include <string>

// Signing a built patch executable with the openssl command-line tool: a detached signature
// over the bytes of its payload resource, stored beside it as the resource "SIG". The tool's
// name, probe and command line live here only.
namespace zz {

// The signing tool, found on PATH.
inline constexpr const char* kSigningTool = "openssl";
// The description the build signs patches with.
inline constexpr const char* kSignDescription = "Orvento Patch";
// How long the signing tool may run.
inline constexpr int kSigningTimeoutMs = kExternalToolTimeoutMs;
// The file, in the user's configuration folder, that holds the signing certificate, its
// chain and its private key (PEM).
inline constexpr const char* kSigningCertificateFile = "certs/Wrenfield Ltd.pem";

class TPatchSigner {
public:
    TPatchSigner() = default;
    // timeoutMs: the time the tool is allowed instead of the usual one.
    explicit TPatchSigner(int timeoutMs) : timeoutMs_(timeoutMs) {}

    // Whether the signing tool can be started ("openssl version", not waited for).
    bool Probe() const;

    // Signs the payload resource of the executable file and stores the signature (with the
    // signing time among its signed attributes and the description beside them) as the
    // RCDATA resource "SIG". Throws "Unable to sign \"%s\" due to error : %s" when the tool
    // cannot be started, "A timeout occurred waiting for openssl" when it runs too long (it is
    // then ended), "An error (%d) occurred while signing the file. Please ensure that you have
    // the \"Wrenfield Ltd\" certificate installed." when it fails; the resource reader's and
    // writer's errors otherwise. Errors name displayName (the file the user knows) when it is
    // given, file otherwise.
    void Sign(const std::string& file, const std::string& description = kSignDescription,
              const std::string& displayName = {}) const;

    // The certificate file the tool signs with.
    static std::string CertificatePath();

private:
    int timeoutMs_ = kSigningTimeoutMs;
};

} // namespace zz

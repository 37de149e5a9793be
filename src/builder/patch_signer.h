#pragma once

#include <string>

// Signing a built patch executable with the openssl command-line tool: a detached signature
// over the bytes of its payload resource, stored beside it as the resource "SIG".
namespace zz {

// The signing tool, found on PATH.
inline constexpr const char* kSigningTool = "openssl";
// The description the build signs patches with.
inline constexpr const char* kSignDescription = "Orvento Patch";
// How long the signing tool may run.
inline constexpr int kSigningTimeoutMs = 20000;
// The file, in the user's configuration folder, that holds the signing certificate, its
// chain and its private key (PEM).
inline constexpr const char* kSigningCertificateFile = "certs/Wrenfield Ltd.pem";

class TPatchSigner {
public:
    explicit TPatchSigner(int timeoutMs = kSigningTimeoutMs) : timeoutMs_(timeoutMs) {}

    // Whether the signing tool can be started ("openssl version", not waited for).
    bool Probe() const;

    // Signs the payload resource of the executable file and stores the signature (with the
    // signing time among its signed attributes and the description beside them) as the
    // RCDATA resource "SIG". Throws "Unable to sign \"%s\" due to error : %s" when the tool
    // cannot be started, "A timeout occurred waiting for openssl" when it runs too long (it is
    // then ended), "An error (%d) occurred while signing the file. Please ensure that you have
    // the \"Wrenfield Ltd\" certificate installed." when it fails; the resource reader's and
    // writer's errors otherwise.
    void Sign(const std::string& file, const std::string& description = kSignDescription) const;

    // The certificate file the tool signs with.
    static std::string CertificatePath();

private:
    int timeoutMs_;
};

} // namespace zz

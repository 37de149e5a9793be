#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// Signatures of patch executables: a detached CMS signature (DER) over the bytes of the
// payload resource, kept beside it as the RCDATA resource "SIG". The installer checks it
// against the certificates the machine trusts before it reads the patch document.
namespace zz {

// Name of the RCDATA resource that holds the signature.
inline constexpr const char* kSignatureResourceName = "SIG";
// A signature is a few kilobytes; anything far larger is not one and is not loaded.
inline constexpr size_t kMaxSignatureSize = size_t(1) << 20;

// The log line of an unsigned patch.
inline constexpr const char* kNotSignedText = "The patch is not signed.";
// What starts the refusal of a signature that does not verify.
inline constexpr const char* kSignatureNotValidText = "The patch signature is not valid : ";

enum class SignatureState { Unsigned, Valid, Invalid };

// The outcome of checking a patch's signature.
struct SignatureCheck {
    SignatureState State = SignatureState::Unsigned;
    // The signer's common name (Valid, and Invalid once the signer is known).
    std::string Signer;
    // Why the signature was refused (Invalid): a lower-case clause.
    std::string Reason;
    // The description the signature carries, "" when none.
    std::string Description;
    // The signing time recorded in the signature, 0 when none was read.
    std::time_t SigningTime = 0;

    // "The patch is not signed.", "Signed by <signer>" or the refusal text.
    std::string StateText() const;
};

// The folders whose PEM files (*.pem) hold the trusted certificates: $ZIZODUZ_TRUST_DIR
// alone when set, else the machine's and the user's "trusted" configuration folders.
std::vector<std::string> TrustedCertificateDirs();

// Checks a detached signature over content against the certificates in trustDirs, at the
// signing time the signature records (which must not lie after now). Never throws: every
// failure is an Invalid result with its reason.
SignatureCheck VerifyDetachedSignature(std::string_view content, std::string_view signature,
                                       const std::vector<std::string>& trustDirs, std::time_t now);

// The signature with a description added to its signer as an unsigned content-hints
// attribute (RFC 2634): carried beside the signed data, so the signature stays valid.
// Throws "the signature cannot be read".
std::string AddSignatureDescription(std::string_view signature, std::string_view description);

// A UTC time as "YYYY-MM-DD hh:mm:ss UTC".
std::string UtcTimeText(std::time_t time);

} // namespace zz

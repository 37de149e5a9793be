#include "builder/patch_signer.h"

#include "frame/patch_signature.h"
#include "frame/payload.h"
#include "platform/error.h"
#include "platform/exe_resources.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/scoped_temp_dir.h"
#include "platform/shell_folders.h"
#include "platform/streams.h"
#include "platform/text.h"

namespace zz {

bool TPatchSigner::Probe() const {
    return ProbeExternalTool(Format("%s version", kSigningTool));
}

std::string TPatchSigner::CertificatePath() {
    return IncludeTrailingPathDelimiter(UserConfigDir()) + kSigningCertificateFile;
}

void TPatchSigner::Sign(const std::string& file, const std::string& description,
                        const std::string& displayName) const {
    const std::string& named = displayName.empty() ? file : displayName;
    // The tool signs files: the payload goes to a private scratch folder, not beside the
    // output where others might swap it before the tool reads it.
    const ScopedTempDir scratch;
    const std::string content = IncludeTrailingPathDelimiter(scratch.Path()) + "payload.bin";
    const std::string signature = IncludeTrailingPathDelimiter(scratch.Path()) + "payload.sig";
    WriteWholeFile(content, ReadRest(*OpenResource(file, kRtRcData, kPayloadResourceName)));

    // -signer takes the certificate and key, -certfile every certificate of the same file
    // (the signer's among them, so -nocerts keeps it from being added twice); the signing
    // time is one of the signed attributes openssl adds by default.
    const std::string certificate = CertificatePath();
    const std::string commandLine = Format(
        "%s cms -sign -binary -outform DER -md sha256 -nosmimecap -nocerts -in \"%s\" -out \"%s\" "
        "-signer \"%s\" -certfile \"%s\"",
        kSigningTool, content.c_str(), signature.c_str(), certificate.c_str(), certificate.c_str());
    static const ExternalToolMessages messages{
        "Unable to sign \"%s\" due to error : %s", kSigningTool,
        "An error (%d) occurred while signing the file. Please ensure that you have the "
        "\"Wrenfield Ltd\" certificate installed."};
    RunExternalTool(commandLine, true, timeoutMs_, messages, named);

    std::string der;
    try {
        der = AddSignatureDescription(ReadWholeFile(signature), description);
    } catch (const Exception& error) {
        throw Exception(
            Format("Unable to sign \"%s\" due to error : %s", named.c_str(), error.what()));
    }
    StringStream stream(std::move(der));
    UpdateResourceFromStream(file, kRtRcData, kSignatureResourceName, stream);
}

} // namespace zz

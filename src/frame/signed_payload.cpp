#include "frame/signed_payload.h"

#include "platform/exe_resources.h"
#include "platform/streams.h"

#include <ctime>

namespace zz {

StoredPayload ReadSignedPayload(const std::string& exePath) {
    StoredPayload payload;
    payload.Compressed = ReadRest(*OpenResource(exePath, kRtRcData, kPayloadResourceName));
    if (!ResourceExists(exePath, kRtRcData, kSignatureResourceName))
        return payload;
    const std::unique_ptr<Stream> signature =
        OpenResource(exePath, kRtRcData, kSignatureResourceName);
    // Never loaded beyond what a signature can be.
    if (signature->Size() > kMaxSignatureSize) {
        payload.Signature.State = SignatureState::Invalid;
        payload.Signature.Reason = "the signature is damaged";
        return payload;
    }
    const std::string bytes = ReadRest(*signature);
    payload.Signature = VerifyDetachedSignature(payload.Compressed, bytes, TrustedCertificateDirs(),
                                                std::time(nullptr));
    return payload;
}

bool RequiresSignedPatch(const CommandLine& commandLine) {
    return commandLine.HasSwitch("requiresigned", kWindowSwitchChars);
}

StoredPayload ReadInstallerStoredPayload(const CommandLine& commandLine) {
    const std::string plainFile = commandLine.SwitchValue("xml");
    if (!plainFile.empty()) {
        StoredPayload payload;
        payload.PlainFile = plainFile;
        return payload;
    }
    return ReadSignedPayload(OwnExecutablePath());
}

std::string UnpackPayload(StoredPayload&& payload, PayloadProgress& progress) {
    if (!payload.PlainFile.empty())
        return ReadPlainPayloadFile(payload.PlainFile, progress);
    const std::string compressed = std::move(payload.Compressed);
    MemoryReadStream input(compressed);
    progress.SetProgressMax(100);
    return DecompressPayload(input, progress);
}

} // namespace zz

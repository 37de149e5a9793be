#include "frame/patch_signature.h"
#include "platform/error.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

// Any bytes are judged without a crash, and a description added to a signature never changes
// the verdict. The seed signs "payload"; no certificate is trusted here.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::time_t now = 2000000000;
    const zz::SignatureCheck check = zz::VerifyDetachedSignature("payload", bytes, {}, now);
    if (check.State == zz::SignatureState::Valid)
        std::abort();
    try {
        const std::string described = zz::AddSignatureDescription(bytes, "Orvento Patch");
        if (zz::VerifyDetachedSignature("payload", described, {}, now).Reason != check.Reason)
            std::abort();
    } catch (const zz::Exception&) {
    }
    return 0;
}

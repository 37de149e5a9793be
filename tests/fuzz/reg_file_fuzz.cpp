#include "platform/error.h"
#include "platform/reg_file.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

// Any bytes either parse or raise zz::Exception; what parses survives a rewrite unchanged.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const zz::RegFile file = zz::RegFile::Parse(bytes, "fuzz.reg");
        const std::string written = file.Serialize();
        if (zz::RegFile::Parse(written, "fuzz.reg").Serialize() != written)
            std::abort();
    } catch (const zz::Exception&) {
    }
    return 0;
}

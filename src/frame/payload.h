#pragma once

#include "frame/switches.h"
#include "platform/streams.h"

#include <cstdint>
#include <string>

// Reading the patch document a patch executable carries, or a plain document file.
namespace zz {

// Name of the RCDATA resource that holds the compressed patch document.
inline constexpr const char* kPayloadResourceName = "XML";
// Size of the blocks a plain document file is read in.
inline constexpr size_t kPlainPayloadBlockSize = 1024;

// What the payload reader reports while it unpacks (the unpacking window implements it).
class PayloadProgress {
public:
    virtual ~PayloadProgress() = default;
    virtual void SetProgressMax(int64_t max) = 0;
    virtual void SetProgressPosition(int64_t position) = 0;
    virtual void AdvanceProgress(int64_t count) = 0;
};

// True when the running executable carries the payload resource, in any language.
bool HasOwnPayload();

// The installer's patch document: the plain file named by the switch xml when it has a value,
// else the running executable's own payload.
std::string ReadInstallerPayload(const CommandLine& commandLine, PayloadProgress& progress);

// A plain, uncompressed document file, read whole in 1024-byte blocks. Throws
// "Cannot open file %s".
std::string ReadPlainPayloadFile(const std::string& path, PayloadProgress& progress);

// The decompressed payload of an executable; progress goes to 33 after decompression and 66
// once the document is taken. Throws "Resource XML not found" or the zlib error.
std::string ReadExecutablePayload(const std::string& exePath, PayloadProgress& progress);
// The same without progress (the extractor).
std::string ReadExecutablePayload(const std::string& exePath);

// The document of a compressed payload, decompressed from its position; progress goes to 33
// and 66 as above, its maximum already set to 100.
std::string DecompressPayload(Stream& compressed, PayloadProgress& progress);

} // namespace zz

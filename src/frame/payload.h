#pragma once

#include "frame/switches.h"
#include "platform/streams.h"

#include <cstdint>
#include <memory>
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

// The largest document the installer reads: its share of the memory the system has
// available (the run holds the document and a part of its size again).
uint64_t DocumentMemoryLimit();
// Throws "The patch document is too large ...", giving its size (or the size it has at least)
// and the limit.
[[noreturn]] void RaiseDocumentTooLarge(uint64_t size, uint64_t limit, bool atLeast = false);

// True when the running executable carries the payload resource, in any language.
bool HasOwnPayload();

// Why -xml given without a file is refused.
inline constexpr const char* kXmlSwitchNeedsAFile =
    "The switch -xml needs a file: -xml FILE names the patch document to install.";

// The installer's patch document: the plain file named by the switch xml when it has a value,
// else the running executable's own payload.
std::string ReadInstallerPayload(const CommandLine& commandLine, PayloadProgress& progress);
// Throws kXmlSwitchNeedsAFile when -xml is given without a file (or with an empty one); a role
// without a window checks this before it reads its document.
void RequireXmlFile(const CommandLine& commandLine);

// A plain, uncompressed document file, read whole in 1024-byte blocks. Throws
// "Cannot open file %s", or the too-large error for a file beyond limit.
std::string ReadPlainPayloadFile(const std::string& path, PayloadProgress& progress,
                                 uint64_t limit = DocumentMemoryLimit());

// The decompressed payload of an executable; progress goes to 33 after decompression and 66
// once the document is taken. Throws "Resource XML not found", the zlib error, or the
// too-large error for a document beyond limit (raised before more than limit is held).
std::string ReadExecutablePayload(const std::string& exePath, PayloadProgress& progress,
                                  uint64_t limit = DocumentMemoryLimit());
// The same without progress.
std::string ReadExecutablePayload(const std::string& exePath);

// The compressed payload of an executable, to be decompressed as it is read (the extractor).
// Throws "Resource XML not found".
std::unique_ptr<Stream> OpenExecutablePayload(const std::string& exePath);
// The document of a compressed payload, decompressed from its position; progress goes to 33
// and 66 as above, its maximum already set to 100. Throws the zlib error, or the too-large
// error for a document beyond limit.
std::string DecompressPayload(Stream& compressed, PayloadProgress& progress,
                              uint64_t limit = DocumentMemoryLimit());

} // namespace zz

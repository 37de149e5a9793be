#include "frame/payload.h"

#include "frame/zlib_streams.h"
#include "platform/exe_resources.h"
#include "platform/streams.h"

#include <algorithm>

namespace zz {

namespace {

// Progress nobody watches.
class NoProgress : public PayloadProgress {
public:
    void SetProgressMax(int64_t) override {}
    void SetProgressPosition(int64_t) override {}
    void AdvanceProgress(int64_t) override {}
};

// Documents are mostly base64 file data, which zlib shrinks to about half to three quarters.
constexpr uint64_t kExpectedExpansion = 3;
// Beyond this the document grows as it comes: a 32-bit process has little address space.
constexpr uint64_t kMaxDocumentRoom = uint64_t(512) << 20;

// An empty string with room for the document a payload of that size usually holds. Growing a
// document of hundreds of megabytes by doubling would copy it and touch twice its memory;
// room that is never written costs only address space.
std::string DocumentRoom(uint64_t compressedSize) {
    std::string room;
    room.reserve(size_t(std::min(compressedSize * kExpectedExpansion, kMaxDocumentRoom)));
    return room;
}

} // namespace

bool HasOwnPayload() {
    return ResourceExists(OwnExecutablePath(), kRtRcData, kPayloadResourceName);
}

std::string ReadInstallerPayload(const CommandLine& commandLine, PayloadProgress& progress) {
    const std::string plainFile = commandLine.SwitchValue("xml");
    if (!plainFile.empty())
        return ReadPlainPayloadFile(plainFile, progress);
    return ReadExecutablePayload(OwnExecutablePath(), progress);
}

std::string ReadPlainPayloadFile(const std::string& path, PayloadProgress& progress) {
    FileStream file(path, FileStream::Mode::Read);
    const uint64_t size = file.Size();
    progress.SetProgressMax(int64_t(size));
    // One allocation at the size the file has now; a file that grows meanwhile is read up to
    // that size, one that shrinks gives what is left.
    std::string document(size_t(size), '\0');
    size_t filled = 0;
    for (;;) {
        const size_t want = std::min(kPlainPayloadBlockSize, document.size() - filled);
        const size_t count = file.Read(document.data() + filled, want);
        filled += count;
        progress.AdvanceProgress(int64_t(count));
        if (count < kPlainPayloadBlockSize)
            break;
    }
    document.resize(filled);
    return document;
}

std::string ReadExecutablePayload(const std::string& exePath, PayloadProgress& progress) {
    progress.SetProgressMax(100);
    return DecompressPayload(*OpenResource(exePath, kRtRcData, kPayloadResourceName), progress);
}

std::string DecompressPayload(Stream& compressed, PayloadProgress& progress) {
    StringStream document(DocumentRoom(compressed.Size()));
    DecompressStream(compressed, document);
    progress.SetProgressPosition(33);
    std::string text = document.TakeData();
    progress.SetProgressPosition(66);
    return text;
}

std::string ReadExecutablePayload(const std::string& exePath) {
    NoProgress progress;
    return ReadExecutablePayload(exePath, progress);
}

} // namespace zz

#include "frame/payload.h"

#include "frame/zlib_streams.h"
#include "platform/error.h"
#include "platform/exe_resources.h"
#include "platform/streams.h"
#include "platform/system_info.h"
#include "platform/text.h"

#include <algorithm>
#include <limits>
#include <new>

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
std::string DocumentRoom(uint64_t compressedSize, uint64_t limit) {
    std::string room;
    room.reserve(size_t(std::min({compressedSize * kExpectedExpansion, kMaxDocumentRoom, limit})));
    return room;
}

// The installer holds the document and up to a third of it again (the template folders'
// text, the file being written); half of the available memory leaves the rest of the
// machine room to work.
constexpr uint64_t kDocumentShareDivisor = 2;
// A document beyond the limit is still decoded to tell its size, up to this many times the
// limit: a crafted payload could inflate for a very long time.
constexpr uint64_t kMeasuredMultiple = 16;

// The decompressed document, held up to the limit; beyond it the text is dropped and only
// counted, so a decompression bomb never takes more than the limit.
class LimitedDocument : public Stream {
public:
    LimitedDocument(std::string room, uint64_t limit) : text_(std::move(room)), limit_(limit) {}

    size_t Read(void*, size_t) override { return 0; }
    void Write(const void* buffer, size_t count) override {
        size_ += count;
        if (!overflowed_ && size_ > limit_)
            Drop();
        if (!overflowed_) {
            try {
                text_.append(static_cast<const char*>(buffer), count);
            } catch (const std::bad_alloc&) {
                Drop();
            }
        }
        if (overflowed_ && size_ > limit_ * kMeasuredMultiple)
            RaiseDocumentTooLarge(size_, limit_, true);
    }
    uint64_t Position() const override { return size_; }
    void Seek(uint64_t) override {}
    uint64_t Size() const override { return size_; }

    bool Overflowed() const { return overflowed_; }
    std::string TakeText() { return std::move(text_); }

private:
    void Drop() {
        overflowed_ = true;
        std::string().swap(text_);
    }

    std::string text_;
    uint64_t limit_;
    uint64_t size_ = 0;
    bool overflowed_ = false;
};

} // namespace

uint64_t DocumentMemoryLimit() {
    const uint64_t available = AvailableMemory();
    const uint64_t addressable = std::numeric_limits<size_t>::max() / 4;
    return available == 0 ? addressable : std::min(available / kDocumentShareDivisor, addressable);
}

void RaiseDocumentTooLarge(uint64_t size, uint64_t limit, bool atLeast) {
    const auto amount = [](uint64_t bytes) {
        return bytes < (uint64_t(1) << 20)
                   ? Format("%llu bytes", static_cast<unsigned long long>(bytes))
                   : Format("%.1f MiB", double(bytes) / double(uint64_t(1) << 20));
    };
    throw Exception(Format("The patch document is too large for the memory of this computer: "
                           "it holds %s%s, and at most %s can be read.",
                           atLeast ? "more than " : "", amount(size).c_str(),
                           amount(limit).c_str()));
}

bool HasOwnPayload() {
    return ResourceExists(OwnExecutablePath(), kRtRcData, kPayloadResourceName);
}

std::string ReadInstallerPayload(const CommandLine& commandLine, PayloadProgress& progress) {
    const std::string plainFile = commandLine.SwitchValue("xml");
    if (!plainFile.empty())
        return ReadPlainPayloadFile(plainFile, progress);
    return ReadExecutablePayload(OwnExecutablePath(), progress);
}

void RequireXmlFile(const CommandLine& commandLine) {
    // Without its file the switch would silently mean the program's own payload.
    if (commandLine.HasSwitch("xml", kEntrySwitchChars) && commandLine.SwitchValue("xml").empty())
        throw Exception(kXmlSwitchNeedsAFile);
}

std::string ReadPlainPayloadFile(const std::string& path, PayloadProgress& progress,
                                 uint64_t limit) {
    FileStream file(path, FileStream::Mode::Read);
    const uint64_t size = file.Size();
    if (size > limit)
        RaiseDocumentTooLarge(size, limit);
    progress.SetProgressMax(int64_t(size));
    // One allocation at the size the file has now; a file that grows meanwhile is read up to
    // that size, one that shrinks gives what is left.
    std::string document;
    try {
        document.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        RaiseDocumentTooLarge(size, limit);
    }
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

std::string ReadExecutablePayload(const std::string& exePath, PayloadProgress& progress,
                                  uint64_t limit) {
    progress.SetProgressMax(100);
    return DecompressPayload(*OpenExecutablePayload(exePath), progress, limit);
}

std::string DecompressPayload(Stream& compressed, PayloadProgress& progress, uint64_t limit) {
    std::string text;
    {
        std::string room;
        try {
            room = DocumentRoom(compressed.Size(), limit);
        } catch (const std::bad_alloc&) {
            // Room is only a guess; the document then grows as it comes.
        }
        LimitedDocument document(std::move(room), limit);
        try {
            DecompressStream(compressed, document);
        } catch (const EZLibError&) {
            // Once too large, the size is the news: the damage behind it changes nothing.
            if (document.Overflowed())
                RaiseDocumentTooLarge(document.Size(), limit, true);
            throw;
        }
        if (document.Overflowed())
            RaiseDocumentTooLarge(document.Size(), limit);
        text = document.TakeText();
    }
    progress.SetProgressPosition(33);
    progress.SetProgressPosition(66);
    return text;
}

std::string ReadExecutablePayload(const std::string& exePath) {
    NoProgress progress;
    return ReadExecutablePayload(exePath, progress);
}

std::unique_ptr<Stream> OpenExecutablePayload(const std::string& exePath) {
    return OpenResource(exePath, kRtRcData, kPayloadResourceName);
}

} // namespace zz

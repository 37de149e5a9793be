// DecompressStream: ISA-L's inflate where the build has it, which decodes the payload in about
// half of zlib's time. zlib stays the reference: whenever ISA-L stops short of a clean end,
// the same input is decoded again by zlib, so every failure carries zlib's text and code.
#include "frame/zlib_streams.h"

#if ZIZODUZ_ISAL
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <memory>
#endif

namespace zz {

#if ZIZODUZ_ISAL

namespace {

// Output block of ISA-L's inflate; as with zlib, larger blocks save copies into its window.
constexpr size_t kFastInflateOutputSize = 8 * kZLibBlockSize;

// An output that drops the first bytes written to it: the part the first decoder already
// passed on, so the second decoding continues the output instead of repeating it.
class SkippingStream : public Stream {
public:
    SkippingStream(Stream& output, uint64_t skip) : output_(output), skip_(skip) {}

    size_t Read(void*, size_t) override { return 0; }
    void Write(const void* buffer, size_t count) override {
        const size_t skipped = size_t(std::min<uint64_t>(skip_, count));
        skip_ -= skipped;
        position_ += count;
        if (count > skipped)
            output_.Write(static_cast<const char*>(buffer) + skipped, count - skipped);
    }
    uint64_t Position() const override { return position_; }
    void Seek(uint64_t position) override { position_ = position; }
    uint64_t Size() const override { return position_; }

private:
    Stream& output_;
    uint64_t skip_;
    uint64_t position_ = 0;
};

// The two header bytes as zlib judges them with a 32 KiB window: ISA-L is more lenient with
// some (a larger window size), and a preset dictionary is refused as damaged data anyway.
bool HeaderZLibAccepts(const unsigned char* bytes, size_t count) {
    if (count < 2)
        return false;
    const unsigned method = bytes[0] & 0x0F, windowBits = (bytes[0] >> 4) + 8u;
    const bool presetDictionary = bytes[1] & 0x20;
    return ((unsigned(bytes[0]) << 8) | bytes[1]) % 31 == 0 && method == 8 && windowBits <= 15 &&
           !presetDictionary;
}

// Decodes with ISA-L; false when it did not reach the end of the stream cleanly (damaged or
// truncated data, or a header zlib would refuse). written counts the bytes passed to output.
bool InflateWithIsal(Stream& input, Stream& output, uint64_t& written) {
    const auto state = std::make_unique<inflate_state>();
    isal_inflate_init(state.get());
    state->crc_flag = ISAL_ZLIB;
    const auto inBlock = std::make_unique<unsigned char[]>(kZLibBlockSize);
    const auto outBlock = std::make_unique_for_overwrite<unsigned char[]>(kFastInflateOutputSize);

    bool first = true;
    for (;;) {
        const size_t count = input.Read(inBlock.get(), kZLibBlockSize);
        if (count == 0)
            return false;
        if (first && !HeaderZLibAccepts(inBlock.get(), count))
            return false;
        first = false;
        state->next_in = inBlock.get();
        state->avail_in = uint32_t(count);
        bool outputFull;
        do {
            state->next_out = outBlock.get();
            state->avail_out = uint32_t(kFastInflateOutputSize);
            // As with zlib, the output of a failing call is not passed on.
            if (isal_inflate(state.get()) != ISAL_DECOMP_OK)
                return false;
            const size_t produced = kFastInflateOutputSize - state->avail_out;
            if (produced > 0) {
                output.Write(outBlock.get(), produced);
                written += produced;
            }
            if (state->block_state == ISAL_BLOCK_FINISH) {
                // Whole bytes still in the bit buffer lie past the trailer, as do the unread
                // ones. Bytes kept in its own input buffer cannot be given back: zlib, which
                // finds the end itself, then decides.
                if (state->tmp_in_size != 0)
                    return false;
                const uint64_t unread = state->avail_in + uint64_t(state->read_in_length / 8);
                if (unread > 0)
                    input.Seek(input.Position() - unread);
                return true;
            }
            outputFull = state->avail_out == 0;
        } while (state->avail_in > 0 || outputFull);
    }
}

} // namespace

bool FastInflateBuiltIn() {
    return true;
}

void DecompressStream(Stream& input, Stream& output) {
    const uint64_t start = input.Position();
    uint64_t written = 0;
    if (InflateWithIsal(input, output, written))
        return;
    input.Seek(start);
    SkippingStream rest(output, written);
    DecompressStreamWithZLib(input, rest);
}

#else

bool FastInflateBuiltIn() {
    return false;
}

void DecompressStream(Stream& input, Stream& output) {
    DecompressStreamWithZLib(input, output);
}

#endif

} // namespace zz

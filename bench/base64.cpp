// Base64 speed: our codec beside a plain table-driven one, on the same seeded random data.
// Usage: bench_base64 [MiB [fresh]]   (default 64 MiB; "fresh" lets every result buffer be
// newly mapped memory, so that the kernel's page clearing is measured too)

#include "model/base64.h"
#include "platform/streams.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// One character at a time, with the same line layout.
std::string ReferenceEncode(const std::string& bytes) {
    std::string text;
    text.reserve(bytes.size() / 3 * 4 + bytes.size() / 57 * 2 + 8);
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    for (size_t i = 0; i < size; i += 3) {
        if (i > 0 && i % 57 == 0)
            text += "\r\n";
        const uint32_t group = uint32_t(in[i]) << 16 |
                               (i + 1 < size ? uint32_t(in[i + 1]) << 8 : 0) |
                               (i + 2 < size ? in[i + 2] : 0);
        text += kAlphabet[group >> 18];
        text += kAlphabet[(group >> 12) & 63];
        text += i + 1 < size ? kAlphabet[(group >> 6) & 63] : '=';
        text += i + 2 < size ? kAlphabet[group & 63] : '=';
    }
    if (size > 0 && size % 2736 == 0)
        text += "\r\n";
    return text;
}

// A target that keeps nothing, so that the stream variants measure the codec and not the
// growth of an in-memory target.
class DiscardStream : public zz::Stream {
public:
    size_t Read(void*, size_t) override { return 0; }
    void Write(const void*, size_t count) override { size_ += count; }
    uint64_t Position() const override { return size_; }
    void Seek(uint64_t) override {}
    uint64_t Size() const override { return size_; }

private:
    uint64_t size_ = 0;
};

double MedianSeconds(const std::function<void()>& run) {
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[2];
}

void Report(const char* name, size_t dataBytes, size_t textBytes, double seconds) {
    std::printf("%-40s %8.0f MB/s of data  %8.0f MB/s of text\n", name, dataBytes / seconds / 1e6,
                textBytes / seconds / 1e6);
}

} // namespace

int main(int argc, char** argv) {
    // Keep freed result buffers in the heap, so that every run, ours and the reference's
    // alike, measures the codec rather than the kernel mapping and clearing fresh pages.
    const bool fresh = argc > 2 && std::string(argv[2]) == "fresh";
    if (!fresh) {
        mallopt(M_MMAP_MAX, 0);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
    }
    const size_t mib = argc > 1 ? size_t(std::strtoul(argv[1], nullptr, 10)) : 64;
    std::string data(mib << 20, '\0');
    std::mt19937_64 random(20240611);
    for (size_t i = 0; i + 8 <= data.size(); i += 8) {
        const uint64_t word = random();
        std::copy_n(reinterpret_cast<const char*>(&word), 8, data.data() + i);
    }

    const std::string text = zz::Base64Encode(data);
    if (text != ReferenceEncode(data) || zz::Base64Decode(text) != data ||
        zz::Base64DecodeBytewise(text) != data) {
        std::fprintf(stderr, "results differ from the reference\n");
        return 1;
    }
    std::printf("%zu MiB of random data, %zu characters of text; medians of 5 runs\n", mib,
                text.size());

    std::string sink;
    uint64_t written = 0;
    Report("encode, reference", data.size(), text.size(),
           MedianSeconds([&] { sink = ReferenceEncode(data); }));
    Report("encode, Base64Encode", data.size(), text.size(),
           MedianSeconds([&] { sink = zz::Base64Encode(data); }));
    Report("encode, Base64EncodeStream (discarded)", data.size(), text.size(), MedianSeconds([&] {
               zz::MemoryReadStream source(data);
               DiscardStream target;
               zz::Base64EncodeStream(source, target);
               written = target.Size();
           }));
    Report("decode, reference (Base64DecodeBytewise)", data.size(), text.size(),
           MedianSeconds([&] { sink = zz::Base64DecodeBytewise(text); }));
    Report("decode, Base64Decode", data.size(), text.size(),
           MedianSeconds([&] { sink = zz::Base64Decode(text); }));
    Report("decode, Base64DecodeStream (discarded)", data.size(), text.size(), MedianSeconds([&] {
               zz::MemoryReadStream source(text);
               DiscardStream target;
               zz::Base64DecodeStream(source, target);
               written = target.Size();
           }));
    return sink.empty() && written == 0 && !data.empty() ? 1 : 0;
}

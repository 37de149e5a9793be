// Measures the cost of the payload's block-streaming zlib wrappers against zlib's one-shot
// calls on the same patch-like data, and the two decoders behind DecompressStream (ISA-L where
// the build has it, and zlib) on the same stream. Prints medians of 5 runs (CPU time: the
// machine may be shared, so single runs are noisy) and the wrappers' overhead.
#include "frame/zlib_streams.h"
#include "platform/streams.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <time.h>
#include <vector>
#include <zlib.h>

namespace {

// CPU time of this thread: the machine may be busy with other work, wall time would vary.
double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

std::string Base64Lines(const std::string& bytes) {
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve(bytes.size() * 4 / 3 + bytes.size() / 28 + 8);
    size_t column = 0;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (n > 1)
            v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (n > 2)
            v |= uint8_t(bytes[i + 2]);
        for (size_t k = 0; k < 4; ++k)
            text += k <= n ? alphabet[(v >> (18 - 6 * k)) & 63] : '=';
        if ((column += 4) == 76 && i + 3 < bytes.size()) {
            text += "\r\n";
            column = 0;
        }
    }
    return text;
}

// A patch document's mix: templates (printer command text) and client files (binary), both
// base64 in CDATA sections, with a little raw binary between them. Seeded: every run is alike.
std::string PatchLikeData(size_t size) {
    std::mt19937 random(20240312);
    static const char* const words[] = {"^XA",           "^FO40,30",
                                        "^A0N,34,34",    "^FD%PATIENTNAME%^FS",
                                        "^BCN,70,N,N,N", "^FD%SPECIMENID%^FS",
                                        "^PQ%COPIES%",   "^XZ",
                                        "\r\n",          "%WARD%",
                                        "%DOB%",         "^FS"};
    std::string data = "<?xml version=\"1.0\"?>\r\n<orvento updatetemplates=\"TRUE\" >";
    while (data.size() < size) {
        std::string content;
        const unsigned kind = random() % 10;
        if (kind < 6) {
            while (content.size() < 4000 + random() % 20000)
                content += words[random() % std::size(words)];
            data += "<template name=\"Label\"><![CDATA[--BEGIN-MIME-ENCODED-DATA--" +
                    Base64Lines(content) + "]]></template>";
        } else if (kind < 9) {
            content.resize(20000 + random() % 200000);
            for (char& c : content)
                c = char(random() % 7 == 0 ? random() : random() % 16);
            data +=
                "<file  name=\"%CLIENTDIR%\\ovutil.dll\" overwrite=\"always\" register=\"TRUE\" >"
                "<data><![CDATA[" +
                Base64Lines(content) + "]]></data></file>";
        } else {
            content.resize(1000 + random() % 30000);
            for (char& c : content)
                c = char(random());
            data += content;
        }
    }
    data.resize(size);
    return data;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Overhead is the median of the runs' own ratios: each pair ran back to back, so a busy
// machine slows both alike.
void Report(const char* what, size_t bytes, const std::vector<double>& ours,
            const std::vector<double>& oneShot) {
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size(); ++i)
        ratios.push_back(ours[i] / oneShot[i]);
    const double mb = double(bytes) / 1e6;
    std::printf("%-10s  streams %7.3f s CPU (%6.1f MB/s)   one-shot %7.3f s CPU (%6.1f MB/s)   "
                "overhead %+5.1f %%\n",
                what, Median(ours), mb / Median(ours), Median(oneShot), mb / Median(oneShot),
                (Median(ratios) - 1) * 100);
}

} // namespace

int main(int argc, char** argv) {
    const size_t megabytes = argc > 1 ? size_t(std::atoi(argv[1])) : 64;
    const int runs = 5;
    const std::string data = PatchLikeData(megabytes * 1000 * 1000);

    zz::StringStream input(data);
    std::string compressed;
    std::vector<double> oursCompress, oneShotCompress, oursDecompress, oneShotDecompress,
        oursSizedDecompress, zlibDecompress, zlibSizedDecompress;
    for (int run = 0; run < runs; ++run) {
        input.Seek(0);
        zz::StringStream output;
        double start = CpuSeconds();
        zz::CompressStream(input, output, zz::kPayloadCompressionLevel);
        oursCompress.push_back(CpuSeconds() - start);
        compressed = output.TakeData();

        start = CpuSeconds();
        uLongf packedSize = compressBound(uLong(data.size()));
        auto packed = std::make_unique_for_overwrite<Bytef[]>(packedSize);
        if (compress2(packed.get(), &packedSize, reinterpret_cast<const Bytef*>(data.data()),
                      uLong(data.size()), zz::kPayloadCompressionLevel) != Z_OK)
            return 1;
        oneShotCompress.push_back(CpuSeconds() - start);
        if (std::string(reinterpret_cast<const char*>(packed.get()), packedSize) != compressed) {
            std::fprintf(stderr, "the two compressed forms differ\n");
            return 1;
        }
    }
    zz::StringStream packedInput(compressed);
    for (int run = 0; run < runs; ++run) {
        packedInput.Seek(0);
        zz::StringStream output;
        double start = CpuSeconds();
        zz::DecompressStream(packedInput, output);
        oursDecompress.push_back(CpuSeconds() - start);
        if (output.Data() != data)
            return 1;

        // The same into a stream that already has the document's size, as the one-shot
        // call's buffer has: what remains is the cost of the wrapper itself.
        packedInput.Seek(0);
        start = CpuSeconds();
        zz::StringStream sized(std::string(data.size(), '\0'));
        zz::DecompressStream(packedInput, sized);
        oursSizedDecompress.push_back(CpuSeconds() - start);
        if (sized.Data() != data)
            return 1;

        // zlib alone behind the same wrapper: the decoder DecompressStream replaces.
        packedInput.Seek(0);
        zz::StringStream zlibOutput;
        start = CpuSeconds();
        zz::DecompressStreamWithZLib(packedInput, zlibOutput);
        zlibDecompress.push_back(CpuSeconds() - start);
        if (zlibOutput.Data() != data)
            return 1;
        packedInput.Seek(0);
        start = CpuSeconds();
        zz::StringStream zlibSized(std::string(data.size(), '\0'));
        zz::DecompressStreamWithZLib(packedInput, zlibSized);
        zlibSizedDecompress.push_back(CpuSeconds() - start);
        if (zlibSized.Data() != data)
            return 1;

        // The one-shot call is told the size, which the payload does not record.
        start = CpuSeconds();
        std::string unpacked(data.size(), '\0');
        uLongf size = uLongf(unpacked.size());
        if (uncompress(reinterpret_cast<Bytef*>(unpacked.data()), &size,
                       reinterpret_cast<const Bytef*>(compressed.data()),
                       uLong(compressed.size())) != Z_OK ||
            size != data.size())
            return 1;
        oneShotDecompress.push_back(CpuSeconds() - start);
    }

    std::printf("zlib %s, %zu MB patch-like data -> %zu bytes compressed (%.1f %%), "
                "medians of %d runs\n",
                zlibVersion(), megabytes, compressed.size(),
                100.0 * double(compressed.size()) / double(data.size()), runs);
    const char* const decoder =
        zz::FastInflateBuiltIn() ? "ISA-L" : "zlib (no ISA-L in this build)";
    Report("compress", data.size(), oursCompress, oneShotCompress);
    std::printf("DecompressStream decodes with %s; one-shot is zlib's uncompress:\n", decoder);
    Report("decompress", data.size(), oursDecompress, oneShotDecompress);
    std::printf("DecompressStreamWithZLib:\n");
    Report("decompress", data.size(), zlibDecompress, oneShotDecompress);
    std::printf("decompress into a stream of the final size, as the one-shot call has:\n");
    Report("default", data.size(), oursSizedDecompress, oneShotDecompress);
    Report("zlib", data.size(), zlibSizedDecompress, oneShotDecompress);
    std::vector<double> ratios;
    for (size_t i = 0; i < zlibDecompress.size(); ++i)
        ratios.push_back(oursDecompress[i] / zlibDecompress[i]);
    std::printf("DecompressStream / DecompressStreamWithZLib: %.2f x zlib's time (median of the "
                "runs' own ratios)\n",
                Median(ratios));
    return 0;
}

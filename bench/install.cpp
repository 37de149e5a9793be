// The unattended installation of a large patch against a floor of plain code doing the same
// work. A seeded patch document (about 200 MiB: large client files, hundreds of script-library
// files, scripts, 60 templates, ini changes, readme, shortcuts) is embedded compressed into a
// copy of the built zizoduz; then, 5 times each, interleaved:
//   install: a fresh installation in a temporary directory and "patch -silent -practice *" run
//            as a child process (wall time; child CPU and peak RSS from wait4);
//   floor:   read the compressed payload from the patch file, inflate it into one buffer,
//            memchr-scan the text, decode every base64 block with a table decoder and write
//            the same files (open/write/close) into a fresh directory.
// Prints medians, install/floor (wall and CPU), peak RSS against 1.3 x document + 16 MiB, and
// once, outside the medians, a second installation over the first (every file replaced).
// Build: cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DZIZODUZ_BENCH=ON
//          -DZIZODUZ_TESTS=OFF -DZIZODUZ_GUI=ON && ninja -C build-rel -j2 bench_install
//        (the program zizoduz needs ZIZODUZ_GUI=ON; otherwise pass --exe)
// Run:   build-rel/bench_install [--size MiB] [--runs N] [--exe PATH] [--keep]

#include "child_spawner.h"
#include "frame/payload.h"
#include "frame/registry.h"
#include "frame/zlib_streams.h"
#include "install_patch.h"
#include "model/base64.h"
#include "platform/exe_resources.h"
#include "platform/streams.h"
#include "program_bench_options.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

namespace fs = std::filesystem;
using namespace zz::bench;

void WriteText(const fs::path& path, std::string_view text) {
    zz::FileStream file(path.string(), zz::FileStream::Mode::Create);
    file.Write(text.data(), text.size());
}

// An installation with one practice: the registry store names the client directory, whose
// ovmain.ini points to "ovdata" and "labels"; start-menu entries go below "home".
void LayOutInstallation(const fs::path& root) {
    for (const char* dir : {"registry", "windows", "client", "ovdata/scripts/lib", "labels",
                            "home/.local/share/applications", "home/.config", "xdg-data-dirs"})
        fs::create_directories(root / dir);
    ::setenv("ZIZODUZ_REGISTRY_DIR", (root / "registry").c_str(), 1);
    ::setenv("WINDIR", (root / "windows").c_str(), 1);
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "home/.local/share").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "home/.config").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (root / "xdg-data-dirs").c_str(), 1);
    for (const char* name : {"OV_PRACTICE", "CLIENTNAME", "OV_DATADIR", "OV_LABELSDIR"})
        ::unsetenv(name);
    zz::RegWriteValue("HKLM\\SOFTWARE\\Harrowgate Systems\\Orvento\\InstallDir",
                      (root / "client").string());
    WriteText(root / "client/ovmain.ini", "[Orvento]\r\nDBLocation=" + (root / "ovdata").string() +
                                              "\r\nLabelsDir=" + (root / "labels").string() +
                                              "\r\n");
    WriteText(root / "ovdata/ovmain.ini", "[General]\r\nName=Main\r\n");
}

std::string ReadText(const fs::path& path) {
    zz::FileStream file(path.string(), zz::FileStream::Mode::Read);
    return zz::ReadRest(file);
}

// Stops the benchmark when the installation did not write what the patch carries.
void CheckInstallation(const fs::path& root, const Patch& patch) {
    for (const ExpectedFile& file : patch.files) {
        const std::string bytes = ReadText(root / file.installPath);
        if (bytes.size() != file.size || Crc(bytes) != file.crc) {
            std::fprintf(stderr, "%s: %zu bytes, crc %s; expected %zu bytes, crc %s\n",
                         file.installPath.c_str(), bytes.size(), Crc32Hex(Crc(bytes)).c_str(),
                         file.size, Crc32Hex(file.crc).c_str());
            std::exit(1);
        }
    }
    size_t templates = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root / "labels"))
        templates += entry.is_regular_file() && entry.path().extension() == ".txt";
    if (templates != patch.templateCount) {
        std::fprintf(stderr, "%zu template files written, expected %zu\n", templates,
                     patch.templateCount);
        std::exit(1);
    }
    if (ReadText(root / "ovdata/ovmain.ini").find("DarknessOffset=2") == std::string::npos ||
        !fs::exists(root / "home/.local/share/applications/Orvento client.desktop")) {
        std::fprintf(stderr, "ini changes or shortcuts missing below %s\n", root.c_str());
        std::exit(1);
    }
}

// Installs into root, laid out afresh unless over is set (then it runs over what is there).
ChildResult TimeInstall(Spawner& spawner, const std::string& patchExe, const fs::path& root,
                        const Patch& patch, bool check, bool over = false) {
    if (!over)
        LayOutInstallation(root);
    const fs::path log = root / "install.log";
    ChildResult result = spawner.Run({patchExe, "-silent", "-practice", "*"}, log.string());
    const std::string text = ReadText(log);
    // Over an installation the templates are there already: reported, and counted as errors.
    const bool finished = over ? text.find("ZIZoduz finished") != std::string::npos
                               : text.find("ZIZoduz finished\n") != std::string::npos;
    const int expected = over ? 2 : 0;
    if (!WIFEXITED(result.status) ||
        (WEXITSTATUS(result.status) != 0 && WEXITSTATUS(result.status) != expected) || !finished) {
        std::fprintf(stderr, "the installation failed (status %d):\n%s\n", result.status,
                     text.substr(text.size() > 4000 ? text.size() - 4000 : 0).c_str());
        std::exit(1);
    }
    if (check)
        CheckInstallation(root, patch);
    return result;
}

// The floor's decoder: one table lookup per character, bytes outside the alphabet skipped.
size_t DecodeBase64(const char* text, size_t size, char* out) {
    static const auto table = [] {
        std::array<int8_t, 256> t{};
        t.fill(-1);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            t[uint8_t(alphabet[i])] = int8_t(i);
        return t;
    }();
    char* start = out;
    uint32_t bits = 0;
    int count = 0;
    for (size_t i = 0; i < size; ++i) {
        const int8_t v = table[uint8_t(text[i])];
        if (v < 0)
            continue;
        bits = bits << 6 | uint32_t(v);
        if (++count == 4) {
            *out++ = char(bits >> 16);
            *out++ = char(bits >> 8);
            *out++ = char(bits);
            count = 0;
            bits = 0;
        }
    }
    if (count >= 2)
        *out++ = char(bits >> (count == 2 ? 4 : 10));
    if (count == 3)
        *out++ = char(bits >> 2);
    return size_t(out - start);
}

void WriteFilePlain(const fs::path& path, const char* data, size_t size) {
    fs::create_directories(path.parent_path());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, data, size) != ssize_t(size) || ::close(fd) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

// User and system time of this process so far.
double ProcessCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct FloorResult {
    double wall = 0;
    double cpu = 0;
    // wall time of its parts: reading and inflating, scanning and decoding, writing
    double inflate = 0;
    double decode = 0;
    double write = 0;
    size_t lessThan = 0;
    size_t written = 0;
};

FloorResult TimeFloor(const std::string& patchExe, const fs::path& root, const Patch& patch) {
    FloorResult result;
    const double cpuStart = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    // The floor knows both sizes and never fills a buffer before it is written: the least any
    // reader could do.
    std::unique_ptr<char[]> compressed;
    size_t compressedSize = 0;
    {
        const auto resource = zz::OpenResource(patchExe, zz::kRtRcData, zz::kPayloadResourceName);
        compressedSize = size_t(resource->Size());
        compressed.reset(new char[compressedSize]);
        if (resource->Read(compressed.get(), compressedSize) != compressedSize) {
            std::fprintf(stderr, "floor: short read\n");
            std::exit(1);
        }
    }
    const size_t textSize = patch.document.size();
    const std::unique_ptr<char[]> text(new char[textSize]);
    z_stream stream{};
    inflateInit(&stream);
    stream.next_in = reinterpret_cast<Bytef*>(compressed.get());
    stream.avail_in = uInt(compressedSize);
    stream.next_out = reinterpret_cast<Bytef*>(text.get());
    stream.avail_out = uInt(textSize);
    if (inflate(&stream, Z_FINISH) != Z_STREAM_END || stream.total_out != textSize) {
        std::fprintf(stderr, "floor: inflate failed\n");
        std::exit(1);
    }
    inflateEnd(&stream);
    compressed.reset();
    result.inflate = Seconds(std::chrono::steady_clock::now() - start);

    std::string decoded;
    size_t block = 0;
    const char* p = text.get();
    const char* end = p + textSize;
    constexpr std::string_view open = "<![CDATA[";
    while ((p = static_cast<const char*>(std::memchr(p, '<', size_t(end - p))))) {
        ++result.lessThan;
        if (size_t(end - p) < open.size() || std::memcmp(p, open.data(), open.size()) != 0) {
            ++p;
            continue;
        }
        const char* data = p + open.size();
        const char* close = static_cast<const char*>(memmem(data, size_t(end - data), "]]>", 3));
        if (!close || block >= patch.blocks.size()) {
            std::fprintf(stderr, "floor: unexpected document layout\n");
            std::exit(1);
        }
        const Block& info = patch.blocks[block++];
        if (info.encoded) {
            std::string_view content(data, size_t(close - data));
            if (content.starts_with(zz::kTemplateDataPrefix))
                content.remove_prefix(zz::kTemplateDataPrefix.size());
            decoded.resize(content.size() / 4 * 3 + 3);
            const size_t size = DecodeBase64(content.data(), content.size(), decoded.data());
            const auto written = std::chrono::steady_clock::now();
            WriteFilePlain(root / info.floorPath, decoded.data(), size);
            result.write += Seconds(std::chrono::steady_clock::now() - written);
            result.written += size;
        }
        p = close + 3;
    }
    result.wall = Seconds(std::chrono::steady_clock::now() - start);
    result.cpu = ProcessCpuSeconds() - cpuStart;
    result.decode = result.wall - result.inflate - result.write;
    if (block != patch.blocks.size() || result.written != patch.decodedBytes) {
        std::fprintf(stderr, "floor: %zu of %zu blocks, %zu of %zu bytes\n", block,
                     patch.blocks.size(), result.written, patch.decodedBytes);
        std::exit(1);
    }
    return result;
}

} // namespace

int main(int argc, char** argv) {
    const ProgramBenchOptions options = ParseProgramBenchOptions(argc, argv, "bench_install");
    const size_t sizeMiB = options.sizeMiB;
    const int runs = options.runs;
    const bool keep = options.keep;
    const std::string& exe = options.exe;

    // Before anything large is allocated.
    Spawner spawner;
    try {
        double load[3] = {};
        getloadavg(load, 3);
        std::printf("load average at start: %.2f %.2f %.2f\n", load[0], load[1], load[2]);

        const auto made = std::chrono::steady_clock::now();
        const Patch patch = MakePatch(size_t(double(sizeMiB) * kMiB));
        const fs::path work = MakeTempDir("zz_bench_install_");
        const std::string patchExe = (work / "patch").string();
        fs::copy_file(exe, patchExe);
        size_t compressedSize = 0;
        {
            zz::MemoryReadStream text(patch.document);
            zz::StringStream compressed;
            zz::CompressStream(text, compressed, zz::kPayloadCompressionLevel);
            compressedSize = size_t(compressed.Size());
            compressed.Seek(0);
            zz::UpdateResourceFromStream(patchExe, zz::kRtRcData, zz::kPayloadResourceName,
                                         compressed);
        }
        const double docMiB = double(patch.document.size()) / kMiB;
        std::printf("document: %.1f MiB (%zu files, %.1f MiB decoded), compressed %.1f MiB "
                    "(%.1f%%), made in %.1f s\n",
                    docMiB, patch.files.size() + patch.templateCount,
                    double(patch.decodedBytes) / kMiB, double(compressedSize) / kMiB,
                    100.0 * double(compressedSize) / double(patch.document.size()),
                    Seconds(std::chrono::steady_clock::now() - made));
        std::printf("client file bytes alone compress to %.1f%% (zlib 9, 8 MiB of each)\n",
                    100.0 * double(patch.binarySampleCompressed) / double(patch.binarySample));

        std::vector<double> installWall, installCpu, floorWall, floorCpu, floorInflate, floorDecode,
            floorWrite;
        long peakKiB = 0;
        ChildResult over;
        for (int run = 0; run < runs; ++run) {
            const fs::path installRoot = work / ("install" + std::to_string(run));
            const ChildResult install =
                TimeInstall(spawner, patchExe, installRoot, patch, run == 0);
            installWall.push_back(install.wall);
            installCpu.push_back(install.cpu);
            peakKiB = std::max(peakKiB, install.maxRssKiB);
            // Once, outside the medians: the same patch again, replacing every file.
            if (run == 0)
                over = TimeInstall(spawner, patchExe, installRoot, patch, true, true);
            if (!keep)
                fs::remove_all(installRoot);

            const fs::path floorRoot = work / ("floor" + std::to_string(run));
            const FloorResult floor = TimeFloor(patchExe, floorRoot, patch);
            floorWall.push_back(floor.wall);
            floorCpu.push_back(floor.cpu);
            floorInflate.push_back(floor.inflate);
            floorDecode.push_back(floor.decode);
            floorWrite.push_back(floor.write);
            if (!keep)
                fs::remove_all(floorRoot);
            std::printf("run %d: install %.3f s (cpu %.3f s, peak %.1f MiB), floor %.3f s "
                        "(cpu %.3f s)\n",
                        run + 1, install.wall, install.cpu, double(install.maxRssKiB) / 1024.0,
                        floor.wall, floor.cpu);
            std::fflush(stdout);
        }

        const double install = Median(installWall);
        const double floor = Median(floorWall);
        const double peakMiB = double(peakKiB) / 1024.0;
        const double limitMiB = 1.3 * docMiB + 16;
        // The floor inflates with zlib on purpose: the program's own decoder shows as the gain.
        std::printf("median install %.3f s, floor (zlib) %.3f s, install/floor %.2f (target <= "
                    "0.75)\n",
                    install, floor, install / floor);
        std::printf("median cpu: install (child) %.3f s, floor %.3f s, ratio %.2f\n",
                    Median(installCpu), Median(floorCpu), Median(installCpu) / Median(floorCpu));
        std::printf("floor parts (medians): read and inflate %.3f s, scan and decode %.3f s, "
                    "write %.3f s\n",
                    Median(floorInflate), Median(floorDecode), Median(floorWrite));
        std::printf("install over the installed patch (every file replaced and synced), once: "
                    "%.3f s (cpu %.3f s, peak %.1f MiB)\n",
                    over.wall, over.cpu, double(over.maxRssKiB) / 1024.0);
        std::printf("peak RSS %.1f MiB, limit 1.3 x %.1f + 16 = %.1f MiB: %s\n", peakMiB, docMiB,
                    limitMiB, peakMiB <= limitMiB ? "within" : "OVER");
        getloadavg(load, 3);
        std::printf("load average at end: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
        if (keep)
            std::printf("kept %s\n", work.c_str());
        else
            fs::remove_all(work);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

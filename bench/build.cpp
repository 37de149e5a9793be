// The headless build of a large patch against zlib's compress2 of the same document. A seeded
// composition (client files that compress like programs, script-library files, scripts with
// companion files, template folders, prompt templates, readme, ini changes, shortcuts) is laid
// out on disk with its project file, sized so that the patch document is about --size MiB
// (200 by default); then, --runs times each (5 by default), interleaved:
//   build:   "zizoduz -build project.ovp -o patch -nosign" as a child process (wall time;
//            child CPU and peak RSS from wait4);
//   deflate: compress2 at level 9 of the document the build wrote, in this process.
// Prints medians, build/deflate (wall), and the build's peak RSS against document +
// compressed payload + 16 MiB.
// Build: cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DZIZODUZ_BENCH=ON
//          -DZIZODUZ_TESTS=OFF -DZIZODUZ_GUI=ON && ninja -C build-rel -j2 bench_build
//        (the program zizoduz needs ZIZODUZ_GUI=ON; otherwise pass --exe)
// Run:   build-rel/bench_build [--size MiB] [--runs N] [--exe PATH] [--keep]

#include "child_spawner.h"
#include "frame/payload.h"
#include "install_patch.h"
#include "program_bench_options.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <vector>
#include <zlib.h>

namespace {

namespace fs = std::filesystem;
using namespace zz::bench;

void Write(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lines of script source from a small vocabulary.
std::string ScriptText(Random& random, size_t size) {
    static const char* const words[] = {"proc",   "set",   "if",      "return", "foreach",
                                        "string", "label", "printer", "copies", "expr",
                                        "list",   "{",     "}"};
    std::string text;
    while (text.size() < size) {
        text += words[random.Below(std::size(words))];
        text += random.Below(8) ? " " : "\r\n";
    }
    return text;
}

// Lays out the composition below root and writes root/project.ovp. Base64 makes a file's
// bytes 4/3 larger in the document (plus line ends), so the files total about 3/4 of it.
void MakeComposition(const fs::path& root, size_t documentBytes) {
    Random random(20240301);
    BinaryMaker binaries(random);
    const size_t fileBytes = documentBytes / 100 * 73;

    std::string clients;
    const size_t libraryBytes = fileBytes / 10;
    for (size_t made = 0, i = 0; made < fileBytes - libraryBytes; ++i) {
        const size_t size = std::min(fileBytes - libraryBytes - made, size_t(24 * kMiB));
        const std::string name = "client/program" + std::to_string(i) + ".dll";
        Write(root / name, binaries.Make(size));
        clients += "<file path=\"" + name + "\"/>\r\n";
        made += size;
    }
    for (size_t made = 0, i = 0; made < libraryBytes; ++i) {
        const size_t size = 2048 + random.Below(64 * 1024);
        Write(root / ("lib/part" + std::to_string(i % 20) + "/util" + std::to_string(i) + ".tcl"),
              ScriptText(random, size));
        made += size;
    }
    std::string scripts;
    for (int i = 0; i < 20; ++i) {
        const std::string name = "check" + std::to_string(i);
        Write(root / ("scripts/" + name + ".tcl.enc"), binaries.Opaque(4096));
        Write(root / ("scripts/templates/" + name + "/report.txt"), ScriptText(random, 2000));
        Write(root / ("scripts/data/" + name + "/known.txt"), ScriptText(random, 500));
        scripts += "<script path=\"scripts/" + name + ".tcl.enc\" overwrite=\"\"></script>\r\n";
    }
    std::string folders;
    for (int f = 1; f <= 9; ++f) {
        const std::string dir = "templates/" + std::to_string(f) + "_Folder" + std::to_string(f);
        for (int t = 1; t <= 6; ++t)
            Write(root / (dir + "/" + std::to_string(t) + "_Label " + std::to_string(t) + ".txt"),
                  "^XA\r\n" + ScriptText(random, 1500) + "^XZ\r\n");
        folders += "<folder path=\"" + dir +
                   "\" main=\"FALSE\" installmode=\"overwrite\" desiredposition=\"last\"/>\r\n";
    }
    std::string prompts;
    for (int t = 0; t < 6; ++t) {
        const std::string name = "prompt/Ward " + std::to_string(t) + ".txt";
        Write(root / name, "^XA ward " + std::to_string(t) + "\r\n" + ScriptText(random, 800));
        prompts += "<template path=\"" + name + "\"/>\r\n";
    }
    Write(root / "project.ovp",
          "<?xml version=\"1.0\"?>\r\n<zizoduz ShowReadMe=\"TRUE\" updateOVDATA=\"TRUE\" "
          "updateScripts=\"TRUE\" updatetemplates=\"TRUE\" updateclient=\"TRUE\">\r\n"
          "<outputfile>patch</outputfile>\r\n"
          "<readme><![CDATA[A large update.\r\n]]></readme>\r\n"
          "<ovmaininichanges><![CDATA[[Orvento]\r\nLabelCopies=2\r\n]]></ovmaininichanges>\r\n"
          "<updateshortcuts>TRUE</updateshortcuts>\r\n<scripts>\r\n" +
              scripts +
              "</scripts>\r\n<scriptlib path=\"lib\"></scriptlib>\r\n<template_folders>\r\n" +
              folders + "</template_folders>\r\n<prompt_templates>\r\n" + prompts +
              "</prompt_templates>\r\n<clientfiles>\r\n" + clients +
              "</clientfiles>\r\n<shortcutstoadd><![CDATA[Client,client.exe]]></shortcutstoadd>\r\n"
              "</zizoduz>\r\n");
}

} // namespace

int main(int argc, char** argv) {
    const ProgramBenchOptions options = ParseProgramBenchOptions(argc, argv, "bench_build");
    const size_t sizeMiB = options.sizeMiB;
    const int runs = options.runs;
    const bool keep = options.keep;
    const std::string& exe = options.exe;

    // Before anything large is allocated.
    Spawner spawner;
    double load[3] = {};
    getloadavg(load, 3);
    std::printf("load average at start: %.2f %.2f %.2f\n", load[0], load[1], load[2]);

    const fs::path work = MakeTempDir("zz_bench_build_");
    MakeComposition(work / "project", size_t(double(sizeMiB) * kMiB));
    fs::create_directories(work / "registry");
    ::setenv("ZIZODUZ_REGISTRY_DIR", (work / "registry").c_str(), 1);
    ::setenv("HOME", work.c_str(), 1);
    const std::string patch = (work / "patch").string();
    const std::vector<std::string> args = {exe,  "-build", (work / "project/project.ovp").string(),
                                           "-o", patch,    "-nosign"};

    std::vector<double> buildWall, buildCpu, deflateWall, deflateCpu;
    long peakKiB = 0;
    std::string document;
    uLong compressedSize = 0;
    for (int run = 0; run < runs; ++run) {
        fs::remove(patch);
        const ChildResult built = spawner.Run(args, (work / "build.log").string());
        if (!WIFEXITED(built.status) || WEXITSTATUS(built.status) != 0) {
            std::fprintf(stderr, "the build failed (status %d):\n%s\n", built.status,
                         ReadText(work / "build.log").c_str());
            return 1;
        }
        buildWall.push_back(built.wall);
        buildCpu.push_back(built.cpu);
        peakKiB = std::max(peakKiB, built.maxRssKiB);
        if (document.empty())
            document = zz::ReadExecutablePayload(patch);

        std::string compressed(compressBound(uLong(document.size())), '\0');
        uLongf size = uLongf(compressed.size());
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        compress2(reinterpret_cast<Bytef*>(compressed.data()), &size,
                  reinterpret_cast<const Bytef*>(document.data()), uLong(document.size()), 9);
        deflateCpu.push_back(double(std::clock() - cpuStart) / CLOCKS_PER_SEC);
        deflateWall.push_back(Seconds(std::chrono::steady_clock::now() - start));
        compressedSize = size;
    }

    const double documentMiB = double(document.size()) / kMiB;
    const double payloadMiB = double(compressedSize) / kMiB;
    std::printf("document %.1f MiB, compressed %.1f MiB (level 9), %d runs\n", documentMiB,
                payloadMiB, runs);
    std::printf("build   : median %.2f s wall, %.2f s CPU\n", Median(buildWall), Median(buildCpu));
    std::printf("compress2: median %.2f s wall, %.2f s CPU\n", Median(deflateWall),
                Median(deflateCpu));
    // On a machine shared with other work the wall times wait for the CPU; the CPU ratio
    // then tells more.
    std::printf("build / compress2 = %.2f wall, %.2f CPU (target <= 1.15; stretch <= 0.6)\n",
                Median(buildWall) / Median(deflateWall), Median(buildCpu) / Median(deflateCpu));
    std::printf("build peak RSS %.1f MiB; document + payload + 16 MiB = %.1f MiB\n",
                double(peakKiB) / 1024.0, documentMiB + payloadMiB + 16);
    getloadavg(load, 3);
    std::printf("load average at end: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    if (!keep)
        fs::remove_all(work);
    else
        std::printf("kept %s\n", work.c_str());
    return 0;
}

#pragma once

// What the benchmarks that run the whole program share: their command line, a scratch
// directory and their arithmetic.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zz::bench {

inline constexpr double kMiB = 1024.0 * 1024.0;

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct ProgramBenchOptions {
    size_t sizeMiB = 200;
    int runs = 5;
    bool keep = false;
    // The program to run: the one this build makes unless --exe names another.
    std::string exe;
};

// [--size MiB] [--runs N] [--exe PATH] [--keep]; anything else prints the usage and exits 2.
inline ProgramBenchOptions ParseProgramBenchOptions(int argc, char** argv, const char* name) {
    ProgramBenchOptions options;
#ifdef ZIZODUZ_EXE
    options.exe = ZIZODUZ_EXE;
#endif
    bool understood = true;
    for (int i = 1; i < argc && understood; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--size" && i + 1 < argc)
            options.sizeMiB = size_t(std::strtoul(argv[++i], nullptr, 10));
        else if (arg == "--runs" && i + 1 < argc)
            options.runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--exe" && i + 1 < argc)
            options.exe = argv[++i];
        else if (arg == "--keep")
            options.keep = true;
        else
            understood = false;
    }
    if (!understood || options.exe.empty() || options.sizeMiB == 0) {
        std::fprintf(stderr, "usage: %s [--size MiB] [--runs N] [--exe PATH] [--keep]\n", name);
        std::exit(2);
    }
    return options;
}

// A new directory under the system's temporary directory; exits on failure.
inline std::filesystem::path MakeTempDir(const char* stem) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(stem) + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return pattern;
}

} // namespace zz::bench

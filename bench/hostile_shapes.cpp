// Times the document shapes that once made the installer quadratic, at 10x steps, so that their
// growth can be read off: nested never-closed <script> and <file> elements (each one searches
// its subtree for its data), and an ini merge of many keys.
//
// Usage: bench_hostile_shapes [largest count]   (default: 1000000 elements, 200000 keys)
//
// Each figure is the median of 3 runs in processor time (the machine may be busy; the work is
// single-threaded). Linear growth shows as a time that grows about 10x per step; the old
// quadratic code grew about 100x.
#include "installer/ini_changes.h"
#include "installer/patch_state.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

double MedianMilliseconds(auto&& work) {
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) {
        const std::clock_t start = std::clock();
        work();
        times.push_back(1000.0 * double(std::clock() - start) / CLOCKS_PER_SEC);
    }
    std::sort(times.begin(), times.end());
    return times[1];
}

// <orvento><scripts><script name="s"><data>YQ==</data><script ... never closed, then the root's
// end tag: the document is complete, its nesting is not.
std::string NestedDocument(const char* section, const char* element, size_t count) {
    std::string document = std::string("<orvento updatescripts=\"TRUE\"><") + section + ">";
    for (size_t i = 0; i < count; ++i)
        document += std::string("<") + element + " name=\"n" + std::to_string(i % 1000) +
                    "\"><data>YQ==</data>";
    return document + "</orvento>";
}

// An ovmain.ini of count keys in sections of 100, and changes to every key and as many new ones.
void TimeIniMerge(size_t count) {
    std::string ini;
    std::string changes;
    for (size_t i = 0; i < count; ++i) {
        const std::string section = "[S" + std::to_string(i / 100) + "]\r\n";
        if (i % 100 == 0) {
            ini += section;
            changes += section;
        }
        ini += "Key" + std::to_string(i) + "=old\r\n";
        changes += "Key" + std::to_string(i) + "=new\r\nAdded" + std::to_string(i) + "=1\r\n";
    }
    size_t sink = 0;
    const double parse = MedianMilliseconds([&] { sink += zz::ParseIniChanges(changes).size(); });
    const std::vector<zz::TIniChange> parsed = zz::ParseIniChanges(changes);
    const double merge = MedianMilliseconds(
        [&] { sink += zz::MergeIniText(ini, parsed, "ovmain.ini").Text.size(); });
    std::printf("ini merge   %8zu keys + %8zu new: parse %9.1f ms, merge %9.1f ms (%zu)\n", count,
                count, parse, merge, sink % 10);
}

void TimeNesting(const char* section, const char* element, size_t count) {
    const std::string document = NestedDocument(section, element, count);
    size_t sink = 0;
    const double read = MedianMilliseconds([&] {
        const zz::TPatchState state = zz::ReadPatchDocument(document);
        sink += state.PatchScripts ? state.PatchScripts->Scripts().size() : 0;
        sink += state.PatchScriptLib ? 1 : 0;
    });
    std::printf("nested %-6s %8zu levels (%6.1f MB): read %9.1f ms (%zu)\n", element, count,
                document.size() / 1e6, read, sink % 10);
}

} // namespace

int main(int argc, char** argv) {
    const size_t largest = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    for (size_t count = 1000; count <= largest; count *= 10)
        TimeNesting("scripts", "script", count);
    for (size_t count = 1000; count <= largest; count *= 10)
        TimeNesting("scriptlib", "file", count);
    for (size_t count = 2000; count <= std::max<size_t>(largest / 5, 2000); count *= 10)
        TimeIniMerge(count);
    return 0;
}

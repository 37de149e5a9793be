// Parse speed and memory of the XML document model on patch-like documents, beside pugixml's
// default parse of the same text in the same run.
//
// Usage: bench_xml_parse [size in MB ...]   (default: 20 200; MB = 10^6 bytes)
//
// Each parser runs 5 times per document; medians of wall-clock time and of thread CPU time are
// printed (the CPU figure is steadier on a busy machine). Both the copying entry points and the
// ones that parse a buffer handed over (ours: CreateFromText(std::string&&), pugixml:
// load_buffer_inplace) are timed; the handed-over copy is made outside the timing.
//
// Memory is measured by counting heap bytes: this program replaces the global operator new and
// delete (and pugixml's allocation functions) with wrappers that track live and peak bytes via
// malloc_usable_size. The figure reported is the peak of live heap bytes during one parse
// above the bytes live before it (the source text, allocated before, is not counted).
// ru_maxrss growth over our first parses of each size is printed as a cross-check.
#include "frame/xml_document.h"

#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <random>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <vector>

namespace {

size_t g_live = 0;
size_t g_peak = 0;

void* CountedAlloc(size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (p) {
        g_live += malloc_usable_size(p);
        g_peak = std::max(g_peak, g_live);
    }
    return p;
}

void CountedFree(void* p) {
    if (p) {
        g_live -= malloc_usable_size(p);
        std::free(p);
    }
}

} // namespace

void* operator new(size_t size) {
    if (void* p = CountedAlloc(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    CountedFree(p);
}
void operator delete[](void* p) noexcept {
    CountedFree(p);
}
void operator delete(void* p, size_t) noexcept {
    CountedFree(p);
}
void operator delete[](void* p, size_t) noexcept {
    CountedFree(p);
}

namespace {

constexpr size_t kMiB = size_t(1) << 20;
constexpr int kRuns = 5;

// Appends base64 of random bytes, CR LF after every 76 characters, as the builder writes it.
void AppendBase64(std::string& out, std::mt19937_64& random, size_t bytes) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    size_t column = 0;
    for (size_t done = 0; done < bytes; done += 3) {
        const uint64_t r = random();
        const size_t n = std::min<size_t>(3, bytes - done);
        const uint32_t triple = uint32_t(r & 0xFFFFFF);
        char quad[4] = {kAlphabet[(triple >> 18) & 63], kAlphabet[(triple >> 12) & 63],
                        n > 1 ? kAlphabet[(triple >> 6) & 63] : '=',
                        n > 2 ? kAlphabet[triple & 63] : '='};
        if (column == 76) {
            out += "\r\n";
            column = 0;
        }
        out.append(quad, 4);
        column += 4;
    }
}

void AppendFile(std::string& out, std::mt19937_64& random, const std::string& name, size_t bytes) {
    out += "<file  name=\"" + zz::XMLEscape(name) +
           "\" overwrite=\"always\" register=\"FALSE\" ><data><![CDATA[";
    AppendBase64(out, random, bytes);
    out += "]]></data></file>";
}

// A patch document of about the given size: a readme, ini changes, sixty templates in ten
// folders, hundreds of small script-library files and a few large client files.
std::string MakePatch(size_t targetSize, uint64_t seed) {
    std::mt19937_64 random(seed);
    std::string out;
    out.reserve(targetSize + kMiB);
    out += "<?xml version=\"1.0\"?>\r\n<orvento updateovdata=\"TRUE\" updatescripts=\"TRUE\" "
           "updatetemplates=\"TRUE\" showreadme=\"TRUE\" updateclient=\"TRUE\" "
           "updateshortcuts=\"TRUE\" >";
    out += "<readme><![CDATA[";
    for (int i = 0; i < 40; ++i)
        out += "This patch updates the label templates & scripts of every practice.\r\n";
    out += "]]></readme><ovdata><ovmainini><![CDATA[[Orvento]\r\nLabelsDir=labels\r\n]]>"
           "</ovmainini></ovdata>";
    out += "<template_folders deleteallbeforeupdate=\"FALSE\">";
    for (int folder = 0; folder < 10; ++folder) {
        out += "<folder name=\"" + std::to_string(folder) +
               "_Labels\" installmode=\"overwrite\" desiredposition=\"last\" readonly=\"FALSE\">";
        for (int t = 0; t < 6; ++t) {
            out += "<template name=\"Label " + std::to_string(folder * 6 + t) +
                   "\"><![CDATA[--BEGIN-MIME-ENCODED-DATA--";
            AppendBase64(out, random, 1000 + random() % 6000);
            out += "]]></template>";
        }
        out += "</folder>";
    }
    out += "<folder name=\"\" installmode=\"prompt\" desiredposition=\"\" readonly=\"FALSE\">"
           "</folder></template_folders>";
    out += "<scripts></scripts><scriptlib replaceall=\"FALSE\">";
    for (int i = 0; i < 400; ++i)
        AppendFile(out, random,
                   "lib\\sub" + std::to_string(i % 7) + "\\s" + std::to_string(i) + ".js",
                   200 + random() % 8000);
    out += "</scriptlib><client>";
    const size_t large = 4;
    const size_t used = out.size() + 300;
    const size_t rest = targetSize > used ? targetSize - used : 0;
    for (size_t i = 0; i < large; ++i)
        AppendFile(out, random, "%CLIENTDIR%\\big" + std::to_string(i) + ".dll",
                   rest / large * 3 / 4 * 76 / 78); // base64 grows 4/3, plus CR LF per line
    out += "</client><shortcuts><add>Orvento,%CLIENTDIR%\\orvento.exe</add></shortcuts>";
    out += "</orvento>";
    return out;
}

long MaxRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct Timing {
    std::vector<double> wall;
    std::vector<double> cpu;
    // Peak of live heap bytes during a parse above those live before it.
    size_t peak = 0;
};

// Runs prepare (untimed), then parse (timed, heap peak tracked), then finish (untimed) kRuns
// times.
template <class Prepare, class Parse, class Finish>
Timing Measure(Prepare&& prepare, Parse&& parse, Finish&& finish) {
    Timing timing;
    for (int run = 0; run < kRuns; ++run) {
        prepare();
        const size_t base = g_live;
        g_peak = g_live;
        const double cpu = ThreadCpuSeconds();
        const auto wall = std::chrono::steady_clock::now();
        parse();
        timing.wall.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count());
        timing.cpu.push_back(ThreadCpuSeconds() - cpu);
        timing.peak = std::max(timing.peak, g_peak - base);
        finish();
    }
    return timing;
}

void Report(const char* name, const Timing& timing, double mb) {
    std::printf("  %-44s %6.0f MB/s wall (%6.1f ms), %6.0f MB/s cpu, peak heap +%6.1f MiB\n", name,
                mb / Median(timing.wall), Median(timing.wall) * 1e3, mb / Median(timing.cpu),
                double(timing.peak) / kMiB);
}

void* PugiAlloc(size_t size) {
    return CountedAlloc(size);
}

void CheckPugi(const pugi::xml_parse_result& result) {
    if (!result) {
        std::printf("pugixml: %s at %td\n", result.description(), result.offset);
        std::exit(1);
    }
}

void Bench(size_t megabytes) {
    const std::string text = MakePatch(megabytes * 1000000, 0x2A5EED + megabytes);
    const double mb = double(text.size()) / 1e6;
    std::printf("document: %.1f MB (%zu bytes), medians of %d runs, MB = 10^6 bytes\n", mb,
                text.size(), kRuns);

    std::unique_ptr<zz::TWFXMLDoc> doc;
    std::string copy;
    size_t files = 0;
    const long rssBefore = MaxRssKiB();
    const Timing oursView =
        Measure([] {}, [&] { doc = zz::TWFXMLDoc::CreateFromText(std::string_view(text)); },
                [&] {
                    files = doc->Root().FindNodes("file").Count();
                    doc.reset();
                });
    const long rssGrowth = MaxRssKiB() - rssBefore;
    const Timing oursMove =
        Measure([&] { copy = text; }, [&] { doc = zz::TWFXMLDoc::CreateFromText(std::move(copy)); },
                [&] { doc.reset(); });

    auto pugiDoc = std::make_unique<pugi::xml_document>();
    size_t pugiFiles = 0;
    const Timing pugiCopy =
        Measure([] {}, [&] { CheckPugi(pugiDoc->load_buffer(text.data(), text.size())); },
                [&] {
                    pugiFiles = pugiDoc->select_nodes("//file").size();
                    pugiDoc->reset();
                });
    const Timing pugiInPlace =
        Measure([&] { copy = text; },
                [&] { CheckPugi(pugiDoc->load_buffer_inplace(copy.data(), copy.size())); },
                [&] {
                    pugiDoc->reset();
                    copy = std::string();
                });

    Report("CreateFromText(string_view), copies the text", oursView, mb);
    Report("pugixml load_buffer, default options", pugiCopy, mb);
    Report("CreateFromText(string&&), takes the text", oursMove, mb);
    Report("pugixml load_buffer_inplace, default options", pugiInPlace, mb);
    const size_t limit = text.size() + 16 * kMiB;
    std::printf("  memory limit (document + 16 MiB) %.1f MiB: %s; ru_maxrss growth over the "
                "copying parses %.1f MiB\n",
                double(limit) / kMiB,
                std::max(oursView.peak, oursMove.peak) <= limit ? "within" : "EXCEEDED",
                double(rssGrowth) / 1024);
    std::printf("  file elements found: ours %zu, pugixml %zu\n", files, pugiFiles);
}

} // namespace

int main(int argc, char** argv) {
    pugi::set_memory_management_functions(PugiAlloc, CountedFree);
    std::vector<size_t> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(size_t(std::strtoul(argv[i], nullptr, 10)));
    if (sizes.empty())
        sizes = {20, 200};
    for (const size_t size : sizes)
        Bench(size);
    return 0;
}

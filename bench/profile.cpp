// Times profile reads and writes on a large ini text, to show they stay linear in its size.
#include "platform/profile.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

double Milliseconds(auto&& work, int repeat) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeat; ++i)
        work();
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - start;
    return spent.count() / repeat;
}

} // namespace

int main() {
    for (const int sections : {10000, 100000, 400000}) {
        std::string text;
        for (int i = 0; i < sections; ++i)
            text += "[Section" + std::to_string(i) + "]\r\nKey=Value " + std::to_string(i) +
                    "\r\n; comment\r\n\r\n";
        const std::string last = "section" + std::to_string(sections - 1);
        size_t sink = 0;
        const double read =
            Milliseconds([&] { sink += zz::ReadProfileText(text, last, "key", "").size(); }, 5);
        const double write =
            Milliseconds([&] { sink += zz::WriteProfileText(text, last, "new", "v")->size(); }, 5);
        const double append = Milliseconds(
            [&] { sink += zz::WriteProfileText(text, "Missing", "new", "v")->size(); }, 5);
        std::printf("%8d sections %6.1f MB: read last key %7.2f ms, add key %7.2f ms, "
                    "add section %7.2f ms (%zu)\n",
                    sections, text.size() / 1e6, read, write, append, sink % 10);
    }
    return 0;
}

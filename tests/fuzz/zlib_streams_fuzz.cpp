// Feeds arbitrary bytes to both payload decoders: DecompressStream (ISA-L where built) and zlib
// alone must agree on every input, in the error they raise, the input position they leave and
// the output as far as both went. Errors are fine; crashes and disagreements are not.

#include "frame/zlib_streams.h"
#include "platform/streams.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace zz;

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

struct Outcome {
    std::string output;
    int code = 0;
    uint64_t position = 0;
};

Outcome Decode(void (*decompress)(Stream&, Stream&), const std::string& input) {
    Outcome outcome;
    StringStream in(input), out;
    try {
        decompress(in, out);
    } catch (const EZDecompressionError& error) {
        outcome.code = error.Code();
    }
    outcome.output = out.TakeData();
    outcome.position = in.Position();
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const Outcome fast = Decode(DecompressStream, input);
    const Outcome zlib = Decode(DecompressStreamWithZLib, input);
    Check(fast.code == zlib.code);
    Check(fast.position == zlib.position);
    if (fast.code == 0) {
        Check(fast.output == zlib.output);
    } else {
        const size_t common = std::min(fast.output.size(), zlib.output.size());
        Check(fast.output.compare(0, common, zlib.output, 0, common) == 0);
    }
    return 0;
}

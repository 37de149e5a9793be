// Feeds arbitrary bytes to the executable-resource reader, reads every resource it finds
// through the same window OpenResource hands out, and, for ELF input, writes a resource and
// checks that the result reads back with it. Errors are fine; crashes and wrong results are not.

#include "platform/byte_reader.h"
#include "platform/elf_file.h"
#include "platform/exe_file.h"
#include "platform/resource_tree.h"
#include "platform/streams.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

using namespace zz;

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

void WriteAndReadBack(const std::string& image) {
    const ResourceKey type = ResourceKey::Id(kRtRcData);
    const ResourceKey name = ResourceKey::Named(u"XML");
    const std::string payload = "payload";
    std::string updated;
    try {
        updated = WithElfResource(image, type, name, kLangNeutralSysDefault, payload);
    } catch (const Exception&) {
        return;
    }
    MemoryReadStream stream(updated);
    const std::vector<ResourceLeaf> leaves = ReadExecutableResources(ByteReader(stream, "file"));
    bool found = false;
    for (const ResourceLeaf& leaf : leaves)
        if (CompareResourceKeys(leaf.type, type) == 0 &&
            CompareResourceKeys(leaf.name, name) == 0 && leaf.language == kLangNeutralSysDefault) {
            Check(!found);
            found = true;
            Check(updated.substr(size_t(leaf.fileOffset), leaf.size) == payload);
        }
    Check(found);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    MemoryReadStream stream(bytes);
    const ByteReader file(stream, "the file");
    std::vector<ResourceLeaf> leaves;
    try {
        leaves = ReadExecutableResources(file);
    } catch (const Exception&) {
        return 0;
    }
    for (const ResourceLeaf& leaf : leaves) {
        SubStream resource(std::make_unique<MemoryReadStream>(bytes), leaf.fileOffset, leaf.size);
        Check(ReadRest(resource).size() == leaf.size);
    }
    FindResourceLeaf(leaves, ResourceKey::Id(kRtRcData), ResourceKey::Named(u"XML"));
    if (DetectExeFormat(file) == ExeFormat::Elf)
        WriteAndReadBack(bytes);
    return 0;
}

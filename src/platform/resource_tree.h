#pragma once

#include "platform/byte_reader.h"
#include "platform/exe_resources.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The resource directory as PE resource sections lay it out (directory tables, entries,
// length-prefixed UTF-16 names, data entries), read and written by one codec for PE and ELF.
namespace zz {

// A key of the resource directory: a numeric id or a UTF-16 name.
struct ResourceKey {
    bool isName = false;
    uint16_t id = 0;
    std::u16string name;

    static ResourceKey Id(uint16_t id) { return ResourceKey{false, id, {}}; }
    static ResourceKey Named(std::u16string name) { return ResourceKey{true, 0, std::move(name)}; }
    // Windows-1252 names become upper-case UTF-16, the form Windows stores.
    static ResourceKey From(const ResourceName& name);
};

// Windows' order of directory entries: names first, compared upper-cased code unit by code
// unit, then ids ascending. Zero means the same resource key.
int CompareResourceKeys(const ResourceKey& a, const ResourceKey& b);

// One resource of a directory and where its bytes lie in the file.
struct ResourceLeaf {
    ResourceKey type;
    ResourceKey name;
    uint16_t language = 0;
    uint32_t codePage = 0;
    uint64_t fileOffset = 0;
    uint32_t size = 0;
};

// Maps a data entry's address and size to the file offset of the bytes, checking that they
// lie in the file; throws ExeFormatError otherwise.
using ResourceAddressMap = std::function<uint64_t(uint32_t address, uint32_t size)>;

// Every resource of the directory that starts at the beginning of section, in directory
// order. Offsets in the directory are relative to the section's start. Throws ExeFormatError
// for damaged directories: offsets outside the section, loops or overlapping tables, nesting
// other than type / name / language.
std::vector<ResourceLeaf> ParseResourceTree(const ByteReader& section,
                                            const ResourceAddressMap& addressToFileOffset);

// The first resource of this type and name in any language, or nullptr.
const ResourceLeaf* FindResourceLeaf(const std::vector<ResourceLeaf>& leaves,
                                     const ResourceKey& type, const ResourceKey& name);

// A resource with its bytes, to be written.
struct ResourceItem {
    ResourceKey type;
    ResourceKey name;
    uint16_t language = 0;
    uint32_t codePage = 0;
    std::string data;
};

// Section bytes of a directory holding items: entries sorted as Windows sorts them, every
// offset and data address relative to the section's start. Of items with the same type,
// name and language only the first is kept.
std::string SerializeResourceTree(std::vector<ResourceItem> items);

} // namespace zz

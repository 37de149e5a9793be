#pragma once

#include "platform/byte_reader.h"
#include "platform/resource_tree.h"

#include <cstdint>
#include <string>
#include <vector>

// ELF files (32- and 64-bit, little-endian) carrying resources in a non-allocated section
// ".rsrc" whose content is a PE resource directory with section-relative offsets.
namespace zz {

inline constexpr char kElfResourceSection[] = ".rsrc";

// A section header as read, with its raw bytes kept for rewriting.
struct ElfSection {
    std::string header;
    uint32_t nameOffset = 0;
    uint32_t type = 0;
    uint64_t offset = 0;
    uint64_t size = 0;
    bool HasFileContent() const { return type != 0 /* SHT_NULL */ && type != 8 /* NOBITS */; }
};

// The parts of an ELF file the resource code reads and rewrites.
struct ElfLayout {
    bool is64 = false;
    uint64_t headerSize = 0;
    uint64_t programHeadersEnd = 0;
    // File ranges [first, second) of every segment's content.
    std::vector<std::pair<uint64_t, uint64_t>> segments;
    uint64_t sectionHeadersOffset = 0;
    uint64_t sectionHeaderSize = 0;
    std::vector<ElfSection> sections;
    uint32_t nameTableIndex = 0; // 0: the sections have no names
    int resourceIndex = -1;      // the first section named ".rsrc", or -1
};

// The headers of an ELF file. With segments false the program headers are not read (the
// resource reader does not need them). Throws NotExecutableError for ELF kinds we do not
// read, ExeFormatError for damaged headers.
ElfLayout ReadElfLayout(const ByteReader& file, bool segments);

// Every resource in the ".rsrc" section; none when there is no such section.
std::vector<ResourceLeaf> ReadElfResources(const ByteReader& file);

// The file with its ".rsrc" section content replaced by (or set to) section. Loadable
// content and program headers stay untouched; the section data and a new section header
// table go after the existing content, and a tail left by an earlier write is dropped first.
std::string WithElfResourceSection(const std::string& image, const std::string& section);

} // namespace zz

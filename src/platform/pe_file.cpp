#include "platform/pe_file.h"

#include "platform/exe_file.h"
#include "platform/text.h"

#include <algorithm>

namespace zz {

namespace {

constexpr uint32_t kPeSignature = 0x00004550; // "PE\0\0"
constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint16_t kPe32PlusMagic = 0x20B;
constexpr uint64_t kCoffHeaderSize = 20;
constexpr uint64_t kSectionHeaderSize = 40;
constexpr uint32_t kResourceDirectoryIndex = 2;

struct PeSection {
    uint32_t virtualAddress;
    uint32_t extent; // bytes of the section that are backed by the file
    uint32_t rawPointer;
};

// Where a relative virtual address lies in the file, and how many file-backed bytes follow.
struct Mapped {
    uint64_t fileOffset;
    uint64_t available;
};

class PeSections {
public:
    explicit PeSections(std::vector<PeSection> sections) : sections_(std::move(sections)) {}

    // The section holding [rva, rva + size); empty data may sit at a section's very end.
    bool Map(uint32_t rva, uint32_t size, Mapped& result) const {
        for (const PeSection& s : sections_) {
            if (rva < s.virtualAddress)
                continue;
            const uint64_t into = rva - s.virtualAddress;
            if ((into < s.extent || (size == 0 && into == s.extent)) && size <= s.extent - into) {
                result = {uint64_t(s.rawPointer) + into, s.extent - into};
                return true;
            }
        }
        return false;
    }

private:
    std::vector<PeSection> sections_;
};

PeSections ReadSectionTable(const ByteReader& file, uint64_t at, uint16_t count) {
    const ByteReader table = file.Load(at, count * kSectionHeaderSize, "PE section table");
    std::vector<PeSection> sections;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t h = i * kSectionHeaderSize;
        const uint32_t virtualSize = table.U32(h + 8, "PE section header");
        const uint32_t rawSize = table.U32(h + 16, "PE section header");
        // Bytes past the virtual size are file padding the loader does not map; linkers
        // that leave the virtual size at zero mean the raw size.
        const uint32_t extent = virtualSize ? std::min(virtualSize, rawSize) : rawSize;
        sections.push_back({table.U32(h + 12, "PE section header"), extent,
                            table.U32(h + 20, "PE section header")});
    }
    return PeSections(std::move(sections));
}

} // namespace

std::vector<ResourceLeaf> ReadPeResources(const ByteReader& file) {
    const uint32_t peHeader = file.U32(0x3C, "DOS header");
    // An MZ file without a PE header is a DOS (or other pre-PE) program.
    if (!file.Contains(peHeader, 4) || file.U32(peHeader, "PE signature") != kPeSignature)
        throw NotExecutableError();
    const uint64_t coff = uint64_t(peHeader) + 4;
    const ByteReader coffHeader = file.Load(coff, kCoffHeaderSize, "COFF file header");
    const uint16_t sectionCount = coffHeader.U16(2, "COFF file header");
    const uint16_t optionalSize = coffHeader.U16(16, "COFF file header");
    const uint64_t optional = coff + kCoffHeaderSize;
    const ByteReader header = file.Load(optional, optionalSize, "PE optional header");

    uint64_t directoryCountAt = 0;
    const uint16_t magic = header.U16(0, "PE optional header");
    if (magic == kPe32Magic)
        directoryCountAt = 92;
    else if (magic == kPe32PlusMagic)
        directoryCountAt = 108;
    else
        throw NotExecutableError(Format("PE optional header of unknown kind 0x%X", magic));
    const uint32_t directoryCount = header.U32(directoryCountAt, "PE optional header");
    const uint64_t resourceEntry = directoryCountAt + 4 + kResourceDirectoryIndex * 8;
    if (directoryCount <= kResourceDirectoryIndex || !header.Contains(resourceEntry, 8))
        return {};
    const uint32_t resourceRva = header.U32(resourceEntry, "PE data directory");
    if (resourceRva == 0)
        return {};

    const PeSections sections = ReadSectionTable(file, optional + optionalSize, sectionCount);
    Mapped directory{};
    if (!sections.Map(resourceRva, 1, directory))
        throw ExeFormatError(Format("the resource directory at address 0x%X lies in no section "
                                    "of the file",
                                    resourceRva));
    file.Require(directory.fileOffset, directory.available, "resource section");
    const ByteReader section = file.Window(directory.fileOffset, directory.available,
                                           "resource section", "the resource section");
    auto map = [&](uint32_t address, uint32_t size) {
        Mapped data{};
        if (!sections.Map(address, size, data))
            throw ExeFormatError(Format("resource data at address 0x%X (%u bytes) lies outside "
                                        "the sections of the file",
                                        address, size));
        file.Require(data.fileOffset, size, "resource data");
        return data.fileOffset;
    };
    return ParseResourceTree(section, map);
}

} // namespace zz

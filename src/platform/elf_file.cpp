#include "platform/elf_file.h"

#include "platform/exe_file.h"
#include "platform/text.h"

#include <algorithm>

namespace zz {

namespace {

constexpr uint32_t kShtProgBits = 1;
constexpr uint32_t kShtStrTab = 3;
constexpr uint64_t kShnLoReserve = 0xFF00;
constexpr uint16_t kShnXIndex = 0xFFFF;
// Zero padding shorter than this between two pieces we wrote is taken as alignment.
constexpr uint64_t kMaxPadding = 16;

// Offsets of the ELF header and section header fields, which differ between the classes.
struct Fields {
    bool is64;
    uint64_t ehSize, shEntSize, phEntSize;
    uint64_t ePhOff, eShOff, ePhEntSize, ePhNum, eShEntSize, eShNum, eShStrNdx;
    uint64_t shFlags, shAddr, shOffset, shSize, shLink, shInfo, shAddrAlign, shEntSizeField;
    uint64_t pOffset, pFileSz;
};

constexpr Fields kElf32{false, 52, 40, 32, 28, 32, 42, 44, 46, 48, 50,
                        8,     12, 16, 20, 24, 28, 32, 36, 4,  16};
constexpr Fields kElf64{true, 64, 64, 56, 32, 40, 54, 56, 58, 60, 62,
                        8,    16, 24, 32, 40, 44, 48, 56, 8,  32};

uint64_t Word(const ByteReader& r, const Fields& f, uint64_t at, std::string_view what) {
    return f.is64 ? r.U64(at, what) : r.U32(at, what);
}

void PutWord(std::string& out, const Fields& f, uint64_t at, uint64_t value) {
    if (f.is64)
        PutU64(out, at, value);
    else
        PutU32(out, at, uint32_t(value));
}

const Fields& FieldsOf(const ByteReader& file) {
    const ByteReader ident = file.Load(0, 16, "ELF identification");
    const uint8_t elfClass = ident.U8(4, "ELF identification");
    const uint8_t encoding = ident.U8(5, "ELF identification");
    if (elfClass != 1 && elfClass != 2)
        throw NotExecutableError(Format("ELF file of unknown class %u", elfClass));
    if (encoding == 2)
        throw NotExecutableError("big-endian ELF files are not supported");
    if (encoding != 1)
        throw NotExecutableError(Format("ELF file of unknown data encoding %u", encoding));
    return elfClass == 2 ? kElf64 : kElf32;
}

void ReadSections(const ByteReader& file, const Fields& f, const ByteReader& header,
                  ElfLayout& layout) {
    layout.sectionHeadersOffset = Word(header, f, f.eShOff, "ELF header");
    if (layout.sectionHeadersOffset == 0)
        return;
    layout.sectionHeaderSize = header.U16(f.eShEntSize, "ELF header");
    if (layout.sectionHeaderSize < f.shEntSize)
        throw ExeFormatError(Format("the section headers are %llu bytes long, too short",
                                    (unsigned long long)layout.sectionHeaderSize));
    const uint64_t entry = layout.sectionHeaderSize;
    uint64_t count = header.U16(f.eShNum, "ELF header");
    uint64_t nameTable = header.U16(f.eShStrNdx, "ELF header");
    // Files with many sections keep the real count and name table index in section 0.
    if (count == 0 || nameTable == kShnXIndex) {
        const ByteReader first = file.Load(layout.sectionHeadersOffset, entry, "section header");
        if (count == 0)
            count = Word(first, f, f.shSize, "section header");
        if (nameTable == kShnXIndex)
            nameTable = first.U32(f.shLink, "section header");
    }
    if (count > file.Size() / entry)
        throw ExeFormatError(Format("the section header table (%llu entries) lies past the end "
                                    "of the file",
                                    (unsigned long long)count));
    const ByteReader table =
        file.Load(layout.sectionHeadersOffset, count * entry, "section header table");
    for (uint64_t i = 0; i < count; ++i) {
        const ByteReader h = table.Load(i * entry, entry, "section header");
        ElfSection section;
        section.header = h.Bytes(0, entry, "section header");
        section.nameOffset = h.U32(0, "section header");
        section.type = h.U32(4, "section header");
        section.offset = Word(h, f, f.shOffset, "section header");
        section.size = Word(h, f, f.shSize, "section header");
        layout.sections.push_back(std::move(section));
    }
    if (count > 0 && nameTable >= count)
        throw ExeFormatError(Format("the section name table index %llu is out of range",
                                    (unsigned long long)nameTable));
    layout.nameTableIndex = uint32_t(count > 0 ? nameTable : 0);
}

void FindResourceSection(const ByteReader& file, ElfLayout& layout) {
    if (layout.nameTableIndex == 0)
        return;
    const ElfSection& names = layout.sections[layout.nameTableIndex];
    if (!names.HasFileContent())
        return;
    const ByteReader table =
        file.Window(names.offset, names.size, "section name table", "the section name table");
    const std::string wanted(kElfResourceSection, sizeof kElfResourceSection);
    for (size_t i = 1; i < layout.sections.size(); ++i) {
        const uint32_t at = layout.sections[i].nameOffset;
        if (table.Contains(at, wanted.size()) &&
            table.Bytes(at, wanted.size(), "section name") == wanted) {
            layout.resourceIndex = int(i);
            return;
        }
    }
}

} // namespace

ElfLayout ReadElfLayout(const ByteReader& file, bool segments) {
    const Fields& f = FieldsOf(file);
    const ByteReader header = file.Load(0, f.ehSize, "ELF header");
    ElfLayout layout;
    layout.is64 = f.is64;
    layout.headerSize = f.ehSize;
    if (segments) {
        const uint64_t offset = Word(header, f, f.ePhOff, "ELF header");
        const uint64_t entry = header.U16(f.ePhEntSize, "ELF header");
        const uint64_t count = header.U16(f.ePhNum, "ELF header");
        if (count > 0) {
            if (entry < f.phEntSize)
                throw ExeFormatError("the program headers are too short");
            const ByteReader table = file.Load(offset, count * entry, "program header table");
            layout.programHeadersEnd = offset + count * entry;
            for (uint64_t i = 0; i < count; ++i) {
                const uint64_t start = Word(table, f, i * entry + f.pOffset, "program header");
                const uint64_t size = Word(table, f, i * entry + f.pFileSz, "program header");
                file.Require(start, size, "segment");
                layout.segments.emplace_back(start, start + size);
            }
        }
    }
    ReadSections(file, f, header, layout);
    FindResourceSection(file, layout);
    return layout;
}

std::vector<ResourceLeaf> ReadElfResources(const ByteReader& file) {
    const ElfLayout layout = ReadElfLayout(file, false);
    if (layout.resourceIndex < 0)
        return {};
    const ElfSection& s = layout.sections[size_t(layout.resourceIndex)];
    if (!s.HasFileContent())
        throw ExeFormatError("the .rsrc section has no content in the file");
    const ByteReader section = file.Window(s.offset, s.size, ".rsrc section", "the .rsrc section");
    auto map = [&](uint32_t address, uint32_t size) {
        section.Require(address, size, "resource data");
        return section.FileOffset(address);
    };
    return ParseResourceTree(section, map);
}

std::string WithElfResourceSection(const std::string& image, const std::string& section) {
    const ByteReader file(image, 0, "the file");
    const Fields& f = FieldsOf(file);
    const ElfLayout layout = ReadElfLayout(file, true);
    std::vector<ElfSection> sections = layout.sections;
    const bool renameTable = layout.resourceIndex < 0 && layout.nameTableIndex != 0;

    // Everything the file needs stays in place; what we replace may be dropped when it
    // forms the file's tail, so that repeated writes do not grow the file.
    uint64_t keep = std::max(layout.headerSize, layout.programHeadersEnd);
    for (const auto& segment : layout.segments)
        keep = std::max(keep, segment.second);
    std::vector<std::pair<uint64_t, uint64_t>> replaced;
    for (size_t i = 0; i < sections.size(); ++i) {
        const ElfSection& s = sections[i];
        if (!s.HasFileContent())
            continue;
        file.Require(s.offset, s.size, "section");
        if (int(i) == layout.resourceIndex || (renameTable && i == layout.nameTableIndex))
            replaced.emplace_back(s.offset, s.offset + s.size);
        else
            keep = std::max(keep, s.offset + s.size);
    }
    if (!sections.empty())
        replaced.emplace_back(layout.sectionHeadersOffset,
                              layout.sectionHeadersOffset +
                                  sections.size() * layout.sectionHeaderSize);
    uint64_t cut = image.size();
    for (bool found = true; found;) {
        found = false;
        for (const auto& [start, end] : replaced)
            if (start < cut && end <= cut && cut - end < kMaxPadding &&
                image.find_first_not_of('\0', end) >= cut) {
                cut = start;
                found = true;
            }
    }
    std::string out = image.substr(0, size_t(std::max(cut, keep)));

    const uint64_t entry = sections.empty() ? f.shEntSize : layout.sectionHeaderSize;
    const std::string blank(entry, '\0');
    if (sections.empty())
        sections.push_back(ElfSection{blank});
    uint32_t nameTable = layout.nameTableIndex;
    uint32_t resourceName = 0;
    auto placeNameTable = [&](ElfSection& table, const std::string& names) {
        PutWord(table.header, f, f.shOffset, out.size());
        PutWord(table.header, f, f.shSize, names.size());
        out += names;
    };
    if (layout.resourceIndex >= 0) {
        resourceName = sections[size_t(layout.resourceIndex)].nameOffset;
    } else if (nameTable == 0) {
        const std::string names(std::string_view("\0.shstrtab\0.rsrc\0", 17));
        ElfSection table{blank};
        PutU32(table.header, 0, 1);
        PutU32(table.header, 4, kShtStrTab);
        PutWord(table.header, f, f.shAddrAlign, 1);
        placeNameTable(table, names);
        sections.push_back(std::move(table));
        nameTable = uint32_t(sections.size() - 1);
        resourceName = 11;
    } else {
        ElfSection& table = sections[nameTable];
        if (!table.HasFileContent())
            throw ExeFormatError("the section name table has no content in the file");
        std::string names = image.substr(size_t(table.offset), size_t(table.size));
        resourceName = uint32_t(names.size());
        names.append(kElfResourceSection, sizeof kElfResourceSection);
        placeNameTable(table, names);
    }

    PadTo(out, 4);
    ElfSection resource{layout.resourceIndex >= 0 ? sections[size_t(layout.resourceIndex)].header
                                                  : blank};
    PutU32(resource.header, 0, resourceName);
    PutU32(resource.header, 4, kShtProgBits);
    PutWord(resource.header, f, f.shFlags, 0);
    PutWord(resource.header, f, f.shAddr, 0);
    PutWord(resource.header, f, f.shOffset, out.size());
    PutWord(resource.header, f, f.shSize, section.size());
    PutU32(resource.header, f.shLink, 0);
    PutU32(resource.header, f.shInfo, 0);
    PutWord(resource.header, f, f.shAddrAlign, 4);
    PutWord(resource.header, f, f.shEntSizeField, 0);
    if (layout.resourceIndex >= 0)
        sections[size_t(layout.resourceIndex)] = std::move(resource);
    else
        sections.push_back(std::move(resource));
    out += section;

    PadTo(out, f.is64 ? 8 : 4);
    const uint64_t count = sections.size();
    // Counts and indexes past the reserved range move into section 0, as ELF prescribes.
    std::string& first = sections[0].header;
    PutWord(first, f, f.shSize, count >= kShnLoReserve ? count : 0);
    PutU32(first, f.shLink, nameTable >= kShnLoReserve ? nameTable : 0);
    const uint64_t headersOffset = out.size();
    for (const ElfSection& s : sections)
        out += s.header;
    if (!f.is64 && out.size() > 0xFFFFFFFFu)
        throw Exception("The file would grow past 4 GB");
    PutWord(out, f, f.eShOff, headersOffset);
    PutU16(out, f.eShEntSize, uint16_t(entry));
    PutU16(out, f.eShNum, uint16_t(count >= kShnLoReserve ? 0 : count));
    PutU16(out, f.eShStrNdx, uint16_t(nameTable >= kShnLoReserve ? kShnXIndex : nameTable));
    return out;
}

} // namespace zz

#include "platform/resource_tree.h"

#include "platform/text.h"
#include "platform/utf16.h"

#include <algorithm>
#include <map>

namespace zz {

namespace {

constexpr uint32_t kHighBit = 0x80000000u;
constexpr uint64_t kDirectoryHeaderSize = 16;
constexpr uint64_t kEntrySize = 8;
constexpr uint64_t kDataEntrySize = 16;
// Hostile directories can make many leaves share long names; these bounds keep the parsed
// result far above any real file and far below what would exhaust memory.
constexpr size_t kMaxLeaves = size_t(1) << 20;
constexpr uint64_t kMaxNameUnits = uint64_t(1) << 24;

char16_t UpperUnit(char16_t unit) {
    if (unit < 0x80)
        return char16_t(AsciiUpper(char(unit)));
    return Utf16UpperUnit(unit);
}

const char* LevelName(int level) {
    static const char* const names[] = {"type", "name", "language"};
    return names[level];
}

class TreeParser {
public:
    TreeParser(const ByteReader& section, const ResourceAddressMap& map)
        : section_(section), map_(map) {}

    std::vector<ResourceLeaf> Parse() {
        if (section_.Size() > 0xFFFFFFFFu)
            throw ExeFormatError("the resource section is larger than 4 GB");
        Directory(0, 0, {}, {});
        return std::move(leaves_);
    }

private:
    // Claims [start, end) for a directory table; tables never share bytes, which also stops
    // loops and bounds the work by the section's size.
    void Claim(uint64_t start, uint64_t end) {
        auto next = tables_.lower_bound(start);
        if (next != tables_.end() && next->first == start)
            throw ExeFormatError(Format("the resource directory at offset %llu is reached twice "
                                        "(a loop in the directory)",
                                        (unsigned long long)start));
        const bool overlapsNext = next != tables_.end() && next->first < end;
        const bool overlapsPrevious = next != tables_.begin() && std::prev(next)->second > start;
        if (overlapsNext || overlapsPrevious)
            throw ExeFormatError(
                Format("the resource directory at offset %llu overlaps another directory",
                       (unsigned long long)start));
        tables_.emplace(start, end);
    }

    ResourceKey Key(uint32_t field, int level) {
        if (!(field & kHighBit))
            return ResourceKey::Id(uint16_t(field & 0xFFFF));
        if (level == 2)
            throw ExeFormatError("a language entry of the resource directory has a name");
        const uint64_t at = field & ~kHighBit;
        const uint16_t length = section_.U16(at, "resource name");
        nameUnits_ += length;
        if (nameUnits_ > kMaxNameUnits)
            throw ExeFormatError("the resource names are too long in total");
        const ByteReader text = section_.Load(at + 2, uint64_t(length) * 2, "resource name");
        std::u16string name(length, u'\0');
        for (uint16_t i = 0; i < length; ++i)
            name[i] = char16_t(text.U16(uint64_t(i) * 2, "resource name"));
        return ResourceKey::Named(std::move(name));
    }

    void Directory(uint64_t at, int level, const ResourceKey& type, const ResourceKey& name) {
        const ByteReader header = section_.Load(at, kDirectoryHeaderSize, "resource directory");
        const uint64_t count =
            uint64_t(header.U16(12, "resource directory")) + header.U16(14, "resource directory");
        const uint64_t size = kDirectoryHeaderSize + count * kEntrySize;
        section_.Require(at, size, "resource directory");
        Claim(at, at + size);
        const ByteReader entries =
            section_.Load(at + kDirectoryHeaderSize, count * kEntrySize, "resource directory");
        for (uint64_t i = 0; i < count; ++i) {
            const uint32_t keyField = entries.U32(i * kEntrySize, "resource directory entry");
            const uint32_t dataField = entries.U32(i * kEntrySize + 4, "resource directory entry");
            ResourceKey key = Key(keyField, level);
            const bool isDirectory = (dataField & kHighBit) != 0;
            if (isDirectory && level == 2)
                throw ExeFormatError("the resource directory is nested deeper than type, name "
                                     "and language");
            if (!isDirectory && level < 2)
                throw ExeFormatError(Format("the resource directory has a data entry at the %s "
                                            "level",
                                            LevelName(level)));
            if (level == 0)
                Directory(dataField & ~kHighBit, 1, key, {});
            else if (level == 1)
                Directory(dataField & ~kHighBit, 2, type, key);
            else
                Leaf(dataField, type, name, key.id);
        }
    }

    void Leaf(uint64_t at, const ResourceKey& type, const ResourceKey& name, uint16_t language) {
        if (leaves_.size() >= kMaxLeaves)
            throw ExeFormatError("the resource directory holds too many resources");
        nameUnits_ += type.name.size() + name.name.size();
        if (nameUnits_ > kMaxNameUnits)
            throw ExeFormatError("the resource names are too long in total");
        const ByteReader entry = section_.Load(at, kDataEntrySize, "resource data entry");
        ResourceLeaf leaf{type, name, language};
        const uint32_t address = entry.U32(0, "resource data entry");
        leaf.size = entry.U32(4, "resource data entry");
        leaf.codePage = entry.U32(8, "resource data entry");
        leaf.fileOffset = map_(address, leaf.size);
        leaves_.push_back(std::move(leaf));
    }

    const ByteReader& section_;
    const ResourceAddressMap& map_;
    std::map<uint64_t, uint64_t> tables_;
    std::vector<ResourceLeaf> leaves_;
    uint64_t nameUnits_ = 0;
};

struct NameNode {
    const ResourceKey* key;
    std::vector<const ResourceItem*> languages;
};

struct TypeNode {
    const ResourceKey* key;
    std::vector<NameNode> names;
};

void AppendDirectoryHeader(std::string& out, const std::vector<const ResourceKey*>& keys) {
    const auto named =
        std::count_if(keys.begin(), keys.end(), [](const ResourceKey* key) { return key->isName; });
    if (size_t(named) > 0xFFFF || keys.size() - size_t(named) > 0xFFFF)
        throw Exception("Too many resources for one resource directory");
    out.append(12, '\0'); // characteristics, time stamp, version
    AppendU16(out, uint16_t(named));
    AppendU16(out, uint16_t(keys.size() - size_t(named)));
}

} // namespace

ResourceKey ResourceKey::From(const ResourceName& name) {
    if (name.IsId())
        return Id(name.Id());
    std::u16string text;
    for (char c : name.Name())
        text += UpperUnit(char16_t(CodePointFromCp1252(static_cast<unsigned char>(c))));
    return Named(std::move(text));
}

int CompareResourceKeys(const ResourceKey& a, const ResourceKey& b) {
    if (a.isName != b.isName)
        return a.isName ? -1 : 1;
    if (!a.isName)
        return a.id == b.id ? 0 : (a.id < b.id ? -1 : 1);
    const size_t n = std::min(a.name.size(), b.name.size());
    for (size_t i = 0; i < n; ++i) {
        const char16_t x = UpperUnit(a.name[i]);
        const char16_t y = UpperUnit(b.name[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.name.size() == b.name.size() ? 0 : (a.name.size() < b.name.size() ? -1 : 1);
}

std::vector<ResourceLeaf> ParseResourceTree(const ByteReader& section,
                                            const ResourceAddressMap& addressToFileOffset) {
    return TreeParser(section, addressToFileOffset).Parse();
}

const ResourceLeaf* FindResourceLeaf(const std::vector<ResourceLeaf>& leaves,
                                     const ResourceKey& type, const ResourceKey& name) {
    for (const ResourceLeaf& leaf : leaves)
        if (CompareResourceKeys(leaf.type, type) == 0 && CompareResourceKeys(leaf.name, name) == 0)
            return &leaf;
    return nullptr;
}

std::string SerializeResourceTree(std::vector<ResourceItem> items) {
    std::stable_sort(items.begin(), items.end(), [](const ResourceItem& a, const ResourceItem& b) {
        if (const int c = CompareResourceKeys(a.type, b.type))
            return c < 0;
        if (const int c = CompareResourceKeys(a.name, b.name))
            return c < 0;
        return a.language < b.language;
    });
    std::vector<TypeNode> types;
    for (const ResourceItem& item : items) {
        if (types.empty() || CompareResourceKeys(*types.back().key, item.type) != 0)
            types.push_back({&item.type, {}});
        auto& names = types.back().names;
        if (names.empty() || CompareResourceKeys(*names.back().key, item.name) != 0)
            names.push_back({&item.name, {}});
        auto& languages = names.back().languages;
        if (languages.empty() || languages.back()->language != item.language)
            languages.push_back(&item);
    }

    // Layout: every directory table (types, then names, then languages), the name strings,
    // the data entries, then the data, each piece aligned as resource compilers align it.
    uint64_t offset = kDirectoryHeaderSize + types.size() * kEntrySize;
    std::vector<uint64_t> nameDirectories;
    for (const TypeNode& type : types) {
        nameDirectories.push_back(offset);
        offset += kDirectoryHeaderSize + type.names.size() * kEntrySize;
    }
    std::vector<uint64_t> languageDirectories;
    for (const TypeNode& type : types)
        for (const NameNode& name : type.names) {
            languageDirectories.push_back(offset);
            offset += kDirectoryHeaderSize + name.languages.size() * kEntrySize;
        }
    std::map<const ResourceKey*, uint64_t> strings;
    auto placeString = [&](const ResourceKey* key) {
        if (key->isName) {
            if (key->name.size() > 0xFFFF)
                throw Exception("A resource name is longer than 65535 characters");
            strings[key] = offset;
            offset += 2 + key->name.size() * 2;
        }
    };
    for (const TypeNode& type : types)
        placeString(type.key);
    for (const TypeNode& type : types)
        for (const NameNode& name : type.names)
            placeString(name.key);
    offset = (offset + 3) & ~uint64_t(3);
    const uint64_t dataEntries = offset;
    if (dataEntries >= kHighBit)
        throw Exception("The resource directory does not fit in 2 GB");

    std::string out;
    auto keyField = [&](const ResourceKey* key) {
        return key->isName ? uint32_t(kHighBit | strings.at(key)) : uint32_t(key->id);
    };
    std::vector<const ResourceKey*> keys;
    for (const TypeNode& type : types)
        keys.push_back(type.key);
    AppendDirectoryHeader(out, keys);
    for (size_t t = 0; t < types.size(); ++t) {
        AppendU32(out, keyField(types[t].key));
        AppendU32(out, uint32_t(kHighBit | nameDirectories[t]));
    }
    size_t languageDirectory = 0;
    for (const TypeNode& type : types) {
        keys.clear();
        for (const NameNode& name : type.names)
            keys.push_back(name.key);
        AppendDirectoryHeader(out, keys);
        for (const NameNode& name : type.names) {
            AppendU32(out, keyField(name.key));
            AppendU32(out, uint32_t(kHighBit | languageDirectories[languageDirectory++]));
        }
    }
    uint64_t dataEntry = dataEntries;
    for (const TypeNode& type : types)
        for (const NameNode& name : type.names) {
            if (name.languages.size() > 0xFFFF)
                throw Exception("Too many resources for one resource directory");
            out.append(12, '\0');
            AppendU16(out, 0);
            AppendU16(out, uint16_t(name.languages.size()));
            for (const ResourceItem* item : name.languages) {
                AppendU32(out, item->language);
                AppendU32(out, uint32_t(dataEntry));
                dataEntry += kDataEntrySize;
            }
        }
    auto appendString = [&](const ResourceKey* key) {
        if (!key->isName)
            return;
        AppendU16(out, uint16_t(key->name.size()));
        for (char16_t unit : key->name)
            AppendU16(out, uint16_t(unit));
    };
    for (const TypeNode& type : types)
        appendString(type.key);
    for (const TypeNode& type : types)
        for (const NameNode& name : type.names)
            appendString(name.key);
    PadTo(out, 4);

    // Data addresses follow the data entries, each block aligned to 8 bytes.
    uint64_t data = dataEntry;
    for (const TypeNode& type : types)
        for (const NameNode& name : type.names)
            for (const ResourceItem* item : name.languages) {
                data = (data + 7) & ~uint64_t(7);
                if (data + item->data.size() > 0xFFFFFFFFu)
                    throw Exception("The resources do not fit in 4 GB");
                AppendU32(out, uint32_t(data));
                AppendU32(out, uint32_t(item->data.size()));
                AppendU32(out, item->codePage);
                AppendU32(out, 0);
                data += item->data.size();
            }
    for (const TypeNode& type : types)
        for (const NameNode& name : type.names)
            for (const ResourceItem* item : name.languages) {
                PadTo(out, 8);
                out += item->data;
            }
    return out;
}

} // namespace zz

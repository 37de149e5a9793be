#include "exe_test_support.h"
#include "platform/byte_reader.h"
#include "platform/error.h"
#include "platform/exe_resources.h"
#include "platform/resource_tree.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace zz {
namespace {

using testing::Cut;
using testing::Damage;
using testing::Fixture;
using testing::Put16;
using testing::Put32;
using testing::Put64;
using testing::Put8;
using testing::Quote;
using testing::ReadResource;
using testing::TempDir;

bool HaveBinutils() {
    return !testing::FindTool({"readelf"}).empty() && !testing::FindTool({"objcopy"}).empty();
}

// The tokens of readelf's line for the .rsrc section after the name: type, address, offset,
// size, entry size, [flags,] link, info, alignment.
std::vector<std::string> ReadelfRsrcLine(const std::string& path, std::string& all) {
    all = testing::Output("readelf -SW " + Quote(path) + " 2>&1");
    std::istringstream lines(all);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find(" .rsrc ");
        if (at == std::string::npos)
            continue;
        std::istringstream words(line.substr(at + 7));
        std::vector<std::string> tokens;
        for (std::string w; words >> w;)
            tokens.push_back(w);
        return tokens;
    }
    return {};
}

// .rsrc as readelf and objcopy see it: a PROGBITS section without flags; returns its bytes.
std::string CheckedRsrcSection(const std::string& path, const TempDir& dir) {
    std::string all;
    const std::vector<std::string> tokens = ReadelfRsrcLine(path, all);
    EXPECT_EQ(all.find("Warning"), std::string::npos) << all;
    EXPECT_EQ(all.find("Error"), std::string::npos) << all;
    EXPECT_EQ(tokens.size(), 8u) << "no .rsrc line, or flags set:\n" << all;
    if (tokens.empty())
        return {};
    EXPECT_EQ(tokens[0], "PROGBITS");
    const std::string dump = dir / "dump.bin";
    std::remove(dump.c_str());
    EXPECT_EQ(testing::Run("objcopy --dump-section .rsrc=" + Quote(dump) + " " + Quote(path) + " " +
                           Quote(dir / "scratch") + " 2>/dev/null"),
              0);
    return testing::ReadBytes(dump);
}

std::string MakeRsrc(const std::string& document, const TempDir& dir) {
    testing::WriteBytes(dir / "doc.xml", document);
    EXPECT_EQ(testing::Run("python3 " + Quote(testing::SourceRoot() + "/scripts/make_rsrc.py") +
                           " " + Quote(dir / "doc.xml") + " " + Quote(dir / "made.rsrc")),
              0);
    return dir / "made.rsrc";
}

// A copy of a small program installed everywhere, to patch.
std::string CopyOfTrue(const TempDir& dir, const std::string& name) {
    const std::string path = dir / name;
    testing::WriteExecutable(path, testing::ReadBytes("/bin/true"));
    return path;
}

TEST(ElfResources, FixturesGiveTheDocument) {
    const std::string document = testing::ReadBytes(Fixture("document.xml"));
    for (const char* file : {"elf64_rsrc", "elf32_rsrc"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(ResourceExists(Fixture(file), kRtRcData, "XML"));
        EXPECT_EQ(testing::Inflate(ReadResource(Fixture(file), kRtRcData, "XML")), document);
    }
    EXPECT_FALSE(ResourceExists(Fixture("elf64_plain"), kRtRcData, "XML"));
    try {
        OpenResource(Fixture("elf64_plain"), kRtRcData, "XML");
        ADD_FAILURE() << "opened";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Resource XML not found");
    }
}

TEST(ElfResources, SectionAddedByObjcopyGivesTheDocument) {
    if (!HaveBinutils() || testing::FindTool({"python3"}).empty())
        GTEST_SKIP() << "binutils or python3 not found";
    for (const std::string& document :
         {testing::ReadBytes(Fixture("document.xml")), std::string(), std::string(70000, 'x')}) {
        SCOPED_TRACE(document.size());
        TempDir dir;
        const std::string base = CopyOfTrue(dir, "base");
        const std::string patched = dir / "patched";
        ASSERT_EQ(testing::Run("objcopy --add-section .rsrc=" + Quote(MakeRsrc(document, dir)) +
                               " " + Quote(base) + " " + Quote(patched)),
                  0);
        CheckedRsrcSection(patched, dir);
        EXPECT_TRUE(ResourceExists(patched, kRtRcData, "XML"));
        const std::string data = ReadResource(patched, kRtRcData, "XML");
        EXPECT_EQ(data.empty(), document.empty());
        EXPECT_EQ(testing::Inflate(data), document);
    }
}

// readelf's listing of the program headers, without the section mapping that follows.
std::string ProgramHeaders(const std::string& path) {
    const std::string all = testing::Output("readelf -lW " + Quote(path) + " 2>&1");
    const std::string headers = all.substr(0, all.find("Section to Segment mapping"));
    return headers.substr(0, headers.find_last_not_of(" \n") + 1);
}

struct Base {
    const char* label;
    // Makes the file to patch in dir; returns its path.
    std::function<std::string(const TempDir&)> make;
    std::vector<ResourceItem> resources; // already in the file
};

std::vector<ResourceItem> FixtureResources() {
    return {{ResourceKey::Id(kRtRcData), ResourceKey::Named(u"XML"), kLangNeutralSysDefault, 0,
             testing::Compress(testing::ReadBytes(Fixture("document.xml")))}};
}

std::vector<ResourceItem> SeveralResources() {
    return {{ResourceKey::Id(3), ResourceKey::Id(1), 0x0409, 0, "icon"},
            {ResourceKey::Named(u"CUSTOM"), ResourceKey::Id(7), 0, 1252, "custom"},
            {ResourceKey::Id(kRtRcData), ResourceKey::Named(u"XML"), 0x0409, 0, "english"},
            {ResourceKey::Id(kRtRcData), ResourceKey::Named(u"XML"), kLangNeutralSysDefault, 0,
             "old payload"}};
}

std::string CopyFixture(const TempDir& dir, const char* name) {
    const std::string path = dir / name;
    testing::WriteExecutable(path, testing::ReadBytes(Fixture(name)));
    return path;
}

TEST(ElfResources, UpdateKeepsTheFileValidRunnableAndBounded) {
    if (!HaveBinutils())
        GTEST_SKIP() << "binutils not found";
    const Base bases[] = {
        {"copy of /bin/true", [](const TempDir& d) { return CopyOfTrue(d, "true"); }, {}},
        {"objcopy-made resources",
         [](const TempDir& d) {
             const std::string base = CopyOfTrue(d, "base");
             testing::WriteBytes(d / "several.rsrc", SerializeResourceTree(SeveralResources()));
             const std::string out = d / "several";
             EXPECT_EQ(testing::Run("objcopy --add-section .rsrc=" + Quote(d / "several.rsrc") +
                                    " " + Quote(base) + " " + Quote(out)),
                       0);
             return out;
         },
         SeveralResources()},
        {"64-bit without section headers",
         [](const TempDir& d) { return CopyFixture(d, "elf64_plain"); },
         {}},
        {"64-bit with .rsrc", [](const TempDir& d) { return CopyFixture(d, "elf64_rsrc"); },
         FixtureResources()},
        {"32-bit with .rsrc", [](const TempDir& d) { return CopyFixture(d, "elf32_rsrc"); },
         FixtureResources()},
    };
    const std::string document = testing::Compress(testing::ReadBytes(Fixture("document.xml")));
    // The last write repeats the first: a file whose writes piled up would have grown.
    const std::string payloads[] = {document, testing::Compress(std::string(5000, 'a') + "b"),
                                    std::string(), document};
    for (const Base& base : bases) {
        SCOPED_TRACE(base.label);
        TempDir dir;
        const std::string path = base.make(dir);
        const bool runs = testing::Run(Quote(path)) == 0;
        const std::string segments = ProgramHeaders(path);
        std::vector<uint64_t> sizes;
        for (const std::string& payload : payloads) {
            SCOPED_TRACE(payload.size());
            StringStream data(payload);
            data.Seek(payload.size()); // the whole stream is stored, wherever its position
            UpdateResourceFromStream(path, kRtRcData, "XML", data);
            sizes.push_back(std::filesystem::file_size(path));

            std::vector<ResourceItem> expected;
            for (const ResourceItem& item : base.resources)
                if (item.language != kLangNeutralSysDefault)
                    expected.push_back(item);
            expected.push_back({ResourceKey::Id(kRtRcData), ResourceKey::Named(u"XML"),
                                kLangNeutralSysDefault, 0, payload});
            EXPECT_EQ(CheckedRsrcSection(path, dir), SerializeResourceTree(expected));
            // Reading takes the first language: ours unless another one sorts before it.
            const ResourceItem* first = nullptr;
            for (const ResourceItem& item : expected)
                if (item.name.name == u"XML" && (!first || item.language < first->language))
                    first = &item;
            EXPECT_EQ(ReadResource(path, kRtRcData, "XML"), first->data);
            EXPECT_EQ(ProgramHeaders(path), segments);
            EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0755));
            if (runs) {
                EXPECT_EQ(testing::Run(Quote(path)), 0);
            }
        }
        EXPECT_EQ(sizes.back(), sizes.front());
    }
}

uint64_t Get64(const std::string& b, size_t at) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | uint8_t(b[at + size_t(i)]);
    return v;
}

TEST(ElfResources, DamagedFilesGiveAClearErrorNamingTheDamage) {
    const std::string original = testing::ReadBytes(Fixture("elf64_rsrc"));
    const size_t sections = size_t(Get64(original, 40));
    const size_t names = sections + 64, rsrc = sections + 128; // .shstrtab, .rsrc headers
    const size_t content = size_t(Get64(original, rsrc + 24));
    const struct {
        const char* label;
        Damage damage;
        const char* message;
        bool unsupported = false;
    } cases[] = {
        {"identification cut", Cut(10), "ELF identification (offset 0, 16 bytes)"},
        {"header cut", Cut(40), "ELF header (offset 0, 64 bytes)"},
        {"section headers cut", Cut(sections + 100), "section header table (offset"},
        {"unknown class", Put8(4, 3), "ELF file of unknown class 3", true},
        {"big-endian", Put8(5, 2), "big-endian ELF files are not supported", true},
        {"short section headers", Put16(58, 20), "the section headers are 20 bytes long"},
        {"section headers past the end", Put64(40, 0x7FFFFFFF),
         "section header table (offset 2147483647"},
        {"huge section count", Put16(60, 0xFF00),
         "the section header table (65280 entries) lies past the end"},
        {"huge extended section count",
         [](std::string& b) {
             PutU16(b, 60, 0);
             PutU64(b, size_t(Get64(b, 40)) + 32, uint64_t(1) << 40);
         },
         "the section header table (1099511627776 entries)"},
        {"name table index out of range", Put16(62, 7),
         "the section name table index 7 is out of range"},
        {"name table past the end", Put64(names + 24, 0x10000), "section name table (offset 65536"},
        {"resources past the end", Put64(rsrc + 24, 0x10000), ".rsrc section (offset 65536"},
        {"resources longer than the file", Put64(rsrc + 32, 0x100000),
         ".rsrc section (offset 148, 1048576 bytes)"},
        {"resources without content", Put32(rsrc + 4, 8),
         "the .rsrc section has no content in the file"},
        {"empty resources", Put64(rsrc + 32, 0),
         "resource directory (offset 0, 16 bytes) lies past the end of the .rsrc section"},
        {"loop in the directory", Put32(content + 44, 0x80000000), "reached twice (a loop"},
    };
    TempDir dir;
    const std::string path = dir / "damaged";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string bytes = original;
        c.damage(bytes);
        testing::WriteBytes(path, bytes);
        EXPECT_FALSE(ResourceExists(path, kRtRcData, "XML"));
        const std::string prefix =
            "\"" + path + "\" is " +
            (c.unsupported ? "not a supported executable file: " : "a damaged executable file: ");
        try {
            OpenResource(path, kRtRcData, "XML");
            ADD_FAILURE() << "damage not detected";
        } catch (const Exception& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.substr(0, prefix.size()), prefix) << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
        // The writer refuses the same file and leaves it as it was.
        StringStream data("payload");
        try {
            UpdateResourceFromStream(path, kRtRcData, "XML", data);
            ADD_FAILURE() << "updated";
        } catch (const Exception& e) {
            const std::string message = e.what();
            EXPECT_EQ(
                message.rfind("An error occurred while updating resource in " + path + " : ", 0),
                0u)
                << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
        EXPECT_EQ(testing::ReadBytes(path), bytes);
    }
}

TEST(ElfResources, SectionsWithoutANameTableGetOne) {
    // Without a name table no section is called ".rsrc", whatever its name offset says;
    // after the write only the new section is.
    std::string bytes = testing::ReadBytes(Fixture("elf64_rsrc"));
    PutU16(bytes, 62, 0); // e_shstrndx: no name table
    TempDir dir;
    const std::string path = dir / "program";
    testing::WriteExecutable(path, bytes);
    EXPECT_FALSE(ResourceExists(path, kRtRcData, "XML"));
    StringStream data("payload");
    UpdateResourceFromStream(path, kRtRcData, "XML", data);
    EXPECT_EQ(ReadRest(*OpenResource(path, kRtRcData, "XML")), "payload");
    if (HaveBinutils()) {
        EXPECT_EQ(CheckedRsrcSection(path, dir),
                  SerializeResourceTree({{ResourceKey::Id(kRtRcData), ResourceKey::Named(u"XML"),
                                          kLangNeutralSysDefault, 0, "payload"}}));
    }
    EXPECT_EQ(testing::Run(Quote(path)), 0);
}

TEST(ElfResources, WriterRefusesSegmentsOutsideTheFile) {
    std::string bytes = testing::ReadBytes(Fixture("elf64_plain"));
    PutU64(bytes, 64 + 32, 0x100000); // p_filesz of the only segment
    TempDir dir;
    const std::string path = dir / "program";
    testing::WriteExecutable(path, bytes);
    StringStream data("payload");
    try {
        UpdateResourceFromStream(path, kRtRcData, "XML", data);
        ADD_FAILURE() << "updated";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()),
                  "An error occurred while updating resource in " + path +
                      " : damaged executable file: segment (offset 0, 1048576 bytes) lies past "
                      "the end of the file");
    }
}

} // namespace
} // namespace zz

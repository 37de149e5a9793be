#include "platform/resource_tree.h"

#include "exe_test_support.h"
#include "platform/byte_reader.h"

#include <gtest/gtest.h>

namespace zz {
namespace {

using testing::TempDir;

std::vector<ResourceLeaf> Parse(const std::string& bytes) {
    const ByteReader section(bytes, 0, "the section");
    return ParseResourceTree(section, [&](uint32_t address, uint32_t size) {
        section.Require(address, size, "resource data");
        return section.FileOffset(address);
    });
}

std::string DataOf(const std::string& bytes, const ResourceLeaf& leaf) {
    return bytes.substr(size_t(leaf.fileOffset), leaf.size);
}

TEST(ResourceTree, KeysSortAsWindowsSortsThem) {
    const struct {
        ResourceKey a, b;
        int expected;
    } cases[] = {
        {ResourceKey::Named(u"ZZZ"), ResourceKey::Id(1), -1},
        {ResourceKey::Id(2), ResourceKey::Id(10), -1},
        {ResourceKey::Id(10), ResourceKey::Id(10), 0},
        {ResourceKey::Named(u"xml"), ResourceKey::Named(u"XML"), 0},
        {ResourceKey::Named(u"XM"), ResourceKey::Named(u"XML"), -1},
        {ResourceKey::Named(u"ABC"), ResourceKey::Named(u"abd"), -1},
        {ResourceKey::Named(u"\u00e9"), ResourceKey::Named(u"\u00c9"), 0},
        // '_' lies between the upper- and lower-case letters: names compare upper-cased.
        {ResourceKey::Named(u"_"), ResourceKey::Named(u"a"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case expecting " << c.expected);
        EXPECT_EQ(CompareResourceKeys(c.a, c.b), c.expected);
        EXPECT_EQ(CompareResourceKeys(c.b, c.a), -c.expected);
    }
}

TEST(ResourceTree, NamesBecomeUpperCaseUtf16) {
    EXPECT_EQ(ResourceKey::From("xml").name, u"XML");
    EXPECT_EQ(ResourceKey::From(std::string("caf\xe9\x9c")).name, u"CAF\u00c9\u0152");
    const ResourceKey id = ResourceKey::From(ResourceName(kRtRcData));
    EXPECT_FALSE(id.isName);
    EXPECT_EQ(id.id, kRtRcData);
}

TEST(ResourceTree, SerializedTreeParsesBackInWindowsOrder) {
    const std::vector<ResourceItem> items = {
        {ResourceKey::Id(10), ResourceKey::Named(u"XML"), 0x0800, 0, "payload"},
        {ResourceKey::Id(10), ResourceKey::Named(u"XML"), 0x0407, 0, "german"},
        {ResourceKey::Id(10), ResourceKey::Named(u"DVCLAL"), 0, 1252, "d"},
        {ResourceKey::Id(3), ResourceKey::Id(1), 0x0409, 0, "icon bytes"},
        {ResourceKey::Named(u"CUSTOM"), ResourceKey::Id(7), 0, 0, ""},
        {ResourceKey::Named(u"custom"), ResourceKey::Id(7), 0, 0, "same key, dropped"},
        {ResourceKey::Named(u"ABC"), ResourceKey::Named(u"x"), 0, 0, "named type"},
    };
    const std::string bytes = SerializeResourceTree(items);
    // The root holds two named types and two id types, named first.
    EXPECT_EQ(uint8_t(bytes[12]), 2);
    EXPECT_EQ(uint8_t(bytes[14]), 2);

    const std::vector<ResourceLeaf> leaves = Parse(bytes);
    const struct {
        ResourceKey type, name;
        uint16_t language;
        uint32_t codePage;
        std::string data;
    } expected[] = {
        {ResourceKey::Named(u"ABC"), ResourceKey::Named(u"x"), 0, 0, "named type"},
        {ResourceKey::Named(u"CUSTOM"), ResourceKey::Id(7), 0, 0, ""},
        {ResourceKey::Id(3), ResourceKey::Id(1), 0x0409, 0, "icon bytes"},
        {ResourceKey::Id(10), ResourceKey::Named(u"DVCLAL"), 0, 1252, "d"},
        {ResourceKey::Id(10), ResourceKey::Named(u"XML"), 0x0407, 0, "german"},
        {ResourceKey::Id(10), ResourceKey::Named(u"XML"), 0x0800, 0, "payload"},
    };
    ASSERT_EQ(leaves.size(), std::size(expected));
    for (size_t i = 0; i < leaves.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "leaf " << i);
        EXPECT_EQ(CompareResourceKeys(leaves[i].type, expected[i].type), 0);
        EXPECT_EQ(leaves[i].type.name, expected[i].type.name);
        EXPECT_EQ(CompareResourceKeys(leaves[i].name, expected[i].name), 0);
        EXPECT_EQ(leaves[i].language, expected[i].language);
        EXPECT_EQ(leaves[i].codePage, expected[i].codePage);
        EXPECT_EQ(DataOf(bytes, leaves[i]), expected[i].data);
        EXPECT_EQ(leaves[i].fileOffset % 8, 0u);
    }
    // Any language will do; the first one in the directory is taken.
    const ResourceLeaf* xml =
        FindResourceLeaf(leaves, ResourceKey::Id(10), ResourceKey::Named(u"xml"));
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->language, 0x0407);
    EXPECT_EQ(FindResourceLeaf(leaves, ResourceKey::Id(10), ResourceKey::Named(u"XM")), nullptr);
    EXPECT_EQ(FindResourceLeaf(leaves, ResourceKey::Id(11), ResourceKey::Named(u"XML")), nullptr);
}

TEST(ResourceTree, EmptyTreeHasNoResources) {
    EXPECT_TRUE(Parse(SerializeResourceTree({})).empty());
}

// One resource RCDATA / "XML" / 0x0800 holding "abcdef" in our layout: root at 0 (entry at
// 16), name directory at 24 (entry at 40), language directory at 48 (entry at 64), the name
// at 72, the data entry at 80, the data at 96.
std::string ValidSection() {
    return SerializeResourceTree(
        {{ResourceKey::Id(10), ResourceKey::Named(u"XML"), 0x0800, 0, "abcdef"}});
}

TEST(ResourceTree, LayoutIsTheOneTheDamageTableAssumes) {
    const std::vector<ResourceLeaf> leaves = Parse(ValidSection());
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0].fileOffset, 96u);
    EXPECT_EQ(ValidSection().size(), 102u);
}

TEST(ResourceTree, DamagedDirectoriesFailCleanly) {
    const struct {
        const char* label;
        size_t at;
        uint32_t value;
        int width; // bytes written at `at`; 0 truncates the section to `at` bytes
        const char* message;
    } cases[] = {
        {"empty section", 0, 0, 0, "resource directory (offset 0, 16 bytes) lies past the end"},
        {"entries cut off", 20, 0, 0, "resource directory (offset 0, 24 bytes) lies past"},
        {"huge entry count", 14, 0xFFFF, 2, "resource directory (offset 0, 524296 bytes)"},
        {"type points past the section", 20, 0x8000FFF0, 4, "lies past the end of the section"},
        {"loop back to the root", 44, 0x80000000, 4, "reached twice (a loop"},
        {"overlapping tables", 44, 0x80000010, 4, "overlaps another directory"},
        {"data entry as a type", 20, 24, 4, "data entry at the type level"},
        {"data entry as a name", 44, 80, 4, "data entry at the name level"},
        {"directory below the language", 68, 0x80000050, 4, "nested deeper than type"},
        {"named language", 64, 0x80000048, 4, "language entry of the resource directory"},
        {"name past the section", 40, 0x8000FFF0, 4, "resource name (offset 65520"},
        {"name longer than the section", 72, 0xFFFF, 2, "resource name (offset 74, 131070"},
        {"data entry past the section", 68, 0xFFF0, 4, "resource data entry (offset 65520"},
        {"data past the section", 84, 0x7FFFFFFF, 4, "resource data (offset 96, 2147483647"},
        {"data address past the section", 80, 0xFFFFFFF0, 4, "resource data (offset 4294967280"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string bytes = ValidSection();
        if (c.width == 0)
            bytes.resize(c.at);
        else if (c.width == 2)
            PutU16(bytes, c.at, uint16_t(c.value));
        else
            PutU32(bytes, c.at, c.value);
        try {
            Parse(bytes);
            ADD_FAILURE() << "damage not detected";
        } catch (const ExeFormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(ResourceTree, ManyLeavesSharingALongNameAreRefused) {
    // One named resource with 257 languages, all sharing one data entry and a name of 65535
    // characters: a small section that would otherwise copy the name 257 times.
    const uint32_t languages = 257;
    std::string bytes(16, '\0');
    PutU16(bytes, 14, 1);
    AppendU32(bytes, 10);
    AppendU32(bytes, 0x80000000u | 24);
    bytes.append(16, '\0');
    PutU16(bytes, 24 + 12, 1);
    const uint32_t languageDirectory = 48;
    const uint32_t name = languageDirectory + 16 + languages * 8;
    const uint32_t dataEntry = (name + 2 + 0xFFFF * 2 + 3) & ~3u;
    AppendU32(bytes, 0x80000000u | name);
    AppendU32(bytes, 0x80000000u | languageDirectory);
    bytes.append(16, '\0');
    PutU16(bytes, languageDirectory + 14, uint16_t(languages));
    for (uint32_t i = 0; i < languages; ++i) {
        AppendU32(bytes, i);
        AppendU32(bytes, dataEntry);
    }
    AppendU16(bytes, 0xFFFF);
    bytes.append(0xFFFF * 2, 'A');
    PadTo(bytes, 4);
    ASSERT_EQ(bytes.size(), dataEntry);
    AppendU32(bytes, dataEntry);
    AppendU32(bytes, 0);
    bytes.append(8, '\0');
    try {
        Parse(bytes);
        ADD_FAILURE() << "accepted";
    } catch (const ExeFormatError& e) {
        EXPECT_STREQ(e.what(), "the resource names are too long in total");
    }
}

TEST(ResourceTree, MakeRsrcScriptWritesTheSameLayout) {
    if (testing::FindTool({"python3"}).empty())
        GTEST_SKIP() << "python3 not found";
    TempDir dir;
    const std::string script = testing::SourceRoot() + "/scripts/make_rsrc.py";
    for (const std::string& document :
         {std::string("<orvento>\r\ntext</orvento>"), std::string()}) {
        SCOPED_TRACE(document.empty() ? "empty document" : "document");
        testing::WriteBytes(dir / "doc.xml", document);
        ASSERT_EQ(testing::Run("python3 " + testing::Quote(script) + " " +
                               testing::Quote(dir / "doc.xml") + " " + testing::Quote(dir / "out")),
                  0);
        const std::string section = testing::ReadBytes(dir / "out");
        const std::vector<ResourceLeaf> leaves = Parse(section);
        ASSERT_EQ(leaves.size(), 1u);
        EXPECT_EQ(leaves[0].type.id, kRtRcData);
        EXPECT_EQ(leaves[0].name.name, u"XML");
        EXPECT_EQ(leaves[0].language, kLangNeutralSysDefault);
        const std::string data = DataOf(section, leaves[0]);
        EXPECT_EQ(data.empty(), document.empty());
        EXPECT_EQ(testing::Inflate(data), document);
        EXPECT_EQ(SerializeResourceTree({{ResourceKey::Id(kRtRcData), ResourceKey::Named(u"XML"),
                                          kLangNeutralSysDefault, 0, data}}),
                  section);
    }
}

} // namespace
} // namespace zz

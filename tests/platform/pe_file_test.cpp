#include "exe_test_support.h"
#include "platform/byte_reader.h"
#include "platform/error.h"
#include "platform/exe_resources.h"

#include <gtest/gtest.h>

#include <functional>

namespace zz {
namespace {

using testing::Cut;
using testing::Damage;
using testing::Fixture;
using testing::Put16;
using testing::Put32;
using testing::ReadResource;
using testing::TempDir;

TEST(PeResources, PayloadOfPe32AndPe32PlusIsTheDocument) {
    const std::string document = testing::ReadBytes(Fixture("document.xml"));
    ASSERT_FALSE(document.empty());
    for (const char* file : {"pe32.exe", "pe64.exe"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(ResourceExists(Fixture(file), kRtRcData, "XML"));
        EXPECT_TRUE(ResourceExists(Fixture(file), kRtRcData, "xml"));
        EXPECT_EQ(testing::Inflate(ReadResource(Fixture(file), kRtRcData, "XML")), document);
    }
}

TEST(PeResources, EveryResourceIsFoundWhereverItsDataLies) {
    const struct {
        const char* file;
        ResourceName type, name;
        std::string data;
    } cases[] = {
        // DVCLAL and APP keep their data in .rdata, outside the resource section.
        {"pe32.exe", kRtRcData, "DVCLAL",
         std::string("\xa2\x8c\xdf\x98\xa2\x8c\xdf\x98"
                     "\xa2\x8c\xdf\x98\xa2\x8c\xdf\x98")},
        {"pe32.exe", "custom", uint16_t(7), "custom data"},
        {"pe32.exe", uint16_t(16), uint16_t(1), "VS_VERSION_INFO stand-in"},
        {"pe32.exe", kRtRcData, "PackageInfo", std::string(12, '\0')},
        {"pe64.exe", "MANIFESTS", "APP", "<assembly/>"},
        {"pe64.exe", kRtRcData, "XMLDATA", "not this one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.type.Text() + "/" + c.name.Text());
        EXPECT_TRUE(ResourceExists(Fixture(c.file), c.type, c.name));
        EXPECT_EQ(ReadResource(Fixture(c.file), c.type, c.name), c.data);
    }
}

TEST(PeResources, MissingResourcesAreReportedByName) {
    const struct {
        const char* file;
        ResourceName type, name;
        const char* message;
    } cases[] = {
        {"pe32.exe", kRtRcData, "XM", "Resource XM not found"},
        {"pe32.exe", uint16_t(11), "XML", "Resource XML not found"},
        {"pe64.exe", kRtRcData, uint16_t(5), "Resource #5 not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_FALSE(ResourceExists(Fixture(c.file), c.type, c.name));
        try {
            OpenResource(Fixture(c.file), c.type, c.name);
            ADD_FAILURE() << "opened";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

uint32_t Get32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
           uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t Get16(const std::string& b, size_t at) {
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

// Offsets inside pe32.exe, read from its headers the way the PE format defines them.
struct Pe32Layout {
    explicit Pe32Layout(const std::string& b) {
        peHeader = Get32(b, 0x3C);
        optional = peHeader + 24;
        sections = optional + Get16(b, peHeader + 20);
        rsrcHeader = sections + 2 * 40; // .text, .rdata, .rsrc
        rdataHeader = sections + 40;
        rsrc = Get32(b, rsrcHeader + 20);
        // Root entries: CUSTOM, 3, 10, 16; RCDATA names: DVCLAL, PACKAGEINFO, XML.
        const uint32_t rcdataNames = Child(b, 0, 2);
        xmlLanguages = Child(b, rcdataNames, 2);
        xmlDataEntry = rsrc + Child(b, xmlLanguages, 0);
    }
    uint32_t Child(const std::string& b, uint32_t directory, int index) const {
        return Get32(b, rsrc + directory + 16 + index * 8 + 4) & 0x7FFFFFFF;
    }
    size_t peHeader, optional, sections, rsrcHeader, rdataHeader, rsrc, xmlDataEntry;
    uint32_t xmlLanguages;
};

TEST(PeResources, DamagedFilesGiveAClearErrorNamingTheDamage) {
    const std::string original = testing::ReadBytes(Fixture("pe32.exe"));
    const Pe32Layout pe(original);
    const struct {
        const char* label;
        Damage damage;
        const char* message;
    } cases[] = {
        {"only the signature", Cut(2), "DOS header (offset 60, 4 bytes) lies past the end"},
        {"PE header cut", Cut(pe.peHeader + 10), "COFF file header"},
        {"optional header cut", Cut(pe.optional + 100), "PE optional header (offset"},
        {"section table cut", Cut(pe.sections + 60), "PE section table"},
        {"resource section cut", Cut(pe.rsrc + 40), "resource section (offset"},
        {"PE header past the end", Put32(0x3C, 0x7FFFFFF0), "PE signature (offset 2147483632"},
        {"huge section count", Put16(pe.peHeader + 6, 0xFFFF), "PE section table"},
        {"huge optional header", Put16(pe.peHeader + 20, 0xFFFF), "PE optional header"},
        {"tiny optional header", Put16(pe.peHeader + 20, 0x40), "PE optional header (offset 92"},
        {"resource address in no section", Put32(pe.optional + 96 + 16, 0x9000),
         "the resource directory at address 0x9000 lies in no section"},
        {"resource section past the end", Put32(pe.rsrcHeader + 20, 0xFFFFF000),
         "resource section (offset 4294963200"},
        {"huge directory", Put16(pe.rsrc + 14, 0xFFFF), "resource directory (offset 0, 524"},
        {"loop", Put32(pe.rsrc + 20, 0x80000000), "reached twice (a loop"},
        {"subdirectory past the section", Put32(pe.rsrc + 36, 0x8000FFF0),
         "resource directory (offset 65520"},
        {"data size past the file", Put32(pe.xmlDataEntry + 4, 0x7FFFFFFF),
         "resource data at address 0x"},
        {"data address in the headers", Put32(pe.xmlDataEntry, 0x10),
         "resource data at address 0x10 (178 bytes) lies outside the sections"},
        {"other section's data past the end", Put32(pe.rdataHeader + 20, 0x7FFF0000),
         "resource data (offset 2147418136, 16 bytes) lies past the end of the file"},
    };
    TempDir dir;
    const std::string path = dir / "damaged.exe";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string bytes = original;
        c.damage(bytes);
        testing::WriteBytes(path, bytes);
        EXPECT_FALSE(ResourceExists(path, kRtRcData, "XML"));
        try {
            OpenResource(path, kRtRcData, "XML");
            ADD_FAILURE() << "damage not detected";
        } catch (const Exception& e) {
            const std::string message = e.what();
            const std::string prefix = "\"" + path + "\" is a damaged executable file: ";
            EXPECT_EQ(message.substr(0, prefix.size()), prefix) << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
    }
}

TEST(PeResources, FilesThatAreNotPeExecutablesAreNamed) {
    std::string dos(0x40, '\0');
    dos[0] = 'M';
    dos[1] = 'Z';
    std::string rom = testing::ReadBytes(Fixture("pe32.exe"));
    PutU16(rom, Pe32Layout(rom).optional, 0x107);
    const struct {
        const char* label;
        std::string bytes;
        const char* message; // after the quoted file name
    } cases[] = {
        {"DOS program", dos, " is not an executable file"},
        {"ROM image", rom,
         " is not a supported executable file: PE optional header of unknown kind 0x107"},
    };
    TempDir dir;
    const std::string path = dir / "file.exe";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        testing::WriteBytes(path, c.bytes);
        try {
            OpenResource(path, kRtRcData, "XML");
            ADD_FAILURE() << "opened";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), "\"" + path + "\"" + c.message);
        }
    }
}

// A resource script compiled and linked by the LLVM tools, as a Windows build would.
TEST(PeResources, LinkerMadeResourceSectionsGiveTheDocument) {
    const std::string windres = testing::FindTool(
        {"llvm-windres", "llvm-windres-14", "llvm-windres-15", "llvm-windres-16"});
    const std::string linker = testing::FindTool({"lld-link", "lld-link-14", "lld-link-15"});
    if (windres.empty() || linker.empty())
        GTEST_SKIP() << "llvm-windres or lld-link not found";
    TempDir dir;
    const std::string document = testing::ReadBytes(Fixture("document.xml"));
    testing::WriteBytes(dir / "doc.z", testing::Compress(document));
    testing::WriteBytes(dir / "r.rc", "LANGUAGE 9, 1\n"
                                      "abc RCDATA { \"named\" }\n"
                                      "1 RCDATA { \"one\" }\n"
                                      "LANGUAGE 0, 2\n"
                                      "XML RCDATA \"doc.z\"\n"
                                      "LANGUAGE 7, 1\n"
                                      "ZZZ RCDATA { \"last\" }\n");
    ASSERT_EQ(testing::Run("cd " + testing::Quote(dir / "") + " && " + windres +
                           " r.rc -o r.res >/dev/null 2>&1"),
              0);
    for (const char* machine : {"x86", "x64"}) {
        SCOPED_TRACE(machine);
        const std::string out = dir / std::string("r_") + machine + ".dll";
        ASSERT_EQ(testing::Run(linker + " /dll /noentry /machine:" + machine + " " +
                               testing::Quote(dir / "r.res") + " /out:" + testing::Quote(out) +
                               " >/dev/null 2>&1"),
                  0);
        EXPECT_EQ(testing::Inflate(ReadResource(out, kRtRcData, "XML")), document);
        EXPECT_EQ(ReadResource(out, kRtRcData, "zzz"), "last");
        EXPECT_TRUE(ResourceExists(out, kRtRcData, "ABC"));
        EXPECT_TRUE(ResourceExists(out, kRtRcData, uint16_t(1)));
    }
}

} // namespace
} // namespace zz

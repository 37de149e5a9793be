#include "../support/error_of.h"
#include "../support/registry_store_dir.h"
#include "frame/registry.h"
#include "frame/xml_document.h"
#include "model/managed_file.h"
#include "platform/error.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace zz {
namespace {

namespace fs = std::filesystem;
using testing::ErrorOf;
using testing::ReadBytes;
using testing::ScopedRegistryDir;
using testing::TempDir;
using testing::WriteBytes;

std::unique_ptr<TWFFile> FileFromXml(const std::string& xml) {
    const auto document = TWFXMLDoc::CreateFromText(xml);
    return TWFFile::CreateFromXml(document->Root());
}

std::unique_ptr<TOVFile> ClientFileFromXml(const std::string& xml) {
    const auto document = TWFXMLDoc::CreateFromText(xml);
    return TOVFile::CreateFromXml(document->Root());
}

class ManagedFile : public ::testing::Test {
protected:
    TempDir dir_;
    ScopedRegistryDir registryDir_{dir_.Path()};

    void InstallClient() const {
        RegWriteValue("HKLM\\SOFTWARE\\Harrowgate Systems\\Orvento\\InstallDir", dir_ / "client/");
    }
};

TEST_F(ManagedFile, CreateFromFileTakesNameAndBytes) {
    WriteBytes(dir_ / "lib.tcl", std::string("a\0b\r\n", 5));
    const auto file = TWFFile::CreateFromFile(dir_ / "lib.tcl", "sub");
    EXPECT_EQ(file->Name(), "lib.tcl");
    EXPECT_EQ(file->SubDirectory(), "sub");
    EXPECT_EQ(file->Data(), std::string("a\0b\r\n", 5));
    EXPECT_FALSE(file->Register());
    EXPECT_EQ(file->Overwrite(), "");
    EXPECT_EQ(file->GetOverwrite(), "not_if_exists");
    EXPECT_EQ(file->GetStatus(), "");
    EXPECT_THROW(TWFFile::CreateFromFile(dir_ / "missing.tcl", ""), Exception);
}

TEST_F(ManagedFile, GetXmlByteForByte) {
    WriteBytes(dir_ / "a.dll", "abc");
    WriteBytes(dir_ / "empty.txt", "");
    WriteBytes(dir_ / "q&\"x'.txt", std::string(58, 'z'));

    auto client = TOVFile::CreateFromFile(dir_ / "a.dll", "");
    client->SetDirectory("%CLIENTDIR%");
    client->SetRegister(true);
    client->SetOverwrite("always");
    EXPECT_EQ(client->GetXml(), "<file  name=\"%CLIENTDIR%\\a.dll\" overwrite=\"always\" "
                                "register=\"TRUE\" ><data><![CDATA[YWJj]]></data></file>");

    auto library = TWFFile::CreateFromFile(dir_ / "empty.txt", "sub/deeper");
    EXPECT_EQ(library->GetAttributesXml(),
              " name=\"sub\\deeper\\empty.txt\" overwrite=\"not_if_exists\" register=\"FALSE\" ");
    EXPECT_EQ(library->GetXml(),
              "<file  name=\"sub\\deeper\\empty.txt\" overwrite=\"not_if_exists\" "
              "register=\"FALSE\" ><data><![CDATA[]]></data></file>");

    auto escaped = TWFFile::CreateFromFile(dir_ / "q&\"x'.txt", "top\\");
    escaped->SetOverwrite("<odd>");
    EXPECT_EQ(escaped->GetXml(),
              "<file  name=\"top\\q&amp;&quot;x&apos;.txt\" overwrite=\"&lt;odd&gt;\" "
              "register=\"FALSE\" ><data><![CDATA[" +
                  std::string("enp6enp6enp6enp6enp6enp6enp6enp6enp6enp6enp6enp6enp6enp6enp6enp6enp6"
                              "enp6enp6") +
                  "\r\neg==]]></data></file>");
}

TEST_F(ManagedFile, CreateFromXmlReadsAttributesAndFirstData) {
    const struct Case {
        const char* xml;
        const char* name;
        const char* overwrite;
        bool registered;
        std::string data;
    } cases[] = {
        {"<file name=\"sub\\x.dll\" overwrite=\"always\" register=\"TRUE\">"
         "<data><![CDATA[YWJj]]></data></file>",
         "sub\\x.dll", "always", true, "abc"},
        {"<FILE NAME=\"a\" OVERWRITE=\"if_exists\" REGISTER=\"yes\"><DATA>YW\r\nJj==</DATA></FILE>",
         "a", "if_exists", true, "abc"},
        {"<file register=\"1\"/>", "", "not_if_exists", true, ""},
        {"<file register=\"untrue\"><data/></file>", "", "not_if_exists", true, ""},
        {"<file register=\"0\" overwrite=\"Always\"><data><![CDATA[]]></data></file>", "", "Always",
         false, ""},
        {"<file name=\"n\" register=\"no\"><other>x</other></file>", "n", "not_if_exists", false,
         ""},
        {"<file name=\"n\"><inner><data>QUJD</data></inner><data>WFla</data></file>", "n",
         "not_if_exists", false, "ABC"},
        {"<file name=\"n\"><data>%%%*Y W=J-j</data></file>", "n", "not_if_exists", false, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        const auto file = FileFromXml(c.xml);
        EXPECT_EQ(file->Name(), c.name);
        EXPECT_EQ(file->GetOverwrite(), c.overwrite);
        EXPECT_EQ(file->Register(), c.registered);
        EXPECT_EQ(file->Data(), c.data);
    }
}

TEST_F(ManagedFile, XmlReadsBackWhatItWrites) {
    std::string bytes;
    for (int i = 0; i < 3000; ++i)
        bytes += char(i * 7);
    WriteBytes(dir_ / "blob.bin", bytes);
    auto original = TWFFile::CreateFromFile(dir_ / "blob.bin", "s");
    original->SetRegister(true);
    original->SetOverwrite("if_exists");
    const auto copy = FileFromXml(original->GetXml());
    EXPECT_EQ(copy->Name(), "s\\blob.bin");
    EXPECT_EQ(copy->Data(), bytes);
    EXPECT_TRUE(copy->Register());
    EXPECT_EQ(copy->GetOverwrite(), "if_exists");
    EXPECT_EQ(copy->GetXml(), original->GetXml());
}

TEST_F(ManagedFile, OverwriteModesDecideAndDescribe) {
    const struct Case {
        const char* mode;
        bool whenPresent;
        bool whenMissing;
        const char* description;
    } cases[] = {
        {"if_exists", true, false, "if it already exists"},
        {"not_if_exists", false, true, "but only if it doesn't already exist"},
        {"always", true, true, "always"},
        {"", false, true, "but only if it doesn't already exist"},
        {"If_Exists", true, true, ""},
        {"ALWAYS", true, true, ""},
        {"sometimes", true, true, ""},
    };
    fs::create_directories(dir_ / "lib");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const auto file = FileFromXml("<file name=\"f.txt\"><data>YWJj</data></file>");
        file->SetOverwrite(c.mode);
        file->SetDirectory(dir_ / "lib");
        EXPECT_EQ(file->GetOverwriteDescription(), c.description);
        fs::remove(dir_ / "lib/f.txt");
        EXPECT_EQ(file->ShouldWrite(), c.whenMissing);
        WriteBytes(dir_ / "lib/f.txt", "old");
        EXPECT_EQ(file->ShouldWrite(), c.whenPresent);
        file->WriteToDisk();
        EXPECT_EQ(ReadBytes(dir_ / "lib/f.txt"), c.whenPresent ? "abc" : "old");
        EXPECT_EQ(file->GetStatus(), c.whenPresent ? "Updated " + dir_ / "lib/f.txt" : "");
    }
}

TEST_F(ManagedFile, WriteCreatesMissingDirectories) {
    const auto file = FileFromXml("<file name=\"sub\\deep\\x.txt\"><data>YWJj</data></file>");
    file->SetDirectory(dir_ / "scripts/lib");
    EXPECT_EQ(file->GetFullPath(), dir_ / "scripts/lib/sub/deep/x.txt");
    file->WriteToDisk();
    EXPECT_EQ(ReadBytes(dir_ / "scripts/lib/sub/deep/x.txt"), "abc");
    EXPECT_EQ(file->GetStatus(), "Updated " + dir_ / "scripts/lib/sub/deep/x.txt");
}

TEST_F(ManagedFile, EmptyDataWritesAnEmptyFile) {
    const auto file = FileFromXml("<file name=\"e.txt\"><data><![CDATA[]]></data></file>");
    file->SetDirectory(dir_.Path());
    file->WriteToDisk();
    EXPECT_TRUE(fs::exists(dir_ / "e.txt"));
    EXPECT_EQ(fs::file_size(dir_ / "e.txt"), 0u);
}

TEST_F(ManagedFile, WriteFailureKeepsStatusAndNamesThePath) {
    WriteBytes(dir_ / "blocker", "");
    const auto file =
        FileFromXml("<file name=\"x.txt\" overwrite=\"always\"><data>YWJj</data></file>");
    file->SetDirectory(dir_ / "ok");
    file->WriteToDisk();
    const std::string status = file->GetStatus();
    file->SetDirectory(dir_ / "blocker");
    const std::string error = ErrorOf([&] { file->WriteToDisk(); });
    const std::string prefix =
        "An error occurred while trying to save the file \"" + dir_ / "blocker/x.txt" + "\" : ";
    EXPECT_EQ(error.substr(0, prefix.size()), prefix) << error;
    EXPECT_GT(error.size(), prefix.size()) << "the cause follows";
    EXPECT_EQ(file->GetStatus(), status);
}

TEST_F(ManagedFile, HostileNamesAreRefusedWhenWritten) {
    const char* names[] = {"..\\escape.txt",
                           "sub\\..\\..\\escape.txt",
                           "../escape.txt",
                           "\\escape.txt",
                           "/escape.txt",
                           "C:\\escape.txt",
                           "c:escape.txt",
                           "",
                           "sub\\",
                           "sub\\.",
                           ".."};
    fs::create_directories(dir_ / "lib");
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // Reading the document never fails: the name is judged where it becomes a path.
        const auto file = FileFromXml(std::string("<file name=\"") + name +
                                      "\" overwrite=\"always\"><data>YWJj</data></file>");
        EXPECT_EQ(file->Name(), name);
        file->SetDirectory(dir_ / "lib");
        const std::string error = ErrorOf([&] { file->WriteToDisk(); });
        EXPECT_EQ(error.rfind("An error occurred while trying to save the file \"", 0), 0u)
            << error;
        file->SetOverwrite("");
        EXPECT_THROW(file->ShouldWrite(), Exception) << "the default mode tests the path";
        EXPECT_EQ(file->GetStatus(), "");
    }
    EXPECT_FALSE(fs::exists(dir_ / "escape.txt"));
    EXPECT_FALSE(fs::exists("/escape.txt"));
}

TEST_F(ManagedFile, DotsInsideNamesAreFine) {
    const auto file = FileFromXml("<file name=\"a..b\\..c\\x..txt\"><data>YWJj</data></file>");
    file->SetDirectory(dir_.Path());
    file->WriteToDisk();
    EXPECT_EQ(ReadBytes(dir_ / "a..b/..c/x..txt"), "abc");
}

TEST_F(ManagedFile, ClientFileGoesBelowTheClientDirectory) {
    InstallClient();
    const auto file = ClientFileFromXml(
        "<file name=\"%ClientDir%\\Sub Dir\\tool.ocx\" register=\"TRUE\"><data>YWJj</data></file>");
    EXPECT_EQ(file->GetFullPath(), dir_ / "client/Sub Dir/tool.ocx");
    ASSERT_TRUE(file->ShouldWrite());
    file->WriteToDisk();
    EXPECT_EQ(ReadBytes(dir_ / "client/Sub Dir/tool.ocx"), "abc");
    EXPECT_EQ(file->GetStatus(), "Updated " + dir_ / "client/Sub Dir/tool.ocx");
    EXPECT_FALSE(file->ShouldWrite()) << "not_if_exists by default";
}

TEST_F(ManagedFile, ClientDirPlaceholderExpansion) {
    InstallClient();
    const std::string client = dir_ / "client";
    TOVFile file;
    EXPECT_EQ(file.ExpandPath("%clientdir%/a"), client + "/a");
    EXPECT_EQ(file.ExpandPath("%CLIENTDIR%%cLiEnTdIr%"), client + client);
    EXPECT_EQ(file.ExpandPath("%clientdir"), "%clientdir");
    EXPECT_EQ(file.ExpandPath("x/%TEMP%/y"), "x/%TEMP%/y");
    TWFFile plain;
    EXPECT_EQ(plain.ExpandPath("%clientdir%/a"), "%clientdir%/a");
    EXPECT_EQ(ReplaceTextIgnoringCase("aXbxc", "x", "$1\\"), "a$1\\b$1\\c");
}

TEST_F(ManagedFile, ClientFileRefusals) {
    const char* names[] = {"%clientdir%\\..\\escape.txt", "%CLIENTDIR%\\\\escape.txt",
                           "%clientdir%", "%clientdir%\\sub\\..\\..\\escape.txt", "/escape.txt"};
    InstallClient();
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const auto file = ClientFileFromXml(std::string("<file name=\"") + name +
                                            "\" overwrite=\"always\"><data>YWJj</data></file>");
        const std::string error = ErrorOf([&] { file->WriteToDisk(); });
        EXPECT_EQ(error.rfind("An error occurred while trying to save the file \"", 0), 0u)
            << error;
    }
    EXPECT_FALSE(fs::exists(dir_ / "escape.txt"));
}

TEST_F(ManagedFile, ClientFileNamesStayInTheClientDirectory) {
    InstallClient();
    fs::create_directories(dir_ / "work");
    const fs::path saved = fs::current_path();
    fs::current_path(dir_ / "work");
    const struct {
        const char* name;
        bool refused;
    } cases[] = {
        {"escape.txt", true},                   // the working directory
        {"sub\\%CLIENTDIR%\\escape.txt", true}, // a path under the working directory
        {"%CLIENTDIR%2\\escape.txt", true},     // a sibling folder "client2"
        {"%CLIENTDIR%.\\escape.txt", true},     // a sibling folder "client."
        {"%ClientDir%\\ok.txt", false},
        {"%clientdir%/sub\\ok.txt", false},
        {"%CLIENTDIR%\\a\\%CLIENTDIR%\\deep.txt", false}, // expands below the client directory
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = ClientFileFromXml(std::string("<file name=\"") + c.name +
                                            "\" overwrite=\"always\"><data>YWJj</data></file>");
        const std::string error = ErrorOf([&] { file->WriteToDisk(); });
        if (c.refused) {
            EXPECT_EQ(file->NameFault(), "The name \"" + std::string(c.name) +
                                             "\" does not lie in the client directory");
            EXPECT_EQ(error, "An error occurred while trying to save the file \"" +
                                 DocumentNameToNative(c.name) + "\" : " + file->NameFault());
        } else {
            EXPECT_EQ(file->NameFault(), "");
            EXPECT_EQ(error, "(no error)");
            EXPECT_EQ(file->GetFullPath().rfind(dir_ / "client/", 0), 0u) << file->GetFullPath();
        }
    }
    fs::current_path(saved);
    EXPECT_TRUE(fs::is_empty(dir_ / "work"));
    EXPECT_FALSE(fs::exists(dir_ / "client2"));
    EXPECT_FALSE(fs::exists(dir_ / "client."));
}

TEST_F(ManagedFile, ClientFileWithoutInstallationIsRefused) {
    const auto file = ClientFileFromXml(
        "<file name=\"%clientdir%\\escape.txt\" overwrite=\"always\"><data>YWJj</data></file>");
    EXPECT_EQ(ErrorOf([&] { file->WriteToDisk(); }),
              "An error occurred while trying to save the file \"%clientdir%/escape.txt\" : "
              "The client directory could not be found");
}

TEST_F(ManagedFile, BuilderSideClientDirectoryIsKeptInTheName) {
    InstallClient();
    WriteBytes(dir_ / "tool.exe", "abc");
    auto file = TOVFile::CreateFromFile(dir_ / "tool.exe", "");
    file->SetDirectory("%CLIENTDIR%");
    EXPECT_EQ(file->GetFullPath(), dir_ / "client/tool.exe");
    const auto copy = ClientFileFromXml(file->GetXml());
    EXPECT_EQ(copy->Name(), "%CLIENTDIR%\\tool.exe");
    EXPECT_EQ(copy->GetFullPath(), dir_ / "client/tool.exe");
}

TEST(RelativeNameFault, JudgesDocumentNames) {
    const struct Case {
        std::string name;
        bool refused;
    } cases[] = {
        {"a.txt", false},
        {"a\\b.txt", false},
        {"a/b.txt", false},
        {".\\a", false},
        {"...", false},
        {"..a", false},
        {"..", true},
        {"a\\..", true},
        {"..\\a", true},
        {"a/../b", true},
        {"\\a", true},
        {"/a", true},
        {"Z:a", true},
        {"", true},
        {"a\\", true},
        {"a/.", true},
        {std::string("a\0b", 3), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(!RelativeNameFault(c.name).empty(), c.refused) << RelativeNameFault(c.name);
    }
}

} // namespace
} // namespace zz

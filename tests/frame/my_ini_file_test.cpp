#include "frame/my_ini_file.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <stdlib.h>

namespace zz {
namespace {

namespace fs = std::filesystem;

class MyIniFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zz-ini-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        path_ = (dir_ / "ovmain.ini").string();
        // TEMP is put back exactly (unset included): the temporary directory depends on it.
        if (const char* temp = ::getenv("TEMP"))
            savedTemp_ = temp;
        ::setenv("TEMP", "C:\\Temp", 1);
        ::setenv("ZZI_DATA", "D:\\data", 1);
        std::ofstream(path_, std::ios::binary)
            << "[Orvento]\r\nLabelsDir=%TEMP%\\x\r\nQuoted=\"%ZZI_DATA%\\a b\\\"\r\n"
               "Plain=100%\r\nUnknown=%ZZI_UNSET%\\y\r\n";
    }
    void TearDown() override {
        if (savedTemp_)
            ::setenv("TEMP", savedTemp_->c_str(), 1);
        else
            ::unsetenv("TEMP");
        ::unsetenv("ZZI_DATA");
        fs::remove_all(dir_);
    }

    fs::path dir_;
    std::string path_;
    std::optional<std::string> savedTemp_;
};

TEST_F(MyIniFile, ReadStringExpandsTheValue) {
    ::unsetenv("ZZI_UNSET");
    const TMyIniFile ini(path_);
    struct Case {
        const char* key;
        const char* expected;
    } cases[] = {
        {"LabelsDir", "C:\\Temp\\x"},
        {"quoted", "D:\\data\\a b\\"}, // quotes go first, then the reference is expanded
        {"Plain", "100%"},
        {"Unknown", "%ZZI_UNSET%\\y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ini.ReadString("Orvento", c.key, ""), c.expected);
    }
}

TEST_F(MyIniFile, ReadStringExpandsTheDefault) {
    EXPECT_EQ(TMyIniFile(path_).ReadString("Orvento", "Missing", "%ZZI_DATA%\\"), "D:\\data\\");
    EXPECT_EQ(TMyIniFile((dir_ / "none.ini").string()).ReadString("A", "k", "%TEMP%"), "C:\\Temp");
}

TEST_F(MyIniFile, PlainIniFileDoesNotExpand) {
    TIniFile ini(path_);
    EXPECT_EQ(ini.ReadString("Orvento", "LabelsDir", ""), "%TEMP%\\x");
    ini.WriteString("Orvento", "LabelsDir", "%ZZI_DATA%\\labels");
    EXPECT_EQ(TMyIniFile(path_).ReadString("Orvento", "LabelsDir", ""), "D:\\data\\labels");
    EXPECT_EQ(ini.FileName(), path_);
}

} // namespace
} // namespace zz

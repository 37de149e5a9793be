#include "frame/my_ini_file.h"

#include "../support/scoped_env.h"
#include "../support/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace zz {
namespace {

class MyIniFile : public ::testing::Test {
protected:
    void SetUp() override {
        testing::WriteBytes(path_,
                            "[Orvento]\r\nLabelsDir=%TEMP%\\x\r\nQuoted=\"%ZZI_DATA%\\a b\\\"\r\n"
                            "Plain=100%\r\nUnknown=%ZZI_UNSET%\\y\r\n");
    }

    testing::TempDir dir_;
    const std::string path_ = dir_ / "ovmain.ini";
    // Set after dir_ is made and put back before it goes: the temporary directory depends on TEMP.
    testing::ScopedEnv temp_{"TEMP", "C:\\Temp"};
    testing::ScopedEnv data_{"ZZI_DATA", "D:\\data"};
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
    EXPECT_EQ(TMyIniFile(dir_ / "none.ini").ReadString("A", "k", "%TEMP%"), "C:\\Temp");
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

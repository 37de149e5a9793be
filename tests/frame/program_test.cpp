// Runs the built program with no display, as a console user would.
#ifdef ZIZODUZ_EXE

#include "../support/scoped_env.h"
#include "frame/registry.h"
#include "payload_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <sys/wait.h>

namespace zz {
namespace {

struct ProgramResult {
    int status = -1;
    std::string out;
    std::string err;
};

std::string Quoted(const std::string& argument) {
    std::string quoted = "'";
    for (const char c : argument)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* dir : {"registry", "windows"})
            std::filesystem::create_directories(dir_ / dir);
    }

    // No display, and an installation only where the test's registry store names one: the
    // variables the locator reads are unset.
    std::string Environment() const {
        return "-u DISPLAY -u WAYLAND_DISPLAY -u OV_PRACTICE -u OV_DATADIR -u OV_LABELSDIR "
               "-u CLIENTNAME ZIZODUZ_REGISTRY_DIR=" +
               Quoted(dir_ / "registry") + " WINDIR=" + Quoted(dir_ / "windows");
    }

    ProgramResult Run(const std::string& executable, const std::vector<std::string>& arguments) {
        return Run(executable, arguments, Environment());
    }
    ProgramResult Run(const std::string& executable, const std::vector<std::string>& arguments,
                      const std::string& environment) {
        std::string command = "env " + environment + " " + Quoted(executable);
        for (const std::string& argument : arguments)
            command += " " + Quoted(argument);
        command += " >" + Quoted(dir_ / "stdout") + " 2>" + Quoted(dir_ / "stderr");
        const int raw = std::system(command.c_str());
        ProgramResult result;
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = testing::ReadBytes(dir_ / "stdout");
        result.err = testing::ReadBytes(dir_ / "stderr");
        return result;
    }

    testing::TempDir dir_;
};

TEST_F(Program, ChoosesItsRoleFromTheCommandLine) {
    // The builder's window needs a display: without one it names the way that works.
    const char* builder = "use -build PROJECT.ovp to build a patch without a window\n";
    const struct {
        std::vector<std::string> arguments;
        const char* note;
        int status;
    } cases[] = {
        {{}, builder, 1},
        {{"project.ovp"}, builder, 1},
        {{"/extractxml", "x", "-o", "y"}, builder, 1},
        {{"/xml", "doc.xml"}, builder, 1},
        // The installer checks the installation first; the test's registry names none.
        {{"-xml", "doc.xml"}, "Unable to locate script directory.\n", 0},
        {{"-XML"}, "Unable to locate script directory.\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note + std::string(" with ") + std::to_string(c.arguments.size()));
        const ProgramResult result = Run(ZIZODUZ_EXE, c.arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.err.find(c.note), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

TEST_F(Program, ExtractorErrorsGoToStandardErrorWithoutADisplay) {
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"-EXTRACTXML"}, "You must specify the file to extract xml from\n"},
        {{"-xml", "-extractxml", "a.exe"}, "You must specify an output file with -o\n"},
        {{"-extractxml", "/nonexistent/a.exe", "/o", "b.xml"},
         "\"/nonexistent/a.exe\" does not exist\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const ProgramResult result = Run(ZIZODUZ_EXE, c.arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.message);
        EXPECT_EQ(result.out, "");
    }
}

TEST_F(Program, DisplayThatCannotBeOpenedFallsBackToStandardError) {
    const ProgramResult result =
        Run(ZIZODUZ_EXE, {"-extractxml"}, "-u WAYLAND_DISPLAY DISPLAY=:zizoduz-no-such-display");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("You must specify the file to extract xml from\n"), std::string::npos)
        << result.err;
}

TEST_F(Program, PatchExecutableStartsAsInstallerAndExtractsItsOwnDocument) {
    const std::string patch = dir_ / "patch";
    const std::string document = "<?xml version=\"1.0\"?>\n<orvento >\n</orvento>";
    frame_test::MakePatchExecutable(ZIZODUZ_EXE, patch, document);

    ProgramResult result = Run(patch, {});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "Unable to locate script directory.\n") << "the installer's check";

    const std::string output = dir_ / "own.xml";
    result = Run(patch, {"-extractxml", patch, "-o", output});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(testing::ReadBytes(output),
              "<?xml version=\"1.0\"?>\r\n<orvento >\r\n</orvento>\r\n");

    const std::string other = dir_ / "other.xml";
    result = Run(ZIZODUZ_EXE, {"-extractxml", patch, "-o", other});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(testing::ReadBytes(other), testing::ReadBytes(output));
}

TEST_F(Program, InstallerReportsTheFirstMissingPartOfTheInstallation) {
    const testing::ScopedEnv registry("ZIZODUZ_REGISTRY_DIR", dir_ / "registry");
    const std::string client = dir_ / "client", ini = dir_ / "client/ovmain.ini";
    const struct {
        std::function<void()> arrange;
        const char* environment;
        const char* message;
    } cases[] = {
        {[] {}, "", "Unable to locate script directory.\n"},
        {[&] {
             std::filesystem::create_directories(client);
             RegWriteValue("HKLM\\SOFTWARE\\Harrowgate Systems\\Orvento\\InstallDir", client);
         },
         "CLIENTNAME=TERM7", "Unable to find ovmain.ini file!\n"},
        {[&] {
             std::filesystem::create_directories(dir_ / "ovdata/scripts");
             testing::WriteBytes(ini, "[Orvento]\r\nDBLocation=" + (dir_ / "ovdata") + "\r\n");
         },
         "", "Unable to locate templates directory.\n"},
        {[&] {
             std::filesystem::create_directories(dir_ / "labels");
             testing::WriteBytes(ini, "[Orvento]\r\nDBLocation=" + (dir_ / "ovdata") +
                                          "\r\nLabelsDir=" + (dir_ / "labels") + "\r\n");
         },
         "",
         "zizoduz: no display to show the installer on; use -silent to install without a "
         "window\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        c.arrange();
        const ProgramResult result =
            Run(ZIZODUZ_EXE, {"-xml", "doc.xml"}, Environment() + " " + c.environment);
        // Only the wizard, which nobody could see without a display, fails the start.
        EXPECT_EQ(result.status, &c == &cases[3] ? 1 : 0);
        EXPECT_EQ(result.err, c.message);
        EXPECT_EQ(result.out, "");
    }
}

} // namespace
} // namespace zz

#endif

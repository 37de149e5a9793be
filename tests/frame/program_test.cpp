// Runs the built program with no display, as a console user would.
#ifdef ZIZODUZ_EXE

#include "payload_fixture.h"

#include <gtest/gtest.h>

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
    ProgramResult Run(const std::string& executable, const std::vector<std::string>& arguments,
                      const std::string& environment = "-u DISPLAY -u WAYLAND_DISPLAY") {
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
    const struct {
        std::vector<std::string> arguments;
        const char* note;
    } cases[] = {
        {{}, "builder mode"},
        {{"/extractxml", "x", "-o", "y"}, "builder mode"},
        {{"/xml", "doc.xml"}, "builder mode"},
        {{"-xml", "doc.xml"}, "installer mode"},
        {{"-XML"}, "installer mode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note + std::string(" with ") + std::to_string(c.arguments.size()));
        const ProgramResult result = Run(ZIZODUZ_EXE, c.arguments);
        EXPECT_EQ(result.status, 0);
        EXPECT_NE(result.err.find(c.note), std::string::npos) << result.err;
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
    EXPECT_NE(result.err.find("installer mode"), std::string::npos) << result.err;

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

} // namespace
} // namespace zz

#endif

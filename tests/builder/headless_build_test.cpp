/*
 * Covers the build that runs without a window. It checks how the -build switches are parsed and
 * how RunHeadlessBuild handles a saved project. That function prints the summary and the outcome
 * to one stream and errors to another, and returns 0 on success or 1 on failure. Projects are
 * saved by the fixture's engine after ComposeEverything, so they point at the temporary sources. A
 * build with the system's openssl, checked by the built program itself, runs only when ZIZODUZ_EXE
 * is defined.
 */
#include "builder_fixture.h"

#include "../support/test_pki.h"

#include "builder/build_switches.h"
#include "builder/headless_build.h"
#include "frame/payload.h"

#include <filesystem>
#include <sstream>

#include <sys/wait.h>

namespace zz::testing {
namespace {

using testing::kDay;

TEST(BuildSwitchesTest, KnownSwitchesAndRefusals) {
    const struct {
        std::vector<std::string> arguments;
        std::string error; // "" when accepted
        HeadlessBuildOptions options;
    } rows[] = {
        {{"-build", "p.ovp"}, "", {"p.ovp", "", false, false}},
        {{"/BUILD", "p.ovp", "-o", "/out/x.exe", "-NoSign", "/yes"},
         "",
         {"p.ovp", "/out/x.exe", true, true}},
        {{"-o", "-build", "-build", "p.ovp"}, "", {"p.ovp", "-build", false, false}},
        {{"-build", "p.ovp", "-silent", "extra"},
         "Unknown argument(s) for -build: \"-silent\", \"extra\". Use: -build PROJECT.ovp [-o "
         "FILE] [-nosign] [-yes]",
         {}},
        {{"-build"}, "The switch -build needs a value.", {}},
        {{"-build", "p.ovp", "-o"}, "The switch -o needs a value.", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.arguments.front() + " ... " + row.arguments.back());
        const CommandLine commandLine(row.arguments);
        EXPECT_TRUE(IsHeadlessBuild(commandLine) || row.arguments.front() == "-o");
        // A row that should be accepted fails if it throws, because its expected error is "".
        try {
            const HeadlessBuildOptions options = ParseHeadlessBuildOptions(commandLine);
            EXPECT_EQ(row.error, "");
            EXPECT_EQ(options.project, row.options.project);
            EXPECT_EQ(options.output, row.options.output);
            EXPECT_EQ(options.nosign, row.options.nosign);
            EXPECT_EQ(options.yes, row.options.yes);
        } catch (const Exception& error) {
            EXPECT_EQ(error.what(), row.error);
        }
    }
    // A plain "build" with no "-" or "/" is not the switch.
    EXPECT_FALSE(IsHeadlessBuild(CommandLine(std::vector<std::string>{"build"})));
}

class HeadlessBuildTest : public BuilderTest {
protected:
    // The streams are cleared on each run. The source executable can be replaced so a build copies
    // the real program.
    int Run(std::vector<std::string> arguments, const std::string& source = SmallExecutable()) {
        out_.str("");
        errors_.str("");
        BuilderTools tools{TPatchSigner(5000), ExeCompressor(5000), source};
        return RunHeadlessBuild(CommandLine(std::move(arguments)), out_, errors_, tools);
    }
    // A project of the whole composition, saved beside its sources.
    std::string SaveProject() {
        ComposeEverything();
        Engine().SaveProject(dir_ / "src/project.ovp");
        return dir_ / "src/project.ovp";
    }
    std::ostringstream out_;
    std::ostringstream errors_;
};

TEST_F(HeadlessBuildTest, BuildsTheProjectAndPrintsTheSummaryAndOutcome) {
    const std::string project = SaveProject();
    const std::string output = dir_ / "out/built.exe";
    // -nosign stops the missing signing tool from being reported.
    EXPECT_EQ(Run({"-build", project, "-o", output, "-nosign"}), 0) << errors_.str();
    EXPECT_EQ(errors_.str(), "");
    // The summary is printed with LF line ends instead of the CRLF in the project.
    EXPECT_NE(out_.str().find("Show the user the following text before installing:\nRead me: "
                              "caf\xC3\xA9\nline two\n--\n"),
              std::string::npos)
        << out_.str();
    EXPECT_TRUE(out_.str().ends_with("The file has been built successfully.\n"));
    const std::string document = ReadExecutablePayload(output);
    EXPECT_NE(document.find("<add>Label check,labelcheck.exe</add>"), std::string::npos);
    // deletelibraryfirst was never set, so the library is added to, not replaced.
    EXPECT_NE(document.find("scriptlib replaceall=\"FALSE\""), std::string::npos);

    // Without -nosign the missing signing tool is reported, and the build goes on.
    EXPECT_EQ(Run({"-build", project, "-o", output}), 0);
    EXPECT_EQ(errors_.str(), std::string(kCannotSign) + "\n");
}

TEST_F(HeadlessBuildTest, TheDeleteAllQuestionIsAnsweredOnlyByYes) {
    ComposeEverything();
    // Deleting every template needs a confirmation. Without -yes the build stops with exit 1 and
    // writes no output.
    Engine().DeleteAllTemplates = true;
    Engine().SaveProject(dir_ / "src/project.ovp");
    const std::string output = dir_ / "out/built.exe";
    EXPECT_EQ(Run({"-build", dir_ / "src/project.ovp", "-o", output, "-nosign"}), 1);
    EXPECT_NE(errors_.str().find("You have selected that this patch should delete ALL existing "
                                 "templates before being applied.\n\nAre you sure?\n"),
              std::string::npos)
        << errors_.str();
    EXPECT_NE(errors_.str().find("The build stopped: nothing was written."), std::string::npos);
    EXPECT_FALSE(dir_.Exists("out/built.exe"));

    EXPECT_EQ(Run({"-build", dir_ / "src/project.ovp", "-o", output, "-nosign", "-yes"}), 0);
    EXPECT_NE(ReadExecutablePayload(output).find("deleteallbeforeupdate=\"TRUE\""),
              std::string::npos);
}

TEST_F(HeadlessBuildTest, FailuresExitWithOne) {
    const std::string project = SaveProject();
    EXPECT_EQ(Run({"-build", project, "-bogus"}), 1);
    EXPECT_NE(errors_.str().find("\"-bogus\""), std::string::npos);

    // A missing project file fails while loading.
    EXPECT_EQ(Run({"-build", dir_ / "none.ovp", "-nosign"}), 1);
    EXPECT_NE(errors_.str().find("An error occurred while loading the ZIZoduz file"),
              std::string::npos);

    // A project whose only checked box is the readme has nothing to build.
    dir_.WriteFile("readme.ovp", "<?xml version=\"1.0\"?>\r\n<zizoduz ShowReadMe=\"TRUE\">"
                                 "<outputfile>x.exe</outputfile></zizoduz>\r\n");
    EXPECT_EQ(Run({"-build", dir_ / "readme.ovp", "-nosign"}), 1);
    EXPECT_EQ(errors_.str(), "Unable to build executable : Nothing to do!\n");

    // Removing a client source file makes the project incomplete, so no output file appears.
    std::filesystem::remove(dir_ / "src/client/ovutil.dll");
    EXPECT_EQ(Run({"-build", project, "-o", dir_ / "out/x.exe", "-nosign"}), 1);
    EXPECT_NE(errors_.str().find("The project is incomplete: nothing was built."),
              std::string::npos);
    EXPECT_FALSE(dir_.Exists("out/x.exe"));
}

#ifdef ZIZODUZ_EXE
// The system's openssl signs with a throw-away certificate, and the program's own check
// accepts the result.
TEST_F(HeadlessBuildTest, ARealSigningToolSignsAPatchTheCheckAccepts) {
    const std::time_t now = std::time(nullptr);
    // The root certificate is valid for ten days either side of now, and the signer's certificate
    // is valid for one day and issued by the root. The signer's certificate and key go under
    // XDG_CONFIG_HOME, and only the root is placed in the trust directory.
    const TestIdentity root =
        MakeIdentity("Test Root", now - 10 * kDay, now + 10 * kDay, nullptr, true);
    const TestIdentity signer = MakeIdentity("Wrenfield Ltd", now - kDay, now + kDay, &root);
    dir_.MakeDir("config/zizoduz/certs");
    dir_.MakeDir("trusted");
    dir_.WriteFile("config/zizoduz/certs/Wrenfield Ltd.pem",
                   CertificatePem(signer) + KeyPem(signer));
    dir_.WriteFile("trusted/root.pem", CertificatePem(root));
    const ScopedEnv config("XDG_CONFIG_HOME", dir_ / "config");
    // The symlink puts the system's openssl on the otherwise empty PATH.
    std::filesystem::create_symlink("/usr/bin/openssl", dir_ / "bin/openssl");

    const std::string project = SaveProject();
    const std::string output = dir_ / "out/signed.exe";
    // ZIZODUZ_EXE is the copied executable, so the output is the real program and can run its own
    // check.
    ASSERT_EQ(Run({"-build", project, "-o", output}, ZIZODUZ_EXE), 0) << errors_.str();
    EXPECT_EQ(errors_.str(), "");
    EXPECT_TRUE(out_.str().ends_with("The file has been built and signed successfully.\n"));

    // The built program checks its own file with the trust directory set and the display variables
    // removed. Its combined output is captured in check.txt.
    const std::string command = "/usr/bin/env -u DISPLAY -u WAYLAND_DISPLAY ZIZODUZ_TRUST_DIR='" +
                                (dir_ / "trusted") + "' '" + output + "' -check '" + output +
                                "' >'" + (dir_ / "check.txt") + "' 2>&1";
    const int raw = std::system(command.c_str());
    const std::string report = dir_.ReadFile("check.txt");
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << report;
    EXPECT_NE(report.find("Signature: Signed by Wrenfield Ltd\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Result: sound"), std::string::npos) << report;
}
#endif

} // namespace
} // namespace zz::testing

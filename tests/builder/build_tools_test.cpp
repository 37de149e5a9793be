// The build's contract with the compressor and the signing tool, proven with stand-in
// scripts on the search path.
#include "builder_fixture.h"

#include "../frame/payload_fixture.h"
#include "frame/patch_signature.h"
#include "frame/payload.h"
#include "platform/exe_resources.h"
#include "platform/process.h"

#include <filesystem>

namespace zz::testing {
namespace {

const char* const kBuilt = "The file has been built successfully.";
const char* const kBuiltAndSigned = "The file has been built and signed successfully.";

class BuildToolsTest : public BuilderTest {
protected:
    // Builds a patch of the shortcuts alone into out/patch.exe.
    BuildOutcome BuildShortcuts() {
        TBuilderEngine& engine = Engine();
        engine.SetFlag(BuilderFlag::updateshortcuts, true);
        engine.shortcutstoadd = "Label check,labelcheck.exe";
        engine.outputfile = Output();
        return engine.Build();
    }
    std::string Output() const { return dir_ / "out/patch.exe"; }
    // The arguments a stand-in recorded, one a line.
    std::vector<std::string> Recorded(const std::string& name) const {
        std::vector<std::string> lines;
        std::string text = dir_.ReadFile(name);
        for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
             start = end + 1)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }
    // A stand-in whose probe ends at once and whose run records its arguments, then runs body.
    void Tool(const std::string& name, const std::string& probe, const std::string& body) {
        StandInTool(name, "[ \"$1\" = \"" + probe + "\" ] && exit 0\nprintf '%s\\n' \"$@\" > " +
                              dir_ / (name + ".args") + "\n" + body);
    }
};

TEST_F(BuildToolsTest, CompressorContract) {
    const struct {
        const char* name;
        const char* body;
        int timeoutMs;
        std::string warning; // "" for none
        bool packedKept;
    } rows[] = {
        {"success", "printf packed >> \"$3\"", 5000, "", true},
        {"exit code", "exit 1", 5000, "An error (1) occurred while compressing the file.", false},
        {"time-out", "sleep 10", 300, "A timeout occurred waiting for upx", false},
        {"section dropped", "objcopy --remove-section .rsrc \"$3\"", 5000,
         "The compressed file lost its patch document, so \"" + dir_ / "out/patch.exe" +
             "\" is built without compression.",
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        engine_.reset();
        toolTimeoutMs_ = row.timeoutMs;
        Tool("upx", "--help", row.body);
        Engine().noupx = false;
        dialogs_.Expect(ScriptedDialogs::Message{"about to compress " + Output(), kApplicationTitle,
                                                 DialogIcon::None, DialogButtons::Ok, false,
                                                 DialogAnswer::Ok});
        if (!row.warning.empty())
            dialogs_.Expect(BuilderWarning(row.warning));
        dialogs_.Expect(BuilderInformation(kBuilt));
        ASSERT_EQ(BuildShortcuts(), BuildOutcome::Built);
        EXPECT_TRUE(dialogs_.Done());

        const std::vector<std::string> args = Recorded("upx.args");
        ASSERT_EQ(args.size(), 3u);
        EXPECT_EQ(args[0], "-q");
        EXPECT_EQ(args[1], "--best");
        EXPECT_EQ(args[2].rfind(dir_ / "out/.zizoduz-", 0), 0u) << args[2];
        const std::string patch = dir_.ReadFile("out/patch.exe");
        EXPECT_EQ(patch.ends_with("packed"), row.packedKept);
        EXPECT_EQ(ReadExecutablePayload(Output()), Engine().LastDocument());
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "out"),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

TEST_F(BuildToolsTest, CompressorIsOffWhileNoupxIsChecked) {
    Tool("upx", "--help", "exit 0");
    Engine();
    dialogs_.Expect(BuilderInformation(kBuilt));
    ASSERT_EQ(BuildShortcuts(), BuildOutcome::Built);
    EXPECT_FALSE(dir_.Exists("upx.args"));
}

TEST_F(BuildToolsTest, SignerFailuresLeaveTheBuildUnsigned) {
    const struct {
        const char* name;
        const char* body;
        int timeoutMs;
        std::string warning;
    } rows[] = {
        {"exit code", "exit 1", 5000,
         "An error (1) occurred while signing the file. Please ensure that you have the "
         "\"Wrenfield Ltd\" certificate installed."},
        {"time-out", "sleep 10", 300, "A timeout occurred waiting for openssl"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        engine_.reset();
        toolTimeoutMs_ = row.timeoutMs;
        Tool("openssl", "version", row.body);
        dialogs_.Expect(BuilderWarning(row.warning));
        dialogs_.Expect(BuilderInformation(kBuilt));
        ASSERT_EQ(BuildShortcuts(), BuildOutcome::Built);
        EXPECT_FALSE(Engine().nosign);

        const std::vector<std::string> args = Recorded("openssl.args");
        ASSERT_EQ(args.size(), 17u);
        EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 9),
                  (std::vector<std::string>{"cms", "-sign", "-binary", "-outform", "DER", "-md",
                                            "sha256", "-nosmimecap", "-nocerts"}));
        EXPECT_EQ(args[9], "-in");
        EXPECT_EQ(args[11], "-out");
        EXPECT_EQ(args[13], "-signer");
        EXPECT_TRUE(args[14].ends_with("/zizoduz/certs/Wrenfield Ltd.pem")) << args[14];
        EXPECT_EQ(args[15], "-certfile");
        EXPECT_EQ(args[16], args[14]);
        EXPECT_FALSE(ResourceExists(Output(), kRtRcData, kSignatureResourceName));
        EXPECT_EQ(ReadExecutablePayload(Output()), Engine().LastDocument());
    }
}

TEST_F(BuildToolsTest, SigningIsSkippedByTheBoxAndByTheSwitch) {
    Tool("openssl", "version", "exit 0");
    Engine().nosign = true;
    dialogs_.Expect(BuilderInformation(kBuilt));
    EXPECT_EQ(BuildShortcuts(), BuildOutcome::Built);
    EXPECT_FALSE(dir_.Exists("openssl.args"));

    BuilderTools tools{TPatchSigner(5000), ExeCompressor(5000), SmallExecutable()};
    TBuilderEngine engine(view_, dialogs_, choices_, tools);
    BuilderStart start;
    start.nosignSwitch = true;
    engine.Create(start);
    EXPECT_FALSE(engine.nosign);
    engine.SetFlag(BuilderFlag::updateshortcuts, true);
    engine.outputfile = Output();
    dialogs_.Expect(BuilderInformation(kBuilt));
    EXPECT_EQ(engine.Build(), BuildOutcome::Built);
    EXPECT_FALSE(dir_.Exists("openssl.args"));
}

TEST(BuildToolsContract, CompressorCommandLines) {
    EXPECT_EQ(ExeCompressor::ProbeCommandLine(), "upx --help");
    EXPECT_EQ(ExeCompressor::CompressCommandLine("/srv/a b.exe"), "upx -q --best \"/srv/a b.exe\"");
    EXPECT_EQ(kExternalToolTimeoutMs, 20000);
}

TEST_F(BuildToolsTest, ASignerThatCannotStartIsReportedWithTheOutputFile) {
    const std::string patch = dir_ / "patch";
    frame_test::MakePatchExecutable(SmallExecutable(), patch, "<orvento/>");
    try {
        TPatchSigner(1000).Sign(patch, kSignDescription, "/srv/patch.exe");
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Unable to sign \"/srv/patch.exe\" due to error : No such file or directory");
    }
}

} // namespace
} // namespace zz::testing

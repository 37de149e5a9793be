// The built program installing and checking signed patches, as an administrator runs it.
#ifdef ZIZODUZ_EXE

#include "../frame/payload_fixture.h"
#include "../support/scoped_env.h"
#include "../support/test_pki.h"
#include "builder/patch_signer.h"
#include "frame/patch_signature.h"
#include "frame/registry.h"
#include "installer/installer_engine.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace zz {
namespace {

using testing::kDay;
using testing::MakeIdentity;
using testing::TestIdentity;

const std::string kPatch = "<?xml version=\"1.0\"?>\r\n<orvento updateovdata=\"TRUE\" "
                           "updatescripts=\"FALSE\" updatetemplates=\"FALSE\" showreadme=\"FALSE\" "
                           "updateclient=\"FALSE\" updateshortcuts=\"FALSE\"><ovdata><ovmainini>"
                           "<![CDATA[[Printing]\r\nCopies=2\r\n]]></ovmainini></ovdata></orvento>";
const std::string kUntouchedIni = "[General]\r\nName=Main\r\n";

struct ProgramResult {
    int status = -1;
    std::string out;
    std::string err;
};

class SignedProgram : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* dir : {"registry", "windows", "client", "ovdata/scripts", "labels",
                                "trusted", "config/zizoduz/certs"})
            dir_.MakeDir(dir);
        RegWriteValue("HKLM\\SOFTWARE\\Harrowgate Systems\\Orvento\\InstallDir", dir_ / "client");
        dir_.WriteFile("client/ovmain.ini", "[Orvento]\r\nDBLocation=" + (dir_ / "ovdata") +
                                                "\r\nLabelsDir=" + (dir_ / "labels") + "\r\n");
        dir_.WriteFile("ovdata/ovmain.ini", kUntouchedIni);
        dir_.WriteFile("trusted/root.pem", testing::CertificatePem(root_));
        dir_.WriteFile("config/zizoduz/certs/Wrenfield Ltd.pem",
                       testing::CertificatePem(signer_) + testing::KeyPem(signer_));
        frame_test::MakePatchExecutable(ZIZODUZ_EXE, Patch(), kPatch);
    }

    std::string Patch() const { return dir_ / "patch.exe"; }

    ProgramResult Run(const std::vector<std::string>& arguments) const {
        std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u OV_PRACTICE -u OV_DATADIR "
                              "-u OV_LABELSDIR -u CLIENTNAME ZIZODUZ_REGISTRY_DIR='" +
                              (dir_ / "registry") + "' WINDIR='" + (dir_ / "windows") +
                              "' ZIZODUZ_TRUST_DIR='" + (dir_ / "trusted") + "' '" + Patch() + "'";
        for (const std::string& argument : arguments)
            command += " '" + argument + "'";
        command += " >'" + (dir_ / "stdout") + "' 2>'" + (dir_ / "stderr") + "'";
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, dir_.ReadFile("stdout"),
                dir_.ReadFile("stderr")};
    }
    ProgramResult Install() const { return Run({"-silent", "-practice", "(default)"}); }

    const std::time_t now_ = std::time(nullptr);
    testing::TempDir dir_;
    testing::ScopedEnv registry_{"ZIZODUZ_REGISTRY_DIR", dir_ / "registry"};
    testing::ScopedEnv config_{"XDG_CONFIG_HOME", dir_ / "config"};
    const TestIdentity root_ =
        MakeIdentity("Test Root", now_ - 10 * kDay, now_ + 10 * kDay, nullptr, true);
    const TestIdentity signer_ = MakeIdentity("Wrenfield Ltd", now_ - kDay, now_ + kDay, &root_);
};

TEST_F(SignedProgram, InstallsASignedPatchAndNamesItsSigner) {
    TPatchSigner().Sign(Patch());
    const ProgramResult result = Install();
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find(" started\nSigned by Wrenfield Ltd\n"), std::string::npos)
        << result.out;
    EXPECT_EQ(dir_.ReadFile("ovdata/ovmain.ini"), kUntouchedIni + "[Printing]\r\nCopies=2\r\n");

    const ProgramResult check = Run({"-check", Patch()});
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("Signature: Signed by Wrenfield Ltd\n"), std::string::npos);
}

TEST_F(SignedProgram, RefusesBeforeWritingAnything) {
    const struct {
        const char* why;
        std::function<void()> prepare;
        std::vector<std::string> switches;
        std::string error;
    } cases[] = {
        {"payload changed after signing",
         [&] {
             TPatchSigner().Sign(Patch());
             StringStream text(kPatch + " "), other;
             CompressStream(text, other, kPayloadCompressionLevel);
             UpdateResourceFromStream(Patch(), kRtRcData, kPayloadResourceName, other);
         },
         {},
         "The patch signature is not valid : the payload has been changed since it was signed"},
        {"signer not trusted",
         [&] {
             TPatchSigner().Sign(Patch());
             std::filesystem::remove(dir_ / "trusted/root.pem");
         },
         {},
         "The patch signature is not valid : the signer \"Wrenfield Ltd\" is not trusted on this "
         "machine"},
        {"unsigned with -requiresigned", [] {}, {"-requiresigned"}, kUnsignedRefusedText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        frame_test::MakePatchExecutable(ZIZODUZ_EXE, Patch(), kPatch);
        dir_.WriteFile("trusted/root.pem", testing::CertificatePem(root_));
        c.prepare();
        std::vector<std::string> arguments = {"-silent", "-practice", "(default)"};
        arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());
        const ProgramResult result = Run(arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.error + "\n");
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(dir_.ReadFile("ovdata/ovmain.ini"), kUntouchedIni);
        EXPECT_EQ(Run({"-check", Patch()}).status, c.switches.empty() ? 1 : 0);
    }
}

} // namespace
} // namespace zz

#endif

// Signing a built patch with the openssl tool, and what goes wrong on the way.
#include "../frame/payload_fixture.h"
#include "../support/error_of.h"
#include "../support/scoped_env.h"
#include "../support/test_pki.h"
#include "builder/patch_signer.h"
#include "frame/signed_payload.h"
#include "platform/exe_resources.h"
#include "platform/text.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zz {
namespace {

using testing::kDay;
using testing::MakeIdentity;
using testing::TestIdentity;

// Payload of each patch SetUp builds; it must read back unchanged after signing.
const std::string kDocument = "<?xml version=\"1.0\"?>\r\n<orvento updateovdata=\"TRUE\"/>";
std::string CertificateMessage(int code) {
    return Format("An error (%d) occurred while signing the file. Please ensure that you have the "
                  "\"Wrenfield Ltd\" certificate installed.",
                  code);
}

// Each test gets a fresh temporary folder holding a root, intermediate CA and signer chain, the
// environment pointed into it, and an unsigned patch.
class PatchSigner : public ::testing::Test {
protected:
    void SetUp() override {
        // The patch is copied from a system executable, so without one SetUp stops the test here.
        ASSERT_FALSE(frame_test::SystemExecutable().empty());
        dir_.MakeDir("config/zizoduz/certs");
        dir_.MakeDir("trusted");
        dir_.WriteFile("trusted/root.pem", testing::CertificatePem(root_));
        // The signer's certificate, its chain and its key in one file.
        dir_.WriteFile("config/zizoduz/certs/Wrenfield Ltd.pem",
                       testing::CertificatePem(signer_) + testing::CertificatePem(intermediate_) +
                           testing::KeyPem(signer_));
        frame_test::MakePatchExecutable(frame_test::SystemExecutable(), Patch(), kDocument);
    }

    std::string Patch() const { return dir_ / "patch"; }
    bool HasSignature() const { return ResourceExists(Patch(), kRtRcData, kSignatureResourceName); }
    // A folder on PATH whose "openssl" runs script.
    void StandIn(const std::string& script) {
        dir_.MakeDir("bin");
        testing::WriteExecutable(dir_ / "bin/openssl", "#!/bin/sh\n" + script + "\n");
        // PATH becomes only this folder, so no other openssl is found; emplace replaces any
        // override path_ already holds.
        path_.emplace("PATH", dir_ / "bin");
    }

    // Members are built in declaration order: now_ before the identities that use it, and dir_
    // before the environment members built from its paths.
    const std::time_t now_ = std::time(nullptr);
    testing::TempDir dir_;
    testing::ScopedEnv config_{"XDG_CONFIG_HOME", dir_ / "config"};
    testing::ScopedEnv trust_{"ZIZODUZ_TRUST_DIR", dir_ / "trusted"};
    std::optional<testing::ScopedEnv> path_;
    // The root has no issuer and is a CA; the intermediate is issued by it and is a CA too; the
    // signer, issued by the intermediate, became valid a day ago.
    const TestIdentity root_ =
        MakeIdentity("Test Root", now_ - 10 * kDay, now_ + 10 * kDay, nullptr, true);
    const TestIdentity intermediate_ =
        MakeIdentity("Test Signing CA", now_ - 10 * kDay, now_ + 10 * kDay, &root_, true);
    const TestIdentity signer_ =
        MakeIdentity("Wrenfield Ltd", now_ - kDay, now_ + 10 * kDay, &intermediate_);
};

TEST_F(PatchSigner, SignedPatchVerifies) {
    EXPECT_TRUE(TPatchSigner().Probe());
    TPatchSigner().Sign(Patch());
    const StoredPayload payload = ReadSignedPayload(Patch());
    EXPECT_EQ(payload.Signature.State, SignatureState::Valid) << payload.Signature.Reason;
    EXPECT_EQ(payload.Signature.Signer, "Wrenfield Ltd");
    EXPECT_EQ(payload.Signature.Description, "Orvento Patch");
    // The signing time must fall within 120 seconds of now.
    EXPECT_NEAR(double(payload.Signature.SigningTime), double(std::time(nullptr)), 120.0);
    EXPECT_EQ(ReadExecutablePayload(Patch()), kDocument) << "the payload is left as it was";

    // openssl itself accepts the stored signature over the payload resource.
    dir_.WriteFile("payload", ReadRest(*OpenResource(Patch(), kRtRcData, kPayloadResourceName)));
    // Both resources go to files so openssl checks the stored signature apart from
    // ReadSignedPayload.
    dir_.WriteFile("sig", ReadRest(*OpenResource(Patch(), kRtRcData, kSignatureResourceName)));
    // -binary keeps the payload bytes as they are, -content supplies the detached data and -CAfile
    // trusts only the test root.
    const std::string verify = "openssl cms -verify -binary -inform DER -purpose any -in '" +
                               (dir_ / "sig") + "' -content '" + (dir_ / "payload") +
                               "' -CAfile '" + (dir_ / "trusted/root.pem") +
                               "' -out /dev/null 2>/dev/null";
    EXPECT_EQ(std::system(verify.c_str()), 0);
}

TEST_F(PatchSigner, ChangedPayloadAfterSigningIsRefused) {
    TPatchSigner().Sign(Patch());
    std::string compressed = ReadRest(*OpenResource(Patch(), kRtRcData, kPayloadResourceName));
    // Flips one bit of the middle byte while the signature stays as signed; in a 101-byte resource
    // byte 50 is changed.
    compressed[compressed.size() / 2] ^= 0x20;
    StringStream changed(compressed);
    UpdateResourceFromStream(Patch(), kRtRcData, kPayloadResourceName, changed);
    EXPECT_EQ(ReadSignedPayload(Patch()).Signature.StateText(),
              "The patch signature is not valid : the payload has been changed since it was "
              "signed");
}

TEST_F(PatchSigner, MissingCertificateGivesTheCertificateMessage) {
    std::filesystem::remove(dir_ / "config/zizoduz/certs/Wrenfield Ltd.pem");
    // openssl's own exit code for it stands in the message.
    const std::string error = testing::ErrorOf([&] { TPatchSigner().Sign(Patch()); });
    ASSERT_TRUE(error.starts_with("An error (")) << error;
    // substr(10) skips the ten characters of "An error (" and stoi stops at ")", so "An error (1)
    // occurred" gives 1.
    const int code = std::stoi(error.substr(10));
    EXPECT_NE(code, 0);
    EXPECT_EQ(error, CertificateMessage(code));
    EXPECT_FALSE(HasSignature());
}

TEST_F(PatchSigner, ToolFailuresGiveTheirMessages) {
    // In the last case the script writes "junk" to the path after -out, so the tool succeeds but
    // leaves no readable signature.
    const struct {
        const char* why;
        const char* script; // null: no tool on PATH at all
        std::string message;
    } cases[] = {
        {"tool missing", nullptr,
         "Unable to sign \"" + Patch() + "\" due to error : No such file or directory"},
        {"tool fails", "exit 7", CertificateMessage(7)},
        {"tool hangs", "exec sleep 30", "A timeout occurred waiting for openssl"},
        {"tool writes something else",
         "while [ $# -gt 0 ]; do [ \"$1\" = -out ] && echo junk >\"$2\"; shift; done",
         "Unable to sign \"" + Patch() + "\" due to error : the signature cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        path_.reset();
        if (c.script != nullptr) {
            StandIn(std::string("PATH=/usr/bin:/bin\n") + c.script);
        } else {
            dir_.MakeDir("empty");
            path_.emplace("PATH", dir_ / "empty");
        }
        EXPECT_EQ(TPatchSigner().Probe(), c.script != nullptr);
        EXPECT_EQ(testing::ErrorOf([&] { TPatchSigner(300).Sign(Patch()); }), c.message);
        EXPECT_FALSE(HasSignature()) << "the build stays unsigned";
    }
}

} // namespace
} // namespace zz

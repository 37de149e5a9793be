// The check role: "-check PATCH" reports on a patch without installing it.
#include "../frame/payload_fixture.h"
#include "../support/scoped_env.h"
#include "../support/test_pki.h"
#include "frame/patch_signature.h"
#include "installer/patch_check.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zz {
namespace {

using testing::kDay;
using testing::MakeIdentity;
using testing::TestIdentity;

const std::string kDocument = "<?xml version=\"1.0\"?>\r\n<orvento updateovdata=\"FALSE\"/>";

class PatchCheck : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(frame_test::SystemExecutable().empty());
        dir_.MakeDir("trusted");
        dir_.WriteFile("trusted/root.pem", testing::CertificatePem(root_));
    }

    std::string Patch() const { return dir_ / "patch"; }
    void Make(const std::string& document) {
        frame_test::MakePatchExecutable(frame_test::SystemExecutable(), Patch(), document);
    }
    std::string Compressed() const {
        return ReadRest(*OpenResource(Patch(), kRtRcData, kPayloadResourceName));
    }
    void StoreSignature(const std::string& der) {
        StringStream data(der);
        UpdateResourceFromStream(Patch(), kRtRcData, kSignatureResourceName, data);
    }
    void SignPayload(const TestIdentity& signer) {
        StoreSignature(AddSignatureDescription(testing::SignAt(Compressed(), signer, {}, now_),
                                               "Orvento Patch"));
    }

    int Check(std::vector<std::string> arguments) {
        out_.str("");
        err_.str("");
        return RunPatchCheck(CommandLine(std::move(arguments)), out_, err_);
    }
    int Check() { return Check({"-check", Patch()}); }

    const std::time_t now_ = std::time(nullptr);
    testing::TempDir dir_;
    testing::ScopedEnv trust_{"ZIZODUZ_TRUST_DIR", dir_ / "trusted"};
    const TestIdentity root_ =
        MakeIdentity("Test Root", now_ - 10 * kDay, now_ + 10 * kDay, nullptr, true);
    const TestIdentity signer_ = MakeIdentity("Wrenfield Ltd", now_ - kDay, now_ + kDay, &root_);
    std::ostringstream out_;
    std::ostringstream err_;
};

TEST_F(PatchCheck, SoundPatchesPass) {
    Make(kDocument);
    EXPECT_EQ(Check(), 0) << out_.str();
    const std::string payloadLine =
        "Payload: " + std::to_string(Compressed().size()) + " bytes, decompressed completely to " +
        std::to_string(kDocument.size()) + " bytes (checksum correct)\n";
    EXPECT_EQ(out_.str(), "Patch: " + Patch() + "\n" + payloadLine +
                              "Document: root element \"orvento\"\n"
                              "Signature: The patch is not signed.\n"
                              "Result: sound\n");

    SignPayload(signer_);
    EXPECT_EQ(Check(), 0) << out_.str();
    EXPECT_EQ(out_.str(), "Patch: " + Patch() + "\n" + payloadLine +
                              "Document: root element \"orvento\"\n"
                              "Signature: Signed by Wrenfield Ltd\n"
                              "Signed at: " +
                              UtcTimeText(now_) +
                              "\n"
                              "Description: Orvento Patch\n"
                              "Result: sound\n");
    EXPECT_EQ(err_.str(), "");
}

TEST_F(PatchCheck, FaultsAreReportedAndFail) {
    Make(kDocument);
    const std::string good = Compressed();
    std::string wrongChecksum = good;
    wrongChecksum.back() ^= 0x01;
    const TestIdentity stranger = MakeIdentity("Stranger Ltd", now_ - kDay, now_ + kDay);
    const struct {
        const char* why;
        std::function<void()> damage;
        const char* finding;
    } cases[] = {
        {"zlib checksum wrong",
         [&] {
             frame_test::MakeRawPayloadExecutable(frame_test::SystemExecutable(), Patch(),
                                                  wrongChecksum);
         },
         "Payload: damaged ("},
        {"payload cut short",
         [&] {
             frame_test::MakeRawPayloadExecutable(frame_test::SystemExecutable(), Patch(),
                                                  good.substr(0, good.size() - 6));
         },
         "Payload: damaged ("},
        {"bytes after the stream",
         [&] {
             frame_test::MakeRawPayloadExecutable(frame_test::SystemExecutable(), Patch(),
                                                  good + "xx");
         },
         "Payload: damaged (2 bytes follow the compressed document)\n"},
        {"foreign document", [&] { Make("<html/>"); },
         "Document: root element \"html\", not \"orvento\"\n"},
        {"no payload",
         [&] {
             std::filesystem::copy_file(frame_test::SystemExecutable(), Patch(),
                                        std::filesystem::copy_options::overwrite_existing);
         },
         "Payload: not readable (Resource XML not found)\n"},
        {"untrusted signer",
         [&] {
             Make(kDocument);
             SignPayload(stranger);
         },
         "Signature: The patch signature is not valid : the signer \"Stranger Ltd\" is not "
         "trusted on this machine\n"},
        {"payload changed after signing",
         [&] {
             Make(kDocument);
             SignPayload(signer_);
             // Another sound document in place of the signed one.
             StringStream text("<orvento/>"), other;
             CompressStream(text, other, kPayloadCompressionLevel);
             UpdateResourceFromStream(Patch(), kRtRcData, kPayloadResourceName, other);
         },
         "Signature: The patch signature is not valid : the payload has been changed since it "
         "was signed\n"},
        {"truncated signature",
         [&] {
             Make(kDocument);
             StoreSignature(testing::SignAt(Compressed(), signer_, {}, now_).substr(0, 100));
         },
         "Signature: The patch signature is not valid : the signature is damaged\n"},
        {"oversized signature",
         [&] {
             Make(kDocument);
             StoreSignature(std::string(kMaxSignatureSize + 1, '\x30'));
         },
         "Signature: The patch signature is not valid : the signature is damaged\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        c.damage();
        EXPECT_EQ(Check(), 1);
        EXPECT_NE(out_.str().find(c.finding), std::string::npos) << out_.str();
        EXPECT_TRUE(out_.str().ends_with("Result: not sound\n")) << out_.str();
    }
}

TEST_F(PatchCheck, TakesExactlyOnePatch) {
    Make(kDocument);
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"-check"},
                                                      {"-check", Patch(), "-silent"},
                                                      {"-check", ""},
                                                      {"-silent", "-check", Patch()}}) {
        SCOPED_TRACE(arguments.size());
        EXPECT_EQ(Check(arguments), 1);
        EXPECT_EQ(out_.str(), "");
        EXPECT_EQ(err_.str(), "Usage: zizoduz -check PATCH\n");
    }
}

} // namespace
} // namespace zz

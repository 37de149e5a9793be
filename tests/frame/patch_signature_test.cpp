// Checking a patch's detached signature against the trusted certificates.
#include "../support/scoped_env.h"
#include "../support/temp_dir.h"
#include "../support/test_pki.h"
#include "frame/patch_signature.h"
#include "platform/error.h"

#include <gtest/gtest.h>

namespace zz {
namespace {

using testing::kDay;
using testing::MakeIdentity;
using testing::SignAt;
using testing::TestIdentity;
using testing::Usage;

const std::string kPayload = "x\x9C compressed payload bytes";

class PatchSignature : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.MakeDir("trusted");
        dir_.WriteFile("trusted/root.pem", testing::CertificatePem(root_));
        dir_.WriteFile("trusted/notes.txt", "not a certificate file");
    }

    SignatureCheck Verify(std::string_view content, std::string_view signature) const {
        return VerifyDetachedSignature(content, signature, {dir_ / "trusted"}, now_);
    }

    const std::time_t now_ = std::time(nullptr);
    testing::TempDir dir_;
    const TestIdentity root_ =
        MakeIdentity("Test Root", now_ - 3650 * kDay, now_ + 3650 * kDay, nullptr, true);
    const TestIdentity signer_ =
        MakeIdentity("Wrenfield Ltd", now_ - kDay, now_ + 365 * kDay, &root_);
};

TEST_F(PatchSignature, ValidSignatureNamesItsSigner) {
    const SignatureCheck check = Verify(kPayload, SignAt(kPayload, signer_, {}, now_ - 60));
    EXPECT_EQ(check.State, SignatureState::Valid) << check.Reason;
    EXPECT_EQ(check.Signer, "Wrenfield Ltd");
    EXPECT_EQ(check.SigningTime, now_ - 60);
    EXPECT_EQ(check.StateText(), "Signed by Wrenfield Ltd");
}

TEST_F(PatchSignature, CertificatesAreJudgedAtTheSigningTime) {
    const TestIdentity intermediate =
        MakeIdentity("Test Intermediate", now_ - 100 * kDay, now_ + 100 * kDay, &root_, true);
    const TestIdentity otherRoot =
        MakeIdentity("Other Root", now_ - kDay, now_ + kDay, nullptr, true);
    const struct {
        const char* why;
        TestIdentity signer;
        std::vector<TestIdentity> chain;
        std::time_t signedAt;
        std::string reason; // "" when valid
    } cases[] = {
        {"expired after it signed",
         MakeIdentity("Old Ltd", now_ - 30 * kDay, now_ - kDay, &root_),
         {},
         now_ - 10 * kDay,
         ""},
        {"chain carried in the signature",
         MakeIdentity("Chained Ltd", now_ - kDay, now_ + kDay, &intermediate),
         {intermediate},
         now_,
         ""},
        {"no usages declared",
         MakeIdentity("Plain Ltd", now_ - kDay, now_ + kDay, &root_, false, Usage::Undeclared),
         {},
         now_,
         ""},
        {"not yet valid",
         MakeIdentity("Early Ltd", now_ + kDay, now_ + 9 * kDay, &root_),
         {},
         now_,
         "the certificate of \"Early Ltd\" was not yet valid at the signing time " +
             UtcTimeText(now_)},
        {"expired before it signed",
         MakeIdentity("Late Ltd", now_ - 30 * kDay, now_ - 2 * kDay, &root_),
         {},
         now_ - kDay,
         "the certificate of \"Late Ltd\" had expired at the signing time " +
             UtcTimeText(now_ - kDay)},
        {"signing time in the future",
         signer_,
         {},
         now_ + 3600,
         "the signing time " + UtcTimeText(now_ + 3600) + " lies in the future"},
        {"unknown root",
         MakeIdentity("Stranger Ltd", now_ - kDay, now_ + kDay, &otherRoot),
         {},
         now_,
         "the signer \"Stranger Ltd\" is not trusted on this machine"},
        {"self-signed signer",
         MakeIdentity("Lone Ltd", now_ - kDay, now_ + kDay),
         {},
         now_,
         "the signer \"Lone Ltd\" is not trusted on this machine"},
        {"intermediate not carried",
         MakeIdentity("Orphan Ltd", now_ - kDay, now_ + kDay, &intermediate),
         {},
         now_,
         "the signer \"Orphan Ltd\" is not trusted on this machine"},
        {"mail certificate",
         MakeIdentity("Mail Ltd", now_ - kDay, now_ + kDay, &root_, false, Usage::EmailOnly),
         {},
         now_,
         "the certificate of \"Mail Ltd\" is not meant for code signing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const SignatureCheck check =
            Verify(kPayload, SignAt(kPayload, c.signer, c.chain, c.signedAt));
        EXPECT_EQ(check.State, c.reason.empty() ? SignatureState::Valid : SignatureState::Invalid);
        EXPECT_EQ(check.Reason, c.reason);
    }
}

TEST_F(PatchSignature, DamageIsRefusedWithItsReason) {
    const std::string signature = SignAt(kPayload, signer_, {}, now_);
    std::string changed = kPayload;
    changed[5] ^= 0x01;
    std::string damagedSignature = signature;
    damagedSignature[damagedSignature.size() - 10] ^= 0x01;
    const struct {
        const char* why;
        std::string content;
        std::string signature;
        const char* reason;
    } cases[] = {
        {"one payload byte changed", changed, signature,
         "the payload has been changed since it was signed"},
        {"payload cut short", kPayload.substr(1), signature,
         "the payload has been changed since it was signed"},
        {"signature truncated", kPayload, signature.substr(0, signature.size() / 2),
         "the signature is damaged"},
        {"bytes after the signature", kPayload, signature + "junk", "the signature is damaged"},
        {"not a signature", kPayload, "<orvento/>", "the signature is damaged"},
        {"empty signature", kPayload, "", "the signature is damaged"},
        {"signature bytes changed", kPayload, damagedSignature,
         "the signature does not match its signed data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const SignatureCheck check = Verify(c.content, c.signature);
        EXPECT_EQ(check.State, SignatureState::Invalid);
        EXPECT_EQ(check.Reason, c.reason);
        EXPECT_EQ(check.StateText(), std::string("The patch signature is not valid : ") + c.reason);
    }
}

TEST_F(PatchSignature, DescriptionTravelsOutsideTheSignedData) {
    const std::string signature =
        AddSignatureDescription(SignAt(kPayload, signer_, {}, now_), "Orvento Patch");
    const SignatureCheck check = Verify(kPayload, signature);
    EXPECT_EQ(check.State, SignatureState::Valid) << check.Reason;
    EXPECT_EQ(check.Description, "Orvento Patch");
    EXPECT_THROW(AddSignatureDescription("not DER", "x"), Exception);
}

TEST_F(PatchSignature, ControlCharactersInNamesCannotStartLogLines) {
    const TestIdentity odd =
        MakeIdentity("Evil\r\nSigned by Good Ltd", now_ - kDay, now_ + kDay, &root_);
    const SignatureCheck check = Verify(kPayload, SignAt(kPayload, odd, {}, now_));
    EXPECT_EQ(check.Signer, "Evil??Signed by Good Ltd");
}

TEST(TrustedCertificateDirs, OwnFolderReplacesTheStandardOnes) {
    testing::ScopedEnv config("XDG_CONFIG_HOME", "/home/ann/.cfg");
    {
        testing::ScopedEnv own("ZIZODUZ_TRUST_DIR", std::nullopt);
        EXPECT_EQ(
            TrustedCertificateDirs(),
            (std::vector<std::string>{"/etc/zizoduz/trusted", "/home/ann/.cfg/zizoduz/trusted"}));
    }
    testing::ScopedEnv own("ZIZODUZ_TRUST_DIR", "/srv/trust");
    EXPECT_EQ(TrustedCertificateDirs(), std::vector<std::string>{"/srv/trust"});
}

} // namespace
} // namespace zz

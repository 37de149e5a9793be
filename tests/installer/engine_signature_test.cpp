// What the run makes of the patch's signature: refused in the wizard's warning box, or told
// in the log's second line.
#include "frame/dialogs.h"
#include "frame/run_mode.h"
#include "installation_fixture.h"

namespace zz::installer_test {
namespace {

SignatureCheck Signature(SignatureState state, std::string signer = {}, std::string reason = {}) {
    SignatureCheck check;
    check.State = state;
    check.Signer = std::move(signer);
    check.Reason = std::move(reason);
    return check;
}

class EngineSignature : public Installation {};

TEST_F(EngineSignature, AcceptedSignatureIsTheLogsSecondLine) {
    const struct {
        SignatureCheck signature;
        bool requireSigned;
        const char* line;
    } cases[] = {
        {Signature(SignatureState::Unsigned), false, "The patch is not signed."},
        {Signature(SignatureState::Valid, "Wrenfield Ltd"), false, "Signed by Wrenfield Ltd"},
        {Signature(SignatureState::Valid, "Wrenfield Ltd"), true, "Signed by Wrenfield Ltd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        RecordingView view;
        TInstallerEngine engine(view, dialogs_, uiThread_);
        ASSERT_TRUE(engine.ConfirmSignature(c.signature, c.requireSigned));
        engine.ReadPatchDocument(PatchDocument(false, false, false, false, false, ""));
        engine.PracticeNext({BothPractices().front()});
        ASSERT_GE(engine.LogLines().size(), 2u);
        EXPECT_EQ(engine.LogLines()[1], c.line);
    }
}

TEST_F(EngineSignature, RefusalGoesToTheWarningBox) {
    const struct {
        SignatureCheck signature;
        bool requireSigned;
        std::string text;
    } cases[] = {
        {Signature(SignatureState::Invalid, "X", "the signature is damaged"), false,
         "The patch signature is not valid : the signature is damaged"},
        {Signature(SignatureState::Invalid, "X", "the signature is damaged"), true,
         "The patch signature is not valid : the signature is damaged"},
        {Signature(SignatureState::Unsigned), true, kUnsignedRefusedText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        dialogs_.ExpectMessage(c.text, kApplicationTitle, DialogIcon::Warning);
        EXPECT_FALSE(engine_.ConfirmSignature(c.signature, c.requireSigned));
    }
}

} // namespace
} // namespace zz::installer_test

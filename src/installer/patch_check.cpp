#include "installer/patch_check.h"

#include "frame/signed_payload.h"
#include "frame/xml_document.h"
#include "frame/zlib_streams.h"
#include "installer/patch_state.h"
#include "installer/unattended/console_log.h"
#include "platform/streams.h"
#include "platform/text.h"

#include <exception>
#include <iostream>

namespace zz {

namespace {

constexpr const char* kUsage = "Usage: zizoduz -check PATCH";

// Decompresses the whole payload into document; false once its fault is reported.
bool DecompressWhole(const std::string& compressed, std::string& document, std::ostream& out) {
    MemoryReadStream input(compressed);
    StringStream output;
    try {
        DecompressStream(input, output);
    } catch (const std::exception& error) {
        out << "Payload: damaged (" << ConsoleText(error.what()) << ")\n";
        return false;
    }
    if (compressed.empty()) {
        out << "Payload: empty\n";
        return false;
    }
    // Bytes after the stream's end would be carried without being part of the document.
    if (const uint64_t rest = input.Size() - input.Position(); rest > 0) {
        out << "Payload: damaged (" << rest << " bytes follow the compressed document)\n";
        return false;
    }
    document = output.TakeData();
    out << "Payload: " << compressed.size() << " bytes, decompressed completely to "
        << document.size() << " bytes (checksum correct)\n";
    return true;
}

bool CheckDocument(std::string&& document, std::ostream& out) {
    const std::unique_ptr<TWFXMLDoc> parsed = TWFXMLDoc::CreateFromText(std::move(document));
    const std::string& root = parsed->Root().Name();
    if (root == kPatchRootElement) {
        out << "Document: root element \"" << root << "\"\n";
        return true;
    }
    if (root.empty())
        out << "Document: no root element, not a patch document\n";
    else
        out << "Document: root element \"" << ConsoleText(root) << "\", not \"" << kPatchRootElement
            << "\"\n";
    return false;
}

bool CheckSignature(const SignatureCheck& signature, std::ostream& out) {
    out << "Signature: " << ConsoleText(signature.StateText()) << "\n";
    if (signature.State == SignatureState::Unsigned)
        return true;
    if (signature.SigningTime != 0)
        out << "Signed at: " << UtcTimeText(signature.SigningTime) << "\n";
    if (!signature.Description.empty())
        out << "Description: " << ConsoleText(signature.Description) << "\n";
    return signature.State == SignatureState::Valid;
}

} // namespace

bool IsCheckRun(const CommandLine& commandLine) {
    return commandLine.HasSwitch("check", kEntrySwitchChars);
}

int RunPatchCheck(const CommandLine& commandLine, std::ostream& out, std::ostream& errors) {
    const std::vector<std::string>& arguments = commandLine.Arguments();
    if (arguments.size() != 2 || !SameText(arguments[0], "-check") || arguments[1].empty()) {
        errors << kUsage << "\n";
        return 1;
    }
    const std::string& patch = arguments[1];
    out << "Patch: " << ConsoleText(patch) << "\n";
    StoredPayload payload;
    try {
        payload = ReadSignedPayload(patch);
    } catch (const std::exception& error) {
        out << "Payload: not readable (" << ConsoleText(error.what()) << ")\n";
        out << "Result: not sound\n";
        return 1;
    }
    std::string document;
    bool sound = DecompressWhole(payload.Compressed, document, out);
    if (sound)
        sound = CheckDocument(std::move(document), out);
    sound = CheckSignature(payload.Signature, out) && sound;
    out << "Result: " << (sound ? "sound" : "not sound") << "\n";
    return sound ? 0 : 1;
}

int RunPatchCheck(const CommandLine& commandLine) {
    return RunPatchCheck(commandLine, std::cout, std::cerr);
}

} // namespace zz

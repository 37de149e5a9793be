// Feeds arbitrary text to the template folder reader: reading must neither crash nor hang, and
// what it read must write a document that reads back to the same document.
#include "frame/dialogs.h"
#include "model/template_folders.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Answers every prompt at once: a parse error is an ordinary outcome here.
class SilentDialogs : public zz::Dialogs {
public:
    zz::DialogAnswer MessageBox(const std::string&, const std::string&, zz::DialogIcon,
                                zz::DialogButtons, bool) override {
        return zz::DialogAnswer::Ok;
    }
    std::optional<std::string> InputBox(const std::string&, const std::string&,
                                        const std::string&) override {
        return std::nullopt;
    }
    zz::OverwriteChoice AskOverwriteOrRename(const std::string&, const std::string&) override {
        return zz::OverwriteChoice::Cancel;
    }
    bool AskRetryOrCancel(const std::string&, const std::string&) override { return false; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SilentDialogs dialogs;
    std::string text(reinterpret_cast<const char*>(data), size);
    auto folders = zz::TOVTemplateFolders::CreateFromXml(text, dialogs);
    const std::string first = folders->GetXml(true, "", "");
    auto again = zz::TOVTemplateFolders::CreateFromXml(first, dialogs);
    if (again->GetXml(true, "", "") != first)
        std::abort();
    return 0;
}

// The "Summary" page: what the installer will do, in plain sentences.
#include "builder/builder_engine.h"

#include "model/scripts.h"
#include "model/template_folders.h"

namespace zz {

namespace {

constexpr const char* kSeparator = "--";

} // namespace

// Sections follow a fixed order (readme, OVDATA changes, scripts, templates, shortcuts), each only
// when its flag is set; most end with the "--" separator and an empty line, the shortcut section
// with the empty line alone.
std::vector<std::string> TBuilderEngine::SummaryLines() const {
    std::vector<std::string> entries;
    if (Flag(BuilderFlag::ShowReadme))
        entries.insert(entries.end(), {"Show the user the following text before installing:",
                                       readme, kSeparator, ""});
    if (Flag(BuilderFlag::updateOVDATA))
        entries.insert(entries.end(), {"Update OVDATA with : ", ovmaininichanges, kSeparator, ""});
    if (Flag(BuilderFlag::updateScripts)) {
        entries.insert(entries.end(), {scripts_->GetSummary(), kSeparator});
        // Library files are listed only when the library holds some; deletelibraryfirst chooses
        // between the replace heading and the add heading.
        if (!library_.Empty()) {
            entries.emplace_back(deletelibraryfirst
                                     ? "The script library will be REPLACED with the files:"
                                     : "The following files will be added to the script library:");
            for (const TWFFile* file : library_.Files())
                entries.push_back(LibraryFileLine(*file));
        }
        entries.emplace_back();
    }
    if (Flag(BuilderFlag::updateTemplates))
        entries.insert(entries.end(),
                       {folders_->GetSummary(), promptFolder_->GetSummary(), kSeparator, ""});
    if (Flag(BuilderFlag::updateshortcuts))
        entries.insert(entries.end(), {"Add the following shortcuts:", shortcutstoadd, ""});
    return entries;
}

std::string TBuilderEngine::SummaryText() const {
    std::string text;
    // Each line, the last included, ends with CR LF: the lines a and -- give a CR LF -- CR LF.
    for (const std::string& entry : SummaryLines())
        text += entry + "\r\n";
    return text;
}

} // namespace zz

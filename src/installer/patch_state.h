#pragma once

#include "model/managed_file.h"
#include "model/scripts.h"

#include <memory>
#include <string>
#include <vector>

// What the installer takes from a patch document.
namespace zz {

// The root element every patch document has.
inline constexpr const char* kPatchRootElement = "orvento";

struct TPatchState {
    bool ShowReadme = false;
    bool UpdateOvdata = false;
    bool UpdateScripts = false;
    bool UpdateTemplates = false;
    bool UpdateClient = false;
    // The readme page's text.
    std::string ReadmeText;
    // The text of ovdata/ovmainini; empty when there is none.
    std::string IniChanges;
    // The whole first template_folders element; the template work builds its folders from it.
    std::string TemplateFoldersXml;
    std::unique_ptr<TOVScripts> PatchScripts;
    std::unique_ptr<TOVScriptLib> PatchScriptLib;
    std::vector<std::unique_ptr<TOVFile>> ClientFiles;
    // One "name,target" line per add element of shortcuts.
    std::vector<std::string> Shortcuts;
};

// Reads a patch document. A document whose root element is not "orvento" throws
// "The patch is damaged or is not an Orvento patch: its document has no orvento element."
// rather than read as a patch that does nothing.
TPatchState ReadPatchDocument(std::string text);

} // namespace zz

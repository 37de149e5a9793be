#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The writer of the patch document: the one text that carries a whole patch from the builder
// to the installer.
namespace zz {

class TOVTemplateFolders;
class TOVTemplateFolder;
class TWFScripts;
class TWFFile;

// The builder's state the document is written from; texts are Windows-1252. Flag and check
// box members keep the names of the builder's check boxes.
struct PatchContent {
    bool updateOVDATA = false;
    bool updateScripts = false;
    bool updateTemplates = false;
    bool ShowReadme = false;
    bool updateclient = false;
    bool updateshortcuts = false;

    // The readme page, lines separated by CR LF.
    std::string readme;
    // The ini-changes page: section headers followed by key and value lines.
    std::string ovmainIni;

    // Copied into the folder collection's delete-all flag before it is written.
    bool DeleteAllTemplates = false;
    // Written as the library's replaceall flag.
    bool deletelibraryfirst = false;

    // The builder's template folders (null writes none); their GetXml is not const.
    TOVTemplateFolders* folders = nullptr;
    // The builder's prompt folder (null writes an empty one).
    TOVTemplateFolder* promptFolder = nullptr;
    // The builder's scripts (null writes none).
    const TWFScripts* scripts = nullptr;
    // The library tree's files, depth first, each with its SubDirectory and mode set.
    std::vector<const TWFFile*> libraryFiles;
    // Full paths of the client files, in list order; each is read when the document is written.
    std::vector<std::string> clientFiles;
    // The shortcuts page: one "name,target" line per shortcut.
    std::string shortcuts;

    // Asked before the templates are written when updateTemplates and DeleteAllTemplates are
    // both set; it raises to stop the build (the builder's ECancelBuild).
    std::function<void()> confirmDeleteAllTemplates;
};

// The patch document of content. Raises "Nothing to do!" before anything else when no step
// but the readme is chosen; a client file that cannot be read raises the file layer's error.
std::string WritePatchDocument(const PatchContent& content);

// Whether a client file at path is registered by the installer: its file name is
// "orvento.ocx", "ovutil.dll" or "ve_dido.dll" ignoring letter case.
bool IsRegisteredClientFile(std::string_view path);

// The lines of a memo text: blank lines kept, the empty remainder after a final line break
// left out; CR LF, LF and CR each end a line.
std::vector<std::string> TextLines(std::string_view text);

// The builder's empty prompt folder: the main folder "inserted", installed by asking the user.
std::unique_ptr<TOVTemplateFolder> CreatePromptFolder();

} // namespace zz

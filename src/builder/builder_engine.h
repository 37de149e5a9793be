#pragma once

#include "builder/builder_ports.h"
#include "builder/builder_settings.h"
#include "builder/exe_compressor.h"
#include "builder/library_tree.h"
#include "builder/patch_signer.h"
#include "model/tree_sink.h"
#include "platform/error.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The builder's whole state and every command of its window, without the window: the window
// draws this engine and forwards its controls' events to it; a headless build and the tests
// drive it through the same operations.
namespace zz {

class CommandLine;
class Dialogs;
class TOVScripts;
class TOVTemplate;
class TOVTemplateFolder;
class TOVTemplateFolders;
class TWFScript;
class TWFScriptFile;
struct PatchContent;

// The user declined to delete all templates: the build ends without a message.
class ECancelBuild : public Exception {
public:
    ECancelBuild() : Exception("Build cancelled") {}
};

// The check boxes of the "Setup" page, each with the page it shows.
enum class BuilderFlag {
    ShowReadme,
    updateOVDATA,
    updateScripts,
    updateTemplates,
    updateclient,
    updateshortcuts
};
inline constexpr int kBuilderFlagCount = 6;

// The pages of the window, in tab order.
enum class BuilderPage {
    Setup,
    Readme,
    OVDATA,
    Scripts,
    Templates,
    Client,
    Shortcuts,
    Summary,
    XML
};
inline constexpr int kBuilderPageCount = 9;

// The items of TemplateFolderPosition's list; the last one is what a new folder gets.
inline constexpr std::array<std::string_view, 11> kFolderPositions = {
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "last"};

// The key code that deletes in the template tree.
inline constexpr int kDeleteKeyCode = 46;

// How a build ended.
enum class BuildOutcome { Built, BuiltAndSigned, Cancelled, Failed };

// What the command line asks of the builder at creation.
struct BuilderStart {
    // -test / /test: build at once, then open the installer on the result.
    bool testMode = false;
    // -nosign / /nosign: builds skip signing.
    bool nosignSwitch = false;
    // Whether the signing tool is probed (and its absence reported) at creation.
    bool probeSigner = true;
    // The project file to load at creation; none when empty.
    std::string projectFile;
};

// The start of the builder window: test and nosign from their switches, the project from the
// first parameter.
BuilderStart BuilderStartFromCommandLine(const CommandLine& commandLine);

// The outside programs a build runs.
struct BuilderTools {
    TPatchSigner signer;
    ExeCompressor compressor;
    // The program copied into every patch; empty for the running program itself.
    std::string sourceExecutable;
};

class TBuilderEngine {
public:
    TBuilderEngine(BuilderView& view, Dialogs& dialogs, FileChoices& choices,
                   BuilderTools tools = {});
    ~TBuilderEngine();
    TBuilderEngine(const TBuilderEngine&) = delete;
    TBuilderEngine& operator=(const TBuilderEngine&) = delete;

    // Creation, steps 1 to 9: probes the signing tool, reads the settings, builds at once in
    // test mode, hides the pages of the steps and loads the project.
    void Create(const BuilderStart& start);
    // Frees the content and writes the settings.
    void Close();

    // --- Setup page and the controls above the pages
    bool Flag(BuilderFlag flag) const { return flags_[size_t(flag)]; }
    // Checking a box shows its page; unchecking hides it.
    void SetFlag(BuilderFlag flag, bool checked);
    bool IsPageVisible(BuilderPage page) const { return pageVisible_[size_t(page)]; }
    // Button4: the save dialog for the output file.
    void ChooseOutputFile();

    // Plain check boxes and texts the window edits directly.
    bool DeleteAllTemplates = false;
    bool deletelibraryfirst = false;
    bool noupx = true;
    bool noupxEnabled = false;
    bool nosign = false;
    bool nosignEnabled = true;
    std::string outputfile;
    std::string readme;
    std::string ovmaininichanges;
    std::string shortcutstoadd;

    // --- Scripts page
    // Button5: adds a script chosen in the open dialog.
    void AddScript();
    // tvscripts selection: object is the selected node's object (null for none).
    void SelectScriptObject(TModelObject* object);
    // Whether cbOverwrite and lblOverwrite show, and the mode cbOverwrite shows.
    bool OverwriteVisible() const { return overwriteVisible_; }
    std::string OverwriteText() const;
    // btnDeleteScript shows exactly when a script object is selected.
    bool DeleteScriptVisible() const;
    // cbOverwrite change.
    void SetScriptOverwrite(std::string_view mode);
    // btnDeleteScript.
    void DeleteScriptObject();
    // Button13: asks, chooses the library folder and reads it.
    void ChooseScriptLibrary();
    // Button14: deletes a library node and what is beneath it; errors are ignored.
    void DeleteLibraryNode(const TModelObject* node);

    // --- Templates page
    // Button3 (main false) / Button9 (main true).
    void AddTemplateFolder(bool main);
    // tv selection.
    void SelectTemplateObject(TModelObject* object);
    bool FolderDetailsVisible() const { return folderDetailsVisible_; }
    std::string FolderPositionText() const;
    // TemplateFolderPosition change.
    void SetTemplateFolderPosition(std::string_view text);
    // btnDeleteTemplate.
    void DeleteTemplateObject();
    // tv key up: the Delete key deletes.
    void TemplateTreeKeyUp(int keyCode);
    // Button8.
    void AddPromptTemplate();
    // Button10: the selected entries of lbTemplates, by index.
    void DeletePromptTemplates(const std::vector<int>& selected);

    // --- Client page
    // Button11.
    void AddClientFile();
    // Button12: index of the selected entry, or -1.
    void DeleteClientFile(int index);
    const std::vector<std::string>& ClientFiles() const { return clientfiles_; }

    // --- Build (Button2): shows its outcome through the dialogs and never raises.
    BuildOutcome Build();
    // The document of the last build that got that far (Memo1).
    const std::string& LastDocument() const { return lastDocument_; }

    // --- Summary page: the summary's lines, rebuilt from the state.
    std::vector<std::string> SummaryLines() const;
    // The lines joined by CR LF.
    std::string SummaryText() const;

    // --- Project file
    // The project file's text; paths under projectDir are written relative to it.
    std::string ProjectText(const std::string& projectPath) const;
    // Writes the project file; the file system's errors are raised.
    void SaveProject(const std::string& path) const;
    // Loads a project file; an error is shown as the load warning and gives false. Files
    // and folders of the composition that are gone are reported in one warning and
    // counted in LoadWarnings.
    bool LoadProject(const std::string& path);
    // Menu commands.
    void SaveCommand();
    void SaveAsCommand();
    void OpenCommand();
    const std::string& ProjectFileName() const { return projectFileName_; }
    // The things a load could not restore, one line each.
    const std::vector<std::string>& LoadWarnings() const { return loadWarnings_; }
    std::string Caption() const;

    // --- Trees and lists, filled for the window
    void FillScriptTree(TTreeSink& tree) const;
    void FillLibraryTree(TTreeSink& tree) const;
    void FillTemplateTree(TTreeSink& tree) const;
    void FillPromptList(TListSink& list) const;

    // The content (read-only use by the window and the tests).
    const TOVScripts& Scripts() const { return *scripts_; }
    const TLibraryTree& Library() const { return library_; }
    TOVTemplateFolders& TemplateFolders() const { return *folders_; }
    TOVTemplateFolder& PromptFolder() const { return *promptFolder_; }
    BuilderSettings& Settings() { return settings_; }
    const BuilderSettings& Settings() const { return settings_; }
    bool TestMode() const { return testMode_; }

private:
    void Warn(const std::string& text);
    bool AskYesNo(const std::string& text);
    void Changed(BuilderPart part, const TModelObject* select = nullptr);
    void ForgetScriptSelection();
    TWFFile* SelectedScriptObject() const;

    // Build steps (build_pipeline.cpp).
    void BuildSteps(bool& signedFile);
    PatchContent Content();
    void CompressStep(std::string& file, const std::string& payload);
    bool SignStep(const std::string& file);

    // Project file parts (project_file.cpp, project_composition.cpp).
    std::string CompositionText(const std::string& projectDir) const;
    void LoadComposition(const class TWFXMLNode& root, const std::string& projectDir);
    void LoadScripts(const TWFXMLNode& element, const std::string& projectDir);
    void LoadLibrary(const TWFXMLNode& element, const std::string& projectDir);
    void LoadTemplateFolders(const TWFXMLNode& element, const std::string& projectDir);
    void LoadPromptTemplates(const TWFXMLNode& element, const std::string& projectDir);
    void LoadClientFiles(const TWFXMLNode& element, const std::string& projectDir);
    void AddPromptTemplateFile(const std::string& path);
    void AddScriptFile(const std::string& path);
    void ForgetSelections();

    BuilderView& view_;
    Dialogs& dialogs_;
    FileChoices& choices_;
    BuilderTools tools_;

    std::array<bool, kBuilderFlagCount> flags_{};
    std::array<bool, kBuilderPageCount> pageVisible_{};
    bool testMode_ = false;
    bool nosignSwitch_ = false;
    std::string projectFileName_;
    BuilderSettings settings_;

    std::unique_ptr<TOVTemplateFolders> folders_;
    std::unique_ptr<TOVTemplateFolder> promptFolder_;
    std::unique_ptr<TOVScripts> scripts_;
    TLibraryTree library_;
    std::vector<std::string> clientfiles_;
    // The file each prompt template and each script was read from, for the project file.
    std::map<const TOVTemplate*, std::string> promptPaths_;
    std::map<const TWFScript*, std::string> scriptPaths_;

    TOVTemplateFolder* selectedFolder_ = nullptr;
    TOVTemplate* selectedTemplate_ = nullptr;
    TWFScript* selectedScript_ = nullptr;
    TWFScriptFile* selectedScriptData_ = nullptr;
    TWFScriptFile* selectedScriptTemplate_ = nullptr;
    bool overwriteVisible_ = false;
    bool folderDetailsVisible_ = false;

    std::string lastDocument_;
    std::vector<std::string> loadWarnings_;
};

// The page a flag's box shows and hides.
BuilderPage PageOfFlag(BuilderFlag flag);
// The caption of a page ("Setup", "Readme", ...).
std::string_view PageCaption(BuilderPage page);

} // namespace zz

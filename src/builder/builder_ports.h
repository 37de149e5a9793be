#pragma once

#include <optional>
#include <string>

// The ports through which the build engine reaches its window: file and folder choices, and
// the parts of the window to draw again after a command. The window implements them with its
// dialogs and controls; a headless build and the tests with scripted or silent answers.
namespace zz {

class TModelObject;

// Filters are "Caption|*.ext|Caption|*.*" texts.
class FileChoices {
public:
    virtual ~FileChoices() = default;
    // An existing file to open, starting in initialDir; none when cancelled.
    virtual std::optional<std::string> ChooseOpenFile(const std::string& title,
                                                      const std::string& filter,
                                                      const std::string& initialDir) = 0;
    // A file name to save to, proposing initialFile; none when cancelled.
    virtual std::optional<std::string> ChooseSaveFile(const std::string& title,
                                                      const std::string& filter,
                                                      const std::string& initialFile) = 0;
    // A folder, starting at initialDir; none when cancelled.
    virtual std::optional<std::string> ChooseFolder(const std::string& title,
                                                    const std::string& initialDir) = 0;
};

// A part of the window whose content the engine changed.
enum class BuilderPart {
    Flags,         // the check boxes, the output file and the texts (after a load)
    Pages,         // which tabs are visible
    ScriptTree,    // tvscripts: refill with FillScriptTree
    ScriptDetails, // cbOverwrite, lblOverwrite and btnDeleteScript
    LibraryTree,   // scriptlib: refill with FillLibraryTree
    TemplateTree,  // tv: refill with FillTemplateTree
    FolderDetails, // TemplateFolderDetails and TemplateFolderPosition
    PromptList,    // lbTemplates: refill with FillPromptList
    ClientFiles,   // clientfiles
    Document,      // Memo1: the document of the last build
    Caption,       // the window caption
};

class BuilderView {
public:
    virtual ~BuilderView() = default;
    // Draw a part again from the engine; select names the object whose node or entry is to
    // be selected after a refill (null for none).
    virtual void Changed(BuilderPart part, const TModelObject* select) = 0;
    // The wait cursor while a build step runs.
    virtual void SetBusy(bool busy) = 0;
    // Test mode: the installer window, modal, on a document; throws what it cannot do.
    virtual void RunTestInstaller(const std::string& document) = 0;
    // Test mode: ends the program once the build is done.
    virtual void EndApplication() = 0;
};

// A view that draws nothing (headless builds).
class NullBuilderView : public BuilderView {
public:
    void Changed(BuilderPart, const TModelObject*) override {}
    void SetBusy(bool) override {}
    void RunTestInstaller(const std::string&) override;
    void EndApplication() override {}
};

// Choices nobody makes (headless builds): every dialog is cancelled.
class NoFileChoices : public FileChoices {
public:
    std::optional<std::string> ChooseOpenFile(const std::string&, const std::string&,
                                              const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> ChooseSaveFile(const std::string&, const std::string&,
                                              const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> ChooseFolder(const std::string&, const std::string&) override {
        return std::nullopt;
    }
};

} // namespace zz

#pragma once

#include "model/template.h"
#include "model/template_disk_entries.h"
#include "model/tree_sink.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A template folder: the product shows it as a tab; on disk a numbered directory, or the
// templates directory itself for the main folder.
namespace zz {

class TWFXMLNode;
class TemplateUpdateDisk;

// An owning list of templates in display order.
using TTemplateList = std::vector<std::unique_ptr<TOVTemplate>>;

// The main folder's display name.
inline constexpr std::string_view kMainFolderName = "(main)";

class TOVTemplateFolder : public TModelObject {
public:
    // A folder named after a directory name, without reading the disk: parentDirectory
    // (trailing separator ensured when not empty), main when isMain or when the base name
    // of dirName is empty, Name the base name without a leading digit and underscore.
    TOVTemplateFolder(std::string_view parentDirectory, bool isMain, int position,
                      std::string_view dirName);
    // A folder read from its directory (parentDirectory followed by dirName): its read-only
    // attribute and, for each number 1 to 9, the first file "<number>_*.txt" as a template
    // (texts are read on demand). A missing directory gives an empty folder without a
    // DiskDirName.
    static std::unique_ptr<TOVTemplateFolder> CreateFromDir(std::string_view parentDirectory,
                                                            bool isMain, int position,
                                                            std::string_view dirName);
    // A folder read from a folder element of a patch document.
    static std::unique_ptr<TOVTemplateFolder> CreateFromXml(const TWFXMLNode& element,
                                                            int position);
    ~TOVTemplateFolder();
    TOVTemplateFolder(const TOVTemplateFolder&) = delete;
    TOVTemplateFolder& operator=(const TOVTemplateFolder&) = delete;

    // The templates in display order.
    const TTemplateList& Templates() const { return templates_; }
    int TemplateCount() const { return int(templates_.size()); }
    TOVTemplate& Template(int index) const { return *templates_.at(size_t(index)); }
    // Templates taken out by a replacement, alive until the next Renumber.
    const TTemplateList& Replaced() const { return replaced_; }
    // True when the template is in Templates (not Replaced).
    bool Holds(const TOVTemplate& item) const;

    // Appends a template made elsewhere (such as one found on disk); this becomes its folder.
    TOVTemplate& AppendTemplate(std::unique_ptr<TOVTemplate> item);
    // Adds a template's plain text under name (a new template's name loses a leading digit
    // and underscore and a ".txt"), or with allowReplace replaces the template whose name
    // equals name (the old one goes to Replaced); returns the template now in the folder.
    TOVTemplate& AddTemplate(std::string_view name, std::string text, bool allowReplace);
    // AddTemplate of a template element (its name and decoded CDATA text).
    TOVTemplate& AddTemplateFromXml(const TWFXMLNode& element, bool allowReplace);
    // AddTemplate of a file, its lines joined with CR LF, replacing one of the same name.
    TOVTemplate& AddTemplateFromFile(std::string_view path);
    // Adds a copy of source's text under newName (source's Name when none); refuses a name
    // that would leave the folder's directory.
    TOVTemplate& CopyTemplate(TOVTemplate& source, const std::optional<std::string>& newName,
                              bool allowReplace);
    // Removes and frees a template of the folder (also one in Replaced), then Renumber.
    void DeleteTemplate(TOVTemplate& item);
    // Removes and frees every template.
    void ClearTemplates();
    // Positions become index + 1; Replaced is released.
    void Renumber();
    // Frees every template in Replaced.
    void ReleaseReplaced();
    // Moves item directly before (or after) target; nothing moves when target was replaced.
    void MoveTemplate(TOVTemplate& item, const TOVTemplate& target, bool before);
    // Renames a template of the folder; the disk update renames its file later.
    void RenameTemplate(TOVTemplate& item, std::string_view newName);
    // Renames the folder; every template is loaded and marked Modified so that it is
    // written afresh into the new directory.
    void SetName(std::string_view newName);

    // True when InstallMode contains "overwrite".
    bool IsOverwrite() const;
    bool IsNotMain() const { return !IsMain; }
    // "%d_%s" of Position and Name; empty for the main folder.
    std::string GetDirName() const;
    // ParentDirectory with a trailing separator, then GetDirName.
    std::string GetFullPath() const;
    // The directory the folder was read from (ParentDirectory for the main folder); empty for
    // a folder that has no directory yet.
    std::string GetCurrentDirectory() const;
    // Brings the folder's directory in line with the model: creates or renames it, updates
    // every template, deletes stale template files and sets its attributes.
    void UpdateOnDisk();
    // The first template whose text equals text exactly; null when none.
    TOVTemplate* FindTemplateByData(std::string_view text);
    // The template of that name ignoring the case of A to Z; null when none.
    TOVTemplate* FindTemplateByName(std::string_view name) const;

    // The folder element; withInstallAttributes adds installmode and desiredposition.
    std::string GetXml(bool withInstallAttributes);
    // Heading and template names, CR LF separated; empty without templates.
    std::string GetSummary() const;
    // Status and the templates' non-empty statuses, CR LF separated.
    std::string GetLog() const;
    // A top-level node for the folder (sets TreeNode), its templates beneath.
    void AddToTree(TTreeSink& tree);
    // One entry per template.
    void AddToList(TListSink& list);

    std::string ParentDirectory; // the templates directory; empty when from a document
    std::string Name;            // display name
    std::string SummaryHeading;  // replaces the summary's first line when not empty
    std::string Status;          // message of the last directory update
    std::string DiskDirName;     // directory name on disk; empty when it has none yet
    int Position = 0;            // number; equals the index in the collection
    bool IsMain = false;
    bool IsProtected = false;        // directory name begins with "__"
    TreeNodeId TreeNode = kTreeRoot; // not owned
    std::string InstallMode;         // "prompt", a mode containing "overwrite", or other
    bool ReadOnly = false;           // the directory carries the read-only attribute
    std::string DesiredPosition;     // "last", empty, or a number: where the installer moves it

private:
    friend class TOVTemplateFolders;
    // UpdateOnDisk against disk for a directory that now lies at currentDirectory (moved out
    // of another folder's way).
    void UpdateOnDisk(const std::string& currentDirectory, TemplateUpdateDisk& disk);
    // Index in Templates, or -1.
    int IndexOf(const TOVTemplate& item) const;
    // Inserts a template at index and makes this its folder.
    void InsertTemplate(int index, std::unique_ptr<TOVTemplate> item);

    TTemplateList templates_;
    TTemplateList replaced_;
};

} // namespace zz

#pragma once

#include "model/template_folder.h"
#include "model/tree_sink.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The template folders of one templates directory, or of a patch.
namespace zz {

class Dialogs;
class TemplateUpdateDisk;

// An owning list of folders in display order.
using TFolderList = std::vector<std::unique_ptr<TOVTemplateFolder>>;

class TOVTemplateFolders {
public:
    TOVTemplateFolders();
    // The folders of a template_folders element's text. A failure is shown through dialogs
    // as "Unable to parse xml : " and its message; what was read before it is kept.
    static std::unique_ptr<TOVTemplateFolders> CreateFromXml(std::string_view text,
                                                             Dialogs& dialogs);
    // The folders of a templates directory (LoadFromDir).
    static std::unique_ptr<TOVTemplateFolders> CreateFromDir(std::string_view directory);
    TOVTemplateFolders(const TOVTemplateFolders&) = delete;
    TOVTemplateFolders& operator=(const TOVTemplateFolders&) = delete;

    const TFolderList& Folders() const { return folders_; }
    int FolderCount() const { return int(folders_.size()); }
    TOVTemplateFolder& Folder(int index) const { return *folders_.at(size_t(index)); }

    // Directory and every folder's ParentDirectory become directory.
    void SetDirectory(std::string_view directory);
    // The first folder of that name ignoring the case of A to Z; null when none.
    TOVTemplateFolder* FindFolderByName(std::string_view name) const;
    // The first template anywhere whose text equals text exactly; null when none.
    TOVTemplate* FindTemplateByData(std::string_view text);
    // The number of templates in all folders.
    int GetTemplateCount() const;
    // The template of the patch template's name in the folder named like the template's own,
    // when its text is exactly the patch template's: a patch applied again finds it there.
    TOVTemplate* FindTemplateInPlace(TOVTemplate& item) const;

    // Puts a copy of a patch template into the folder named like the template's own,
    // making that folder when missing. Without overwrite a text already present anywhere
    // is refused; with it a template of the same name is replaced.
    TOVTemplate& PlaceTemplate(TOVTemplate& item, bool overwrite);
    // Appends an empty folder; force skips the limit and the name check.
    TOVTemplateFolder& AddFolder(std::string_view name, bool force);
    // As AddFolder without force, but read from the directory name (a path is allowed) with
    // CreateFromDir; main makes it the main folder.
    TOVTemplateFolder& CreateFolder(std::string_view name, bool main);
    // Removes and frees a folder, then Renumber.
    void DeleteFolder(TOVTemplateFolder& folder);
    // Its folder's DeleteTemplate.
    void DeleteTemplate(TOVTemplate& item);
    // Each folder's Position becomes its index.
    void Renumber();
    // Moves a folder directly before (or after) target; the main folder stays first.
    void MoveFolder(TOVTemplateFolder& folder, TOVTemplateFolder& target, bool before);
    // A copy of source named newName, with copies of its templates, directly before (or
    // after) source. reference is the folder the copy was dropped on.
    TOVTemplateFolder& CopyFolder(TOVTemplateFolder& reference, TOVTemplateFolder& source,
                                  bool before, std::string_view newName);
    // Renames a folder; names are unique ignoring the case of A to Z.
    void RenameFolder(TOVTemplateFolder& folder, std::string_view newName);

    // Tree-view drops. A template without a folder is left to its owner, not freed.
    // Moves item directly before (or after) target, into target's folder when elsewhere.
    TOVTemplate& MoveTemplateTo(TOVTemplate& item, TOVTemplate& target, bool before,
                                bool allowReplace, const std::optional<std::string>& newName);
    // Copies item into target's folder.
    TOVTemplate& CopyTemplateTo(TOVTemplate& item, TOVTemplate& target, bool allowReplace,
                                const std::optional<std::string>& newName);
    // Moves item to the end of folder.
    TOVTemplate& MoveTemplateToFolder(TOVTemplate& item, TOVTemplateFolder& folder,
                                      bool allowReplace, const std::optional<std::string>& newName);
    // Copies item to the end of folder.
    TOVTemplate& CopyTemplateToFolder(TOVTemplate& item, TOVTemplateFolder& folder,
                                      bool allowReplace, const std::optional<std::string>& newName);
    // Every folder's ReleaseReplaced.
    void ReleaseReplaced();

    // Replaces the folders by those of a templates directory: the main folder, then for each
    // number 1 to 9 every directory "<number>_*" in listing order.
    void LoadFromDir(std::string_view directory);
    // Empties the main folder and removes every other folder, without renumbering.
    void DeleteAll();
    // Writes the collection as a backup to pathPattern with "%ts%" replaced by today's date
    // ("dmmmyy", the user's month names); a numbered name when the file exists. Template
    // texts are read from disk. Returns the path written.
    std::string SaveBackup(std::string_view pathPattern, std::string_view comment);
    // SaveBackup with the date text given.
    std::string SaveBackup(std::string_view pathPattern, std::string_view comment,
                           std::string_view dateText);
    // Moves each folder with a numeric DesiredPosition before the folder at that index, one
    // move per pass, until nothing moves; a moved folder's DesiredPosition is emptied.
    void SetPositionsByDesiredPositions();
    // Writes the model to Directory: positions, folder directories, template files; stale
    // numbered directories go to the recycle bin.
    void UpdateOnDisk();
    // What UpdateOnDisk would do, one line per disk operation in its order, changing nothing
    // on disk: "Would create directory %s", "Would rename directory \"%s\" to \"%s\"",
    // "Would move to the recycle bin %s", "Would add %s", "Would update %s",
    // "Would rename \"%s\" to \"%s\"", "Would delete %s". Applies the desired positions and
    // the numbering first, as UpdateOnDisk does, and raises the errors it would raise.
    std::vector<std::string> PreviewUpdateOnDisk();

    // The template_folders element: an escaped comment when not empty, every folder, then
    // extraXml unchanged.
    std::string GetXml(bool withInstallAttributes, std::string_view extraXml,
                       std::string_view comment);
    // The folders' summaries, CR LF separated, empty ones included.
    std::string GetSummary() const;
    // The folders' non-empty logs, CR LF separated.
    std::string GetLog() const;
    // A top-level node per folder, its templates beneath.
    void AddToTree(TTreeSink& tree);

    std::string Directory;              // the templates directory, or empty
    bool DeleteAllBeforeUpdate = false; // drop all templates before placing the patch's
    DirectoryRemover RecycleDirectory;  // deletes directories for UpdateOnDisk (the recycle bin)

private:
    // UpdateOnDisk against disk.
    void UpdateOnDisk(TemplateUpdateDisk& disk);
    // Raises the limit and the duplicate-name errors of adding a folder named name.
    void CheckCanAddFolder(std::string_view name) const;
    // Index in Folders, or -1.
    int IndexOf(const TOVTemplateFolder& folder) const;
    // Reads the children of element into folders and templates.
    void ReadElement(const TWFXMLNode& element);
    // Deletes item from its folder; a template without a folder stays with its owner.
    void RemoveFromFolder(TOVTemplate& item);

    TFolderList folders_;
};

// The log line of a template that a patch finds in place: "Template \"%s\" is already in place".
std::string TemplateInPlaceText(const TOVTemplate& item);

} // namespace zz

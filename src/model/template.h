#pragma once

#include "model/tree_sink.h"

#include <memory>
#include <string>
#include <string_view>

// One label template: a text file of printer commands, held in a template folder.
namespace zz {

class TOVTemplateFolder;
class TemplateUpdateDisk;

// Where a template's text stands against the disk.
enum class TemplateState {
    OnDisk,  // read from disk, unchanged
    New,     // made from data (the patch document, or a copy)
    Modified // its text was replaced or its folder renamed
};

// A template name as shown: without a leading single digit and underscore and without a
// trailing ".txt", both in any letter case.
std::string TemplateNameFromFileName(std::string_view fileName);

class TOVTemplate : public TModelObject {
public:
    // A template found on disk as fileName; raises OVExceptionTemplateNameInvalid when empty.
    TOVTemplate(TOVTemplateFolder* folder, int position, std::string_view fileName);
    // A template made from document text: text beginning with the template data prefix is
    // decoded, other text taken as it is.
    static std::unique_ptr<TOVTemplate> CreateFromData(TOVTemplateFolder* folder, int position,
                                                       std::string_view text,
                                                       std::string_view name);
    // A template made from a plain text (never decoded).
    static std::unique_ptr<TOVTemplate> CreateFromText(TOVTemplateFolder* folder, int position,
                                                       std::string text, std::string_view name);
    // A copy of Name, Data, Highlighted, FileName and State; the caller sets Folder.
    static std::unique_ptr<TOVTemplate> CreateCopy(const TOVTemplate& source);

    TOVTemplate(const TOVTemplate&) = delete;
    TOVTemplate& operator=(const TOVTemplate&) = delete;

    // The text; a template read from disk loads its file on first request.
    const std::string& GetData();
    // Replaces the text and marks the template Modified.
    void SetData(std::string text);
    // The text as loaded so far (empty for a disk template not read yet).
    const std::string& LoadedData() const { return data_; }

    // "%d_%s.txt" of Position and Name; refuses a name that would leave the folder.
    std::string GetTargetFileName() const;
    // "folder\name" outside the main folder, else the name (for messages).
    std::string GetDisplayPath() const;
    // Where the file is now: ParentDirectory, DiskDirName and FileName of the disk.
    std::string GetCurrentPath() const;
    // Where the file must be: the folder's full path and GetTargetFileName.
    std::string GetTargetPath() const;

    // Brings the file in line with the model: writes a New or Modified text that differs from
    // the file at GetTargetPath; renames an OnDisk file whose name no longer fits.
    void UpdateOnDisk();
    // As UpdateOnDisk for a file that now lies at currentPath (its folder's directory was
    // renamed, or the file was moved out of another template's way).
    void UpdateOnDisk(const std::string& currentPath);

    // The template element, its text base64 with the template data prefix.
    std::string GetXml();
    // A node under the folder's node (top level without a folder); sets TreeNode.
    void AddToTree(TTreeSink& tree);
    // A list entry with Name and this template.
    void AddToList(TListSink& list);

    TOVTemplateFolder* Folder = nullptr; // the folder whose list holds it; not owned
    std::string Name;                    // display name
    std::string FileName;                // file name found on disk; empty when not from disk
    TemplateState State = TemplateState::OnDisk;
    bool Highlighted = false;        // the template the installer asks the user to place
    int Position = 0;                // 1-based number within the folder
    TreeNodeId TreeNode = kTreeRoot; // the node showing it; not owned
    std::string Status;              // message of the last disk update

private:
    friend class TOVTemplateFolder;
    // UpdateOnDisk(currentPath) against disk.
    void UpdateOnDisk(const std::string& currentPath, TemplateUpdateDisk& disk);

    std::string data_;
    bool dataLoaded_ = false; // data_ holds the text (read, given or set)
};

} // namespace zz

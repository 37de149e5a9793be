// The builder's "Templates" and "Client" pages: template folders, prompt templates and client
// files.
#include "builder/builder_engine.h"

#include "model/patch_document.h"
#include "model/template_folders.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <algorithm>

namespace zz {

// The chosen folder becomes the next starting folder even when creating the folder fails, and the
// tree is redrawn in either case.
void TBuilderEngine::AddTemplateFolder(bool main) {
    const auto chosen = choices_.ChooseFolder(
        main ? "Select main templates folder" : "Select templates folder", settings_.templatedir);
    if (!chosen)
        return;
    settings_.templatedir = *chosen;
    try {
        // Without its trailing separator the folder is named after the chosen directory.
        TOVTemplateFolder& folder =
            folders_->CreateFolder(ExcludeTrailingPathDelimiter(*chosen), main);
        // A new folder starts in overwrite mode at the last of the folder positions.
        folder.InstallMode = "overwrite";
        folder.DesiredPosition = std::string(kFolderPositions.back());
    } catch (const Exception& error) {
        Warn(error.what());
    }
    Changed(BuilderPart::TemplateTree);
}

void TBuilderEngine::SelectTemplateObject(TModelObject* object) {
    selectedFolder_ = nullptr;
    selectedTemplate_ = nullptr;
    folderDetailsVisible_ = false;
    // Position details are shown only for a folder that is not main; selecting a template, or
    // anything else, hides them.
    if (auto* folder = dynamic_cast<TOVTemplateFolder*>(object)) {
        selectedFolder_ = folder;
        folderDetailsVisible_ = !folder->IsMain;
    } else if (auto* item = dynamic_cast<TOVTemplate*>(object)) {
        selectedTemplate_ = item;
    }
    Changed(BuilderPart::FolderDetails);
}

std::string TBuilderEngine::FolderPositionText() const {
    return selectedFolder_ ? selectedFolder_->DesiredPosition : std::string();
}

void TBuilderEngine::SetTemplateFolderPosition(std::string_view text) {
    if (selectedFolder_)
        selectedFolder_->DesiredPosition = text;
}

void TBuilderEngine::DeleteTemplateObject() {
    try {
        if (selectedFolder_) {
            // A protected folder is refused through the same warning path as a failed delete, so
            // the selection stays as it was.
            if (selectedFolder_->IsProtected)
                throw Exception("You cannot delete this folder");
            folders_->DeleteFolder(*selectedFolder_);
        } else if (selectedTemplate_) {
            folders_->DeleteTemplate(*selectedTemplate_);
        } else {
            return;
        }
    } catch (const Exception& error) {
        Warn(error.what());
        return;
    }
    // The selection is cleared only after a delete that succeeded.
    selectedFolder_ = nullptr;
    selectedTemplate_ = nullptr;
    folderDetailsVisible_ = false;
    Changed(BuilderPart::TemplateTree);
    Changed(BuilderPart::FolderDetails);
}

void TBuilderEngine::TemplateTreeKeyUp(int keyCode) {
    if (keyCode == kDeleteKeyCode)
        DeleteTemplateObject();
}

void TBuilderEngine::AddPromptTemplateFile(const std::string& path) {
    // Compared as the folder will hold it: lines joined by CR LF.
    std::string text;
    for (const std::string& line : TextLines(ReadWholeFile(path)))
        text += line + "\r\n";
    // A duplicate throws before anything is added, so the folder and the path map stay as they
    // were.
    if (promptFolder_->FindTemplateByData(text))
        throw Exception("This template has already been added.");
    const TOVTemplate& added = promptFolder_->AddTemplateFromFile(path);
    // The path is keyed by the address of the template held in the folder.
    promptPaths_[&added] = path;
}

void TBuilderEngine::AddPromptTemplate() {
    const auto chosen = choices_.ChooseOpenFile("Select Template", "Orvento Template (*.txt)|*.txt",
                                                settings_.templatedir);
    if (!chosen)
        return;
    // The file's folder is kept for the next dialog even when adding fails; the list is redrawn in
    // either case.
    settings_.templatedir = ExtractFileDir(*chosen);
    try {
        AddPromptTemplateFile(*chosen);
    } catch (const Exception& error) {
        Warn(error.what());
    }
    Changed(BuilderPart::PromptList);
}

void TBuilderEngine::DeletePromptTemplates(const std::vector<int>& selected) {
    std::vector<int> indexes = selected;
    // Sorting from highest to lowest means each delete leaves the lower indexes still naming their
    // templates, and unique then drops repeats: {1, 3, 1} becomes {3, 1}.
    std::sort(indexes.rbegin(), indexes.rend());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    for (int index : indexes) {
        // Indexes outside the current list are skipped.
        if (index < 0 || index >= promptFolder_->TemplateCount())
            continue;
        TOVTemplate& item = promptFolder_->Template(index);
        // The path entry goes first, while the item's address still names a template in the
        // folder.
        promptPaths_.erase(&item);
        promptFolder_->DeleteTemplate(item);
    }
    Changed(BuilderPart::PromptList);
}

void TBuilderEngine::AddClientFile() {
    const auto chosen =
        choices_.ChooseOpenFile("Select client file", "All files (*.*)|*.*", settings_.clientdir);
    if (!chosen)
        return;
    settings_.clientdir = ExtractFileDir(*chosen);
    // A path already listed, compared as exact text, is not added again, though the list is still
    // redrawn.
    if (std::find(clientfiles_.begin(), clientfiles_.end(), *chosen) == clientfiles_.end())
        clientfiles_.push_back(*chosen);
    Changed(BuilderPart::ClientFiles);
}

void TBuilderEngine::DeleteClientFile(int index) {
    // An index outside the list does nothing and redraws nothing.
    if (index < 0 || index >= int(clientfiles_.size()))
        return;
    clientfiles_.erase(clientfiles_.begin() + index);
    Changed(BuilderPart::ClientFiles);
}

} // namespace zz

#include "installer/templates_tree_controller.h"

#include "frame/dialogs.h"
#include "frame/run_mode.h"
#include "model/template_errors.h"
#include "platform/text.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace zz {

namespace {

// Turns the document reader's reported failure into an error of the copy.
class FailingDialogs final : public Dialogs {
public:
    DialogAnswer MessageBox(const std::string& text, const std::string&, DialogIcon, DialogButtons,
                            bool) override {
        throw Exception(text);
    }
    std::optional<std::string> InputBox(const std::string&, const std::string& prompt,
                                        const std::string&) override {
        throw Exception(prompt);
    }
    OverwriteChoice AskOverwriteOrRename(const std::string& text, const std::string&) override {
        throw Exception(text);
    }
    bool AskRetryOrCancel(const std::string& text, const std::string&) override {
        throw Exception(text);
    }
};

const TOVTemplateFolder* AsFolder(const TModelObject* node) {
    return dynamic_cast<const TOVTemplateFolder*>(node);
}
TOVTemplateFolder* AsFolder(TModelObject* node) {
    return dynamic_cast<TOVTemplateFolder*>(node);
}
const TOVTemplate* AsTemplate(const TModelObject* node) {
    return dynamic_cast<const TOVTemplate*>(node);
}
TOVTemplate* AsTemplate(TModelObject* node) {
    return dynamic_cast<TOVTemplate*>(node);
}

} // namespace

TemplatesTreeController::TemplatesTreeController(TemplatesTreeWindow& window, Dialogs& dialogs)
    : window_(window), dialogs_(dialogs) {}

TemplatesTreeController::~TemplatesTreeController() = default;

void TemplatesTreeController::SetFolders(TOVTemplateFolders& folders) {
    window_.ClearTree();
    topTemplate_ = nullptr;
    folders_.reset();
    try {
        FailingDialogs failing;
        const std::string xml = folders.GetXml(true, "", "");
        folders_ = TOVTemplateFolders::CreateFromXml(xml, failing);
        RebuildTree();
    } catch (const std::exception&) {
        folders_.reset();
        window_.ClearTree();
        throw Exception("An error occurred while setting the templates");
    }
}

void TemplatesTreeController::AddNewTemplate(const TOVTemplate& item) {
    added_.push_back(TOVTemplate::CreateCopy(item));
    topTemplate_ = added_.back().get();
    topTemplate_->Folder = nullptr;
    RebuildTree();
    window_.SelectNode(topTemplate_);
}

void TemplatesTreeController::CheckTemplateMoved() const {
    if (topTemplate_ != nullptr)
        throw OVExceptionTemplateNotMoved("You must move the new template into a folder first");
}

void TemplatesTreeController::RebuildTree() {
    window_.ClearTree();
    if (topTemplate_ != nullptr)
        topTemplate_->AddToTree(window_);
    if (folders_)
        folders_->AddToTree(window_);
}

bool TemplatesTreeController::IsAdded(const TModelObject* node) const {
    return std::any_of(added_.begin(), added_.end(),
                       [node](const auto& item) { return item.get() == node; });
}

// Dragging

bool TemplatesTreeController::CanDrag(const TModelObject* node) const {
    if (const TOVTemplateFolder* folder = AsFolder(node))
        return folder->IsNotMain();
    return AsTemplate(node) != nullptr;
}

DropCheck TemplatesTreeController::CheckDrop(const TModelObject* source, const TModelObject* target,
                                             bool upperHalf) const {
    DropCheck check;
    check.insertBefore = upperHalf;
    if (source == nullptr || target == nullptr || source == target)
        return check;
    const TOVTemplateFolder* targetFolder = AsFolder(target);
    const TOVTemplate* targetTemplate = AsTemplate(target);
    if (AsFolder(source) != nullptr) {
        // A template row stands for its folder, so a folder can be dropped beside it.
        const TOVTemplateFolder* folder = targetFolder     ? targetFolder
                                          : targetTemplate ? targetTemplate->Folder
                                                           : nullptr;
        check.accept = folder != nullptr && folder != source;
        if (folder != nullptr && folder->IsMain)
            check.insertBefore = false;
        return check;
    }
    const TOVTemplate* item = AsTemplate(source);
    if (item == nullptr)
        return check;
    if (targetFolder != nullptr) {
        check.accept = targetFolder != item->Folder && !targetFolder->ReadOnly;
        check.expandTarget = check.accept;
        check.insertBefore = false;
    } else if (targetTemplate != nullptr) {
        check.accept = targetTemplate->Folder != nullptr && !targetTemplate->Folder->ReadOnly;
    }
    return check;
}

bool TemplatesTreeController::Drop(TModelObject* source, TModelObject* target, bool insertBefore,
                                   DropAction action) {
    if (source == nullptr || target == nullptr || source == target || !folders_)
        return false;
    bool changed = false;
    if (TOVTemplateFolder* folder = AsFolder(source))
        changed = DropFolder(*folder, target, insertBefore, action);
    else if (TOVTemplate* item = AsTemplate(source))
        changed = DropTemplate(*item, target, insertBefore, action);
    if (changed)
        folders_->ReleaseReplaced();
    return changed;
}

bool TemplatesTreeController::DropFolder(TOVTemplateFolder& folder, TModelObject* target,
                                         bool insertBefore, DropAction action) {
    TOVTemplateFolder* reference = AsFolder(target);
    if (reference == nullptr)
        if (TOVTemplate* item = AsTemplate(target))
            reference = item->Folder;
    if (reference == nullptr)
        return false;
    try {
        if (action == DropAction::Move) {
            folders_->MoveFolder(folder, *reference, insertBefore);
        } else if (!CopyFolder(folder, *reference, insertBefore)) {
            return false;
        }
    } catch (const std::exception& error) {
        ShowError(error.what());
        return false;
    }
    RebuildTree();
    window_.SelectNode(&folder);
    return true;
}

bool TemplatesTreeController::CopyFolder(TOVTemplateFolder& folder, TOVTemplateFolder& reference,
                                         bool insertBefore) {
    std::optional<std::string> name =
        dialogs_.InputBox("Name folder", "Please enter the new folder name: ", folder.Name);
    while (name) {
        try {
            folders_->CopyFolder(reference, folder, insertBefore, *name);
            return true;
        } catch (const OVExceptionFolderNameInvalid& error) {
            ShowError(error.what());
            name = dialogs_.InputBox("Rename folder", "Rename folder : ", *name);
        } catch (const OVExceptionFolderNameAlreadyExists& error) {
            const std::string question = std::string(error.what()) +
                                         "\r\n\r\nDo you want to overwrite or rename the folder?";
            switch (dialogs_.AskOverwriteOrRename(question, kApplicationTitle)) {
            case OverwriteChoice::Overwrite:
                OverwriteFolder(*folders_->FindFolderByName(*name), folder);
                return true;
            case OverwriteChoice::Rename:
                name = dialogs_.InputBox("Rename folder", "Rename folder : ", *name);
                break;
            case OverwriteChoice::Cancel:
                return false;
            }
        }
    }
    return false;
}

void TemplatesTreeController::OverwriteFolder(TOVTemplateFolder& target,
                                              TOVTemplateFolder& source) {
    if (&target == &source)
        return;
    // Checked before anything is cleared, so that a refused copy leaves the folder whole.
    for (const auto& item : source.Templates())
        CheckTemplateNameForPath(item->Name);
    target.ClearTemplates();
    for (const auto& item : source.Templates())
        target.CopyTemplate(*item, std::nullopt, true);
    target.Renumber();
}

bool TemplatesTreeController::DropTemplate(TOVTemplate& item, TModelObject* target,
                                           bool insertBefore, DropAction action) {
    TOVTemplate* targetTemplate = AsTemplate(target);
    TOVTemplateFolder* targetFolder = AsFolder(target);
    if (targetTemplate == nullptr && targetFolder == nullptr)
        return false;
    // Taken before the operation: a move frees the template it moved.
    const bool wasTop = &item == topTemplate_;
    std::string newName = item.Name;
    bool replace = false;
    for (;;) {
        try {
            const bool move = action == DropAction::Move;
            TOVTemplate* result = nullptr;
            if (targetTemplate != nullptr)
                result = move ? &folders_->MoveTemplateTo(item, *targetTemplate, insertBefore,
                                                          replace, newName)
                              : &folders_->CopyTemplateTo(item, *targetTemplate, replace, newName);
            else
                result =
                    move ? &folders_->MoveTemplateToFolder(item, *targetFolder, replace, newName)
                         : &folders_->CopyTemplateToFolder(item, *targetFolder, replace, newName);
            if (wasTop)
                topTemplate_ = nullptr;
            RebuildTree();
            window_.SelectNode(result);
            return true;
        } catch (const OVExceptionTemplateNameInvalid& error) {
            ShowError(error.what());
            std::optional<std::string> name =
                dialogs_.InputBox("Rename template", "Rename template : ", newName);
            if (!name)
                return false;
            newName = *name;
        } catch (const OVExceptionTemplateNameAlreadyExists& error) {
            const std::string question =
                std::string(error.what()) +
                "\r\n\r\nDo you want to overwrite or rename the NEW template?";
            switch (dialogs_.AskOverwriteOrRename(question, kApplicationTitle)) {
            case OverwriteChoice::Overwrite:
                replace = true;
                break;
            case OverwriteChoice::Rename:
                if (std::optional<std::string> name =
                        dialogs_.InputBox("Rename new template", "Rename new template : ", newName))
                    newName = *name;
                break;
            case OverwriteChoice::Cancel:
                return false;
            }
        } catch (const std::exception& error) {
            ShowError(error.what());
            return false;
        }
    }
}

// The context menu

NodeMenu TemplatesTreeController::MenuFor(const TModelObject* node) const {
    NodeMenu menu;
    if (const TOVTemplateFolder* folder = AsFolder(node)) {
        menu.open = folder->IsNotMain();
        menu.readOnly = menu.open;
        menu.readOnlyChecked = folder->ReadOnly;
    } else if (AsTemplate(node) != nullptr) {
        menu.open = true;
        menu.edit = true;
    }
    return menu;
}

NodeLook TemplatesTreeController::LookOf(const TModelObject* node, bool expanded) const {
    NodeLook look;
    if (const TOVTemplateFolder* folder = AsFolder(node)) {
        look.image = expanded ? kOpenFolderImage : kClosedFolderImage;
        look.red = folder->ReadOnly;
    } else if (const TOVTemplate* item = AsTemplate(node)) {
        look.image = item->Highlighted ? kNewTemplateImage : kTemplateImage;
        look.bold = item->Highlighted;
    }
    return look;
}

bool TemplatesTreeController::Delete(TModelObject* node) {
    if (TOVTemplate* item = AsTemplate(node)) {
        const std::string question =
            Format("Are you sure you want to delete the template \"%s\"?", item->Name.c_str());
        if (dialogs_.MessageBox(question, kApplicationTitle, DialogIcon::Question,
                                DialogButtons::YesNo, false) != DialogAnswer::Yes)
            return false;
        if (item == topTemplate_)
            topTemplate_ = nullptr;
        else if (folders_)
            folders_->DeleteTemplate(*item);
        RebuildTree();
        return true;
    }
    TOVTemplateFolder* folder = AsFolder(node);
    if (folder == nullptr || !folders_)
        return false;
    if (folder->IsMain) {
        ShowError("You cannot delete the main folder.");
        return false;
    }
    std::string question =
        Format("Are you sure you want to delete the template folder \"%s\"?", folder->Name.c_str());
    if (folder->TemplateCount() == 1)
        question += "\r\n\r\nThis will also delete the template contained in it.";
    else if (folder->TemplateCount() > 1)
        question += "\r\n\r\n" + Format("This will also delete the %d templates contained in it.",
                                        folder->TemplateCount());
    if (dialogs_.MessageBox(question, kApplicationTitle, DialogIcon::Question, DialogButtons::YesNo,
                            false) != DialogAnswer::Yes)
        return false;
    folders_->DeleteFolder(*folder);
    RebuildTree();
    return true;
}

void TemplatesTreeController::ToggleReadOnly(TModelObject* node) {
    if (TOVTemplateFolder* folder = AsFolder(node); folder != nullptr && folder->IsNotMain())
        folder->ReadOnly = !folder->ReadOnly;
}

void TemplatesTreeController::Edit(TModelObject* node) {
    if (TOVTemplate* item = AsTemplate(node); item != nullptr && AllowTemplateEdit)
        window_.EditTemplateText(*item);
}

// In-place editing

bool TemplatesTreeController::CanEditLabel(const TModelObject* node) const {
    if (const TOVTemplateFolder* folder = AsFolder(node))
        return folder->IsNotMain();
    return AsTemplate(node) != nullptr && !IsAdded(node);
}

bool TemplatesTreeController::RenameLabel(TModelObject* node, const std::string& text) {
    try {
        if (TOVTemplateFolder* folder = AsFolder(node)) {
            if (folders_)
                folders_->RenameFolder(*folder, text);
        } else if (TOVTemplate* item = AsTemplate(node); item != nullptr && item->Folder) {
            item->Folder->RenameTemplate(*item, text);
        }
        return true;
    } catch (const std::exception& error) {
        ShowError(error.what());
        window_.EditLabelLater(node);
        return false;
    }
}

void TemplatesTreeController::ShowError(const std::string& text) {
    dialogs_.MessageBox(text, kApplicationTitle, DialogIcon::Warning, DialogButtons::Ok, false);
}

} // namespace zz

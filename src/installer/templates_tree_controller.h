#pragma once

#include "model/template_folders.h"
#include "model/tree_sink.h"
#include "platform/error.h"

#include <memory>
#include <string>
#include <vector>

// What the templates tree view's gestures do to its own copy of a folder collection, without
// the toolkit: the tree control only translates its events into these calls.
namespace zz {

class Dialogs;

// The new template has not been dragged into a folder yet.
class OVExceptionTemplateNotMoved : public Exception {
public:
    using Exception::Exception;
};

// Node images, by index in the control's image list.
inline constexpr int kClosedFolderImage = 0;
inline constexpr int kOpenFolderImage = 1;
inline constexpr int kTemplateImage = 2;
inline constexpr int kNewTemplateImage = 3;

// How a node is drawn.
struct NodeLook {
    int image = kTemplateImage;
    bool bold = false; // the new template
    bool red = false;  // a read-only folder
};

// What dropping the dragged node on the node under the pointer would do.
struct DropCheck {
    bool accept = false;
    bool insertBefore = false;
    // The target folder opens, so that its templates can be aimed at.
    bool expandTarget = false;
};

// The items of the context menu on a node.
struct NodeMenu {
    bool open = false;     // no menu on an empty area or the main folder
    bool edit = false;     // "Edit..." for a template
    bool readOnly = false; // "Read only" for a folder
    bool readOnlyChecked = false;
};

enum class DropAction { Move, Copy };

// The window side of the tree: the nodes (TTreeSink) and what only the window can do.
class TemplatesTreeWindow : public TTreeSink {
public:
    // Removes every node.
    virtual void ClearTree() = 0;
    // Selects the node that shows object and scrolls it into view.
    virtual void SelectNode(TModelObject* object) = 0;
    // Starts in-place editing of object's node again once the current event is over.
    virtual void EditLabelLater(TModelObject* object) = 0;
    // The modal template editor; true when its text was accepted.
    virtual bool EditTemplateText(TOVTemplate& item) = 0;
};

class TemplatesTreeController {
public:
    TemplatesTreeController(TemplatesTreeWindow& window, Dialogs& dialogs);
    ~TemplatesTreeController();
    TemplatesTreeController(const TemplatesTreeController&) = delete;
    TemplatesTreeController& operator=(const TemplatesTreeController&) = delete;

    // Replaces the tree by an independent copy of folders (through their document form).
    // Throws "An error occurred while setting the templates".
    void SetFolders(TOVTemplateFolders& folders);
    // Shows a copy of item as the first top-level node (the template to place).
    void AddNewTemplate(const TOVTemplate& item);
    // Throws OVExceptionTemplateNotMoved while the new template is still at the top level.
    void CheckTemplateMoved() const;
    // Adds the nodes afresh: the unmoved new template first, then every folder.
    void RebuildTree();
    // The new template's copy while it is the first top-level node; null once placed.
    TOVTemplate* TopTemplate() const { return topTemplate_; }
    // The copy being edited; null until SetFolders.
    TOVTemplateFolders* Folders() const { return folders_.get(); }

    // Whether pressing the node may start a drag: a template, or a folder but the main one.
    bool CanDrag(const TModelObject* node) const;
    // Dragging source over target, the pointer in the upper half of target's row or not.
    DropCheck CheckDrop(const TModelObject* source, const TModelObject* target,
                        bool upperHalf) const;
    // Drops source on target; the errors and questions go through the dialogs. True when
    // the collection changed.
    bool Drop(TModelObject* source, TModelObject* target, bool insertBefore, DropAction action);

    NodeMenu MenuFor(const TModelObject* node) const;
    NodeLook LookOf(const TModelObject* node, bool expanded) const;
    // "Delete": asks, then deletes the template or folder; true when it was deleted.
    bool Delete(TModelObject* node);
    // "Read only": toggles a folder's flag.
    void ToggleReadOnly(TModelObject* node);
    // Double click and "Edit...": the editor on a template when editing is allowed.
    void Edit(TModelObject* node);

    // Whether in-place editing may start: a folder but the main one, a template made from a
    // file name or from data (not the new template's copy).
    bool CanEditLabel(const TModelObject* node) const;
    // Renames node to text. A refused name is shown and editing starts again; false then.
    bool RenameLabel(TModelObject* node, const std::string& text);

    bool AllowTemplateEdit = true;

private:
    // The error box of the control.
    void ShowError(const std::string& text);
    bool DropFolder(TOVTemplateFolder& folder, TModelObject* target, bool insertBefore,
                    DropAction action);
    bool CopyFolder(TOVTemplateFolder& folder, TOVTemplateFolder& reference, bool insertBefore);
    // Replaces target's templates by copies of source's.
    void OverwriteFolder(TOVTemplateFolder& target, TOVTemplateFolder& source);
    bool DropTemplate(TOVTemplate& item, TModelObject* target, bool insertBefore,
                      DropAction action);
    bool IsAdded(const TModelObject* node) const;

    TemplatesTreeWindow& window_;
    Dialogs& dialogs_;
    std::unique_ptr<TOVTemplateFolders> folders_;
    // Copies made by AddNewTemplate, owned here for the control's life.
    std::vector<std::unique_ptr<TOVTemplate>> added_;
    // The new template while it is still the first top-level node.
    TOVTemplate* topTemplate_ = nullptr;
};

} // namespace zz

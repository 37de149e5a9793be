#pragma once

#include "installer/templates_tree_controller.h"

#include <functional>
#include <map>
#include <wx/timer.h>
#include <wx/treectrl.h>

// TOVTemplatesTV: the tree on the insert_template page in which the user places a template.
// It translates the tree's mouse, menu and editing events into the controller's calls.
namespace zz {

class Dialogs;

class TOVTemplatesTV final : public wxTreeCtrl, public TemplatesTreeWindow {
public:
    TOVTemplatesTV(wxWindow* parent, Dialogs& dialogs, const wxString& name);
    ~TOVTemplatesTV() override;

    TemplatesTreeController& Controller() { return controller_; }
    void SetFolders(TOVTemplateFolders& folders) { controller_.SetFolders(folders); }
    void AddNewTemplate(const TOVTemplate& item) { controller_.AddNewTemplate(item); }
    void CheckTemplateMoved() const { controller_.CheckTemplateMoved(); }
    TOVTemplateFolders* Folders() const { return controller_.Folders(); }

    // The node showing object; not ok when none does.
    wxTreeItemId ItemOf(const TModelObject* object) const;
    TModelObject* ObjectOf(const wxTreeItemId& item) const;
    // The insertion line's height in client coordinates, -1 when none.
    int MarkerY() const { return markerY_; }
    bool Dragging() const { return dragging_; }

    // The drag gestures at client positions (the mouse handlers call these; so can tests).
    void BeginDragAt(const wxPoint& point, bool rightButton);
    void DragOverAt(const wxPoint& point);
    void DropAt(const wxPoint& point);
    void CancelDrag();
    // Chooses between move and copy after a drag with the right button; the menu by default.
    void SetDropChooser(std::function<DropAction(const wxPoint&, bool& cancelled)> chooser) {
        dropChooser_ = std::move(chooser);
    }

    // TemplatesTreeWindow
    TreeNodeId AddNode(TreeNodeId parent, std::string_view text, TModelObject* object) override;
    void ClearTree() override;
    void SelectNode(TModelObject* object) override;
    void EditLabelLater(TModelObject* object) override;
    bool EditTemplateText(TOVTemplate& item) override;

private:
    void OnMouseDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnMouseUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnDoubleClick(wxMouseEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void ShowContextMenu(const wxTreeItemId& item, const wxPoint& point);
    void OnBeginLabelEdit(wxTreeEvent& event);
    void OnEndLabelEdit(wxTreeEvent& event);
    void OnPaintWithMarker(wxPaintEvent& event);
    void OnScrollTimer(wxTimerEvent& event);
    // Starts, turns or stops the auto-scroll for a drag at y.
    void AutoScroll(int y);
    // The menu shown after a right-button drag.
    DropAction ChooseFromMenu(const wxPoint& point, bool& cancelled);
    // Brings every node's image, weight and colour in line with its object.
    void ApplyLook(const wxTreeItemId& item);
    void EndDrag();

    TemplatesTreeController controller_;
    std::map<const TModelObject*, wxTreeItemId> items_;
    std::function<DropAction(const wxPoint&, bool&)> dropChooser_;
    wxTimer scrollTimer_;
    bool scrollDown_ = false;
    bool rightButton_ = false;
    bool dragPending_ = false;
    bool dragging_ = false;
    bool mouseDownSeen_ = false;
    // A right click opens the context menu once the button is up, so that it can drag.
    bool contextMenuPending_ = false;
    wxPoint contextMenuPoint_;
    wxTreeItemId dropNode_;
    bool insertBefore_ = false;
    int markerY_ = -1;
    int lastMarkerY_ = -1;
};

} // namespace zz

/*
 * Implements the wx side of the templates tree. It is a wxTreeCtrl with a hidden root, and it
 * keeps a map from model object to tree item. It provides the TemplatesTreeWindow calls that the
 * controller uses to add, clear, select and re-edit nodes. The mouse handlers run their own drag:
 * a press on a draggable node arms it, and the first motion with a button held starts it under
 * mouse capture. Each move asks the controller whether the node under the pointer accepts the drop
 * and where the insertion line goes, and release calls the controller's Drop. Paint draws that
 * line over the tree, and a timer scrolls while the pointer is near the top or bottom edge. Menus,
 * double clicks and renames are passed on to the controller.
 */
#include "installer/ui/templates_tree_view.h"

#include "frame/ui/wx_text.h"
#include "installer/ui/edit_template_dialog.h"
#include "installer/ui/tree_node_data.h"
#include "model/template.h"
#include "model/template_folder.h"

#include <wx/artprov.h>
#include <wx/dcclient.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include "x_label_ico.xpm"
#include "x_label_tagged_ico.xpm"

namespace zz {

namespace {

constexpr int kImageSize = 16;

// The ids start above wxID_HIGHEST so that they cannot clash with stock ids such as wxID_CANCEL,
// which the drop menu uses for its cancel item.
enum MenuId { kMenuDelete = wxID_HIGHEST + 1, kMenuEdit, kMenuReadOnly, kMenuMove, kMenuCopy };

} // namespace

TOVTemplatesTV::TOVTemplatesTV(wxWindow* parent, Dialogs& dialogs, const wxString& name)
    : wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT | wxTR_LINES_AT_ROOT | wxTR_EDIT_LABELS |
                     wxTR_SINGLE | wxBORDER_THEME,
                 wxDefaultValidator, name),
      controller_(*this, dialogs), scrollTimer_(this) {
    // The images are added in the order of kClosedFolderImage 0, kOpenFolderImage 1,
    // kTemplateImage 2 and kNewTemplateImage 3, so that LookOf's indices pick the right picture.
    auto* images = new wxImageList(kImageSize, kImageSize, true, 4);
    const wxSize size(kImageSize, kImageSize);
    images->Add(wxArtProvider::GetBitmap(wxART_FOLDER, wxART_OTHER, size));
    images->Add(wxArtProvider::GetBitmap(wxART_FOLDER_OPEN, wxART_OTHER, size));
    images->Add(wxBitmap(x_label_ico_xpm));
    images->Add(wxBitmap(x_label_tagged_ico_xpm));
    // Assign, not Set: the tree owns the list from here on.
    AssignImageList(images);
    // The root is hidden, so its children show as the top level; AddNode attaches kTreeRoot's
    // nodes to it.
    AddRoot("");

    Bind(wxEVT_LEFT_DOWN, &TOVTemplatesTV::OnMouseDown, this);
    Bind(wxEVT_RIGHT_DOWN, &TOVTemplatesTV::OnMouseDown, this);
    Bind(wxEVT_MOTION, &TOVTemplatesTV::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &TOVTemplatesTV::OnMouseUp, this);
    Bind(wxEVT_RIGHT_UP, &TOVTemplatesTV::OnMouseUp, this);
    // Losing the capture mid-drag must end the drag, or dragging_ would stay set with no button up
    // to come.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &TOVTemplatesTV::OnCaptureLost, this);
    Bind(wxEVT_LEFT_DCLICK, &TOVTemplatesTV::OnDoubleClick, this);
    Bind(wxEVT_CONTEXT_MENU, &TOVTemplatesTV::OnContextMenu, this);
    Bind(wxEVT_TREE_BEGIN_LABEL_EDIT, &TOVTemplatesTV::OnBeginLabelEdit, this);
    Bind(wxEVT_TREE_END_LABEL_EDIT, &TOVTemplatesTV::OnEndLabelEdit, this);
    Bind(wxEVT_PAINT, &TOVTemplatesTV::OnPaintWithMarker, this);
    Bind(wxEVT_TIMER, &TOVTemplatesTV::OnScrollTimer, this);
    // The toolkit's own drag would fight ours.
    Bind(wxEVT_TREE_BEGIN_DRAG, [](wxTreeEvent& event) { event.Veto(); });
    Bind(wxEVT_TREE_BEGIN_RDRAG, [](wxTreeEvent& event) { event.Veto(); });
    // Expanding or collapsing changes a folder's look between the closed and open images.
    Bind(wxEVT_TREE_ITEM_EXPANDED, [this](wxTreeEvent& event) { ApplyLook(event.GetItem()); });
    Bind(wxEVT_TREE_ITEM_COLLAPSED, [this](wxTreeEvent& event) { ApplyLook(event.GetItem()); });
}

TOVTemplatesTV::~TOVTemplatesTV() {
    // The timer stops first, so no tick reaches a control that is being torn down.
    scrollTimer_.Stop();
    // The nodes go before the controller and the objects they point to.
    items_.clear();
    DeleteAllItems();
}

wxTreeItemId TOVTemplatesTV::ItemOf(const TModelObject* object) const {
    auto found = items_.find(object);
    // A null or unknown object gives the default id, whose IsOk is false.
    return found == items_.end() ? wxTreeItemId() : found->second;
}

TModelObject* TOVTemplatesTV::ObjectOf(const wxTreeItemId& item) const {
    if (!item.IsOk())
        return nullptr;
    // The root was added without data, so it maps to a null object, as does any item whose data is
    // not NodeData.
    auto* data = dynamic_cast<NodeData*>(GetItemData(item));
    return data ? data->Object() : nullptr;
}

// The window side of the controller

TreeNodeId TOVTemplatesTV::AddNode(TreeNodeId parent, std::string_view text, TModelObject* object) {
    // Any parent other than kTreeRoot is an item handle that AddNode returned earlier.
    const wxTreeItemId parentItem = parent == kTreeRoot ? GetRootItem() : ItemFromNode(parent);
    // The tree owns the NodeData; images are left unset here because ApplyLook sets them from the
    // controller.
    const wxTreeItemId item = AppendItem(parentItem, ToWx(text), -1, -1, new NodeData(object));
    // Nodes without an object are kept out of the map and get no look, since ApplyLook returns on
    // a null object.
    if (object != nullptr)
        items_[object] = item;
    ApplyLook(item);
    // The item's own handle becomes the id, which is the reverse of ItemFromNode.
    return reinterpret_cast<TreeNodeId>(item.GetID());
}

void TOVTemplatesTV::ClearTree() {
    // The map and the drop target are reset before the items go, so no stale item id outlives
    // them; the hidden root stays.
    items_.clear();
    dropNode_ = wxTreeItemId();
    DeleteChildren(GetRootItem());
}

void TOVTemplatesTV::SelectNode(TModelObject* object) {
    const wxTreeItemId item = ItemOf(object);
    if (!item.IsOk())
        return;
    SelectItem(item);
    EnsureVisible(item);
}

void TOVTemplatesTV::EditLabelLater(TModelObject* object) {
    // The item is looked up when the call runs, not now, so a rebuild in between cannot leave it
    // with a deleted item; if the object has no node by then, nothing happens.
    CallAfter([this, object] {
        const wxTreeItemId item = ItemOf(object);
        if (item.IsOk())
            EditLabel(item);
    });
}

bool TOVTemplatesTV::EditTemplateText(TOVTemplate& item) {
    TfrmEditTemplate editor(wxGetTopLevelParent(this), item);
    return editor.Execute();
}

void TOVTemplatesTV::ApplyLook(const wxTreeItemId& item) {
    const TModelObject* object = ObjectOf(item);
    if (object == nullptr)
        return;
    const NodeLook look = controller_.LookOf(object, IsExpanded(item));
    // The normal and selected icons are the same, so selecting a node does not change its picture.
    for (wxTreeItemIcon which : {wxTreeItemIcon_Normal, wxTreeItemIcon_Selected})
        SetItemImage(item, look.image, which);
    // Folders also get the open image for the expanded states, whatever LookOf chose for the
    // collapsed state.
    if (look.image == kClosedFolderImage || look.image == kOpenFolderImage)
        for (wxTreeItemIcon which : {wxTreeItemIcon_Expanded, wxTreeItemIcon_SelectedExpanded})
            SetItemImage(item, kOpenFolderImage, which);
    SetItemBold(item, look.bold);
    // wxNullColour puts back the default text colour.
    SetItemTextColour(item, look.red ? *wxRED : wxNullColour);
}

// Dragging

void TOVTemplatesTV::OnMouseDown(wxMouseEvent& event) {
    // The event is skipped first, so the tree still does its own selecting and expanding.
    event.Skip();
    int flags = 0;
    const wxTreeItemId item = HitTest(event.GetPosition(), flags);
    // Which button was pressed decides later whether the drop asks for move or copy.
    rightButton_ = event.RightDown();
    dragPending_ = false;
    // A press on an empty area or on an expand button arms nothing.
    if (!item.IsOk() || (flags & wxTREE_HITTEST_ONITEMBUTTON) != 0)
        return;
    SelectItem(item);
    SetFocus();
    if (controller_.CanDrag(ObjectOf(item))) {
        dragPending_ = true;
        // mouseDownSeen_ marks a press handled here; a button release without one cancels any
        // leftover drag state.
        mouseDownSeen_ = true;
    }
}

void TOVTemplatesTV::OnMotion(wxMouseEvent& event) {
    // The drag starts on the first motion with a button held after an armed press, and not on the
    // press itself.
    if (dragPending_ && !dragging_ && (event.LeftIsDown() || event.RightIsDown()))
        BeginDragAt(event.GetPosition(), rightButton_);
    if (dragging_) {
        // Motion during a drag is consumed, so the tree does not act on it as well.
        DragOverAt(event.GetPosition());
        return;
    }
    event.Skip();
}

void TOVTemplatesTV::OnMouseUp(wxMouseEvent& event) {
    if (dragging_) {
        DropAt(event.GetPosition());
        return;
    }
    dragPending_ = false;
    if (mouseDownSeen_)
        mouseDownSeen_ = false;
    else
        CancelDrag();
    // The deferred right-click menu opens only if no drag began, because BeginDragAt clears
    // contextMenuPending_.
    if (event.RightUp() && contextMenuPending_) {
        contextMenuPending_ = false;
        int flags = 0;
        ShowContextMenu(HitTest(contextMenuPoint_, flags), contextMenuPoint_);
        return;
    }
    event.Skip();
}

void TOVTemplatesTV::OnCaptureLost(wxMouseCaptureLostEvent&) {
    CancelDrag();
}

void TOVTemplatesTV::BeginDragAt(const wxPoint& point, bool rightButton) {
    rightButton_ = rightButton;
    dragging_ = true;
    markerY_ = -1;
    lastMarkerY_ = -1;
    scrollTimer_.Stop();
    // A right-button drag must not also open the context menu when the button comes up.
    contextMenuPending_ = false;
    // With the capture held, motion and release still arrive when the pointer leaves the control.
    if (!HasCapture())
        CaptureMouse();
    DragOverAt(point);
}

void TOVTemplatesTV::DragOverAt(const wxPoint& point) {
    AutoScroll(point.y);
    // The target and the line are cleared on every move and are set again only when the controller
    // accepts.
    dropNode_ = wxTreeItemId();
    markerY_ = -1;
    int flags = 0;
    const wxTreeItemId target = HitTest(point, flags);
    wxRect row;
    if (target.IsOk() && GetBoundingRect(target, row)) {
        // For example, with a row at y 40 and height 20, a pointer at 49 is in the upper half and
        // one at 50 is not.
        const bool upperHalf = point.y < row.y + row.height / 2;
        const DropCheck check =
            controller_.CheckDrop(ObjectOf(GetSelection()), ObjectOf(target), upperHalf);
        if (check.accept) {
            // An accepted folder is opened so that its templates can become targets on the next
            // moves.
            if (check.expandTarget && !IsExpanded(target))
                Expand(target);
            dropNode_ = target;
            insertBefore_ = check.insertBefore;
            markerY_ = insertBefore_ ? row.GetTop() : row.GetBottom();
        }
    }
    // Repainting only when the line moves avoids a redraw on every motion event.
    if (markerY_ != lastMarkerY_)
        Refresh();
    lastMarkerY_ = markerY_;
}

void TOVTemplatesTV::DropAt(const wxPoint& point) {
    // The target is worked out once more at the release point, and then the drag state is saved
    // before EndDrag clears it.
    DragOverAt(point);
    const wxTreeItemId source = GetSelection();
    const wxTreeItemId target = dropNode_;
    const bool before = insertBefore_;
    // The drag ends before any menu opens, so the capture is released and the line is erased
    // first.
    EndDrag();
    if (!target.IsOk() || !source.IsOk() || target == source)
        return;
    SetItemDropHighlight(target, true);
    bool cancelled = false;
    DropAction action = DropAction::Move;
    if (rightButton_)
        action = dropChooser_ ? dropChooser_(point, cancelled) : ChooseFromMenu(point, cancelled);
    SetItemDropHighlight(target, false);
    if (cancelled)
        return;
    // Freezing the tree means the node changes made during Drop are drawn once, at Thaw.
    Freeze();
    controller_.Drop(ObjectOf(source), ObjectOf(target), before, action);
    Thaw();
    // The selection is read again after the drop, because the nodes may have changed.
    const wxTreeItemId selected = GetSelection();
    if (selected.IsOk())
        EnsureVisible(selected);
}

DropAction TOVTemplatesTV::ChooseFromMenu(const wxPoint& point, bool& cancelled) {
    wxMenu menu;
    menu.Append(kMenuMove, "&Move");
    menu.Append(kMenuCopy, "&Copy");
    menu.AppendSeparator();
    menu.Append(wxID_CANCEL, "C&ancel");
    const int choice = GetPopupMenuSelectionFromUser(menu, point);
    // Anything but Move or Copy counts as cancelled, both the Cancel item and a dismissed menu.
    cancelled = choice != kMenuMove && choice != kMenuCopy;
    return choice == kMenuCopy ? DropAction::Copy : DropAction::Move;
}

void TOVTemplatesTV::CancelDrag() {
    if (dragging_ || dragPending_)
        EndDrag();
}

void TOVTemplatesTV::EndDrag() {
    if (HasCapture())
        ReleaseMouse();
    scrollTimer_.Stop();
    markerY_ = -1;
    lastMarkerY_ = -1;
    dragPending_ = false;
    dragging_ = false;
    Refresh();
    const wxTreeItemId selected = GetSelection();
    if (selected.IsOk())
        EnsureVisible(selected);
}

void TOVTemplatesTV::AutoScroll(int y) {
    // The edge zone is two character heights; with characters 15 high and a client 300 high, the
    // tree scrolls up above y 30 and down below y 270.
    const int zone = 2 * GetCharHeight();
    int unitX = 0, unitY = 0, startX = 0, startY = 0;
    GetScrollPixelsPerUnit(&unitX, &unitY);
    GetViewStart(&startX, &startY);
    // shown is the bottom of the visible part in virtual pixels, so it reaching the virtual height
    // means nothing more lies below.
    const int shown = startY * unitY + GetClientSize().GetHeight();
    const bool atTop = startY <= 0;
    const bool atBottom = shown >= GetVirtualSize().GetHeight();
    if (y < zone && !atTop) {
        scrollDown_ = false;
    } else if (y > GetClientSize().GetHeight() - zone && !atBottom) {
        scrollDown_ = true;
    } else {
        scrollTimer_.Stop();
        return;
    }
    // The timer is only started once, and the direction is set on each call, so it can turn
    // without a restart.
    if (!scrollTimer_.IsRunning())
        scrollTimer_.Start(100);
}

void TOVTemplatesTV::OnScrollTimer(wxTimerEvent&) {
    int startX = 0, startY = 0;
    GetViewStart(&startX, &startY);
    // Each tick, every 100 ms, moves the view by one scroll unit.
    Scroll(startX, startY + (scrollDown_ ? 1 : -1));
    Refresh();
}

void TOVTemplatesTV::OnPaintWithMarker(wxPaintEvent& event) {
    // The base painter draws the tree first, so the line lands on top of it.
    wxGenericTreeCtrl::OnPaint(event);
    if (markerY_ < 0)
        return;
    wxPaintDC dc(this);
    dc.SetPen(*wxBLACK_PEN);
    // The line spans the whole client width at the row edge that DragOverAt chose.
    dc.DrawLine(0, markerY_, GetClientSize().GetWidth(), markerY_);
}

// Menus, editing

void TOVTemplatesTV::OnDoubleClick(wxMouseEvent& event) {
    // The press before a double click may have armed a drag, which must not survive it.
    CancelDrag();
    int flags = 0;
    const wxTreeItemId item = HitTest(event.GetPosition(), flags);
    TModelObject* object = ObjectOf(item);
    // Anything but a template, including an empty area, is left to the tree's default handling.
    if (dynamic_cast<TOVTemplate*>(object) == nullptr) {
        event.Skip(); // a folder opens or closes
        return;
    }
    controller_.Edit(object);
}

void TOVTemplatesTV::OnContextMenu(wxContextMenuEvent& event) {
    if (dragging_)
        return;
    // A context menu from the keyboard comes with wxDefaultPosition.
    if (event.GetPosition() == wxDefaultPosition) {
        // From the keyboard: on the selected node.
        wxRect row;
        const wxTreeItemId item = GetSelection();
        if (item.IsOk() && GetBoundingRect(item, row))
            ShowContextMenu(item, row.GetBottomLeft());
        return;
    }
    // A right click: the menu waits for the button to come up without a drag.
    contextMenuPending_ = true;
    // The saved point is in client coordinates, as HitTest and the popup expect.
    contextMenuPoint_ = ScreenToClient(event.GetPosition());
}

void TOVTemplatesTV::ShowContextMenu(const wxTreeItemId& item, const wxPoint& point) {
    TModelObject* object = ObjectOf(item);
    const NodeMenu items = controller_.MenuFor(object);
    if (!items.open)
        return;
    // The node is selected so that it is clear which node the menu works on.
    SelectItem(item);
    wxMenu menu;
    menu.Append(kMenuDelete, "Delete");
    if (items.edit)
        menu.Append(kMenuEdit, "Edit...");
    if (items.readOnly)
        menu.AppendCheckItem(kMenuReadOnly, "Read only")->Check(items.readOnlyChecked);
    switch (GetPopupMenuSelectionFromUser(menu, point)) {
    case kMenuDelete:
        CancelDrag();
        controller_.Delete(object);
        break;
    case kMenuEdit:
        CancelDrag();
        controller_.Edit(object);
        break;
    case kMenuReadOnly:
        controller_.ToggleReadOnly(object);
        // Toggling changes the red colour, so the look is applied again at once.
        ApplyLook(item);
        Refresh();
        break;
    default:
        break;
    }
}

void TOVTemplatesTV::OnBeginLabelEdit(wxTreeEvent& event) {
    // Labels cannot be edited during a drag, or when the controller refuses that node.
    if (dragging_ || !controller_.CanEditLabel(ObjectOf(event.GetItem())))
        event.Veto();
}

void TOVTemplatesTV::OnEndLabelEdit(wxTreeEvent& event) {
    if (event.IsEditCancelled())
        return;
    // The model decides the name; a box must not open while the edit box is closing.
    event.Veto();
    // The object and the text are copied into the lambda, because the event is gone by the time it
    // runs.
    TModelObject* object = ObjectOf(event.GetItem());
    const std::string text = FromWx(event.GetLabel());
    CallAfter([this, object, text] {
        // On false the controller has already shown the refusal and restarted the editing.
        if (!controller_.RenameLabel(object, text))
            return;
        const wxTreeItemId item = ItemOf(object);
        if (!item.IsOk())
            return;
        // The label shows the Name stored by the model, which need not be the typed text.
        if (auto* folder = dynamic_cast<TOVTemplateFolder*>(object))
            SetItemText(item, ToWx(folder->Name));
        else if (auto* templ = dynamic_cast<TOVTemplate*>(object))
            SetItemText(item, ToWx(templ->Name));
    });
}

} // namespace zz

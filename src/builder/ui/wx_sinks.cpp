#include "builder/ui/wx_sinks.h"

#include "frame/ui/wx_text.h"
#include "installer/ui/tree_node_data.h"

#include <vector>
#include <wx/listbox.h>

namespace zz {

TreeNodeId WxTreeSink::AddNode(TreeNodeId parent, std::string_view text, TModelObject* object) {
    const wxTreeItemId under = parent == kTreeRoot ? tree_.GetRootItem() : ItemFromNode(parent);
    const wxTreeItemId node =
        tree_.AppendItem(under, ToWx(text), -1, -1, object ? new NodeData(object) : nullptr);
    return reinterpret_cast<TreeNodeId>(node.GetID());
}

void WxListSink::AddEntry(std::string_view text, TModelObject* object) {
    list_.Append(ToWx(text), static_cast<void*>(object));
}

TModelObject* NodeObject(const wxTreeCtrl& tree, const wxTreeItemId& node) {
    if (!node.IsOk())
        return nullptr;
    const auto* data = dynamic_cast<const NodeData*>(tree.GetItemData(node));
    return data ? data->Object() : nullptr;
}

TModelObject* SelectedObject(const wxTreeCtrl& tree) {
    return NodeObject(tree, tree.GetSelection());
}

wxTreeItemId FindNode(const wxTreeCtrl& tree, const TModelObject* object) {
    if (!object)
        return {};
    // Depth first without recursion: trees are shallow, but the rule holds everywhere.
    std::vector<wxTreeItemId> pending{tree.GetRootItem()};
    while (!pending.empty()) {
        const wxTreeItemId node = pending.back();
        pending.pop_back();
        if (NodeObject(tree, node) == object)
            return node;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree.GetFirstChild(node, cookie); child.IsOk();
             child = tree.GetNextChild(node, cookie))
            pending.push_back(child);
    }
    return {};
}

void RefillTree(wxTreeCtrl& tree, const std::function<void(TTreeSink&)>& fill,
                const TModelObject* select) {
    wxEventBlocker quiet(&tree);
    tree.Freeze();
    tree.DeleteAllItems();
    tree.AddRoot("");
    WxTreeSink sink(tree);
    fill(sink);
    tree.ExpandAll();
    if (const wxTreeItemId node = FindNode(tree, select); node.IsOk()) {
        tree.SelectItem(node);
        tree.EnsureVisible(node);
    }
    tree.Thaw();
}

} // namespace zz

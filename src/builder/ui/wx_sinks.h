#pragma once

#include "model/tree_sink.h"

#include <functional>
#include <wx/treectrl.h>

class wxListBox;

// The model's tree and list sinks on the toolkit's tree and list controls: each node or entry
// keeps the object it stands for, so a selection goes back to the engine as that object.
namespace zz {

class WxTreeSink final : public TTreeSink {
public:
    // tree must have its (hidden) root.
    explicit WxTreeSink(wxTreeCtrl& tree) : tree_(tree) {}
    TreeNodeId AddNode(TreeNodeId parent, std::string_view text, TModelObject* object) override;

private:
    wxTreeCtrl& tree_;
};

class WxListSink final : public TListSink {
public:
    explicit WxListSink(wxListBox& list) : list_(list) {}
    void AddEntry(std::string_view text, TModelObject* object) override;

private:
    wxListBox& list_;
};

// Empties tree and fills it again through fill, expanded; the node standing for select (if
// any) is selected. No selection event is sent: the caller tells the engine.
void RefillTree(wxTreeCtrl& tree, const std::function<void(TTreeSink&)>& fill,
                const TModelObject* select);
// The object a node stands for; null for none.
TModelObject* NodeObject(const wxTreeCtrl& tree, const wxTreeItemId& node);
// The node standing for object; not ok when there is none.
wxTreeItemId FindNode(const wxTreeCtrl& tree, const TModelObject* object);
// The object of the selected node; null without a selection.
TModelObject* SelectedObject(const wxTreeCtrl& tree);

} // namespace zz

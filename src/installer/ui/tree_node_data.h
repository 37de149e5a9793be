#pragma once

#include "model/tree_sink.h"

#include <wx/treectrl.h>

// How the wx trees behind a TreeSink name their nodes and what each node stands for.
namespace zz {

// What a tree node keeps: the model object it shows.
class NodeData final : public wxTreeItemData {
public:
    explicit NodeData(TModelObject* object) : object_(object) {}
    TModelObject* Object() const { return object_; }

private:
    TModelObject* object_;
};

// The tree item a sink's node id stands for: the id is the item's own handle.
inline wxTreeItemId ItemFromNode(TreeNodeId node) {
    return wxTreeItemId(reinterpret_cast<void*>(node));
}

} // namespace zz

#pragma once

#include <cstdint>
#include <string_view>

// Tree and list displays filled by content objects without knowing the window toolkit; the GUI
// adapts these to its controls and the tests record what they receive.
namespace zz {

// Base of the content objects a node or entry may stand for, so a view can hand a selected
// node's object back to the model (which tells the kinds apart with dynamic_cast).
class TModelObject {
public:
    virtual ~TModelObject() = default;
};

// A node of a sink, as the sink numbers them.
using TreeNodeId = std::uintptr_t;
// The invisible root: nodes added under it are top-level nodes.
inline constexpr TreeNodeId kTreeRoot = 0;

// Receives nodes; the window side maps them onto its tree control.
class TTreeSink {
public:
    virtual ~TTreeSink() = default;
    // Adds a node as the last child of parent, showing text and standing for object (null
    // for a node that only groups others); returns the new node.
    virtual TreeNodeId AddNode(TreeNodeId parent, std::string_view text, TModelObject* object) = 0;
};

// Receives list entries; the window side maps them onto its list control.
class TListSink {
public:
    virtual ~TListSink() = default;
    virtual void AddEntry(std::string_view text, TModelObject* object) = 0;
};

} // namespace zz

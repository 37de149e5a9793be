#pragma once

#include <string>
#include <variant>

// What the model needs of a tree or list control, so that it can show itself without a
// toolkit; the GUI adapts these to its controls and the tests record what they receive.
namespace zz {

class TOVTemplate;
class TOVTemplateFolder;

// The model object a node or entry shows (none for nodes the model did not add).
using ModelRef = std::variant<std::monostate, TOVTemplateFolder*, TOVTemplate*>;

// A node handle handed out by a TreeSink; meaningful only to the sink that made it.
struct TreeNodeId {
    void* value = nullptr;
    bool IsSet() const { return value != nullptr; }
    friend bool operator==(TreeNodeId, TreeNodeId) = default;
};

// A tree control the model adds nodes to.
class TreeSink {
public:
    virtual ~TreeSink() = default;
    // Appends a node with text and data under parent (an unset parent: at the top level).
    virtual TreeNodeId AddNode(TreeNodeId parent, const std::string& text, ModelRef data) = 0;
};

// A list control the model adds entries to.
class ListSink {
public:
    virtual ~ListSink() = default;
    // Appends an entry with text and data.
    virtual void AddEntry(const std::string& text, ModelRef data) = 0;
};

} // namespace zz

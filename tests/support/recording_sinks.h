#pragma once

#include "model/tree_sink.h"

#include <memory>
#include <string>
#include <vector>

namespace zz::testing {

// A tree that records its nodes: "text" at the top level, "parent/text" beneath.
class RecordingTree : public TTreeSink {
public:
    struct Node {
        const Node* parent;
        std::string text;
        TModelObject* object;
    };
    TreeNodeId AddNode(TreeNodeId parent, std::string_view text, TModelObject* object) override {
        nodes.push_back(std::make_unique<Node>(
            Node{reinterpret_cast<const Node*>(parent), std::string(text), object}));
        return IdOf(nodes.size() - 1);
    }
    // The id the tree handed out for its index-th node.
    TreeNodeId IdOf(size_t index) const { return reinterpret_cast<TreeNodeId>(nodes[index].get()); }
    std::vector<std::string> Paths() const {
        std::vector<std::string> paths;
        for (const auto& node : nodes)
            paths.push_back(node->parent ? node->parent->text + "/" + node->text : node->text);
        return paths;
    }
    std::vector<std::unique_ptr<Node>> nodes;
};

// A list that records its entries.
class RecordingList : public TListSink {
public:
    void AddEntry(std::string_view text, TModelObject* object) override {
        texts.emplace_back(text);
        objects.push_back(object);
    }
    std::vector<std::string> texts;
    std::vector<TModelObject*> objects;
};

} // namespace zz::testing

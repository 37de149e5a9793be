#pragma once

#include "model/tree_sink.h"

#include <memory>
#include <string>
#include <vector>

namespace zz::testing {

// A tree that records its nodes: "text" at the top level, "parent/text" beneath.
class RecordingTree : public TreeSink {
public:
    struct Node {
        const Node* parent;
        std::string text;
        ModelRef data;
    };
    TreeNodeId AddNode(TreeNodeId parent, const std::string& text, ModelRef data) override {
        nodes.push_back(
            std::make_unique<Node>(Node{static_cast<const Node*>(parent.value), text, data}));
        return TreeNodeId{nodes.back().get()};
    }
    std::vector<std::string> Paths() const {
        std::vector<std::string> paths;
        for (const auto& node : nodes)
            paths.push_back(node->parent ? node->parent->text + "/" + node->text : node->text);
        return paths;
    }
    std::vector<std::unique_ptr<Node>> nodes;
};

// A list that records its entries.
class RecordingList : public ListSink {
public:
    void AddEntry(const std::string& text, ModelRef data) override {
        texts.push_back(text);
        refs.push_back(data);
    }
    std::vector<std::string> texts;
    std::vector<ModelRef> refs;
};

} // namespace zz::testing

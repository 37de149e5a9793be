#pragma once

#include "model/managed_file.h"
#include "model/tree_sink.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The script library as the builder shows it: a tree of the library folder's sub-folders and
// files, each file node owning the managed file the patch carries.
namespace zz {

class TLibraryNode : public TModelObject {
public:
    std::string Caption;
    // The file the node stands for; null for a folder node.
    std::unique_ptr<TWFFile> File;
    std::vector<std::unique_ptr<TLibraryNode>> Children;
};

class TLibraryTree {
public:
    bool Empty() const { return nodes_.empty(); }
    // Frees every node and its file.
    void Clear() {
        nodes_.clear();
        root_.clear();
    }
    // The folder the tree was read from; empty before.
    const std::string& Root() const { return root_; }
    // Replaces the tree by the folder's content: sub-folders walked as they are met, ".svn"
    // left out at any depth, entries in name order; every file is read at once and written
    // "always". Throws the file layer's read error (the tree then holds what was read).
    void LoadFromFolder(const std::string& root);
    // Removes a node with everything beneath it; false when node is not in the tree.
    bool Delete(const TModelObject* node);
    // The files in tree order (depth first).
    std::vector<TWFFile*> Files() const;
    // A node per entry, its object the TLibraryNode.
    void AddToTree(TTreeSink& tree) const;

    const std::vector<std::unique_ptr<TLibraryNode>>& Nodes() const { return nodes_; }

private:
    std::vector<std::unique_ptr<TLibraryNode>> nodes_;
    std::string root_;
};

// The name a file of the library goes by: its sub-directory, a backslash, its name.
std::string LibraryFileLine(const TWFFile& file);

} // namespace zz

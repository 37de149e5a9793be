/*
 * Builds and owns a tree of a library folder. LoadFromFolder clears the tree and Walk reads the
 * folder recursively, making one node per entry and reading each file into the node that owns it.
 * Delete, Files and AddToTree then walk the same nodes depth first.
 */
#include "builder/library_tree.h"

#include "platform/dir_listing.h"
#include "platform/paths.h"

#include <functional>

namespace zz {

namespace {

// The longest relative path a library folder keeps.
constexpr size_t kMaxRelativePath = 1000;

using NodeList = std::vector<std::unique_ptr<TLibraryNode>>;

// Each node is appended before its sub-folder is walked, so that folder's children land under it.
// A sub-folder's relative path is its full path with the root and delimiter cut off, truncated to
// kMaxRelativePath characters. With root R, the folder R/a/b gives a/b, and the files inside it
// are created with a/b. Files directly in the root get the empty relative path.
void Walk(NodeList& parent, const std::string& root, const std::string& folder,
          const std::string& relative) {
    ListOptions options;
    for (const DirEntry& entry : ListDirectory(folder, "*", options)) {
        if (entry.name == "." || entry.name == ".." || entry.name == ".svn")
            continue;
        const std::string path = IncludeTrailingPathDelimiter(folder) + entry.name;
        auto node = std::make_unique<TLibraryNode>();
        node->Caption = entry.name;
        TLibraryNode& added = *parent.emplace_back(std::move(node));
        if (entry.isDirectory) {
            const std::string sub =
                path.substr(IncludeTrailingPathDelimiter(root).size()).substr(0, kMaxRelativePath);
            Walk(added.Children, root, path, sub);
        } else {
            added.File = TWFFile::CreateFromFile(path, relative);
            added.File->SetOverwrite(kOverwriteAlways);
        }
    }
}

// This is a depth-first search. It returns right after erase, so the invalidated iterator is never
// used again; releasing the unique_ptr frees the whole subtree and its files.
bool Remove(NodeList& nodes, const TModelObject* target) {
    for (auto it = nodes.begin(); it != nodes.end(); ++it) {
        if (it->get() == target) {
            nodes.erase(it);
            return true;
        }
        if (Remove((*it)->Children, target))
            return true;
    }
    return false;
}

void Collect(const NodeList& nodes, std::vector<TWFFile*>& files) {
    for (const auto& node : nodes) {
        if (node->File)
            files.push_back(node->File.get());
        Collect(node->Children, files);
    }
}

// Each AddNode result becomes the parent of that node's children.
void Add(const NodeList& nodes, TTreeSink& tree, TreeNodeId parent) {
    for (const auto& node : nodes)
        Add(node->Children, tree, tree.AddNode(parent, node->Caption, node.get()));
}

} // namespace

void TLibraryTree::LoadFromFolder(const std::string& root) {
    nodes_.clear();
    root_ = ExcludeTrailingPathDelimiter(root);
    Walk(nodes_, root_, root_, "");
}

bool TLibraryTree::Delete(const TModelObject* node) {
    return node && Remove(nodes_, node);
}

std::vector<TWFFile*> TLibraryTree::Files() const {
    std::vector<TWFFile*> files;
    Collect(nodes_, files);
    return files;
}

void TLibraryTree::AddToTree(TTreeSink& tree) const {
    Add(nodes_, tree, kTreeRoot);
}

std::string LibraryFileLine(const TWFFile& file) {
    return NativeToDocumentName(file.SubDirectory()) + "\\" + file.Name();
}

} // namespace zz

#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "frame/xml_escape.h"
#include "frame/xml_scanner.h"

// The read-only XML document model through which the patch document and the project file
// are read. Lookups that find nothing give the shared empty node, never a null.
namespace zz {

class TWFXMLDoc;
class TWFXMLNode;

// The shared empty node: no name, path "/", no document, attributes or children.
const TWFXMLNode& EmptyNode();

// The result of a search: node references in pre-order, not owning them.
class TWFXMLNodeList {
public:
    size_t Count() const { return nodes_.size(); }
    // The node at a zero-based index, or the shared empty node when out of range.
    const TWFXMLNode& Item(size_t index) const;

    auto begin() const { return nodes_.begin(); }
    auto end() const { return nodes_.end(); }

private:
    friend class TWFXMLNode;
    std::vector<const TWFXMLNode*> nodes_;
};

// One element; its character data children are TWFXMLCNode.
class TWFXMLNode {
public:
    // Only the document (and the shared empty node) make nodes.
    class Key {
        Key() = default;
        friend class TWFXMLDoc;
        friend const TWFXMLNode& EmptyNode();
    };

    TWFXMLNode(Key, const TWFXMLDoc* document, TWFXMLNode* parent, std::string name,
               std::vector<XMLAttribute>&& attributes);
    virtual ~TWFXMLNode();
    TWFXMLNode(const TWFXMLNode&) = delete;
    TWFXMLNode& operator=(const TWFXMLNode&) = delete;

    // The element name as written (empty for character data and the empty node).
    const std::string& Name() const { return name_; }
    // Absolute path: "/" + Name for a top-level element, else the parent's Path + "/" + Name.
    std::string Path() const;
    // The enclosing element; the shared empty node for a top-level element.
    const TWFXMLNode& Parent() const;
    // The document whose path index holds this node; null for the shared empty node.
    const TWFXMLDoc* Document() const { return document_; }
    bool IsEmpty() const { return this == &EmptyNode(); }
    bool IsCharacterData() const { return isCharacterData_; }

    // Attribute value by name ignoring ASCII case; empty when missing.
    const std::string& Attribute(std::string_view name) const;
    // Attributes in ascending byte order of their names; a bad index gives "".
    size_t AttributeCount() const { return attributes_.size(); }
    const std::string& AttributeName(size_t index) const;
    const std::string& AttributeValue(size_t index) const;

    // Element children in document order; a bad index gives the shared empty node.
    size_t ChildCount() const { return elements_.size(); }
    const TWFXMLNode& Child(size_t index) const;
    // Every child, elements and character data alike, in document order.
    const std::vector<const TWFXMLNode*>& Children() const { return children_; }

    // The subtree's elements whose name equals name ignoring ASCII case ("*" matches all),
    // in pre-order, this node first.
    virtual TWFXMLNodeList FindNodes(std::string_view name) const;
    // The first element FindNodes would list; the shared empty node when there is none.
    const TWFXMLNode& FindFirstNode(std::string_view name) const;
    // "<" head ">" inner content "</" Name ">", attribute values escaped.
    virtual std::string AsXML() const;
    // Inner content: AsXML of every child, concatenated; character data unescaped.
    virtual std::string Text() const;
    // Text without a copy when the element holds a single run of character data (a CDATA
    // section, as encoded file data always is); otherwise Text is built into storage. The
    // view is valid while the document and storage live.
    std::string_view TextView(std::string& storage) const;

protected:
    struct CharacterData {};
    TWFXMLNode(Key, CharacterData, const TWFXMLDoc* document, TWFXMLNode* parent);

private:
    friend class TWFXMLDoc;
    void AppendXML(std::string& out) const;
    void AppendInner(std::string& out) const;
    void SetAttributes(std::vector<XMLAttribute>&& attributes);

    const TWFXMLDoc* document_;
    TWFXMLNode* parent_;
    std::string name_;
    bool isCharacterData_ = false;
    // Entry of the document's path index.
    uint32_t pathId_ = 0;
    // Position in document order among the elements, and the position just past the last
    // element of the subtree: a subtree is one run of that order.
    uint32_t order_ = 0;
    uint32_t subtreeEnd_ = 0;
    std::vector<std::pair<std::string, std::string>> attributes_;
    // Attribute indexes sorted ignoring case, kept only for elements with many attributes.
    std::vector<uint32_t> attributeLookup_;
    std::vector<const TWFXMLNode*> children_;
    std::vector<const TWFXMLNode*> elements_;
};

// One run of character data (text or a CDATA section).
class TWFXMLCNode : public TWFXMLNode {
public:
    // Text content, held by the node.
    TWFXMLCNode(Key key, const TWFXMLDoc* document, TWFXMLNode* parent, std::string text);
    // A CDATA section, held in the document's text buffer.
    TWFXMLCNode(Key key, const TWFXMLDoc* document, TWFXMLNode* parent, std::string_view data);

    // Character data holds no element.
    TWFXMLNodeList FindNodes(std::string_view name) const override;
    // The text exactly as stored, unescaped.
    std::string AsXML() const override { return std::string(data_); }
    std::string Text() const override { return std::string(data_); }
    // The stored text without a copy; valid while the document lives.
    std::string_view Data() const { return data_; }

private:
    std::string owned_;
    std::string_view data_;
};

// A parsed document: owns every node and indexes the elements by path.
class TWFXMLDoc {
public:
    // Parses text up to its first NUL, which is copied once into the document (CDATA
    // sections are kept there). Never raises for malformed XML.
    static std::unique_ptr<TWFXMLDoc> CreateFromText(std::string_view text);
    static std::unique_ptr<TWFXMLDoc> CreateFromText(const char* text);
    // The same, taking the text over instead of copying it.
    static std::unique_ptr<TWFXMLDoc> CreateFromText(std::string&& text);
    // Reads and parses a file; one that cannot be opened or read gives an empty document.
    static std::unique_ptr<TWFXMLDoc> CreateFromFile(const std::string& path);

    ~TWFXMLDoc();
    TWFXMLDoc(const TWFXMLDoc&) = delete;
    TWFXMLDoc& operator=(const TWFXMLDoc&) = delete;

    // The first element of the document; the shared empty node when there is none.
    const TWFXMLNode& Root() const;
    // False when the text ran out inside the document: the root element's end tag (or its
    // empty-element tag) never came whole. Such a document was cut short.
    bool RootClosed() const { return rootClosed_; }
    // True when the text ended inside a CDATA section.
    bool EndsInsideCData() const { return endsInsideCData_; }

    // The element registered under an absolute path, ignoring ASCII case: "/a/b" is the first
    // element with that path, "/a/b[k]" the k-th (from 1) in document order. Otherwise the
    // shared empty node.
    const TWFXMLNode& NodeByPath(std::string_view path) const;

private:
    friend class TWFXMLNode;
    TWFXMLDoc() = default;
    void Build();
    void NoteCompleteness(const XMLPart& part, const TWFXMLNode* root);
    // The positions, in document order, of the elements named name ignoring ASCII case.
    const std::vector<uint32_t>* ElementsNamed(std::string_view name) const;
    TWFXMLNode* AddElement(TWFXMLNode* parent, std::string name,
                           std::vector<XMLAttribute>&& attributes);
    uint32_t FindPath(uint32_t parentId, std::string_view name) const;
    std::string PathKey(uint32_t parentId, std::string_view name) const;

    // The source text; CDATA nodes refer into it.
    std::string text_;
    // Node storage; nodes link to each other by plain pointers, so no destructor recurses.
    std::deque<TWFXMLNode> elements_;
    std::deque<TWFXMLCNode> characterData_;
    const TWFXMLNode* root_ = nullptr;
    // The path index as a tree of path names: (parent path, lower-case name) -> path id, and
    // per path id the elements registered under it, in document order. Whole path texts are
    // not stored, since deeply nested documents would make them quadratic.
    std::unordered_map<std::string, uint32_t> pathIds_;
    std::vector<std::vector<const TWFXMLNode*>> pathElements_;
    // Lower-case element name -> positions of its elements, ascending. A subtree search is a
    // range of this list, so a search per element of a deeply nested document stays cheap.
    std::unordered_map<std::string, std::vector<uint32_t>> nameOrders_;
    bool rootClosed_ = false;
    bool endsInsideCData_ = false;
};

} // namespace zz

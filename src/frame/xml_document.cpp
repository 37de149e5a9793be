#include "frame/xml_document.h"

#include "platform/error.h"
#include "platform/streams.h"
#include "platform/text.h"

#include <algorithm>
#include <cstring>

namespace zz {

namespace {

constexpr uint32_t kNoPath = UINT32_MAX;
// Up to this many attributes a linear search beats a sorted lookup.
constexpr size_t kLinearAttributes = 8;

const std::string& EmptyString() {
    static const std::string empty;
    return empty;
}

// The k of a "[k]" index as written by "%d" (no sign, no leading zero); 0 when not one.
size_t PathIndex(std::string_view digits) {
    if (digits.empty() || digits.size() > 9 || digits[0] == '0')
        return 0;
    size_t k = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return 0;
        k = k * 10 + size_t(c - '0');
    }
    return k;
}

} // namespace

const TWFXMLNode& EmptyNode() {
    static const TWFXMLNode node(TWFXMLNode::Key{}, nullptr, nullptr, std::string(),
                                 std::vector<XMLAttribute>());
    return node;
}

const TWFXMLNode& TWFXMLNodeList::Item(size_t index) const {
    return index < nodes_.size() ? *nodes_[index] : EmptyNode();
}

TWFXMLNode::TWFXMLNode(Key, const TWFXMLDoc* document, TWFXMLNode* parent, std::string name,
                       std::vector<XMLAttribute>&& attributes)
    : document_(document), parent_(parent), name_(std::move(name)) {
    SetAttributes(std::move(attributes));
}

TWFXMLNode::TWFXMLNode(Key, CharacterData, const TWFXMLDoc* document, TWFXMLNode* parent)
    : document_(document), parent_(parent), isCharacterData_(true) {}

TWFXMLNode::~TWFXMLNode() = default;

// Attributes are kept in ascending byte order of their names; a name met again ignoring case
// keeps its place and takes the later value.
void TWFXMLNode::SetAttributes(std::vector<XMLAttribute>&& attributes) {
    if (attributes.empty())
        return;
    std::stable_sort(attributes.begin(), attributes.end(),
                     [](const XMLAttribute& a, const XMLAttribute& b) { return a.name < b.name; });
    attributes_.reserve(attributes.size());
    if (attributes.size() <= kLinearAttributes) {
        for (XMLAttribute& attribute : attributes) {
            const auto same = std::find_if(attributes_.begin(), attributes_.end(), [&](auto& a) {
                return SameText(a.first, attribute.name);
            });
            if (same != attributes_.end())
                same->second = std::move(attribute.value);
            else
                attributes_.emplace_back(std::move(attribute.name), std::move(attribute.value));
        }
    } else {
        std::unordered_map<std::string, size_t> seen;
        for (XMLAttribute& attribute : attributes) {
            const auto [at, added] =
                seen.try_emplace(AsciiLowerCase(attribute.name), attributes_.size());
            if (added)
                attributes_.emplace_back(std::move(attribute.name), std::move(attribute.value));
            else
                attributes_[at->second].second = std::move(attribute.value);
        }
    }
    if (attributes_.size() > kLinearAttributes) {
        attributeLookup_.resize(attributes_.size());
        for (uint32_t i = 0; i < attributeLookup_.size(); ++i)
            attributeLookup_[i] = i;
        std::sort(attributeLookup_.begin(), attributeLookup_.end(), [&](uint32_t a, uint32_t b) {
            return CompareText(attributes_[a].first, attributes_[b].first) < 0;
        });
    }
}

std::string TWFXMLNode::Path() const {
    size_t size = 0;
    for (const TWFXMLNode* n = this; n; n = n->parent_)
        size += 1 + n->name_.size();
    std::string path(size, '/');
    for (const TWFXMLNode* n = this; n; n = n->parent_) {
        size -= n->name_.size();
        std::memcpy(path.data() + size, n->name_.data(), n->name_.size());
        --size;
    }
    return path;
}

const TWFXMLNode& TWFXMLNode::Parent() const {
    return parent_ ? *parent_ : EmptyNode();
}

const std::string& TWFXMLNode::Attribute(std::string_view name) const {
    if (attributeLookup_.empty()) {
        for (const auto& [key, value] : attributes_)
            if (SameText(key, name))
                return value;
        return EmptyString();
    }
    const auto at = std::lower_bound(
        attributeLookup_.begin(), attributeLookup_.end(), name,
        [&](uint32_t i, std::string_view n) { return CompareText(attributes_[i].first, n) < 0; });
    if (at != attributeLookup_.end() && SameText(attributes_[*at].first, name))
        return attributes_[*at].second;
    return EmptyString();
}

const std::string& TWFXMLNode::AttributeName(size_t index) const {
    return index < attributes_.size() ? attributes_[index].first : EmptyString();
}

const std::string& TWFXMLNode::AttributeValue(size_t index) const {
    return index < attributes_.size() ? attributes_[index].second : EmptyString();
}

const TWFXMLNode& TWFXMLNode::Child(size_t index) const {
    return index < elements_.size() ? *elements_[index] : EmptyNode();
}

TWFXMLNodeList TWFXMLNode::FindNodes(std::string_view name) const {
    TWFXMLNodeList list;
    if (IsEmpty() || !document_)
        return list;
    const auto& elements = document_->elements_;
    if (name == "*") {
        for (uint32_t i = order_; i < subtreeEnd_; ++i)
            list.nodes_.push_back(&elements[i]);
        return list;
    }
    const std::vector<uint32_t>* named = document_->ElementsNamed(name);
    if (!named)
        return list;
    for (auto at = std::lower_bound(named->begin(), named->end(), order_);
         at != named->end() && *at < subtreeEnd_; ++at)
        list.nodes_.push_back(&elements[*at]);
    return list;
}

const TWFXMLNode& TWFXMLNode::FindFirstNode(std::string_view name) const {
    if (IsEmpty() || isCharacterData_ || !document_)
        return EmptyNode();
    if (name == "*")
        return *this;
    const std::vector<uint32_t>* named = document_->ElementsNamed(name);
    if (!named)
        return EmptyNode();
    const auto at = std::lower_bound(named->begin(), named->end(), order_);
    return at != named->end() && *at < subtreeEnd_ ? document_->elements_[*at] : EmptyNode();
}

std::string TWFXMLNode::AsXML() const {
    std::string out;
    if (!IsEmpty())
        AppendXML(out);
    return out;
}

std::string TWFXMLNode::Text() const {
    // The common case of an element holding one CDATA section: one copy, no concatenation.
    if (children_.size() == 1 && children_[0]->isCharacterData_)
        return std::string(static_cast<const TWFXMLCNode*>(children_[0])->Data());
    std::string out;
    AppendInner(out);
    return out;
}

std::string_view TWFXMLNode::TextView(std::string& storage) const {
    if (isCharacterData_)
        return static_cast<const TWFXMLCNode*>(this)->Data();
    if (children_.size() == 1 && children_[0]->isCharacterData_)
        return static_cast<const TWFXMLCNode*>(children_[0])->Data();
    storage = Text();
    return storage;
}

void TWFXMLNode::AppendInner(std::string& out) const {
    for (const TWFXMLNode* child : children_)
        child->AppendXML(out);
}

void TWFXMLNode::AppendXML(std::string& out) const {
    // Writes a start tag, or character data; true when the node's content and end tag follow.
    const auto open = [&out](const TWFXMLNode* node) {
        if (node->isCharacterData_) {
            out += static_cast<const TWFXMLCNode*>(node)->Data();
            return false;
        }
        out += '<';
        out += node->name_;
        for (const auto& [name, value] : node->attributes_) {
            out += ' ';
            out += name;
            out += "=\"";
            out += XMLEscape(value);
            out += '"';
        }
        out += '>';
        return true;
    };
    struct Frame {
        const TWFXMLNode* node;
        size_t next;
    };
    if (!open(this))
        return;
    std::vector<Frame> stack{{this, 0}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next < top.node->children_.size()) {
            const TWFXMLNode* child = top.node->children_[top.next++];
            if (open(child))
                stack.push_back({child, 0});
        } else {
            out += "</";
            out += top.node->name_;
            out += '>';
            stack.pop_back();
        }
    }
}

TWFXMLCNode::TWFXMLCNode(Key key, const TWFXMLDoc* document, TWFXMLNode* parent, std::string text)
    : TWFXMLNode(key, CharacterData{}, document, parent), owned_(std::move(text)), data_(owned_) {}

TWFXMLCNode::TWFXMLCNode(Key key, const TWFXMLDoc* document, TWFXMLNode* parent,
                         std::string_view data)
    : TWFXMLNode(key, CharacterData{}, document, parent), data_(data) {}

TWFXMLNodeList TWFXMLCNode::FindNodes(std::string_view) const {
    return {};
}

std::unique_ptr<TWFXMLDoc> TWFXMLDoc::CreateFromText(std::string_view text) {
    if (const void* nul = std::memchr(text.data(), 0, text.size()))
        text = text.substr(0, size_t(static_cast<const char*>(nul) - text.data()));
    std::unique_ptr<TWFXMLDoc> document(new TWFXMLDoc);
    document->text_.assign(text);
    document->Build();
    return document;
}

std::unique_ptr<TWFXMLDoc> TWFXMLDoc::CreateFromText(const char* text) {
    return CreateFromText(std::string_view(text ? text : ""));
}

std::unique_ptr<TWFXMLDoc> TWFXMLDoc::CreateFromText(std::string&& text) {
    if (const void* nul = std::memchr(text.data(), 0, text.size()))
        text.resize(size_t(static_cast<const char*>(nul) - text.data()));
    std::unique_ptr<TWFXMLDoc> document(new TWFXMLDoc);
    document->text_ = std::move(text);
    document->Build();
    return document;
}

std::unique_ptr<TWFXMLDoc> TWFXMLDoc::CreateFromFile(const std::string& path) {
    std::string text;
    try {
        FileStream file(path, FileStream::Mode::Read);
        text = ReadRest(file);
    } catch (const Exception&) {
        // an unreadable file reads as an empty document
        return std::unique_ptr<TWFXMLDoc>(new TWFXMLDoc);
    }
    return CreateFromText(std::move(text));
}

TWFXMLDoc::~TWFXMLDoc() = default;

const TWFXMLNode& TWFXMLDoc::Root() const {
    return root_ ? *root_ : EmptyNode();
}

void TWFXMLDoc::Build() {
    XMLScanner scanner(text_);
    XMLPart part;
    TWFXMLNode* current = nullptr;
    while (scanner.Next(part)) {
        NoteCompleteness(part, root_);
        switch (part.kind) {
        case XMLPartKind::StartTag:
        case XMLPartKind::EmptyElementTag: {
            TWFXMLNode* node =
                AddElement(current, std::move(part.name), std::move(part.attributes));
            if (!root_) {
                root_ = node;
                rootClosed_ = part.kind == XMLPartKind::EmptyElementTag && !part.unterminated;
            }
            // a top-level empty-element tag still becomes the current element
            if (part.kind == XMLPartKind::StartTag || !current)
                current = node;
            break;
        }
        case XMLPartKind::EndTag:
            // the end tag's name is not compared: damaged documents still build a tree
            if (current)
                current = current->parent_;
            break;
        case XMLPartKind::Text:
            if (current)
                current->children_.push_back(&characterData_.emplace_back(
                    TWFXMLNode::Key{}, this, current, std::move(part.text)));
            break;
        case XMLPartKind::CData:
            if (current)
                current->children_.push_back(
                    &characterData_.emplace_back(TWFXMLNode::Key{}, this, current, part.data));
            break;
        }
    }
    // Children come after their parent, so one backward pass carries every subtree's end up.
    for (size_t i = elements_.size(); i-- > 0;) {
        TWFXMLNode& node = elements_[i];
        if (node.subtreeEnd_ < node.order_ + 1)
            node.subtreeEnd_ = node.order_ + 1;
        if (node.parent_ && node.parent_->subtreeEnd_ < node.subtreeEnd_)
            node.parent_->subtreeEnd_ = node.subtreeEnd_;
    }
}

// The end tag's name is compared here alone, and only with the root's: a document cut short
// lacks it, while inner damage is still tolerated.
void TWFXMLDoc::NoteCompleteness(const XMLPart& part, const TWFXMLNode* root) {
    if (part.kind == XMLPartKind::CData && part.unterminated)
        endsInsideCData_ = true;
    if (root && part.kind == XMLPartKind::EndTag && !part.unterminated &&
        SameText(part.name, root->name_))
        rootClosed_ = true;
}

const std::vector<uint32_t>* TWFXMLDoc::ElementsNamed(std::string_view name) const {
    const auto at = nameOrders_.find(AsciiLowerCase(name));
    return at == nameOrders_.end() ? nullptr : &at->second;
}

TWFXMLNode* TWFXMLDoc::AddElement(TWFXMLNode* parent, std::string name,
                                  std::vector<XMLAttribute>&& attributes) {
    TWFXMLNode& node = elements_.emplace_back(TWFXMLNode::Key{}, this, parent, std::move(name),
                                              std::move(attributes));
    // The k-th element with a path is entry k - 1 of its path's list; the plain path is the
    // first.
    const auto [at, added] = pathIds_.try_emplace(
        PathKey(parent ? parent->pathId_ : kNoPath, node.name_), uint32_t(pathElements_.size()));
    if (added)
        pathElements_.emplace_back();
    node.pathId_ = at->second;
    pathElements_[at->second].push_back(&node);
    node.order_ = uint32_t(elements_.size() - 1);
    nameOrders_[AsciiLowerCase(node.name_)].push_back(node.order_);
    if (parent) {
        parent->children_.push_back(&node);
        parent->elements_.push_back(&node);
    }
    return &node;
}

std::string TWFXMLDoc::PathKey(uint32_t parentId, std::string_view name) const {
    std::string key(sizeof parentId + name.size(), '\0');
    std::memcpy(key.data(), &parentId, sizeof parentId);
    for (size_t i = 0; i < name.size(); ++i)
        key[sizeof parentId + i] = AsciiLower(name[i]);
    return key;
}

uint32_t TWFXMLDoc::FindPath(uint32_t parentId, std::string_view name) const {
    const auto at = pathIds_.find(PathKey(parentId, name));
    return at == pathIds_.end() ? kNoPath : at->second;
}

const TWFXMLNode& TWFXMLDoc::NodeByPath(std::string_view path) const {
    if (path.empty() || path[0] != '/')
        return EmptyNode();
    path.remove_prefix(1);
    uint32_t parentId = kNoPath;
    for (size_t slash; (slash = path.find('/')) != std::string_view::npos;) {
        parentId = FindPath(parentId, path.substr(0, slash));
        if (parentId == kNoPath)
            return EmptyNode();
        path.remove_prefix(slash + 1);
    }
    if (const uint32_t plain = FindPath(parentId, path); plain != kNoPath)
        return *pathElements_[plain].front();
    // "name[k]": the k-th element registered under the path ending in name
    const size_t open = path.rfind('[');
    if (path.empty() || path.back() != ']' || open == std::string_view::npos)
        return EmptyNode();
    const size_t k = PathIndex(path.substr(open + 1, path.size() - open - 2));
    const uint32_t indexed = k ? FindPath(parentId, path.substr(0, open)) : kNoPath;
    if (indexed == kNoPath || k > pathElements_[indexed].size())
        return EmptyNode();
    return *pathElements_[indexed][k - 1];
}

} // namespace zz

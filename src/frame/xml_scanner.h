#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zz {

// The kinds of part the document model reacts to; declarations, processing instructions,
// comments and the document type declaration are consumed by the scanner itself.
enum class XMLPartKind { StartTag, EmptyElementTag, EndTag, Text, CData };

// One attribute of a tag, its value already unquoted, expanded and decoded.
struct XMLAttribute {
    std::string name;
    std::string value;
};

// One part of an XML text, in Windows-1252.
struct XMLPart {
    XMLPartKind kind = XMLPartKind::Text;
    // Element name of a tag.
    std::string name;
    // Attributes of a start or empty-element tag, in the order written.
    std::vector<XMLAttribute> attributes;
    // Text content: references replaced, white space normalised.
    std::string text;
    // A CDATA section as written (only decoded), inside the scanner's text.
    std::string_view data;
    // The text ended before the tag's ">" or the section's "]]>".
    bool unterminated = false;
};

// Our own scanner: it never checks well-formedness and never raises, so a damaged document
// still yields parts in order; it decodes UTF-8 (declared or not) into Windows-1252 and
// expands the entities of an internal document type declaration.
class XMLScanner {
public:
    // The text must outlive the parts; CDATA sections are decoded in place, so that the
    // parts can refer to them without a copy.
    explicit XMLScanner(std::span<char> text);

    // Fills part with the next part; false at the end of the text.
    bool Next(XMLPart& part);

private:
    using Iter = const char*;

    bool AtMarkup(Iter p) const;
    Iter FindMarkup(Iter p) const;
    Iter SkipPast(Iter p, std::string_view terminator) const;
    Iter SkipDeclaration(Iter p) const;
    Iter SkipQuoted(Iter p) const;

    void ScanStartTag(XMLPart& part);
    void ScanEndTag(XMLPart& part);
    void ScanCData(XMLPart& part);
    void ScanProcessingInstruction();
    void ScanDocType();
    Iter ScanEntityDeclaration(Iter p);

    std::string DecodeName(Iter begin, Iter end) const;
    void NormaliseText(Iter begin, Iter end, std::string& out);
    void AttributeValue(Iter begin, Iter end, std::string& out);
    template <class Sink> void Expand(Iter begin, Iter end, bool decode, Sink& sink, int depth);
    template <class Sink>
    Iter ExpandReference(Iter amp, Iter end, bool decode, Sink& sink, int depth);

    char* begin_;
    Iter end_;
    Iter pos_;
    // Decode names, values and character data from UTF-8.
    bool utf8_ = true;
    // A declaration counts only before the first element.
    bool declarationAllowed_ = true;
    // Entities of the internal document type declaration, values decoded, references kept.
    std::unordered_map<std::string, std::string> entities_;
    std::vector<const std::string*> expanding_;
    // Bytes that entity expansion may still produce, against nested-entity bombs.
    size_t expansionBudget_;
};

} // namespace zz

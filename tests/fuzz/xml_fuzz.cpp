// Feeds arbitrary bytes to the XML document model: parsing and every read must neither crash
// nor break the model's invariants.
#include "frame/xml_decode.h"
#include "frame/xml_document.h"
#include "platform/text.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// Reads back what the model promises about one element.
void CheckElement(const zz::TWFXMLDoc& doc, const zz::TWFXMLNode& node) {
    Check(!node.IsEmpty() && !node.IsCharacterData() && node.Document() == &doc);
    const std::string path = node.Path();
    Check(zz::SameText(doc.NodeByPath(path).Path(), path));
    for (size_t i = 0; i < node.AttributeCount(); ++i) {
        Check(zz::SameText(node.AttributeName(i), node.AttributeName(i)));
        Check(node.Attribute(zz::AsciiUpperCase(node.AttributeName(i))) == node.AttributeValue(i));
        if (i > 0)
            Check(node.AttributeName(i - 1) < node.AttributeName(i));
    }
    Check(node.Child(node.ChildCount()).IsEmpty());
    size_t elements = 0;
    for (const zz::TWFXMLNode* child : node.Children()) {
        Check(&child->Parent() == &node);
        if (!child->IsCharacterData())
            Check(&node.Child(elements++) == child);
    }
    Check(elements == node.ChildCount());
    const std::string xml = node.AsXML();
    Check(xml.size() >= node.Text().size() + 2 * node.Name().size() + 5);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto doc = zz::TWFXMLDoc::CreateFromText(text);
    const zz::TWFXMLNode& root = doc->Root();
    const zz::TWFXMLNodeList all = root.FindNodes("*");
    Check(root.IsEmpty() ? all.Count() == 0 : &all.Item(0) == &root);
    Check(all.Item(all.Count()).IsEmpty());
    size_t checked = 0;
    for (const zz::TWFXMLNode* node : all) {
        if (++checked > 500)
            break;
        CheckElement(*doc, *node);
    }
    doc->NodeByPath(text.substr(0, 64));

    // The in-place decoder agrees with the text helper.
    std::string decoded(text);
    decoded.resize(zz::DecodeUtf8InPlace(decoded.data(), decoded.size()));
    Check(decoded == zz::Utf8ToCp1252(text));

    // Any bytes survive an escaped attribute value.
    const std::string value(text.substr(0, 256));
    const auto escaped = zz::TWFXMLDoc::CreateFromText("<a v=\"" + zz::XMLEscape(value) + "\"/>");
    Check(escaped->Root().Attribute("V") == value);
    return 0;
}

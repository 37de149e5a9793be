#include "frame/xml_document.h"

#include "../support/temp_dir.h"
#include "platform/text.h"

#include <gtest/gtest.h>

namespace zz {
namespace {

std::unique_ptr<TWFXMLDoc> Parse(std::string_view text) {
    return TWFXMLDoc::CreateFromText(text);
}

// Names of a node list, joined by spaces.
std::string Names(const TWFXMLNodeList& list) {
    std::string names;
    for (const TWFXMLNode* node : list)
        names += (names.empty() ? "" : " ") + node->Name();
    return names;
}

constexpr const char* kPatch = "<patch><folders>"
                               "<folder n=\"1\"/><folder n=\"2\"></folder><folder n=\"3\"/>"
                               "</folders></patch>";

TEST(XMLDocument, PathIndexNamesTheKthElementOfAPath) {
    const auto doc = Parse(kPatch);
    const struct {
        const char* path;
        const char* n; // attribute n of the result; "" for the shared empty node
    } cases[] = {
        {"/patch/folders/folder", "1"},
        {"/patch/folders/folder[1]", "1"},
        {"/patch/folders/folder[2]", "2"},
        {"/patch/folders/folder[3]", "3"},
        {"/patch/folders/folder[4]", ""},
        {"/PATCH/FOLDERS/FOLDER[2]", "2"},
        {"/patch/folders/folder[0]", ""},
        {"/patch/folders/folder[02]", ""}, // indexes are written without leading zeros
        {"/patch/folders/folder[x]", ""},
        {"/patch/folders[1]/folder", ""}, // only the last name carries an index
        {"patch/folders/folder", ""},
        {"/patch/folders/folder/", ""},
        {"/patch//folders/folder", ""},
        {"/", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const TWFXMLNode& node = doc->NodeByPath(c.path);
        EXPECT_EQ(node.Attribute("n"), c.n);
        EXPECT_EQ(node.IsEmpty(), *c.n == '\0');
    }
    EXPECT_EQ(doc->NodeByPath("/patch/folders").Name(), "folders");
    EXPECT_EQ(doc->NodeByPath("/patch/folders[1]").Name(), "folders");
    EXPECT_EQ(&doc->NodeByPath("/patch"), &doc->Root());
}

TEST(XMLDocument, PathsFollowTheNameChainNotTheParent) {
    const auto doc = Parse("<patch><folders><folder n='1'/></folders>"
                           "<Folders m='2'><folder n='2'/></Folders></patch>");
    EXPECT_EQ(doc->NodeByPath("/patch/folders/folder[2]").Attribute("n"), "2");
    EXPECT_EQ(doc->NodeByPath("/patch/folders[2]").Attribute("m"), "2");
    EXPECT_TRUE(doc->NodeByPath("/patch/folders[3]").IsEmpty());
    // Path keeps the names as written.
    EXPECT_EQ(doc->NodeByPath("/patch/folders/folder[2]").Path(), "/patch/Folders/folder");
    EXPECT_EQ(doc->Root().Path(), "/patch");
}

TEST(XMLDocument, FindNodesSearchesTheSubtreeInPreOrder) {
    const auto doc = Parse("<r><a><b/><A>text<c/></A></a><b><a/></b></r>");
    const TWFXMLNode& root = doc->Root();
    EXPECT_EQ(Names(root.FindNodes("*")), "r a b A c b a");
    EXPECT_EQ(Names(root.FindNodes("a")), "a A a");
    EXPECT_EQ(Names(root.FindNodes("R")), "r"); // the node itself takes part
    EXPECT_EQ(Names(root.Child(0).FindNodes("b")), "b");
    EXPECT_EQ(root.FindNodes("missing").Count(), 0u);
    EXPECT_TRUE(root.FindNodes("a").Item(3).IsEmpty());
    EXPECT_EQ(root.FindNodes("a").Item(1).Name(), "A");
    // character data contributes nothing
    const TWFXMLNode& text = *root.Child(0).Child(1).Children()[0];
    ASSERT_TRUE(text.IsCharacterData());
    EXPECT_EQ(text.FindNodes("*").Count(), 0u);
}

TEST(XMLDocument, AttributesAreCaseBlindAndSortedByName) {
    const auto doc = Parse("<orvento showreadme=\"TRUE\" zeta='1' Alpha='2' beta='3' ALPHA='4' "
                           "alpha='5' \xC3\xA9t\xC3\xA9='6'/>");
    const TWFXMLNode& root = doc->Root();
    EXPECT_EQ(root.Attribute("ShowReadMe"), "TRUE");
    EXPECT_EQ(root.Attribute("missing"), "");
    // ALPHA < Alpha < alpha in byte order: the first keeps its place, the last value wins
    const char* names[] = {"ALPHA", "beta", "showreadme", "zeta", "\xE9t\xE9"};
    const char* values[] = {"5", "3", "TRUE", "1", "6"};
    ASSERT_EQ(root.AttributeCount(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(root.AttributeName(i), names[i]);
        EXPECT_EQ(root.AttributeValue(i), values[i]);
    }
    EXPECT_EQ(root.AttributeName(5), "");
    EXPECT_EQ(root.AttributeValue(99), "");
    EXPECT_EQ(root.AsXML(),
              "<orvento ALPHA=\"5\" beta=\"3\" showreadme=\"TRUE\" zeta=\"1\" \xE9t\xE9=\"6\">"
              "</orvento>");
}

TEST(XMLDocument, ManyAttributesStayCaseBlind) {
    std::string xml = "<a";
    for (int i = 29; i >= 0; --i)
        xml += Format(" K%02d='%d' k%02d='x%d'", i, i, i, i);
    xml += "/>";
    const auto doc = Parse(xml);
    const TWFXMLNode& root = doc->Root();
    ASSERT_EQ(root.AttributeCount(), 30u);
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(root.AttributeName(size_t(i)), Format("K%02d", i));
        EXPECT_EQ(root.Attribute(Format("k%02d", i)), Format("x%d", i));
    }
    EXPECT_EQ(root.Attribute("k30"), "");
    EXPECT_EQ(root.Attribute("K"), "");
}

TEST(XMLDocument, AsXMLAndInnerContent) {
    const struct {
        const char* xml;
        const char* asXML;
        const char* text;
    } cases[] = {
        {"<a x=\"1\"/>", "<a x=\"1\"></a>", ""},
        {"<a>a &lt; b</a>", "<a>a < b</a>", "a < b"},
        {"<r><b q='&quot;&amp;&apos;&lt;&gt;&#9;&#233;'>x</b><![CDATA[<raw> &amp;]]>y</r>",
         "<r><b q=\"&quot;&amp;&apos;&lt;&gt;&#9;&#233;\">x</b><raw> &amp;y</r>",
         "<b q=\"&quot;&amp;&apos;&lt;&gt;&#9;&#233;\">x</b><raw> &amp;y"},
        {"<r>\r\n  <e/>\r\n  <f a='1'   b='2'/>\r\n</r>", "<r><e></e><f a=\"1\" b=\"2\"></f></r>",
         "<e></e><f a=\"1\" b=\"2\"></f>"},
        {"<r>a<!-- note -->b<?pi x?>c</r>", "<r>abc</r>", "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        const auto doc = Parse(c.xml);
        EXPECT_EQ(doc->Root().AsXML(), c.asXML);
        EXPECT_EQ(doc->Root().Text(), c.text);
    }
}

TEST(XMLDocument, TextViewSeesSingleCharacterDataInPlaceAndBuildsTheRest) {
    const struct {
        const char* xml;
        const char* text;
        bool inPlace; // the view is the character data node's own text, storage untouched
    } cases[] = {
        {"<a><![CDATA[QUJD\r\nREVG]]></a>", "QUJD\r\nREVG", true},
        {"<a><![CDATA[]]></a>", "", true},
        {"<a>a &lt; b</a>", "a < b", true},
        {"<a/>", "", false},
        {"<a>x<![CDATA[y]]></a>", "xy", false},
        {"<a><b>x</b></a>", "<b>x</b>", false},
        {"<a><![CDATA[x]]><!-- note --><![CDATA[y]]></a>", "xy", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        const auto doc = Parse(c.xml);
        const TWFXMLNode& root = doc->Root();
        std::string storage = "untouched";
        const std::string_view view = root.TextView(storage);
        EXPECT_EQ(view, c.text);
        EXPECT_EQ(view, root.Text());
        if (c.inPlace) {
            EXPECT_EQ(storage, "untouched");
            const auto* data = static_cast<const TWFXMLCNode*>(root.Children()[0]);
            EXPECT_EQ(view.data(), data->Data().data());
            // a character data node is its own single run
            std::string unused;
            EXPECT_EQ(data->TextView(unused).data(), data->Data().data());
        } else {
            EXPECT_EQ(storage, c.text);
            EXPECT_EQ(view.data(), storage.data());
        }
    }
}

TEST(XMLDocument, ChildrenAndElements) {
    const auto doc = Parse("<r>one<a/>two<![CDATA[]]><b>x</b></r>");
    const TWFXMLNode& root = doc->Root();
    ASSERT_EQ(root.ChildCount(), 2u);
    EXPECT_EQ(root.Child(0).Name(), "a");
    EXPECT_EQ(root.Child(1).Name(), "b");
    EXPECT_TRUE(root.Child(2).IsEmpty());
    EXPECT_TRUE(root.Child(size_t(-1)).IsEmpty());
    // every child, character data included, in document order
    const auto& children = root.Children();
    ASSERT_EQ(children.size(), 5u);
    const char* texts[] = {"one", "<a></a>", "two", "", "<b>x</b>"};
    for (size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(children[i]->AsXML(), texts[i]);
        EXPECT_EQ(&children[i]->Parent(), &root);
        EXPECT_EQ(children[i]->Document(), doc.get());
    }
    EXPECT_TRUE(children[0]->IsCharacterData());
    EXPECT_EQ(children[0]->Name(), "");
    EXPECT_EQ(children[0]->ChildCount(), 0u);
    EXPECT_EQ(children[0]->Text(), "one");
    EXPECT_EQ(static_cast<const TWFXMLCNode*>(children[0])->Data(), "one");
    EXPECT_TRUE(root.Parent().IsEmpty());
}

TEST(XMLDocument, SharedEmptyNodeIsSafeToRead) {
    const auto doc = Parse("");
    const TWFXMLNode& empty = doc->Root();
    EXPECT_EQ(&empty, &EmptyNode());
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.Name(), "");
    EXPECT_EQ(empty.Path(), "/");
    EXPECT_EQ(empty.Document(), nullptr);
    EXPECT_TRUE(empty.Parent().IsEmpty());
    EXPECT_EQ(empty.Attribute("x"), "");
    EXPECT_EQ(empty.AttributeCount(), 0u);
    EXPECT_EQ(empty.ChildCount(), 0u);
    EXPECT_TRUE(empty.Child(0).IsEmpty());
    EXPECT_EQ(empty.Text(), "");
    EXPECT_EQ(empty.AsXML(), "");
    EXPECT_EQ(empty.FindNodes("*").Count(), 0u);
    EXPECT_TRUE(doc->NodeByPath("/").IsEmpty());
}

// Damaged documents still build a tree and never raise.
TEST(XMLDocument, MalformedDocumentsBuildATree) {
    const struct {
        const char* xml;
        const char* tree; // root's AsXML
    } cases[] = {
        {"", ""},
        {"just some text", ""},
        {"<?xml version=\"1.0\"?><!-- only a comment -->", ""},
        {"<a><b>text", "<a><b>text</b></a>"},                            // unclosed
        {"<a><b></c><d/></a>", "<a><b></b><d></d></a>"},                 // mismatched
        {"</x><a>1</a></y></z>", "<a>1</a>"},                            // stray end tags
        {"before<a>in</a>after", "<a>in</a>"},                           // text outside root
        {"<a x='1", "<a x=\"1\"></a>"},                                  // unterminated tag
        {"<a x=1 y z = \"2\">t</a>", "<a x=\"1\" y=\"\" z=\"2\">t</a>"}, // loose attributes
        {"<a><![CDATA[open", "<a>open</a>"},                             // unterminated CDATA
        {"<a>x<!-- open", "<a>x</a>"},                                   // unterminated comment
        {"<a>1 < 2 <3 & 4</a>", "<a>1 < 2 <3 & 4</a>"},                  // '<' that opens nothing
        {"<a/>x<b/>", "<a>x<b></b></a>"}, // a top-level empty element still takes the content
        {"<a>]]></a>", "<a>]]></a>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(Parse(c.xml)->Root().AsXML(), c.tree);
    }
}

TEST(XMLDocument, TellsWhetherTheTextRanOutInsideTheDocument) {
    const struct {
        const char* xml;
        bool rootClosed;
        bool insideCData;
    } cases[] = {
        {"<a><b>x</b></a>", true, false},
        {"<a/>", true, false},
        {"<a><b></c></A> trailing <x", true, false}, // inner damage and what follows the root
        {"<a><b><![CDATA[]]></b></a>", true, false},
        {"", false, false},
        {"<a><b>x</b>", false, false},
        {"<a><b>x</b></a", false, false}, // cut inside the end tag
        {"<a><b>x</b></ab>", false, false},
        {"<a x='1", false, false},
        {"<a", false, false},
        {"<a/", false, false},
        {"<a><![CDATA[QUJD", false, true},
        {"<a><![CDATA[QUJD]]", false, true},
        {"<a></a><![CDATA[x", true, true},
        {"<a>x<!-- </a>", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        const auto doc = Parse(c.xml);
        EXPECT_EQ(doc->RootClosed(), c.rootClosed);
        EXPECT_EQ(doc->EndsInsideCData(), c.insideCData);
    }
}

TEST(XMLDocument, FindFirstNodeIsTheFirstOfFindNodes) {
    const auto doc = Parse("<r><a><b/><A>text<c/></A></a><b><a/></b></r>");
    const TWFXMLNode& root = doc->Root();
    for (const TWFXMLNode* node : root.FindNodes("*"))
        for (const char* name : {"a", "B", "c", "r", "*", "missing"}) {
            SCOPED_TRACE(node->Path() + " " + name);
            EXPECT_EQ(&node->FindFirstNode(name), &node->FindNodes(name).Item(0));
        }
    EXPECT_TRUE(root.Child(0).Child(1).Children()[0]->FindFirstNode("*").IsEmpty());
    EXPECT_TRUE(EmptyNode().FindFirstNode("*").IsEmpty());
}

TEST(XMLDocument, LaterTopLevelElementsAreIndexedButRootIsTheFirst) {
    const auto doc = Parse("<a>1</a><b><c/></b>");
    EXPECT_EQ(doc->Root().Name(), "a");
    EXPECT_EQ(doc->NodeByPath("/b/c").Path(), "/b/c");
    EXPECT_TRUE(doc->NodeByPath("/b").Parent().IsEmpty());
}

TEST(XMLDocument, TextEndsAtTheFirstNul) {
    const std::string text("<a>x\0y</a><b/>", 14);
    const auto doc = Parse(text);
    EXPECT_EQ(doc->Root().AsXML(), "<a>x</a>");
    EXPECT_TRUE(doc->NodeByPath("/b").IsEmpty());
    EXPECT_EQ(Parse(std::string("\0<a/>", 5))->Root().AsXML(), "");
}

TEST(XMLDocument, TakingTheTextOverGivesTheSameTree) {
    const std::string source("<r a='&#233;'>\xC3\xA9 x<![CDATA[\xC3\xA9\r\n]]></r>\0<b/>", 43);
    const auto copied = TWFXMLDoc::CreateFromText(std::string_view(source));
    const auto taken = TWFXMLDoc::CreateFromText(std::string(source));
    EXPECT_EQ(copied->Root().AsXML(), "<r a=\"&#233;\">\xE9 x\xE9\r\n</r>");
    EXPECT_EQ(taken->Root().AsXML(), copied->Root().AsXML());
    EXPECT_TRUE(taken->NodeByPath("/b").IsEmpty());
    EXPECT_TRUE(TWFXMLDoc::CreateFromText(static_cast<const char*>(nullptr))->Root().IsEmpty());
}

TEST(XMLDocument, DeepNestingNeitherCrashesNorGrowsQuadratically) {
    constexpr size_t kDepth = 100000;
    std::string xml;
    for (size_t i = 0; i < kDepth; ++i)
        xml += "<e>";
    xml += "x";
    const auto doc = Parse(xml);
    EXPECT_EQ(doc->Root().FindNodes("E").Count(), kDepth);
    EXPECT_EQ(doc->Root().AsXML().size(), kDepth * 7 + 1);
    std::string path;
    for (size_t i = 0; i < 50; ++i)
        path += "/e";
    EXPECT_EQ(doc->NodeByPath(path).Path(), path);
}

TEST(XMLDocumentFile, ReadsAFileAndGivesAnEmptyDocumentWhenUnreadable) {
    const testing::TempDir dir;
    const std::string path = dir / "project.ovp";
    testing::WriteBytes(path, "<zizoduz><readme><![CDATA[line 1\r\nline 2]]>"
                              "</readme></zizoduz>");
    const auto doc = TWFXMLDoc::CreateFromFile(path);
    EXPECT_EQ(doc->NodeByPath("/zizoduz/readme").Text(), "line 1\r\nline 2");

    for (const std::string& bad : {dir / "missing.ovp", dir.Path()}) {
        SCOPED_TRACE(bad);
        const auto empty = TWFXMLDoc::CreateFromFile(bad);
        EXPECT_TRUE(empty->Root().IsEmpty());
        EXPECT_TRUE(empty->NodeByPath("/zizoduz").IsEmpty());
    }
}

} // namespace
} // namespace zz

#include "frame/xml_decode.h"
#include "frame/xml_document.h"
#include "frame/xml_scanner.h"
#include "platform/text.h"

#include <gtest/gtest.h>

#include <random>

namespace zz {
namespace {

// Inner content of the root element of a document.
std::string RootText(std::string_view xml) {
    return TWFXMLDoc::CreateFromText(xml)->Root().Text();
}

TEST(XMLScanner, TextIsNormalisedAndCDataKeptAsWritten) {
    const struct {
        const char* xml;
        const char* text;
    } cases[] = {
        {"<a>  two\r\n  lines  </a>", "two lines"},
        {"<a><![CDATA[  two\r\n  lines  ]]></a>", "  two\r\n  lines  "},
        {"<a>\t a \t\t b \n</a>", "a b"},
        {"<a> \r\n\t </a>", ""},
        {"<a>x&#10;&#32;&#9;y&#32;</a>", "x y"}, // white space from references is normalised too
        {"<a><![CDATA[&amp; &#65; <b>]]]]></a>", "&amp; &#65; <b>]]"},
        {"<a>\xC2\xA0x\xC2\xA0</a>", "\xA0x\xA0"}, // a no-break space is no white space
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(RootText(c.xml), c.text);
    }
}

TEST(XMLScanner, EntityAndCharacterReferences) {
    const char* dtd = "<!DOCTYPE r [\n"
                      "  <!-- a comment with <!ENTITY fake \"no\"> inside -->\n"
                      "  <!ELEMENT r ANY>\n"
                      "  <!ATTLIST r x CDATA \"a > b\">\n"
                      "  <?pi ]> ?>\n"
                      "  <!ENTITY co \"Harrowgate &amp; Co\">\n"
                      "  <!ENTITY nested '[&co;]'>\n"
                      "  <!ENTITY self \"x&self;y\">\n"
                      "  <!ENTITY co \"second declaration\">\n"
                      "  <!ENTITY lt \"not the predefined one\">\n"
                      "  <!ENTITY % param \"parameter\">\n"
                      "  <!ENTITY ext SYSTEM \"file:///etc/passwd\">\n"
                      "  <!ENTITY ws \"a\tb\">\n"
                      "  <!ENTITY \xC3\xA9 \"\xC3\xA9t\xC3\xA9\">\n"
                      "]>";
    const struct {
        const char* content;
        const char* text;
    } cases[] = {
        {"&lt;&gt;&amp;&apos;&quot;", "<>&'\""},
        {"&#65;&#x42;&#X43;&#x6a;", "ABCj"},
        {"&#321;", "A"},                          // low 8 bits of 0x141
        {"&#8364;", "\xAC"},                      // low 8 bits of 0x20AC
        {"&#4294967361;", "A"},                   // wraps but keeps the low 8 bits
        {"a&#;b&#x;c&#12z;d&#-1;e", "a b c d e"}, // unreadable numbers give a space
        {"&#233;", "\xE9"},
        {"&#195;&#169;", "\xC3\xA9"}, // bytes from references are not decoded again
        {"&co;", "Harrowgate & Co"},
        {"&nested;", "[Harrowgate & Co]"},
        {"&self;", "xselfy"}, // a reference to itself is left as its name
        {"&unknown; &LT;", "unknown LT"},
        {"&param;", "param"},
        {"&ext;", "ext"}, // external entities are never read
        {"&ws;", "a b"},
        {"&\xC3\xA9;", "\xE9t\xE9"},
        {"AT&T; &T", "ATT &T"},
        {"a & b &c d; &;", "a & b &c d; &;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(RootText(std::string(dtd) + "<r>" + c.content + "</r>"), c.text);
    }
}

TEST(XMLScanner, AttributeValues) {
    const struct {
        const char* attribute;
        const char* value;
    } cases[] = {
        {"v=\"a\tb\r\nc\"", "a b  c"}, // each written tab, CR and LF is one space
        {"v='a&#9;b&#13;&#10;c'", "a\tb\r\nc"},
        {"v=\"  spaced  \"", "  spaced  "},
        {"v='&lt;&e;&amp;&#x41;'", "<[e]&A"},
        {"v='say \"hi\"'", "say \"hi\""},
        {"v=\"it's\"", "it's"},
        {"v=\"\xC3\xA9\xE2\x82\xAC\"", "\xE9\x80"},
        {"v=\"\"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attribute);
        const auto doc = TWFXMLDoc::CreateFromText(
            std::string("<!DOCTYPE r [<!ENTITY e '[e]'>]><r ") + c.attribute + "/>");
        EXPECT_EQ(doc->Root().Attribute("v"), c.value);
    }
}

TEST(XMLScanner, EscapedAttributeValuesReadBackByteForByte) {
    EXPECT_EQ(XMLEscape("\t\xE9"), "&#9;&#233;");
    EXPECT_EQ(XMLEscape("a\"&'<>\x7F\x1F\x80 z"), "a&quot;&amp;&apos;&lt;&gt;\x7F&#31;&#128; z");
    std::string all;
    for (int c = 0; c < 256; ++c)
        all += char(c);
    for (const char* declaration : {"", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"}) {
        SCOPED_TRACE(declaration);
        const auto doc = TWFXMLDoc::CreateFromText(std::string(declaration) + "<a v=\"" +
                                                   XMLEscape(all) + "\"/>");
        EXPECT_EQ(doc->Root().Attribute("v"), all);
    }
}

TEST(XMLScanner, DecodesUtf8UnlessAnotherEncodingIsDeclared) {
    const std::string body = "<n\xC3\xA9 a\xC3\xA9=\"\xC3\xA9\">\xE2\x82\xAC \xE4\xB8\xAD \xC3"
                             "<![CDATA[\xC3\xA9\xF0\x9F\x98\x80\xED\xA0\x80]]></n\xC3\xA9>";
    const struct {
        const char* declaration;
        bool decoded;
    } cases[] = {
        {"", true},
        {"<?xml version=\"1.0\"?>", true},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", true},
        {"<?xml version='1.0' encoding='utf-8' standalone='yes'?>", true},
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", false},
        {"<?xml version=\"1.0\" encoding=\"windows-1252\"?>", false},
        {"<?xml version=\"1.0\" encoding=\"UTF8\"?>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.declaration);
        const auto doc = TWFXMLDoc::CreateFromText(c.declaration + body);
        const TWFXMLNode& root = doc->Root();
        if (c.decoded) {
            EXPECT_EQ(root.Name(), "n\xE9");
            EXPECT_EQ(root.AttributeName(0), "a\xE9");
            EXPECT_EQ(root.Attribute("a\xE9"), "\xE9");
            // € is in the code page; a CJK character, a truncated sequence, a character
            // beyond the BMP and a surrogate are not
            EXPECT_EQ(root.Text(), "\x80 \xBF \xBF\xE9\xBF\xBF");
        } else {
            EXPECT_EQ(root.Name(), "n\xC3\xA9");
            EXPECT_EQ(root.Attribute("a\xC3\xA9"), "\xC3\xA9");
            EXPECT_EQ(root.Text(),
                      "\xE2\x82\xAC \xE4\xB8\xAD \xC3\xC3\xA9\xF0\x9F\x98\x80\xED\xA0\x80");
        }
    }
}

TEST(XMLScanner, OnlyADeclarationBeforeTheFirstElementCounts) {
    const auto doc = TWFXMLDoc::CreateFromText(
        "<a>\xC3\xA9<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\xC3\xA9</a>");
    EXPECT_EQ(doc->Root().Text(), "\xE9\xE9");
}

TEST(XMLScanner, EntityBombsAreBounded) {
    std::string xml = "<!DOCTYPE r [<!ENTITY l0 \"lollollollollol\">";
    for (int i = 1; i < 12; ++i) {
        xml += Format("<!ENTITY l%d \"", i);
        for (int k = 0; k < 10; ++k)
            xml += Format("&l%d;", i - 1);
        xml += "\">";
    }
    xml += "]><r a='&l11;'>&l11;</r>";
    const auto doc = TWFXMLDoc::CreateFromText(xml);
    const size_t produced = doc->Root().Text().size() + doc->Root().Attribute("a").size();
    EXPECT_GT(produced, 0u);
    EXPECT_LE(produced, xml.size() + (size_t(16) << 20));
}

TEST(XMLScanner, DeliversPartsInOrder) {
    std::string text = "<?xml version=\"1.0\"?><!DOCTYPE r><r a='1'> t <e/>"
                       "<![CDATA[\xC3\xA9]]></x>";
    XMLScanner scanner(text);
    XMLPart part;
    std::string seen;
    while (scanner.Next(part)) {
        switch (part.kind) {
        case XMLPartKind::StartTag:
            seen += "start " + part.name + " " + part.attributes.at(0).value + ";";
            break;
        case XMLPartKind::EmptyElementTag:
            seen += "empty " + part.name + ";";
            break;
        case XMLPartKind::EndTag:
            seen += "end " + part.name + ";";
            break;
        case XMLPartKind::Text:
            seen += "text " + part.text + ";";
            break;
        case XMLPartKind::CData:
            seen += "cdata " + std::string(part.data) + ";";
            break;
        }
    }
    EXPECT_EQ(seen, "start r 1;text t;empty e;cdata \xE9;end x;");
}

TEST(XMLDecode, MatchesTheTextHelperOnRandomBytes) {
    std::mt19937 random(1252);
    // Mostly ASCII with runs of lead and continuation bytes, so that both the fast path and
    // every malformed shape are met.
    const unsigned char pool[] = {'a',  ' ',  0x80, 0xBF, 0xC2, 0xC3, 0xA9, 0xE2, 0x82,
                                  0xAC, 0xED, 0xA0, 0xF0, 0x9F, 0xF4, 0xF5, 0xC0, 0xFF};
    for (int round = 0; round < 2000; ++round) {
        std::string text(size_t(random() % 200), 'x');
        for (char& c : text)
            c = random() % 3 ? char('a' + random() % 26) : char(pool[random() % sizeof pool]);
        SCOPED_TRACE(round);
        std::string inPlace = text;
        inPlace.resize(DecodeUtf8InPlace(inPlace.data(), inPlace.size()));
        ASSERT_EQ(inPlace, Utf8ToCp1252(text));
        ASSERT_EQ(IsAsciiText(text.data(), text.size()),
                  text.find_first_of(std::string("\x80\xBF\xC2\xC3\xA9\xE2\x82\xAC\xED\xA0"
                                                 "\xF0\x9F\xF4\xF5\xC0\xFF")) == std::string::npos);
    }
}

TEST(XMLDecode, LongCDataWithAFewNonAsciiCharacters) {
    std::string data(100000, 'Q');
    for (size_t i = 7; i < data.size(); i += 9973)
        data.replace(i, 2, "\xC3\xA9");
    data += "\xE2\x82"; // truncated at the very end
    EXPECT_EQ(RootText("<d><![CDATA[" + data + "]]></d>"), Utf8ToCp1252(data));
}

} // namespace
} // namespace zz

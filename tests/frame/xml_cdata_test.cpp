#include "frame/xml_cdata.h"
#include "frame/xml_document.h"

#include <gtest/gtest.h>

#include <string>

namespace zz {
namespace {

TEST(XmlCData, WritesSectionsByteForByte) {
    const struct {
        std::string text;
        std::string section;
    } cases[] = {
        {"", "<![CDATA[]]>"},
        {"plain <b> & text\r\n", "<![CDATA[plain <b> & text\r\n]]>"},
        {"]]>", "<![CDATA[]]]]><![CDATA[>]]>"},
        {"a]]>b]]>c", "<![CDATA[a]]]]><![CDATA[>b]]]]><![CDATA[>c]]>"},
        {"]]]>", "<![CDATA[]]]]]><![CDATA[>]]>"},
        {"]]>]]>", "<![CDATA[]]]]><![CDATA[>]]]]><![CDATA[>]]>"},
        {"] ]> ]]", "<![CDATA[] ]> ]]]]>"},
        {"\xA3\xE9\x80", "<![CDATA[\xC2\xA3\xC3\xA9\xE2\x82\xAC]]>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CDataSection(c.text), c.section);
    }
}

TEST(XmlCData, ReadsBackAsTheOriginalText) {
    std::string everyByte;
    for (int byte = 1; byte < 256; ++byte)
        everyByte += char(byte);
    const std::string texts[] = {"", "]]>", "x]]>]]]>>]]",
                                 "caf\xE9 \xA3"
                                 "5 ]]> \x80\x81\x8D\x9D\xFF",
                                 everyByte + "]]>" + everyByte};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const auto document = TWFXMLDoc::CreateFromText("<a>" + CDataSection(text) + "</a>");
        EXPECT_EQ(document->Root().Name(), "a");
        EXPECT_EQ(document->Root().Text(), text);
    }
}

} // namespace
} // namespace zz

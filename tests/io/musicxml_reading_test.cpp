#include "io/musicxml_reading.h"

#include <pugixml.hpp>

#include <QLatin1String>
#include <QString>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace musicxml_reading_test {

namespace {

namespace rd = musicxml_read;

struct Parsed {
    std::string text;
    pugi::xml_document doc;
    explicit Parsed(std::string xml) : text(std::move(xml))
    {
        doc.load_buffer(text.data(), text.size(), rd::kParseOptions, pugi::encoding_utf8);
    }
    pugi::xml_node root() const { return doc.document_element(); }
};

}  // namespace

TEST(MusicXmlReading, ANodeIsToldAsPugixmlTellsIt)
{
    const Parsed p("<a>x<b/></a>");
    const pugi::xml_node nodes[] = {pugi::xml_node(), p.root(), p.root().child("b"), p.root().child("missing"),
                                    p.root().child("b").next_sibling(), p.root().last_child(), p.doc};
    for (const pugi::xml_node& n : nodes)
        EXPECT_EQ(rd::isNode(n), static_cast<bool>(n)) << n.name();
}

TEST(MusicXmlReading, PlainAsciiTextsAreReadTrimmedOthersAreLeftToTheFullReading)
{
    struct Case {
        const char* xml;
        std::optional<std::string_view> ascii;  // none: only the full reading reads it
        const char* full;                        // UTF-8
    };
    const Case cases[] = {
        {"<a>48</a>", "48", "48"},
        {"<a> \t\r\n 4 8 \n</a>", "4 8", "4 8"},
        {"<a>   </a>", "", ""},
        {"<a/>", "", ""},
        {"<a><![CDATA[ G ]]></a>", "G", "G"},
        {"<a>\xC2\xA0G</a>", std::nullopt, "G"},              // a non-breaking space is trimmed by the full reading
        {"<a> s\xC3\xBC\xC3\x9F </a>", std::nullopt, "s\xC3\xBC\xC3\x9F"},  // other letters too
        {"<a>la<x/>la</a>", std::nullopt, "lala"},             // text around a child
        {"<a><x/>la</a>", std::nullopt, "la"},
        {"<a><x>in</x></a>", std::nullopt, "in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        const Parsed p(c.xml);
        EXPECT_EQ(rd::asciiText(p.root()), c.ascii);
        EXPECT_EQ(rd::text(p.root()), QString::fromUtf8(c.full));
        if (c.ascii) {
            EXPECT_EQ(rd::text(p.root()), QLatin1String(c.ascii->data(), static_cast<qsizetype>(c.ascii->size())));
        }
    }
    // An empty node reads as an empty text.
    EXPECT_EQ(rd::asciiText(pugi::xml_node()), std::optional<std::string_view>(""));
    EXPECT_EQ(rd::integerValue(pugi::xml_node()), std::nullopt);
}

}  // namespace musicxml_reading_test

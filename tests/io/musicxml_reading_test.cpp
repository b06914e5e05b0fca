#include "io/musicxml_reading.h"

#include <pugixml.hpp>

#include <QLatin1String>
#include <QLocale>
#include <QString>

#include <gtest/gtest.h>

#include <cmath>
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

// An integer is a decimal number with an optional sign and nothing else but white space around it;
// an element's text and an attribute's value read alike.
TEST(MusicXmlReading, IntegerValuesAreSignedDecimalsAmongWhiteSpace)
{
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"48", 48},
        {" \t48\n ", 48},
        {"+7", 7},
        {"-3", -3},
        {"007", 7},
        {"-0", 0},
        {"2147483647", 2147483647},
        {"99999999999", 2147483647},  // held to int
        {"-2147483649", -2147483647 - 1},
        {"\xC2\xA0" "5\xC2\xA0", 5},    // white space outside ASCII goes too
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"+", std::nullopt},
        {"- 3", std::nullopt},
        {"4 8", std::nullopt},
        {"3.0", std::nullopt},
        {"0x10", std::nullopt},
        {"5\xC3\xA9", std::nullopt},
        {"\xD9\xA3", std::nullopt},      // digits of other scripts are no decimals here: Arabic-Indic 3
        {"\xEF\xBC\x93", std::nullopt},  // and fullwidth 3
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        const Parsed element(std::string("<a>") + text + "</a>");
        EXPECT_EQ(rd::integerValue(element.root()), expected);
        const Parsed attribute(std::string("<a n=\"") + text + "\"/>");
        EXPECT_EQ(rd::integerAttribute(attribute.root(), "n"), expected);
    }
}

// Plain numbers are read without the locale: each must come out as the compiler reads the same digits,
// and every text, plain or not, as the C locale that the full reading uses reads it.
TEST(MusicXmlReading, RealValuesAreReadAsTheLocaleReadsThem)
{
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"120", 120.0},
        {"0", 0.0},
        {"007", 7.0},
        {"92.5", 92.5},
        {"0.1", 0.1},
        {"19.4", 19.4},
        {"1.50", 1.5},
        {"999999999999999", 999999999999999.0},  // 15 digits, the most read without the locale
        {"3.14159265358979", 3.14159265358979},
        {"0.30000000000000004", 0.30000000000000004},  // more digits: the locale reads them
        {"12345678901234567", 12345678901234567.0},
        {"-60", -60.0},
        {"+5", 5.0},
        {"1e3", 1000.0},
        {".5", std::nullopt},
        {"1.", std::nullopt},
        {"1..2", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1,000", std::nullopt},
        {"ca. 100", std::nullopt},
        {"inf", std::nullopt},
        {"", std::nullopt},
    };
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    for (const auto& [text, literal] : cases) {
        SCOPED_TRACE(text);
        const std::optional<double> value = rd::realOf(QString::fromLatin1(text));
        if (literal)
            EXPECT_EQ(value, literal);
        bool ok = false;
        const double reference = c.toDouble(QString::fromLatin1(text), &ok);
        EXPECT_EQ(value, ok && std::isfinite(reference) ? std::optional(reference) : std::nullopt);
    }
}

}  // namespace musicxml_reading_test

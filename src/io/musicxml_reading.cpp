#include "io/musicxml_reading.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <limits>

namespace musicxml_read {

QString localName(const pugi::xml_node& element)
{
    const char* name = element.name();
    const char* colon = std::strrchr(name, ':');
    return QString::fromUtf8(colon ? colon + 1 : name);
}

bool hasLocalName(const pugi::xml_node& element, const char* name)
{
    return sameName(localPart(element.name()), name);
}

pugi::xml_node nextInside(const pugi::xml_node& node, const pugi::xml_node& top)
{
    if (pugi::xml_node first = node.first_child())
        return first;
    pugi::xml_node at = node;
    while (at && at != top) {
        if (pugi::xml_node sibling = at.next_sibling())
            return sibling;
        at = at.parent();
    }
    return {};
}

std::vector<pugi::xml_node> descendants(const pugi::xml_node& element, const char* name)
{
    std::vector<pugi::xml_node> found;
    if (!element)
        return found;
    for (pugi::xml_node n = nextInside(element, element); n; n = nextInside(n, element)) {
        const char* own = n.name();
        if (own[0] == name[0] && n.type() == pugi::node_element && std::strcmp(own, name) == 0)
            found.push_back(n);
    }
    return found;
}

pugi::xml_node firstDescendant(const pugi::xml_node& element, const char* name)
{
    if (!element)
        return {};
    for (pugi::xml_node n = nextInside(element, element); n; n = nextInside(n, element)) {
        const char* own = n.name();
        if (own[0] == name[0] && n.type() == pugi::node_element && std::strcmp(own, name) == 0)
            return n;
    }
    return {};
}

namespace {

bool isTextNode(const pugi::xml_node& n) { return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata; }

// The element's text when it is one piece (the usual case), without copying; none otherwise. The
// parser keeps an element's leading text in the element itself (kParseOptions).
const char* singlePieceText(const pugi::xml_node& element)
{
    const pugi::xml_node first = element.first_child();
    if (!isNode(first))
        return element.value();
    if (!*element.value() && isTextNode(first) && !isNode(first.next_sibling()))
        return first.value();
    return nullptr;
}

std::optional<std::string_view> singlePiece(const pugi::xml_node& element)
{
    if (const char* piece = singlePieceText(element))
        return std::string_view(piece);
    return std::nullopt;
}

// Blank, tab, line feed, vertical tab, form feed, carriage return.
bool isAsciiBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The text (ending at its first zero) without ASCII white space at its ends, when all of it is ASCII;
// none otherwise, as other white space around the text (a non-breaking space, say) is trimmed only by
// the full reading. One pass over the text.
std::optional<std::string_view> trimmedAscii(const char* text)
{
    while (isAsciiBlank(*text))
        ++text;
    // No byte is trimmed that is not ASCII, so the whole text is ASCII exactly when the trimmed one is.
    const char* end = text;
    unsigned char bits = 0;
    for (const char* p = text; *p; ++p) {
        bits |= static_cast<unsigned char>(*p);
        if (!isAsciiBlank(*p))
            end = p + 1;
    }
    if (bits >= 0x80)
        return std::nullopt;
    return std::string_view(text, static_cast<std::size_t>(end - text));
}

}  // namespace

QString text(const pugi::xml_node& element)
{
    if (!isNode(element))
        return {};
    if (const std::optional<std::string_view> v = asciiText(element))
        return QString::fromLatin1(v->data(), static_cast<qsizetype>(v->size()));
    if (const std::optional<std::string_view> piece = singlePiece(element))
        return QString::fromUtf8(piece->data(), static_cast<qsizetype>(piece->size())).trimmed();
    std::string joined = element.value();
    for (pugi::xml_node n = nextInside(element, element); n; n = nextInside(n, element)) {
        // Text pieces, and the leading text the parser keeps inside an element.
        if (isTextNode(n) || n.type() == pugi::node_element)
            joined += n.value();
    }
    return QString::fromUtf8(joined).trimmed();
}

std::optional<QString> attribute(const pugi::xml_node& element, const char* name)
{
    const pugi::xml_attribute a = element.attribute(name);
    if (!a)
        return std::nullopt;
    return QString::fromUtf8(a.value());
}

std::optional<std::string_view> asciiText(const pugi::xml_node& element)
{
    if (!isNode(element))
        return std::string_view();
    const char* piece = singlePieceText(element);
    return piece ? trimmedAscii(piece) : std::nullopt;
}

bool textIs(const pugi::xml_node& element, const char* expected)
{
    if (const std::optional<std::string_view> v = asciiText(element))
        return *v == std::string_view(expected);
    return text(element) == QLatin1String(expected);
}

std::optional<int> integerAttribute(const pugi::xml_node& element, const char* name)
{
    const pugi::xml_attribute a = element.attribute(name);
    if (!a)
        return std::nullopt;
    if (const std::optional<std::string_view> v = trimmedAscii(a.value()))
        return integerOf(*v);
    return integerOf(QString::fromUtf8(a.value()).trimmed());
}

bool attributeIs(const pugi::xml_node& element, const char* name, const char* value)
{
    const pugi::xml_attribute a = element.attribute(name);
    return a && std::strcmp(a.value(), value) == 0;
}

std::optional<int> integerValue(const pugi::xml_node& element)
{
    if (!isNode(element))
        return std::nullopt;
    if (const std::optional<std::string_view> v = asciiText(element))
        return integerOf(*v);
    return integerOf(text(element));
}

std::optional<int> integerOf(QLatin1String text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    long long magnitude = 0;
    constexpr long long kCap = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    for (; i < text.size(); ++i) {
        const char c = text.data()[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        magnitude = std::min(kCap, magnitude * 10 + (c - '0'));
    }
    const long long value = negative ? -magnitude : magnitude;
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

std::optional<int> integerOf(const QString& text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    long long magnitude = 0;
    constexpr long long kCap = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = std::min(kCap, magnitude * 10 + (c.unicode() - u'0'));
    }
    const long long value = negative ? -magnitude : magnitude;
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

std::optional<double> realOf(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    static const QLocale plain = [] {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        return c;
    }();
    bool ok = false;
    const double value = plain.toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace musicxml_read

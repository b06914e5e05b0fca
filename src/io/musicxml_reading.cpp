#include "io/musicxml_reading.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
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
// the full reading. One pass over the text, and back over the blanks at its end.
std::optional<std::string_view> trimmedAscii(const char* text)
{
    while (isAsciiBlank(*text))
        ++text;
    // No byte is trimmed that is not ASCII, so the whole text is ASCII exactly when the trimmed one is.
    const char* end = text;
    unsigned char bits = 0;
    for (; *end; ++end)
        bits |= static_cast<unsigned char>(*end);
    if (bits >= 0x80)
        return std::nullopt;
    while (end > text && isAsciiBlank(end[-1]))
        --end;
    return std::string_view(text, static_cast<std::size_t>(end - text));
}

// A magnitude of decimal digits read so far with one digit more, held just past int's range so that a
// long number neither overflows nor wraps.
long long withDigit(long long magnitude, int digit)
{
    constexpr long long kCap = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    return std::min(kCap, magnitude * 10 + digit);
}

// The signed number held to int's range.
int heldToInt(bool negative, long long magnitude)
{
    return static_cast<int>(std::clamp<long long>(negative ? -magnitude : magnitude, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

// A text of ASCII blanks, an optional sign, digits and blanks, read in one pass as integerOf reads the
// trimmed text: true, with the value (none without a digit). False for any other text, which only
// the full reading reads right (a number among blanks outside ASCII, say).
bool readPlainInteger(const char* text, std::optional<int>& value)
{
    while (isAsciiBlank(*text))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    const char* digits = text;
    long long magnitude = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        magnitude = withDigit(magnitude, *text - '0');
    const bool anyDigit = text != digits;
    while (isAsciiBlank(*text))
        ++text;
    if (*text)
        return false;
    if (!anyDigit) {
        value = std::nullopt;
        return true;
    }
    value = heldToInt(negative, magnitude);
    return true;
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
    if (std::optional<int> plain; readPlainInteger(a.value(), plain))
        return plain;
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
    if (const char* piece = singlePieceText(element)) {
        if (std::optional<int> plain; readPlainInteger(piece, plain))
            return plain;
    }
    if (const std::optional<std::string_view> v = asciiText(element))
        return integerOf(*v);
    return integerOf(text(element));
}

namespace {

// A character's code, from a text of any width.
char32_t codeOf(QChar c) { return c.unicode(); }
char32_t codeOf(QLatin1Char c) { return c.unicode(); }
char32_t codeOf(char c) { return static_cast<unsigned char>(c); }

}  // namespace

std::optional<int> integerOf(QAnyStringView text)
{
    return text.visit([](auto chars) -> std::optional<int> {
        qsizetype i = 0;
        bool negative = false;
        if (i < chars.size() && (codeOf(chars[i]) == U'+' || codeOf(chars[i]) == U'-')) {
            negative = codeOf(chars[i]) == U'-';
            ++i;
        }
        if (i == chars.size())
            return std::nullopt;
        long long magnitude = 0;
        for (; i < chars.size(); ++i) {
            const char32_t c = codeOf(chars[i]);
            if (c < U'0' || c > U'9')
                return std::nullopt;
            magnitude = withDigit(magnitude, static_cast<int>(c - U'0'));
        }
        return heldToInt(negative, magnitude);
    });
}

namespace {

// Digits with at most one point between them, few enough to be held exactly, as a number; none for any
// other form. The value is the one the locale's reading gives: an exact integer divided by an exact
// power of ten is rounded once, to the nearest number, as that reading rounds.
std::optional<double> plainDecimal(QStringView text)
{
    constexpr int kMaxDigits = 15;  // 10^15 < 2^53
    static constexpr std::array<double, kMaxDigits + 1> kPowersOfTen{
        1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::int64_t digits = 0;
    int count = 0;
    int decimals = -1;  // none before a point
    for (const QChar c : text) {
        if (c == u'.' && decimals < 0 && count > 0) {
            decimals = 0;
            continue;
        }
        if (c < u'0' || c > u'9' || ++count > kMaxDigits)
            return std::nullopt;
        digits = digits * 10 + (c.unicode() - u'0');
        if (decimals >= 0)
            ++decimals;
    }
    if (count == 0 || decimals == 0)
        return std::nullopt;
    return static_cast<double>(digits) / kPowersOfTen[static_cast<std::size_t>(std::max(decimals, 0))];
}

}  // namespace

std::optional<double> realOf(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    // A tempo or an offset is nearly always a plain number, which needs no locale.
    if (const std::optional<double> plain = plainDecimal(text))
        return plain;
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

#include "io/musicxml_reading.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace musicxml_read {

QString localName(const pugi::xml_node& element)
{
    const char* name = element.name();
    const char* colon = std::strrchr(name, ':');
    return QString::fromUtf8(colon ? colon + 1 : name);
}

namespace {

// The next node after `node` in document order below `top`, or an empty node at the end.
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

}  // namespace

std::vector<pugi::xml_node> descendants(const pugi::xml_node& element, const char* name)
{
    std::vector<pugi::xml_node> found;
    if (!element)
        return found;
    for (pugi::xml_node n = nextInside(element, element); n; n = nextInside(n, element)) {
        if (n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0)
            found.push_back(n);
    }
    return found;
}

pugi::xml_node firstDescendant(const pugi::xml_node& element, const char* name)
{
    if (!element)
        return {};
    for (pugi::xml_node n = nextInside(element, element); n; n = nextInside(n, element)) {
        if (n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0)
            return n;
    }
    return {};
}

QString text(const pugi::xml_node& element)
{
    if (!element)
        return {};
    std::string joined;
    for (pugi::xml_node n = nextInside(element, element); n; n = nextInside(n, element)) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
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

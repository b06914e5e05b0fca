#pragma once

// How the MusicXML import reads a document: direct children by full name, descendants in document
// order, the trimmed text of an element, integer and real values. Every walk here is iterative, so a
// hostile file nested a million levels deep costs time, never the stack.

#include <pugixml.hpp>

#include <QAnyStringView>
#include <QLatin1String>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <array>
#include <bit>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace musicxml_read {

// How every MusicXML text is parsed: pugixml's defaults (no document type processed, nothing fetched,
// the five entities and character references resolved), with an element's leading text kept in the
// element itself, which halves the nodes of a score.
inline constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_embed_pcdata;

// The element's name without a namespace prefix.
QString localName(const pugi::xml_node& element);
// Whether the element's name without a namespace prefix is `name` (no text is built).
bool hasLocalName(const pugi::xml_node& element, const char* name);
// The part of an element name after its namespace prefix (the name itself when it has none).
inline const char* localPart(const char* name)
{
    const char* local = name;
    for (const char* p = name; *p; ++p) {
        if (*p == ':')
            local = p + 1;
    }
    return local;
}

// Whether the handle holds a node. pugixml's own test is a call into its shared library, paid many
// times per note; a handle is one pointer to the node, null for an empty node, so it is read here.
inline bool isNode(const pugi::xml_node& node)
{
    static_assert(sizeof(pugi::xml_node) == sizeof(const void*) && std::is_trivially_copyable_v<pugi::xml_node>);
    return std::bit_cast<const void*>(node) != nullptr;
}

// An empty node to copy from. pugixml's node constructor is out of line, so code that sets up many
// empty nodes per note copies this one (a pointer) instead.
inline const pugi::xml_node kNoNode{};

// Whether two element names are the same text. Inline: the names compared are a few letters long, and
// most differ in the first one.
inline bool sameName(const char* a, const char* b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// The first direct child element of that name (empty node when there is none).
inline pugi::xml_node child(const pugi::xml_node& element, const char* name)
{
    return element.child(name);
}

// Empty nodes, one for each index, copied from kNoNode.
template <std::size_t... I>
std::array<pugi::xml_node, sizeof...(I)> noNodes(std::index_sequence<I...>)
{
    return {((void)I, kNoNode)...};
}

// The first direct child of each of the names, as child() finds each, in one pass over the children.
template <std::size_t N>
std::array<pugi::xml_node, N> children(const pugi::xml_node& element, const std::array<const char*, N>& names)
{
    std::array<pugi::xml_node, N> found = noNodes(std::make_index_sequence<N>());
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
        // Only elements have names here: the parse keeps no processing instructions or declarations.
        const char* own = c.name();
        for (std::size_t i = 0; i < N; ++i) {
            if (sameName(own, names[i]) && !isNode(found[i])) {
                found[i] = c;
                break;
            }
        }
    }
    return found;
}

// Whether the element has a direct child of that name.
inline bool has(const pugi::xml_node& element, const char* name)
{
    return isNode(element.child(name));
}

// The next node after `node` in document order that still lies below `top`; empty at the end.
pugi::xml_node nextInside(const pugi::xml_node& node, const pugi::xml_node& top);

// Every element of that name below the element, at any depth, in document order.
std::vector<pugi::xml_node> descendants(const pugi::xml_node& element, const char* name);
// The first of those, or an empty node.
pugi::xml_node firstDescendant(const pugi::xml_node& element, const char* name);

// All text and CDATA pieces inside the element at any depth, joined and trimmed. Empty for an empty
// node.
QString text(const pugi::xml_node& element);

// The element's text as text() gives it, without building one, when that text is plain ASCII in one
// piece (nearly every text of a score); none otherwise, and then only text() reads it right.
std::optional<std::string_view> asciiText(const pugi::xml_node& element);

// Whether the element's text (as text() gives it) is exactly the ASCII text `expected`.
bool textIs(const pugi::xml_node& element, const char* expected);

// A text built piece by piece on the stack (on the heap only past a few dozen characters), for texts
// that are mostly looked up or joined rather than kept.
class ShortText {
public:
    void append(QLatin1String text)
    {
        const qsizetype at = chars_.size();
        chars_.resize(at + text.size());
        QChar* out = chars_.data() + at;
        for (const char c : text)
            *out++ = QChar(static_cast<char16_t>(static_cast<unsigned char>(c)));
    }
    void append(QStringView text) { chars_.append(text.data(), text.size()); }
    void append(char16_t c) { chars_.append(QChar(c)); }
    // The element's text as text() gives it.
    void appendText(const pugi::xml_node& element)
    {
        if (const std::optional<std::string_view> v = asciiText(element))
            append(QLatin1String(v->data(), static_cast<qsizetype>(v->size())));
        else
            append(QStringView(text(element)));
    }
    qsizetype size() const { return chars_.size(); }
    bool isEmpty() const { return chars_.isEmpty(); }
    void truncate(qsizetype n) { chars_.resize(n); }
    QStringView view() const { return QStringView(chars_.constData(), chars_.size()); }
    // A null text when empty, as an empty QString is.
    QString toString() const { return isEmpty() ? QString() : view().toString(); }

private:
    QVarLengthArray<QChar, 48> chars_;
};

// The attribute's value, or none when the element lacks it.
std::optional<QString> attribute(const pugi::xml_node& element, const char* name);
// The attribute's trimmed value read by integerOf; none when the element lacks it or it is no integer.
std::optional<int> integerAttribute(const pugi::xml_node& element, const char* name);
// Whether the element has the attribute with exactly that value.
bool attributeIs(const pugi::xml_node& element, const char* name, const char* value);

// The text read as a decimal integer with an optional sign; none for anything else ("3.0", "", "0x10").
// Numbers beyond the range of int are held to it.
std::optional<int> integerOf(QAnyStringView text);
std::optional<int> integerValue(const pugi::xml_node& element);

// The text read as a finite decimal number; none for anything else, infinities and NaN included.
std::optional<double> realOf(const QString& text);
inline std::optional<double> realValue(const pugi::xml_node& element)
{
    return isNode(element) ? realOf(text(element)) : std::nullopt;
}

}  // namespace musicxml_read

#pragma once

// How the MusicXML import reads a document: direct children by full name, descendants in document
// order, the trimmed text of an element, integer and real values. Every walk here is iterative, so a
// hostile file nested a million levels deep costs time, never the stack.

#include <pugixml.hpp>

#include <QLatin1String>
#include <QString>

#include <optional>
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

// The first direct child element of that name (empty node when there is none).
inline pugi::xml_node child(const pugi::xml_node& element, const char* name)
{
    return element.child(name);
}

// Whether the element has a direct child of that name.
inline bool has(const pugi::xml_node& element, const char* name)
{
    return static_cast<bool>(element.child(name));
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

// Whether the element's text (as text() gives it) is exactly the ASCII text `expected`.
bool textIs(const pugi::xml_node& element, const char* expected);

// The attribute's value, or none when the element lacks it.
std::optional<QString> attribute(const pugi::xml_node& element, const char* name);
// Whether the element has the attribute with exactly that value.
bool attributeIs(const pugi::xml_node& element, const char* name, const char* value);

// The text read as a decimal integer with an optional sign; none for anything else ("3.0", "", "0x10").
// Numbers beyond the range of int are held to it.
std::optional<int> integerOf(const QString& text);
std::optional<int> integerOf(QLatin1String text);
std::optional<int> integerValue(const pugi::xml_node& element);

// The text read as a finite decimal number; none for anything else, infinities and NaN included.
std::optional<double> realOf(const QString& text);
inline std::optional<double> realValue(const pugi::xml_node& element)
{
    return element ? realOf(text(element)) : std::nullopt;
}

}  // namespace musicxml_read

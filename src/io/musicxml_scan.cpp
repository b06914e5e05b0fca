#include "io/musicxml_scan.h"

#include <cstddef>
#include <span>
#include <vector>

namespace musicxml_read {

ChildKind childKind(const char* name)
{
    // Unprefixed names, nearly all of them, are told by their first letter.
    switch (name[0]) {
    case 'n':
        if (sameName(name, "note"))
            return ChildKind::note;
        break;
    case 'b':
        if (sameName(name, "backup"))
            return ChildKind::backup;
        if (sameName(name, "barline"))
            return ChildKind::barline;
        break;
    case 'f':
        if (sameName(name, "forward"))
            return ChildKind::forward;
        break;
    case 'h':
        if (sameName(name, "harmony"))
            return ChildKind::harmony;
        break;
    case 'd':
        if (sameName(name, "direction"))
            return ChildKind::direction;
        break;
    default:
        break;
    }
    // A prefixed name counts by its local part; barlines and directions only by their full names.
    const char* local = localPart(name);
    if (local == name)
        return ChildKind::other;
    if (sameName(local, "note"))
        return ChildKind::note;
    if (sameName(local, "backup"))
        return ChildKind::backup;
    if (sameName(local, "forward"))
        return ChildKind::forward;
    if (sameName(local, "harmony"))
        return ChildKind::harmony;
    return ChildKind::other;
}

namespace {

// The part of a list that belongs to the index-th measure, by the starts of all measures.
template <typename T>
std::span<const T> ofMeasure(const std::vector<T>& all, const std::vector<std::size_t>& starts, std::size_t index)
{
    const std::size_t end = index + 1 < starts.size() ? starts[index + 1] : all.size();
    return std::span<const T>(all).subspan(starts[index], end - starts[index]);
}

}  // namespace

MeasureScan MeasureScanner::measure(std::size_t index) const
{
    return {ofMeasure(children_, childStart_, index), ofMeasure(notes_, noteStart_, index),
            ofMeasure(harmonies_, harmonyStart_, index)};
}

void MeasureScanner::reserve(std::size_t measures, std::size_t children, std::size_t notes)
{
    childStart_.reserve(measures);
    noteStart_.reserve(measures);
    harmonyStart_.reserve(measures);
    children_.reserve(children);
    notes_.reserve(notes);
    harmonies_.reserve(measures);
}

MeasureScanner MeasureScanner::of(const pugi::xml_node& measure)
{
    MeasureScanner scanner;
    scanner.beginMeasure();
    // Only elements have names in the parsed tree: text pieces are passed over.
    for (pugi::xml_node c = measure.first_child(); isNode(c); c = c.next_sibling()) {
        const char* name = c.name();
        if (!*name)
            continue;
        scanner.child(c, name);
        if (scanner.last_ == Last::other)
            continue;
        for (pugi::xml_node part = c.first_child(); isNode(part); part = part.next_sibling()) {
            const char* partName = part.name();
            if (!*partName || !scanner.childOfChild(part, partName))
                continue;
            for (pugi::xml_node p = part.first_child(); isNode(p); p = p.next_sibling()) {
                if (const char* pName = p.name(); *pName)
                    scanner.grandchild(p, pName);
            }
        }
    }
    return scanner;
}

}  // namespace musicxml_read

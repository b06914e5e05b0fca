#include "io/musicxml_scan.h"

namespace musicxml_read {

ChildKind childKind(const char* name)
{
    const char* local = localPart(name);
    if (sameName(local, "note"))
        return ChildKind::note;
    if (sameName(local, "backup"))
        return ChildKind::backup;
    if (sameName(local, "forward"))
        return ChildKind::forward;
    if (sameName(local, "harmony"))
        return ChildKind::harmony;
    if (sameName(name, "barline"))
        return ChildKind::barline;
    if (sameName(name, "direction"))
        return ChildKind::direction;
    return ChildKind::other;
}

MeasureScan MeasureScanner::measure(std::size_t index) const
{
    const std::size_t childEnd = index + 1 < childStart_.size() ? childStart_[index + 1] : children_.size();
    const std::size_t noteEnd = index + 1 < noteStart_.size() ? noteStart_[index + 1] : notes_.size();
    return {std::span<const MeasureChild>(children_).subspan(childStart_[index], childEnd - childStart_[index]),
            std::span<const NoteParts>(notes_).subspan(noteStart_[index], noteEnd - noteStart_[index])};
}

MeasureScanner MeasureScanner::of(const pugi::xml_node& measure)
{
    MeasureScanner scanner;
    scanner.beginMeasure();
    // Only elements have names in the parsed tree: text pieces are passed over.
    for (pugi::xml_node c = measure.first_child(); c; c = c.next_sibling()) {
        const char* name = c.name();
        if (!*name)
            continue;
        scanner.child(c, name);
        if (!scanner.inNote_)
            continue;
        for (pugi::xml_node part = c.first_child(); part; part = part.next_sibling()) {
            const char* partName = part.name();
            if (!*partName || !scanner.noteChild(part, partName))
                continue;
            for (pugi::xml_node p = part.first_child(); p; p = p.next_sibling()) {
                if (const char* pName = p.name(); *pName)
                    scanner.pitchChild(p, pName);
            }
        }
    }
    return scanner;
}

}  // namespace musicxml_read

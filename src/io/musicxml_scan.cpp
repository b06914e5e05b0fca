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

namespace {

// Takes the node into the slot when the name is the slot's and the slot is still empty. The names are
// compared first: they are inline, the test of the slot is a call into pugixml.
bool takeInto(pugi::xml_node& slot, const pugi::xml_node& node, const char* own, const char* name)
{
    if (!sameName(own, name) || slot)
        return false;
    slot = node;
    return true;
}

}  // namespace

void MeasureScanner::beginMeasure()
{
    childStart_.push_back(children_.size());
    noteStart_.push_back(notes_.size());
    inNote_ = false;
    inPitch_ = false;
}

void MeasureScanner::child(const pugi::xml_node& node, const char* name)
{
    MeasureChild& c = children_.emplace_back();
    c.node = node;
    c.kind = childKind(name);
    inNote_ = c.kind == ChildKind::note;
    inPitch_ = false;
    if (inNote_) {
        c.note = notes_.size() - noteStart_.back();
        notes_.emplace_back();
    }
}

bool MeasureScanner::noteChild(const pugi::xml_node& node, const char* name)
{
    inPitch_ = false;
    if (!inNote_)
        return false;
    NoteParts& p = notes_.back();
    switch (name[0]) {
    case 'v': takeInto(p.voice, node, name, "voice"); break;
    case 's': takeInto(p.staff, node, name, "staff"); break;
    case 'd': takeInto(p.duration, node, name, "duration"); break;
    case 'c':
        takeInto(p.chord, node, name, "chord");
        takeInto(p.cue, node, name, "cue");
        break;
    case 'r': takeInto(p.rest, node, name, "rest"); break;
    case 'u': takeInto(p.unpitched, node, name, "unpitched"); break;
    case 'p': inPitch_ = takeInto(p.pitch, node, name, "pitch"); break;
    case 't':
        takeInto(p.timeModification, node, name, "time-modification");
        takeInto(p.tie, node, name, "tie");
        break;
    case 'n':
        takeInto(p.notations, node, name, "notations");
        takeInto(p.notehead, node, name, "notehead");
        break;
    default: break;
    }
    return inPitch_;
}

void MeasureScanner::pitchChild(const pugi::xml_node& node, const char* name)
{
    if (!inPitch_)
        return;
    NoteParts& p = notes_.back();
    takeInto(p.step, node, name, "step") || takeInto(p.alter, node, name, "alter") ||
        takeInto(p.octave, node, name, "octave");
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

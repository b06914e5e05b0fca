#pragma once

// The children of a measure as the import reads them: each element child by its kind, and for a note
// the first child of each name it is read for, with the parts of its pitch. The walk of the whole
// document collects them on its way (it visits every node anyway); a measure read on its own is
// scanned by a pass over its children. Both go through MeasureScanner, so they agree.

#include "io/musicxml_reading.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace musicxml_read {

enum class ChildKind : std::uint8_t { note, backup, forward, harmony, barline, direction, other };

// Notes, backups, forwards and harmonies by their local names; barlines and directions by their full
// names.
ChildKind childKind(const char* name);

// The first child of each name a "note" is read for, and the first step, alter and octave of that
// pitch.
struct NoteParts {
    pugi::xml_node voice = kNoNode, staff = kNoNode, duration = kNoNode, chord = kNoNode, rest = kNoNode,
                   unpitched = kNoNode, pitch = kNoNode, timeModification = kNoNode, notations = kNoNode,
                   cue = kNoNode, notehead = kNoNode, tie = kNoNode;
    pugi::xml_node step = kNoNode, alter = kNoNode, octave = kNoNode;
};

struct MeasureChild {
    ChildKind kind = ChildKind::other;
    std::size_t note = 0;  // a note's index in the notes of its measure
    pugi::xml_node node = kNoNode;
};

// A measure's element children in document order, and the parts of its notes.
struct MeasureScan {
    std::span<const MeasureChild> children;
    std::span<const NoteParts> notes;
};

// Collects the scans of measures, fed node by node in document order.
class MeasureScanner {
public:
    // A measure begins: the children that follow belong to it.
    void beginMeasure();
    // An element child of the measure, with its name.
    void child(const pugi::xml_node& node, const char* name);
    // An element child of the measure's last child; it counts when that child is a note. True when it
    // became the note's pitch.
    bool noteChild(const pugi::xml_node& node, const char* name);
    // An element child of the last child of a note; it counts when that child became the pitch.
    void pitchChild(const pugi::xml_node& node, const char* name);

    // The scan of the index-th measure begun.
    MeasureScan measure(std::size_t index) const;

    // One measure scanned by a pass over its children.
    static MeasureScanner of(const pugi::xml_node& measure);

private:
    std::vector<MeasureChild> children_;
    std::vector<NoteParts> notes_;
    std::vector<std::size_t> childStart_;  // per measure begun
    std::vector<std::size_t> noteStart_;
    bool inNote_ = false;   // the last child is a note
    bool inPitch_ = false;  // the last child of that note became its pitch
};

// Called for every node inside a measure: inline, so that the document walk pays no call for them.

// Takes the node into the slot when the name is the slot's and the slot is still empty. The names are
// compared first: they are inline, the test of the slot is a call into pugixml.
inline bool takeInto(pugi::xml_node& slot, const pugi::xml_node& node, const char* own, const char* name)
{
    if (!sameName(own, name) || slot)
        return false;
    slot = node;
    return true;
}

inline void MeasureScanner::beginMeasure()
{
    childStart_.push_back(children_.size());
    noteStart_.push_back(notes_.size());
    inNote_ = false;
    inPitch_ = false;
}

inline void MeasureScanner::child(const pugi::xml_node& node, const char* name)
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

inline bool MeasureScanner::noteChild(const pugi::xml_node& node, const char* name)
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

inline void MeasureScanner::pitchChild(const pugi::xml_node& node, const char* name)
{
    if (!inPitch_)
        return;
    NoteParts& p = notes_.back();
    takeInto(p.step, node, name, "step") || takeInto(p.alter, node, name, "alter") ||
        takeInto(p.octave, node, name, "octave");
}

}  // namespace musicxml_read

#pragma once

// The children of a measure as the import reads them: each element child by its kind; for a note the
// first child of each name it is read for, with the parts of its pitch; for a chord symbol its kind,
// root, bass and offset, with the steps and alterations of root and bass. The walk of the whole document collects them on its
// way (it visits every node anyway); a measure read on its own is scanned by a pass over its children.
// Both go through MeasureScanner, so they agree.

#include "io/musicxml_harmony.h"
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
                   cue = kNoNode, notehead = kNoNode, tie = kNoNode, grace = kNoNode;
    pugi::xml_node step = kNoNode, alter = kNoNode, octave = kNoNode;
};

struct MeasureChild {
    ChildKind kind = ChildKind::other;
    std::size_t index = 0;  // a note's index in the notes of its measure, a harmony's in its harmonies
    pugi::xml_node node = kNoNode;
};

// A measure's element children in document order, the parts of its notes and of its harmonies.
struct MeasureScan {
    std::span<const MeasureChild> children;
    std::span<const NoteParts> notes;
    std::span<const MusicXmlHarmony::Parts> harmonies;
};

// Collects the scans of measures, fed node by node in document order.
class MeasureScanner {
public:
    // A measure begins: the children that follow belong to it.
    void beginMeasure();
    // An element child of the measure, with its name.
    void child(const pugi::xml_node& node, const char* name);
    // An element child of the measure's last child; it counts when that child is a note or a harmony.
    // True when its own children are read too (a note's pitch, a harmony's root or bass).
    bool childOfChild(const pugi::xml_node& node, const char* name);
    // An element child of the last such child; it counts when childOfChild() said so.
    void grandchild(const pugi::xml_node& node, const char* name);

    // The scan of the index-th measure begun.
    MeasureScan measure(std::size_t index) const;

    // One measure scanned by a pass over its children.
    static MeasureScanner of(const pugi::xml_node& measure);

    // Room for that many measures, measure children and notes before the lists grow.
    void reserve(std::size_t measures, std::size_t children, std::size_t notes);

private:
    // childOfChild() for a child of a note, of a harmony.
    bool takeNoteChild(const pugi::xml_node& node, const char* name);
    bool takeHarmonyChild(const pugi::xml_node& node, const char* name);

    enum class Last : std::uint8_t { other, note, harmony };
    enum class Inner : std::uint8_t { other, pitch, root, bass };

    std::vector<MeasureChild> children_;
    std::vector<NoteParts> notes_;
    std::vector<MusicXmlHarmony::Parts> harmonies_;
    std::vector<std::size_t> childStart_;  // per measure begun
    std::vector<std::size_t> noteStart_;
    std::vector<std::size_t> harmonyStart_;
    Last last_ = Last::other;    // the kind of the measure's last child, as far as it is read
    Inner inner_ = Inner::other;  // what the last child of that child became
};

// Called for every node inside a measure: inline, so that the document walk pays no call for them. The
// compiler keeps them out of line in a walk as large as the document's unless told.

// Takes the node into the slot when the name is the slot's and the slot is still empty.
inline bool takeInto(pugi::xml_node& slot, const pugi::xml_node& node, const char* own, const char* name)
{
    if (!sameName(own, name) || isNode(slot))
        return false;
    slot = node;
    return true;
}

inline void MeasureScanner::beginMeasure()
{
    childStart_.push_back(children_.size());
    noteStart_.push_back(notes_.size());
    harmonyStart_.push_back(harmonies_.size());
    last_ = Last::other;
    inner_ = Inner::other;
}

[[gnu::always_inline]] inline void MeasureScanner::child(const pugi::xml_node& node, const char* name)
{
    MeasureChild& c = children_.emplace_back();
    c.node = node;
    c.kind = childKind(name);
    inner_ = Inner::other;
    if (c.kind == ChildKind::note) {
        last_ = Last::note;
        c.index = notes_.size() - noteStart_.back();
        notes_.emplace_back();
    } else if (c.kind == ChildKind::harmony) {
        last_ = Last::harmony;
        c.index = harmonies_.size() - harmonyStart_.back();
        harmonies_.emplace_back();
    } else {
        last_ = Last::other;
    }
}

[[gnu::always_inline]] inline bool MeasureScanner::childOfChild(const pugi::xml_node& node, const char* name)
{
    inner_ = Inner::other;
    switch (last_) {
    case Last::note: return takeNoteChild(node, name);
    case Last::harmony: return takeHarmonyChild(node, name);
    case Last::other: break;
    }
    return false;
}

[[gnu::always_inline]] inline bool MeasureScanner::takeNoteChild(const pugi::xml_node& node, const char* name)
{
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
    case 'g': takeInto(p.grace, node, name, "grace"); break;
    case 'u': takeInto(p.unpitched, node, name, "unpitched"); break;
    case 'p':
        if (takeInto(p.pitch, node, name, "pitch"))
            inner_ = Inner::pitch;
        break;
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
    return inner_ == Inner::pitch;
}

[[gnu::always_inline]] inline bool MeasureScanner::takeHarmonyChild(const pugi::xml_node& node, const char* name)
{
    MusicXmlHarmony::Parts& h = harmonies_.back();
    if (takeInto(h.root, node, name, "root"))
        inner_ = Inner::root;
    else if (takeInto(h.bass, node, name, "bass"))
        inner_ = Inner::bass;
    else
        takeInto(h.kind, node, name, "kind") || takeInto(h.offset, node, name, "offset");
    return inner_ != Inner::other;
}

[[gnu::always_inline]] inline void MeasureScanner::grandchild(const pugi::xml_node& node, const char* name)
{
    switch (inner_) {
    case Inner::pitch: {
        NoteParts& p = notes_.back();
        takeInto(p.step, node, name, "step") || takeInto(p.alter, node, name, "alter") ||
            takeInto(p.octave, node, name, "octave");
        break;
    }
    case Inner::root: {
        MusicXmlHarmony::Parts& h = harmonies_.back();
        takeInto(h.rootStep, node, name, "root-step") || takeInto(h.rootAlter, node, name, "root-alter");
        break;
    }
    case Inner::bass: {
        MusicXmlHarmony::Parts& h = harmonies_.back();
        takeInto(h.bassStep, node, name, "bass-step") || takeInto(h.bassAlter, node, name, "bass-alter");
        break;
    }
    case Inner::other: break;
    }
}

}  // namespace musicxml_read

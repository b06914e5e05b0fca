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

}  // namespace musicxml_read

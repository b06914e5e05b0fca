#pragma once

#include "i18n/qv_strings.h"
#include "model/chord_bar.h"

#include <QString>

#include <optional>
#include <vector>

// The rows of the chord menu that a secondary click on a chord block or an empty stretch of a
// chord row opens: the clipboard actions, the chord text box, the own-notes toggle and the bar's
// display. The menu view turns them into popup entries with their icons.

enum class ChordMenuIcon {
    none,
    scissors,
    copy,
    paste,
    bin,
    chordBox,     // "Em7" in a frame
    eyeOpen,
    eyeCrossed,
    chordBar,     // "Am" between two bars
    noteFilled,   // one filled head
    staff,
    triadHollow,  // three hollow heads
    slash,
    restore,
};

struct ChordMenuRow {
    enum class Kind { header, entry, divider };
    Kind kind = Kind::entry;
    std::optional<ChordAction> value;
    QString label;
    std::optional<QString> shortcut;
    ChordMenuIcon icon = ChordMenuIcon::none;
    bool enabled = true;
};

// Where the chord menu was opened: on chord `chord` of the bar, or (chord -1) on the empty stretch
// from `slotStart` over `slotLength` beats; after a rubberband selection a click outside only
// closes it.
struct ChordMenuPlace {
    int bar = 0;
    int chord = -1;
    double slotStart = 0.0;
    double slotLength = 0.0;
    bool afterDragSelect = false;
};

// What the rows depend on. `canPaste`: the clipboard holds something to paste; `hatCtBox`: the chord
// has its own chord text box; `leererSlot`: opened on an empty stretch (the chord rows are off);
// `chordNotesMode`: the tab shows chord notes instead of its own notes.
struct ChordMenuFacts {
    bool canPaste = false;
    bool hatCtBox = false;
    bool leererSlot = false;
    bool chordNotesMode = false;
};
std::vector<ChordMenuRow> chordMenuRows(const QvStrings& strings, ChordMenuFacts facts);

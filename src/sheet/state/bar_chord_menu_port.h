#pragma once

#include "model/chord_bar.h"
#include "sheet/state/bar_edit_ops.h"
#include "sheet/state/chord_menu.h"
#include "sheet/state/chord_note_ops.h"

class QObject;

// What the bar and chord menus' views ask of the page: the rows to show and what a choice does.
// `PageSheetState` serves it; a popup holds on to `pageObject` to tell whether the page still lives
// when the choice comes.
class BarChordMenuPort {
public:
    virtual ~BarChordMenuPort() = default;

    virtual BarMenuModel barMenuModel(int bar) const = 0;
    // The chosen row, with the count as last set in the header.
    virtual void runBarOp(int bar, BarOp op, int count) = 0;
    virtual EndInsertTexts endInsertTexts() const = 0;
    virtual void confirmEndInsert(int lines) = 0;
    virtual ChordNoteOps::ChordMenuModel chordMenuModel(const ChordMenuPlace& place, bool chordNotesMode) const = 0;
    virtual void runChordMenuChoice(const ChordMenuPlace& place, ChordAction action) = 0;
    // The sheet takes the keyboard back (after a popup).
    virtual void reclaimSheetFocus() = 0;
    virtual QObject* pageObject() = 0;
};

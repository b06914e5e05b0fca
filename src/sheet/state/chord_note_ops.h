#pragma once

#include "model/chord_bar.h"
#include "model/note.h"
#include "model/song.h"
#include "settings/app_language.h"
#include "sheet/state/chord_menu.h"
#include "sheet/state/selection_model.h"
#include "sheet/state/sheet_selection.h"

#include <QPointF>

#include <optional>
#include <vector>

class PageSheetState;
class SheetGeometry;

// What the chord rows of the bars ask the page to do with chords: the chord keys (Tab, arrows, the
// pre-extension cycle), the chord menu's actions and the chord clipboard, cutting and the cross-bar
// resize (the melody's notes are MelodyOps'). A member of the page state; every user action is one
// undo step pushed before its one state update, except the steps of a resize drag, whose undo step
// the drag's start pushed.
class ChordNoteOps {
public:
    // Also takes over the bar menu's text-block action.
    explicit ChordNoteOps(PageSheetState& page);

    // ---- Chords
    // A bar in the bar selection hands the action to the selected bars; chord -1 (an empty stretch)
    // takes only the bar actions, for its bar; otherwise the chord selection when it holds this chord
    // and another, else the chord alone.
    void handleChordAction(int bar, int chord, ChordAction action);
    // Copies the chord into the next (previous) free stretch of the song, hidden bars skipped, cut to
    // the stretch, and selects the copy. A chord without text moves there instead (its editor then
    // opens in the new place). Nothing when there is no free stretch.
    void handleChordTab(int bar, int chord, bool backwards);
    // Selects the previous or next chord in song order; nothing at the ends.
    void handleChordArrow(int bar, int chord, bool backwards);
    // Selects the chord of the line above (below) under the middle of this chord, matched by beats
    // from the lines' starts; else that line's first chord; nothing without such a line or chords.
    void handleChordVerticalArrow(int bar, int chord, bool up);
    // Steps a chord on beat 0 of a bar after the first through the pre-extensions 0, 1/16, 1/8.
    void handleChordPreExtensionCycle(int bar, int chord);
    // The left-edge drag into the previous bar: recorded as a preview while a resize runs (written
    // when it ends), else written at once.
    void handleChordPreExtensionChange(int bar, int chord, double fraction);
    // The chord's whole length, dragged past its barline: applied to the song as it was when the
    // resize began; the chords under the new extent are cut or removed, bars no longer covered get
    // their former chords back. No undo step (the resize pushed it), no normalising.
    void handleChordResizeCrossBar(int bar, int chord, double length);
    // Cuts the chord at a beat strictly inside it; the second part becomes the selected chord and
    // cut mode ends.
    void handleChordSplit(int bar, int chord, double beat);

    // The chord menu's rows for the place, and the language of the popup's own texts.
    struct ChordMenuModel {
        std::vector<ChordMenuRow> rows;
        AppLanguage language = AppLanguage::de;
    };
    ChordMenuModel chordMenuModel(const ChordMenuPlace& place, bool chordNotesMode) const;
    // A choice of the chord menu other than the own-notes toggle: paste on an empty stretch pastes
    // into it, the rest are chord actions.
    void runChordMenuChoice(const ChordMenuPlace& place, ChordAction action);

    std::vector<ChordRef> orderedChordSelection() const;
    void copyToClipboard(const std::vector<ChordRef>& chords);
    void pasteOntoRefs(const std::vector<ChordRef>& chords);
    void deleteRefs(const std::vector<ChordRef>& chords);
    // One undo step: every chord without a text block is hidden in print and gets a linked medium free
    // text with its text in its place (a chord without text is only hidden).
    void hideAndMakeTextblocks(const std::vector<ChordRef>& chords);
    // Where a text linked to the bar and beat stands by default: above the bar row at the beat.
    std::optional<QPointF> computeLinkedTextDefault(int bar, double beat) const;

private:
    struct Stretch {
        int bar = 0;
        double start = 0.0;
        double length = 0.0;
    };
    std::optional<Stretch> freeStretch(int bar, double from, bool backwards) const;
    void commitBar(int bar, std::vector<ChordBar> chords, bool undoable);

    PageSheetState& page_;
};

// The free stretches of a bar's chord row, in order: gaps of more than 0.01 beat between the part an
// earlier bar's chord covers (`coveredFromStart`), the bar's chords and the usable end (the bar less
// the next bar's pre-extension tail).
std::vector<std::pair<double, double>> freeChordStretches(const std::vector<ChordBar>& chords, double coveredFromStart,
                                                          double usableEnd);

// The default place of a text linked to a bar and beat: x at the beat within the bar as laid out
// (equal bar widths without a layout), y 28 above the bar row on screen, 7 below its top in print.
// None outside the song or without lines.
std::optional<QPointF> linkedTextDefault(const Song& song, const SheetGeometry* geometry, bool print, int bar,
                                         double beat);

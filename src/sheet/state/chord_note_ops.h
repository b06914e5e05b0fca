#pragma once

#include "model/chord_bar.h"
#include "model/note.h"
#include "model/song.h"
#include "settings/app_language.h"
#include "sheet/layout/linked_text_place.h"
#include "sheet/state/chord_menu.h"
#include "sheet/state/page_core.h"
#include "sheet/state/selection_model.h"
#include "sheet/state/sheet_selection.h"

#include <QPointF>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class NotenAblage;
class PrintModeController;
class SheetGeometry;
struct ChordEditState;

// What the chord edits reach of the page beyond what every part does.
class ChordNotePage : public PageCore {
public:
    // ---- What they read
    virtual const SheetGeometry* geometry() const = 0;
    // Which chords of the song show a chord-tone box.
    virtual CtBoxScope ctBoxScope() const = 0;
    // The print look of the tab, and the bar clipboard shared by all tabs; none where there is none.
    virtual const PrintModeController* printModeController() const = 0;
    virtual NotenAblage* notenAblage() const = 0;

    // ---- What they change beyond the song and the selection
    // The chords edited inline and the chord resize drag, which the page's bar commit reads.
    virtual ChordEditState& chordEditing() = 0;
    virtual void setSingleSelection(int bar, int chord) = 0;
    virtual void exitCutMode() = 0;
    // The chord menu's actions that are bar edits, which the page hands to them: any action on a bar
    // of the bar selection (for the selected bars); clearing the own notes and the display modes of
    // the chords' bars; a paste into an empty stretch.
    virtual void handOnBarAction(ChordAction action) = 0;
    virtual void handOnBarAction(const std::vector<int>& bars, ChordAction action) = 0;
    virtual void handOnSlotPaste(int bar, double startBeat, double slotLength) = 0;

protected:
    ~ChordNotePage() = default;
};

// What the chord rows of the bars ask the page to do with chords: the chord keys (Tab, arrows, the
// pre-extension cycle), the chord menu's actions and the chord clipboard, cutting and the cross-bar
// resize (the melody's notes are MelodyOps'). A member of the page state; every user action is one
// undo step pushed before its one state update, except the steps of a resize drag, whose undo step
// the drag's start pushed.
class ChordNoteOps {
public:
    explicit ChordNoteOps(ChordNotePage& page) : page_(page) {}

    // The start and end of a length or anticipation drag on a chord: the whole drag is one undo step,
    // taken by its first change (none when nothing changed); its end writes a previewed anticipation.
    void setChordResizing(bool resizing);

    // ---- Chords
    // A bar in the bar selection hands the action to the selected bars; chord -1 (an empty stretch)
    // takes only the bar actions, for its bar; otherwise the chord selection when it holds this chord
    // and another, else the chord alone.
    void handleChordAction(int bar, int chord, ChordAction action);
    // Tab and Shift+Tab on a chord: a copy of its text (no pre-extension, print hiding, bow or text
    // block) goes into the free room right after (before) it, cut to the room, hidden bars passed
    // over, and becomes the selected chord; a chord touching it in that direction is selected
    // instead, with nothing changed. Past the song's end (before its start) nothing changes and the
    // chord itself is selected. A chord without text moves on instead (handleEmptyTab).
    void handleChordTab(int bar, int chord, bool backwards);
    // Tab on a chord slot still open for typing: the slot leaves its place and a new empty slot fills
    // the whole free room after (before) it, or the touching chord is selected; at the song's ends
    // the slot is simply gone. One undo step in every case.
    void handleEmptyTab(int bar, int chord, const ChordBar& slot, bool backwards);
    // Selects the previous or next chord in song order; nothing at the ends.
    void handleChordArrow(int bar, int chord, bool backwards);
    // Selects the chord of the line above (below) under the middle of this chord, matched by beats
    // from the lines' starts; else that line's first chord; nothing without such a line or chords.
    void handleChordVerticalArrow(int bar, int chord, bool up);
    // Steps a chord on beat 0 of a bar after the first through the pre-extensions 0, 1/16, 1/8.
    void handleChordPreExtensionCycle(int bar, int chord);
    // The anticipation of a chord on beat 0 of a bar after the first (0 … 1 whole notes): recorded as
    // a preview while a resize runs (written when it ends), else written at once as one undo step,
    // the bar before cut back under the tail.
    void handleChordPreExtensionChange(int bar, int chord, double fraction);
    // The chord's whole length, dragged past its barline (at least half a beat, at most to the song's
    // end; nothing when less than half a beat is left): applied to the song as it was when the resize
    // began; the chords under the new extent are cut or removed, bars no longer covered get their
    // former chords back. Not normalised. The resize's one undo step comes with its first change;
    // outside a resize each call is an undo step of its own.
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

    // The chords an action on this chord works on: the whole selection, sorted, when the chord is part
    // of a selection of two or more; else the chord alone.
    std::vector<ChordRef> actionTargets(int bar, int chord) const;
    std::vector<ChordRef> orderedChordSelection() const;
    void copyToClipboard(const std::vector<ChordRef>& chords);
    void pasteOntoRefs(const std::vector<ChordRef>& chords);
    void deleteRefs(const std::vector<ChordRef>& chords);
    // The sheet's copy, cut and paste keys while chords and no bars are selected: true when chords are
    // selected (the key is then taken, also when the clipboard holds no chords to paste).
    bool clipCopyChords();
    bool clipCutChords();
    bool clipPasteChords();
    // "N.C." for the selection, as one undo step when anything changes: selected chords (the bar
    // selection then takes no part) that read "N.C." go and the others read "N.C."; without chords
    // each selected bar gets one "N.C." over the bar when empty, else its "N.C." chords go and the
    // others read "N.C.". Without a selection the hint that one is needed.
    void applyNoChordToSelection();
    // One undo step: every chord without a text block is hidden in print and gets a linked medium free
    // text with its text in its place (a chord without text is only hidden).
    void hideAndMakeTextblocks(const std::vector<ChordRef>& chords);
    // Where a text linked to the bar and beat stands by default: above the bar row at the beat.
    std::optional<QPointF> computeLinkedTextDefault(int bar, double beat) const;
    // The clock the ids of new chord text blocks are made from, in microseconds since the epoch.
    void setIdClock(std::function<std::int64_t()> clock) { idClock_ = std::move(clock); }

private:
    // Installs the song with the chord as the only selected and primary chord (no other selection
    // touched), after one undo step.
    void commitWithSelectedChord(Song next, std::optional<ChordRef> selected);
    void commitBar(int bar, std::vector<ChordBar> chords, bool undoable);

    ChordNotePage& page_;
    std::function<std::int64_t()> idClock_;
};

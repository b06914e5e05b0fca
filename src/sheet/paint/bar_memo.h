#pragma once

#include "audio/chord_voicing_table.h"
#include "model/bar.h"
#include "model/marker_kind.h"
#include "model/staff_spelling.h"
#include "model/volta.h"
#include "sheet/layout/chord_continuation.h"
#include "sheet/layout/display_bar_memo.h"
#include "sheet/state/note_entry_marks.h"
#include "sheet/engrave/notes_row.h"
#include "sheet/paint/volta_strip.h"

#include <QPointF>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

class SheetLayout;

// The page's state that the bars show besides the song: selections, note entry, tool modes.
// Plain values; the sheet's state fills them, the bars only read them.

struct SelectedMarker {
    int barIdx = 0;
    MarkerKind kind = MarkerKind::segno;

    friend bool operator==(const SelectedMarker&, const SelectedMarker&) = default;
};

struct SelectedNote {
    int bar = 0;
    int noteIdx = 0;

    friend bool operator==(const SelectedNote&, const SelectedNote&) = default;
};

struct SheetViewState {
    std::set<std::pair<int, int>> selectedChords;  // (bar, chord)
    std::set<std::pair<int, int>> editingChords;   // (bar, chord) whose text field is open
    std::set<int> selectedBars;
    std::optional<SelectedMarker> selectedMarker;
    std::optional<int> selectedBarline;
    std::set<int> selectedRepeatBarlines;
    std::optional<SelectedNote> selectedNote;
    bool selectedNoteMoved = false;
    std::optional<CompassCursor> compassCursor;
    std::optional<int> compassCursorAccidental;
    bool noteEditMode = false;
    bool compassCursorShown = false;
    std::optional<NoteNameFlash> noteNameFlash;
    // The triplet being entered slot by slot, while one is.
    std::optional<TupletBuildupState> tupletBuildup;
    bool cutMode = false;
    bool clipboardFilled = false;
    bool chordNotesMode = false;
    // Identity of the page's cross-bar resize preview; the bars compare it by identity only.
    const void* resizePreview = nullptr;
    // Per bar, per chord: the MIDI keys the chord is voiced with.
    std::shared_ptr<const ChordVoicingTable> voicings;
    // The free text selected on the sheet (drawn by the page, not the bars), the one under the
    // pointer and the one in the inline editor.
    std::optional<QString> selectedFreeText;
    std::optional<QString> hoveredFreeText;
    std::optional<QString> editingFreeText;
    // The dashed lines from linked texts to their bars: (bar's top-left corner, text's anchor point).
    std::vector<std::pair<QPointF, QPointF>> freeTextAnchors;
    // The looks of the volta strips (drawn by the page over the lines): the selected group, the
    // group whose resize was refused, the one under the pointer, the bracket being dragged out while
    // a volta is placed and the first ending placed so far, shown until the second one is.
    std::optional<VoltaPair> selectedVolta;
    std::optional<VoltaPair> rejectedVolta;
    std::optional<VoltaPair> hoveredVolta;
    std::optional<VoltaPreviewSpan> voltaPreview;
    std::optional<VoltaPair> provisionalVolta;
};

bool gleicheFortsetzung(const std::optional<ChordContinuation>& p, const std::optional<ChordContinuation>& q);
bool gleicheVoicings(const std::vector<ChordVoicing>& p, const std::vector<ChordVoicing>& q);

// The complete inputs of one bar element. Equal keys reuse the element built before, so an edit
// rebuilds only the bars whose inputs changed. The bar is compared by identity: an unchanged bar
// keeps its object across song copies.
struct BarKey {
    struct Felder {
        BarPtr bar;
        double barLength = 4.0;
        double beatUnit = 1.0;
        std::optional<TimeSigDisplay> timeSig;
        bool hidden = false;
        std::optional<int> multiRestCount;
        bool previousHidden = false;
        int barIndex = 0;
        bool isLastInLine = false;
        bool isFirstInLine = false;
        bool followsPrintHeader = false;
        bool lineHasModeB = false;
        AutoChordNotesMode autoChordNotesMode = AutoChordNotesMode::none;
        std::optional<Barline> leadingBarline;
        // The barline that ends the bar's slot, with its count of passes: a multi-bar rest ends with the
        // barline of its last bar, which is not the bar above.
        Barline endBarline = Barline::normal;
        int endRepeatCount = 2;
        // That barline as the song stores it at the slot's last bar, which a tap at the slot's end takes
        // (the one drawn may be a double before a section label).
        Barline storedEndBarline = Barline::normal;
        bool nextHasSectionLabel = false;
        bool labelAtLineStart = false;
        int displayNumber = 1;
        bool selected = false;
        bool endBarlineSelected = false;
        bool leadingRepeatSelected = false;
        std::optional<SelectedMarker> selectedMarker;
        std::optional<int> selectedNoteIdx;
        // The chord whose text field lies over the row: its old name is not drawn under what is typed.
        std::optional<int> editingChordIdx;
        bool selectedNoteMoved = false;
        std::optional<double> cursorBeat;
        std::optional<int> cursorStep;
        std::optional<int> cursorAccidental;
        // The note the compass cursor would place: the active value and triplet entry, in its bar.
        double cursorNoteValue = 0.0;
        int cursorTupletRatio = 1;
        bool noteEditMode = false;
        bool compassCursorShown = false;
        std::optional<NoteNameFlash> noteNameFlash;  // its bar is always this one
        std::optional<TupletBuildupState> tupletBuildup;  // only in the bar it builds in
        std::optional<Note> nextFirstNote;
        // The note the bar before ties into this bar's first note, as the staff writes it there.
        std::optional<TiedNote> tiedIn;
        bool cutMode = false;
        double trailingPreExtensionBeats = 0.0;
        std::optional<ChordBar> trailingPreExtensionChord;
        std::optional<ChordBar> chartPreExtensionChord;
        // Where the note of the bar's first chord sounding early stands over the bar before (see
        // NotesRow::preExtensionHeadAt): it follows that bar's room.
        std::optional<double> preExtensionHeadAt;
        const void* resizePreview = nullptr;
        bool clipboardFilled = false;
        bool acceptsManualNotes = true;
        bool noteTapEnabled = false;
        // In print: where the first chord name of a later bar of the line begins (sheet x), or the
        // line's end; the bar's names keep a gap before it.
        std::optional<double> printedNamesEnd;

        friend bool operator==(const Felder&, const Felder&) = default;
    };

    Felder felder;
    std::vector<ChordVoicing> voicings;
    std::set<int> selectedChordIdx;
    std::optional<ChordContinuation> incomingContinuation;

    friend bool operator==(const BarKey& a, const BarKey& b);
};

// What the keys of a line's bars read of their neighbours (beats, chords and notes of the bars and
// lines around them), worked out for the bars asked about: building the keys of a line costs the
// line's bars, whatever the song's length. It reads the layout, the view and the memo it is made
// with, which outlive it.
class LineAssembly {
public:
    LineAssembly(const SheetLayout& layout, const SheetViewState& view, DisplayBarMemo& memo);

    const BarPtr& displayBar(int bar) const;
    std::optional<ChordContinuation> incomingContinuation(int bar) const;
    // Beats at the end of the bar taken by the next bar's first chord sounding early; 0 for none.
    // For a multi-bar rest's head the next bar is the one after the rest, whose chord sounds early
    // in the rest's last bar: at the end of the rest's slot.
    double trailingPreExtensionBeats(int bar) const;
    // The next bar's first chord when it sounds early and the next bar begins another line.
    std::optional<ChordBar> trailingPreExtensionChord(int bar) const;
    // The next bar's first chord when it sounds early, whatever the line.
    std::optional<ChordBar> chartPreExtensionChord(int bar) const;
    // The earliest note of the next line's first bar.
    std::optional<Note> nextLineFirstNote(int line) const;
    AutoChordNotesMode autoChordNotesMode(int bar) const;
    std::vector<ChordVoicing> voicings(int bar) const;

private:
    // The chords reaching into each bar of the line from a bar before it.
    const std::vector<std::optional<ChordContinuation>>& continuationsOf(int line) const;

    const SheetLayout& layout_;
    const SheetViewState& view_;
    DisplayBarMemo& memo_;
    mutable std::unordered_map<int, BarPtr> display_;
    mutable std::unordered_map<int, std::vector<std::optional<ChordContinuation>>> continuations_;
};

// The key of the bar at local index i of a line. `shown` is the bar the element shows (the
// display bar, without its notes in chord-notes mode).
BarKey barKeyFor(const SheetLayout& layout, const LineAssembly& assembly, const SheetViewState& view, int line,
                 int local, const BarPtr& shown);

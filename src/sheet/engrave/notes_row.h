#pragma once

#include "model/bar.h"
#include "model/staff_spelling.h"
#include "settings/app_settings.h"
#include "theme/qv_colors.h"
#include "sheet/engrave/beat_spacing.h"

#include <QColor>

#include <array>
#include <optional>
#include <vector>

// The plain values a bar hands its note row: what the staff part of one bar draws, and where.
// The row never changes the song; everything it shows is computed afresh from these values.

// A time signature drawn at the start of a bar.
struct TimeSigDisplay {
    int den = 4;
    int num = 4;

    friend bool operator==(const TimeSigDisplay&, const TimeSigDisplay&) = default;
};

// The cached voicing of a chord: MIDI keys, or none.
using ChordVoicing = std::optional<std::vector<int>>;

// Digit size of time signatures on the staff, and the room a time signature takes at a bar's start.
double timeSigDigitSize(double scale);
double timeSigInsetFor(std::optional<TimeSigDisplay> timeSig, double scale);

// A chord from an earlier bar that still sounds at the start of this one.
struct IncomingContinuation {
    ChordBar chord;
    double overlapBeats = 0.0;  // beats of this bar it covers
    ChordVoicing voicing;
};

// The next bar's first chord where it sounds early over this bar's end and the next bar draws its
// note there: this bar keeps room for that note where its beat stands.
struct AnticipatedChord {
    ChordBar chord;
    ChordVoicing voicing;
    AutoChordNotesMode mode = AutoChordNotesMode::none;
};

struct NotesRow {
    BarPtr bar = std::make_shared<const Bar>();
    int barIndex = 0;
    double barBeats = 4.0;
    double beatUnit = 1.0;
    std::optional<TimeSigDisplay> timeSig;
    std::optional<int> multiRestSpan;
    BeatSpacing spacing;
    double scale = 1.0;  // 1.5 in print
    bool modeB = false;
    bool showNotation = true;
    int clefStepOffset = 0;
    AutoChordNotesMode autoChordNotesMode = AutoChordNotesMode::none;
    std::vector<ChordVoicing> chordVoicings;
    bool syncopationSingleGlyph = true;
    double subdivisionsPerBeat = 2.0;
    double gridStep = 0.5;
    double effectiveSubdivisions = 2.0;
    bool chordEditing = false;
    bool chordResizing = false;
    bool firstInLine = false;
    bool lastInLine = false;
    bool prevBarHidden = false;
    bool afterPrintHeader = false;
    bool sectionStartAtLineStart = false;
    Barline endBarline = Barline::normal;
    bool endBarlineSpecial = false;
    std::optional<Barline> incomingBarline;
    bool incomingRepeat = false;
    int repeatCount = 2;
    std::optional<int> selectedNoteIndex;  // into the bar's own notes
    std::optional<double> cursorBeat;
    std::optional<int> cursorStep;
    std::optional<int> cursorAccidental;
    bool noteEditMode = false;
    bool compassCursorShown = false;
    std::optional<Note> nextBarFirstNote;
    // The note the bar before ties over the barline into this bar's first note, as it is written
    // there: the first note is written on its step, without a sign of its own.
    std::optional<TiedNote> tiedIn;
    std::optional<IncomingContinuation> incomingContinuation;
    std::optional<ChordBar> incomingPreExtensionChord;
    std::optional<ChordBar> trailingPreExtensionChord;
    double trailingPreExtensionBeats = 0.0;
    std::optional<AnticipatedChord> anticipation;
    // Where the head of this bar's first chord sounding early stands over the bar before, in this
    // row's x: where the bar before places that beat (none: counted back by this bar's beats).
    std::optional<double> preExtensionHeadAt;
    // The bar hands the add-note callback (its line is not in chord-notes mode): the staff click
    // layer can be placed.
    bool canAddNotes = true;
    // Where the ink of the bar's chord row ends, from the row's top (negative above it): in print its
    // names, set large and hanging low over the staff, on screen its chord beam. A triplet bracket over
    // the notes keeps clear below it.
    std::optional<double> chordInkBottom;
};

// The triplet being entered slot by slot, as the sheet's build-up controller holds it.
struct TupletBuildupState {
    int barIdx = 0;
    double startBeat = 0.0;
    double baseValue = 1.0;  // the value the triplet divides
    std::array<bool, 3> filled{};  // slots 0, 1, 2

    int filledCount() const { return int(filled[0]) + int(filled[1]) + int(filled[2]); }
    bool isActive() const { return filledCount() == 1 || filledCount() == 2; }
    double slotBeat(int slot) const { return startBeat + slot * baseValue * 2.0 / 3.0; }

    friend bool operator==(const TupletBuildupState&, const TupletBuildupState&) = default;
};

// What the row reads from above: print mode, settings, key signature, peek keys, triplet entry
// and the scheme's colours.
struct NoteRowContext {
    bool print = false;
    NoteStyle noteStyle = NoteStyle::sebastian;
    AccidentalDisplayMode accidentalDisplayMode = AccidentalDisplayMode::keyBased;
    double activeNoteValue = 1.0;
    int activeTupletRatio = 1;
    bool slashesActive = false;
    int keyFlats = 0;
    int keySharps = 0;
    bool diatonicPeek = false;
    std::optional<TupletBuildupState> tupletBuildup;
    QColor accent = QvColors::accent();
    QColor danger = QvColors::danger();
};

// Bar lengths that reach engraving are finite and positive and no longer than the longest bar
// the program makes (32/1, 128 beats): anything else from a damaged file is drawn as 4/4.
inline constexpr double kMaxEngravedBarBeats = 128.0;
double engravedBarBeats(double barBeats);
double engravedBeatUnit(double beatUnit);

// A rest of the given place and length, and nothing else.
Note restNote(double start, double length);
// A note is a tuplet member when it carries a ratio of 2 or more; a ratio of 1 or less means none.
int tupletRatioOf(const Note& note);
// A triplet member: ratio 3 and a slot 0, 1 or 2.
std::optional<int> tripletSlotOf(const Note& note);
// Length compared against beat limits: a tuplet member's written value × r / (r − 1).
double comparisonValue(const Note& note);
// The beats a resolved note or rest takes in the bar: its length, but for a tuplet member, whose
// length is its written value, its slot (the written value × 2 / r).
double spanBeats(const Note& note);

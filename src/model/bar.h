#pragma once

#include "model/chord_bar.h"
#include "model/note.h"
#include "model/offset.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

// Display mode of the song (A: compact chord row, B: taller row with room for the staff).
enum class SongModus { modeA, modeB };
// Automatic chord notes on the staff.
enum class AutoChordNotesMode { none, root, triad };

enum class BarModus : std::uint8_t { inheritFromGlobal, modeA, modeB };
enum class BarShowNotation : std::uint8_t { inheritFromGlobal, on, off };
enum class BarSlashes : std::uint8_t { inheritFromGlobal, on, off };
enum class Barline { normal, finalThin, doubleBarline, finalDouble, repeatStart, repeatEnd, repeatBoth };
enum class JumpInstruction { dc, dcAlFine, dcAlCoda, ds, dsAlFine, dsAlCoda, toCoda };
enum class SectionLabelSize { small, medium, large };

// valueName gives the name stored in song files; debugText the diagnostic form "Enum.value".
QString valueName(SongModus value);
QString valueName(AutoChordNotesMode value);
QString valueName(BarModus value);
QString valueName(BarShowNotation value);
QString valueName(BarSlashes value);
QString valueName(Barline value);
QString valueName(JumpInstruction value);
QString valueName(SectionLabelSize value);

QString debugText(SongModus value);
QString debugText(AutoChordNotesMode value);
QString debugText(BarModus value);
QString debugText(BarShowNotation value);
QString debugText(BarSlashes value);
QString debugText(Barline value);
QString debugText(JumpInstruction value);
QString debugText(SectionLabelSize value);

std::optional<SongModus> songModusFromName(const QString& name);
std::optional<AutoChordNotesMode> autoChordNotesModeFromName(const QString& name);
std::optional<BarModus> barModusFromName(const QString& name);
std::optional<BarShowNotation> barShowNotationFromName(const QString& name);
std::optional<BarSlashes> barSlashesFromName(const QString& name);
std::optional<Barline> barlineFromName(const QString& name);
std::optional<JumpInstruction> jumpInstructionFromName(const QString& name);
std::optional<SectionLabelSize> sectionLabelSizeFromName(const QString& name);

// The text shown for a jump: "D.C.", "D.C. al Fine", …, "To Coda".
QString jumpInstructionLabel(JumpInstruction value);

struct Bar;

// What the sheet's layout reads of a bar, in one small record: laying out a whole song reads one of
// these per bar instead of the bar's fields and its notes, chords and verses, which lie apart in memory
// (on a long song nearly every one of them is a wait for memory).
struct BarSheetFacts {
    // Its last chord's start and length in beats (when it has chords).
    double lastChordStart = 0.0;
    double lastChordLength = 0.0;
    // The latest start among its notes that count as onsets; -infinity when none does.
    double latestOnsetNoteStart = -std::numeric_limits<double>::infinity();
    // Distinct starts of its notes, or of its chords when it has no notes (see distinctOnsets).
    int onsets = 0;
    int timeSigNum = 0;  // both 0 without a time-signature change
    int timeSigDen = 0;
    int verses = 0;          // barVerseCount
    BarModus modus = BarModus::inheritFromGlobal;
    BarShowNotation showNotation = BarShowNotation::inheritFromGlobal;
    BarSlashes slashes = BarSlashes::inheritFromGlobal;
    Barline endBarline = Barline::normal;
    // What bounds the room its notes take on a staff, in a metre whose beat is one, two or four
    // quarters: the most beats at which its notes (or, without notes, its chords' automatic notes)
    // can stand, its notes drawn as staffPiecesAtMost says (−1 where a note lies off the grid of
    // sixteenths, so nothing is known); the most notes that start together (0 for the chords'
    // automatic notes, which the chords' mode decides); whether a dotted or a whole value may be drawn.
    // The most rests drawn where nothing sounds up to where its notes (or chords) end, and that end
    // in sixteenths: the rests after it depend on the bar's length, which the song's metre decides
    // (roomColumns is −1 where either is more than these hold).
    short roomColumns = 0;
    unsigned char roomChord = 0;
    unsigned char roomRests = 0;
    unsigned char roomEnd = 0;
    // How low its notes stand on a staff, at the most: the lowest pitch among its notes; the lowest
    // and the highest among those written with a piece shorter than a quarter (shorter, or off the
    // beats), which a beam may join with their stems pointing down from the one farthest above the
    // middle line (−1 for none of them).
    signed char lowestPitch = -1;
    // How high they stand: the highest pitch among its notes (−1 for none).
    signed char highestPitch = -1;
    signed char lowestShortPitch = -1;
    signed char highestShortPitch = -1;
    bool pitchlessNotes : 1 = false;  // a note without pitch, which a staff writes at its chord's root
    bool soundsFromStart : 1 = false;  // a note (no rest) starts at beat 0: no chord held into the bar shows
    // Without notes, a chord shorter than a quarter or off the beats, whose chord notes a beam may join.
    bool shortChords : 1 = false;
    // What may draw a bow over its barlines: its last note tied on, or without notes its last chord
    // tied or slurred on; its first chord sounding early, over the bar before.
    bool bowOverBarline : 1 = false;
    bool firstChordEarly : 1 = false;
    bool roomDotted : 1 = false;
    bool roomWhole : 1 = false;
    bool hasTimeSigChange : 1 = false;
    bool headsMultiRest : 1 = false;  // it heads a multi-bar rest of 2 bars or more
    bool hasChords : 1 = false;
    bool hidden : 1 = false;
    bool leadingRepeat : 1 = false;
    bool hasMarker : 1 = false;  // segno, coda or fine
    bool hasSectionLabel : 1 = false;  // a label that is not empty
    bool hasJump : 1 = false;

    friend bool operator==(const BarSheetFacts&, const BarSheetFacts&) = default;
};

// The record worked out from the bar as it is now.
BarSheetFacts sheetFactsOf(const Bar& bar);

// Work derived from one bar object and kept with it: its sheet facts, made the first time they are
// asked for. A copied, moved or assigned bar starts without them, so a bar changed through a copy
// never answers with the facts of the bar it was copied from. Bars are immutable once shared, and the
// facts of a bar changed in place after they were made are not made again. Safe to ask from several
// threads: the first to finish keeps its record.
class BarDerivedWork {
public:
    BarDerivedWork() = default;
    BarDerivedWork(const BarDerivedWork&) noexcept {}
    BarDerivedWork(BarDerivedWork&&) noexcept {}
    BarDerivedWork& operator=(const BarDerivedWork&) noexcept
    {
        reset();
        return *this;
    }
    BarDerivedWork& operator=(BarDerivedWork&&) noexcept
    {
        reset();
        return *this;
    }
    ~BarDerivedWork() = default;

    BarSheetFacts sheetFacts(const Bar& bar) const
    {
        if (state_.load(std::memory_order_acquire) == kKept)
            return facts_;
        return makeSheetFacts(bar);
    }

private:
    static constexpr unsigned char kNone = 0;
    static constexpr unsigned char kWriting = 1;
    static constexpr unsigned char kKept = 2;

    BarSheetFacts makeSheetFacts(const Bar& bar) const;
    void reset() { state_.store(kNone, std::memory_order_relaxed); }

    mutable std::atomic<unsigned char> state_{kNone};
    mutable BarSheetFacts facts_{};
};

// One bar of a song. Immutable once shared: edits build a new bar through copyWith.
// Bars have no value equality; "the same bar" is the same object.
struct Bar {
    bool repeatPrevBar = false;
    std::optional<int> multiRestCount{};  // on the head of a multi-bar rest: bars spanned (2 or more)
    std::optional<int> timeSigNum{};      // a time-signature change only when both are set
    std::optional<int> timeSigDen{};
    std::vector<ChordBar> chordBars{};
    std::vector<Note> notes{};
    QString lyrics{};                     // verse 1
    std::vector<QString> moreVerses{};    // verses 2 to 4; at most 3 entries, never ends with an empty text
    BarModus modus = BarModus::inheritFromGlobal;
    BarShowNotation showNotation = BarShowNotation::inheritFromGlobal;
    BarSlashes slashes = BarSlashes::inheritFromGlobal;
    std::optional<bool> bindingOverride{};  // kept for the file only
    Barline endBarline = Barline::normal;
    bool leadingRepeat = false;
    int repeatCount = 2;  // passes of the repeat that ends here (repeatEnd / repeatBoth)
    bool breakAfter = false;
    bool fineMarker = false;
    bool segnoMarker = false;
    bool codaMarker = false;
    std::optional<JumpInstruction> jumpInstruction{};
    std::optional<QString> sectionLabel{};
    std::optional<Offset> sectionLabelOffset{};
    SectionLabelSize sectionLabelSize = SectionLabelSize::medium;
    std::optional<AutoChordNotesMode> autoChordNotesMode{};  // none = follow the line, then the song
    std::optional<Offset> jumpInstructionOffset{};
    std::optional<Offset> segnoOffset{};
    std::optional<Offset> codaOffset{};
    std::optional<Offset> fineOffset{};
    bool hidden = false;
    BarDerivedWork derived{};  // not part of the document: see BarDerivedWork

    // One optional per field (bindingOverride is always carried over); a clear flag wins over a value
    // given for its field in the same call.
    struct Patch {
        std::optional<bool> repeatPrevBar{};
        std::optional<int> multiRestCount{};
        std::optional<int> timeSigNumerator{};
        std::optional<int> timeSigDenominator{};
        std::optional<std::vector<ChordBar>> chordBars{};
        std::optional<std::vector<Note>> notes{};
        std::optional<QString> lyrics{};
        std::optional<std::vector<QString>> moreVerses{};
        std::optional<BarModus> modus{};
        std::optional<BarShowNotation> showNotation{};
        std::optional<BarSlashes> slashes{};
        std::optional<Barline> endBarline{};
        std::optional<bool> leadingRepeat{};
        std::optional<int> repeatCount{};
        std::optional<bool> breakAfter{};
        std::optional<bool> fineMarker{};
        std::optional<bool> segnoMarker{};
        std::optional<bool> codaMarker{};
        std::optional<JumpInstruction> jumpInstruction{};
        std::optional<QString> sectionLabel{};
        std::optional<Offset> sectionLabelOffset{};
        std::optional<SectionLabelSize> sectionLabelSize{};
        std::optional<AutoChordNotesMode> autoChordNotesMode{};
        std::optional<Offset> jumpInstructionOffset{};
        std::optional<Offset> segnoOffset{};
        std::optional<Offset> codaOffset{};
        std::optional<Offset> fineOffset{};
        std::optional<bool> hidden{};

        bool clearAutoChordNotesMode = false;
        bool clearCodaOffset = false;
        bool clearFineOffset = false;
        bool clearJumpInstruction = false;  // leaves jumpInstructionOffset as it is
        bool clearMultiRest = false;
        bool clearSectionLabel = false;
        bool clearSectionLabelOffset = false;
        bool clearSegnoOffset = false;
        bool clearTimeSig = false;  // clears both timeSigNum and timeSigDen
    };

    Bar copyWith(const Patch& patch) const;
    std::shared_ptr<const Bar> copyShared(const Patch& patch) const;

    // The bar with the lyrics of verse n + 1 (n = 0 … 3) set to text. Any other n gives the very
    // same bar object back.
    static std::shared_ptr<const Bar> withVerse(const std::shared_ptr<const Bar>& bar, int verseIndex,
                                                const QString& text);

    bool hasTimeSigChange() const { return timeSigNum.has_value() && timeSigDen.has_value(); }

    // What the sheet's layout reads of the bar, kept with it once made (see BarDerivedWork).
    BarSheetFacts sheetFacts() const { return derived.sheetFacts(*this); }

    // No notes, every chord text blank (a bar without chords counts) and no repeat of the bar before.
    bool isBlank() const;
    // No notes and no chords at all.
    bool isBlankForMultiRest() const;
    bool effectiveSlashes(bool globalValue) const;
};

using BarPtr = std::shared_ptr<const Bar>;

// The number of the highest verse of the bar that has text (verse 1 is its lyrics), 0 for none.
int barVerseCount(const Bar& bar);

// The distinct starts of the bar's notes that begin before `notesBefore`, or, in a bar without notes,
// of its chords, to a thousandth of a beat; a start that is no number, or lies a trillion beats away,
// counts for none (a damaged file may carry one).
int distinctOnsets(const Bar& bar, double notesBefore = std::numeric_limits<double>::infinity());
// How many glyphs the staff draws a note (or a chord's automatic notes) of that start and length as,
// at the most, in a metre whose beat is one, two or four quarters, both on the grid of sixteenths:
// one for a sixteenth, eighth, dotted eighth or quarter that stays inside a beat; else as many as
// the beats of its length, rounded up, and one more where it starts off the beat.
int staffPiecesAtMost(double start, double length);
// The same for rests, cut where nothing sounds from `start` on, one more than a note's at the most.
int staffRestsAtMost(double start, double length);
// A note's or chord's beats as the staff takes them: a start before the bar is cut off at the bar's
// start; none where either is no number or nothing is left. Between the spans it draws, the staff
// fills what leavesGap with rests; what the song keeps of a bar counts those rests by the same rule.
struct StaffSpan {
    double start = 0.0;
    double length = 0.0;
};
std::optional<StaffSpan> staffSpan(double start, double length);

// Drops empty texts from the end of a verse list.
void trimTrailingEmptyVerses(std::vector<QString>& verses);

// The barline closes a repeat (alone or together with the next one's start).
inline bool isRepeatEndSide(std::optional<Barline> b)
{
    return b == Barline::repeatEnd || b == Barline::repeatBoth;
}

// The bar closes a repeat (alone or together with the next one's start).
inline bool isRepeatEnd(const Bar& bar)
{
    return isRepeatEndSide(bar.endBarline);
}

// The barline opens a repeat (alone or together with the previous one's end).
inline bool isRepeatStartSide(std::optional<Barline> b)
{
    return b == Barline::repeatStart || b == Barline::repeatBoth;
}

// A chord or label text of only spaces counts as none.
inline bool isBlankText(const QString& text)
{
    return text.trimmed().isEmpty();
}

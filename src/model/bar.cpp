#include "model/bar.h"

#include "model/beat_tolerance.h"
#include "model/enum_names.h"
#include "model/patch_fields.h"
#include "model/staff_spelling.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

namespace en = enum_names;

QString valueName(SongModus value) { return en::qNameOf(en::kSongModus, value); }
QString valueName(AutoChordNotesMode value) { return en::qNameOf(en::kAutoChordNotesMode, value); }
QString valueName(BarModus value) { return en::qNameOf(en::kBarModus, value); }
QString valueName(BarShowNotation value) { return en::qNameOf(en::kBarShowNotation, value); }
QString valueName(BarSlashes value) { return en::qNameOf(en::kBarSlashes, value); }
QString valueName(Barline value) { return en::qNameOf(en::kBarline, value); }
QString valueName(JumpInstruction value) { return en::qNameOf(en::kJumpInstruction, value); }
QString valueName(SectionLabelSize value) { return en::qNameOf(en::kSectionLabelSize, value); }

QString debugText(SongModus value) { return en::qDebugTextOf(en::kSongModus, value); }
QString debugText(AutoChordNotesMode value) { return en::qDebugTextOf(en::kAutoChordNotesMode, value); }
QString debugText(BarModus value) { return en::qDebugTextOf(en::kBarModus, value); }
QString debugText(BarShowNotation value) { return en::qDebugTextOf(en::kBarShowNotation, value); }
QString debugText(BarSlashes value) { return en::qDebugTextOf(en::kBarSlashes, value); }
QString debugText(Barline value) { return en::qDebugTextOf(en::kBarline, value); }
QString debugText(JumpInstruction value) { return en::qDebugTextOf(en::kJumpInstruction, value); }
QString debugText(SectionLabelSize value) { return en::qDebugTextOf(en::kSectionLabelSize, value); }

std::optional<SongModus> songModusFromName(const QString& name)
{
    return en::fromQName<SongModus>(en::kSongModus, name);
}
std::optional<AutoChordNotesMode> autoChordNotesModeFromName(const QString& name)
{
    return en::fromQName<AutoChordNotesMode>(en::kAutoChordNotesMode, name);
}
std::optional<BarModus> barModusFromName(const QString& name)
{
    return en::fromQName<BarModus>(en::kBarModus, name);
}
std::optional<BarShowNotation> barShowNotationFromName(const QString& name)
{
    return en::fromQName<BarShowNotation>(en::kBarShowNotation, name);
}
std::optional<BarSlashes> barSlashesFromName(const QString& name)
{
    return en::fromQName<BarSlashes>(en::kBarSlashes, name);
}
std::optional<Barline> barlineFromName(const QString& name)
{
    return en::fromQName<Barline>(en::kBarline, name);
}
std::optional<JumpInstruction> jumpInstructionFromName(const QString& name)
{
    return en::fromQName<JumpInstruction>(en::kJumpInstruction, name);
}
std::optional<SectionLabelSize> sectionLabelSizeFromName(const QString& name)
{
    return en::fromQName<SectionLabelSize>(en::kSectionLabelSize, name);
}

QString jumpInstructionLabel(JumpInstruction value)
{
    switch (value) {
    case JumpInstruction::dc:
        return QStringLiteral("D.C.");
    case JumpInstruction::dcAlFine:
        return QStringLiteral("D.C. al Fine");
    case JumpInstruction::dcAlCoda:
        return QStringLiteral("D.C. al Coda");
    case JumpInstruction::ds:
        return QStringLiteral("D.S.");
    case JumpInstruction::dsAlFine:
        return QStringLiteral("D.S. al Fine");
    case JumpInstruction::dsAlCoda:
        return QStringLiteral("D.S. al Coda");
    case JumpInstruction::toCoda:
        return QStringLiteral("To Coda");
    }
    return {};
}

int barVerseCount(const Bar& bar)
{
    for (int k = int(bar.moreVerses.size()) - 1; k >= 0; --k)
        if (!bar.moreVerses[size_t(k)].isEmpty())
            return k + 2;
    return bar.lyrics.isEmpty() ? 0 : 1;
}

namespace {

// Whether a start counts as an onset at all: a damaged file may carry one that is no number.
bool countableOnset(double start)
{
    return std::isfinite(start) && std::abs(start) < 1e12;
}

// The facts of every bar of a song are made when it is opened or edited, and rounding is a good part
// of that work: without SSE4.1, which the build does not assume, std::round, std::floor and std::ceil
// are calls into the maths library. Within ±2^52, where a double's whole part and fraction
// split exactly, these give what those give (but the sign of a zero, which no caller tells apart);
// beyond that, or for what is no number, they ask them.
constexpr double kWholeSplits = 0x1p52;

// How far x lies from the whole number nearest it. Within ±2^51, adding 1.5 × 2^52 leaves a sum
// whose fraction the adder rounds away, and taking it away again leaves that whole number: nearest,
// a tie going to the even one, as far from x as the other.
double offWhole(double x)
{
    constexpr double kRoundingShift = 0x1.8p52;
    if (!(std::abs(x) < 0x1p51))
        return std::abs(x - std::round(x));
    return std::abs(x - ((x + kRoundingShift) - kRoundingShift));
}

double roundedToWhole(double x)
{
    if (!(std::abs(x) < kWholeSplits))
        return std::round(x);
    const double whole = double(static_cast<long long>(x));
    const double fraction = x - whole;
    return fraction >= 0.5 ? whole + 1.0 : (fraction <= -0.5 ? whole - 1.0 : whole);
}

double flooredToWhole(double x)
{
    if (!(std::abs(x) < kWholeSplits))
        return std::floor(x);
    const double whole = double(static_cast<long long>(x));
    return whole > x ? whole - 1.0 : whole;
}

double ceiledToWhole(double x)
{
    if (!(std::abs(x) < kWholeSplits))
        return std::ceil(x);
    const double whole = double(static_cast<long long>(x));
    return whole < x ? whole + 1.0 : whole;
}

}  // namespace

int distinctOnsets(const Bar& bar, double notesBefore)
{
    // A bar holds a handful of onsets: they are gathered on the stack, and only a bar with more than
    // fit there takes memory from the heap.
    QVarLengthArray<long long, 64> onsets;
    const auto add = [&onsets](double start) {
        if (countableOnset(start))
            onsets.push_back(static_cast<long long>(roundedToWhole(start * 1000.0)));
    };
    if (!bar.notes.empty()) {
        for (const Note& n : bar.notes)
            if (n.startBeat < notesBefore)
                add(n.startBeat);
    } else {
        for (const ChordBar& c : bar.chordBars)
            add(c.startBeat);
    }
    // Most bars keep their notes in order: only onsets out of order are sorted.
    if (!std::is_sorted(onsets.begin(), onsets.end()))
        std::sort(onsets.begin(), onsets.end());
    return int(std::unique(onsets.begin(), onsets.end()) - onsets.begin());
}

int staffPiecesAtMost(double start, double length)
{
    static constexpr std::array<double, 4> kInsideABeat{0.25, 0.5, 0.75, 1.0};
    constexpr double kSame = 1e-6;
    const bool standard = std::any_of(kInsideABeat.begin(), kInsideABeat.end(),
                                      [length](double v) { return std::abs(v - length) < kSame; });
    if (standard && start + length <= flooredToWhole(start + kSame) + 1.0 + kSame)
        return 1;
    const int beats = int(ceiledToWhole(length - kSame));
    return offWhole(start) < kSame ? beats : beats + 1;
}

int staffRestsAtMost(double start, double length)
{
    return staffPiecesAtMost(start, length) + 1;
}

std::optional<StaffSpan> staffSpan(double start, double length)
{
    if (!std::isfinite(start) || !std::isfinite(length))
        return std::nullopt;
    if (start < 0.0) {
        length += start;
        start = 0.0;
    }
    if (!(length > 0.0))
        return std::nullopt;
    return StaffSpan{start, length};
}

namespace {

bool onSixteenths(double beat)
{
    const double q = beat * 4.0;
    return std::isfinite(q) && std::abs(q) < 1e6 && offWhole(q) < 1e-6;
}

// Fills the facts that bound the room of the bar's notes on a staff.
void addRoomFacts(BarSheetFacts& f, const Bar& bar)
{
    struct Item {
        double start;
        double length;
        bool tuplet;
    };
    QVarLengthArray<Item, 32> items;
    if (!bar.notes.empty()) {
        for (const Note& n : bar.notes)
            if (!n.isRest)
                items.push_back({n.startBeat, n.lengthBeats, n.tupletRatio.value_or(0) > 1});
    } else {
        for (const ChordBar& c : bar.chordBars)
            if (!c.chord.isEmpty() && !c.isNoChord() && !c.isSlash())
                items.push_back({c.startBeat, c.lengthBeats, false});
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.start < b.start; });
    long long columns = 0;
    int together = 0;
    int most = 0;
    for (qsizetype k = 0; k < items.size(); ++k) {
        const Item& item = items[k];
        if (!std::isfinite(item.start) || !std::isfinite(item.length) || !(item.length > 0.0) || item.length > 1e6) {
            f.roomColumns = -1;
            return;
        }
        const bool sameStart = k > 0 && item.start - items[k - 1].start < kEps;
        together = sameStart ? together + 1 : 1;
        most = std::max(most, together);
        columns += sameStart ? 0 : 1;
        if (item.tuplet) {
            // One glyph at its place, of the value it is written as: a dotted one or a whole is
            // possible for a tuplet of odd lengths.
            f.roomDotted = true;
            f.roomWhole = f.roomWhole || isWholeNoteOrLonger(item.length * 1.5);
            continue;
        }
        if (!onSixteenths(item.start) || !onSixteenths(item.start + item.length)) {
            f.roomColumns = -1;
            return;
        }
        const int pieces = staffPiecesAtMost(item.start, item.length);
        columns += pieces - 1;
        // Cut into pieces, a note may take a dotted value.
        f.roomDotted = f.roomDotted || pieces > 1 || std::abs(item.length - 0.75) < 1e-6;
        f.roomWhole = f.roomWhole || isWholeNoteOrLonger(item.length);
    }
    f.roomColumns = short(std::min<long long>(columns, std::numeric_limits<short>::max()));
    f.roomChord = bar.notes.empty() ? 0 : (unsigned char)std::min(most, 255);
}

// Fills the rests the staff may draw where no note sounds, taking the bar's notes (or chords) in
// the order it keeps them, as the staff takes them: a gap before each, a note kept as a rest and a
// chord that sounds no notes ("N.C.", a slash) each become rests.
void addRestFacts(BarSheetFacts& f, const Bar& bar)
{
    if (f.roomColumns < 0)
        return;
    long long rests = 0;
    double g = 0.0;
    bool known = true;
    const auto restsIn = [&](double from, double to) {
        if (!leavesGap(from, to))
            return;
        if (!onSixteenths(from) || !onSixteenths(to) || to - from > 1e6) {
            known = false;
            return;
        }
        rests += staffRestsAtMost(from, to - from);
    };
    const auto take = [&](double stored, double storedLength, bool rest, bool tuplet) {
        const std::optional<StaffSpan> span = staffSpan(stored, storedLength);
        if (!span)
            return;
        const double start = span->start;
        // A gap before a tuplet's note is filled with its missing slots, three at the most. A chord
        // of the bar before may sound on into a gap at the bar's start, whose rests then begin later.
        if (tuplet && leavesGap(g, start))
            rests += 3;
        else
            restsIn(g, start);
        if (g == 0.0 && leavesGap(g, start))
            ++rests;
        if (rest && tuplet)
            ++rests;
        else if (rest)
            restsIn(start, start + span->length);
        g = start + span->length;
    };
    if (!bar.notes.empty()) {
        for (const Note& n : bar.notes) {
            // A sounding note that starts where the note before it ends, or sooner, leaves no rest
            // before it: most notes do, and they need no more than that.
            if (!n.isRest && n.startBeat >= 0.0 && n.lengthBeats > 0.0 && !leavesGap(g, n.startBeat) &&
                std::isfinite(n.startBeat) && std::isfinite(n.lengthBeats)) {
                g = n.startBeat + n.lengthBeats;
                continue;
            }
            take(n.startBeat, n.lengthBeats, n.isRest, n.tupletRatio.value_or(0) > 1);
        }
    } else {
        // A chord without a name sounds nothing and draws nothing, not even a rest.
        for (const ChordBar& c : bar.chordBars)
            take(c.startBeat, c.lengthBeats, !c.chord.isEmpty() && (c.isNoChord() || c.isSlash()), false);
    }
    // The notes end off the grid or far out, or leave more rests than counted: nothing is known.
    constexpr int kMost = std::numeric_limits<unsigned char>::max();
    if (!known || !onSixteenths(g) || rests > kMost || !(g * 4.0 <= kMost)) {
        f.roomColumns = -1;
        return;
    }
    f.roomRests = (unsigned char)rests;
    f.roomEnd = (unsigned char)roundedToWhole(g * 4.0);
}

// Fills the facts that bound how low the bar's notes stand and what bows leave it.
void addPitchFacts(BarSheetFacts& f, const Bar& bar)
{
    // A note off the beats is written with a piece shorter than a quarter.
    const auto offBeat = [](double beat) { return offWhole(beat) > kEps; };
    const auto writtenShort = [&](double start, double length) {
        return length < 1.0 - kEps || offBeat(start) || offBeat(start + length);
    };
    // Gathered apart from the record, whose bits and bytes each step would write again.
    constexpr int kNoPitch = -1;
    int lowest = kNoPitch;
    int highest = kNoPitch;
    int lowestShort = kNoPitch;
    int highestShort = kNoPitch;
    bool fromStart = false;
    bool pitchless = false;
    for (const Note& n : bar.notes) {
        if (n.isRest)
            continue;
        fromStart = fromStart || std::abs(n.startBeat) < kEps;
        if (!n.pitchMidi) {
            pitchless = true;
            continue;
        }
        const int pitch = std::clamp(*n.pitchMidi, 0, 127);
        if (lowest == kNoPitch || pitch < lowest)
            lowest = pitch;
        highest = std::max(highest, pitch);
        if (writtenShort(n.startBeat, n.lengthBeats)) {
            if (lowestShort == kNoPitch || pitch < lowestShort)
                lowestShort = pitch;
            highestShort = std::max(highestShort, pitch);
        }
    }
    f.lowestPitch = (signed char)lowest;
    f.highestPitch = (signed char)highest;
    f.lowestShortPitch = (signed char)lowestShort;
    f.highestShortPitch = (signed char)highestShort;
    f.soundsFromStart = fromStart;
    f.pitchlessNotes = pitchless;
    if (!bar.notes.empty()) {
        const Note* last = latestNote(bar.notes);
        f.bowOverBarline = last && !last->isRest && last->bowToNext == BowToNext::tie;
    } else if (!bar.chordBars.empty()) {
        f.bowOverBarline = bar.chordBars.back().bowToNext != BowToNext::none;
        for (const ChordBar& c : bar.chordBars)
            f.shortChords = f.shortChords || writtenShort(c.startBeat, c.lengthBeats);
    }
    if (!bar.chordBars.empty()) {
        const ChordBar& first = bar.chordBars.front();
        f.firstChordEarly = std::abs(first.startBeat) <= kEps && first.preExtension > 0.0;
    }
}

}  // namespace

// The whole sheet's layout reads one record per bar: it stays within the size of a cache line.
static_assert(sizeof(BarSheetFacts) <= 64);

BarSheetFacts sheetFactsOf(const Bar& bar)
{
    BarSheetFacts f;
    if (!bar.chordBars.empty()) {
        f.hasChords = true;
        f.lastChordStart = bar.chordBars.back().startBeat;
        f.lastChordLength = bar.chordBars.back().lengthBeats;
    }
    for (const Note& n : bar.notes)
        if (countableOnset(n.startBeat))
            f.latestOnsetNoteStart = std::max(f.latestOnsetNoteStart, n.startBeat);
    f.onsets = distinctOnsets(bar);
    f.hasTimeSigChange = bar.hasTimeSigChange();
    if (f.hasTimeSigChange) {
        f.timeSigNum = *bar.timeSigNum;
        f.timeSigDen = *bar.timeSigDen;
    }
    f.headsMultiRest = bar.multiRestCount.value_or(0) > 1;
    f.verses = barVerseCount(bar);
    f.modus = bar.modus;
    f.showNotation = bar.showNotation;
    f.slashes = bar.slashes;
    f.endBarline = bar.endBarline;
    f.hidden = bar.hidden;
    f.leadingRepeat = bar.leadingRepeat;
    f.hasMarker = bar.segnoMarker || bar.codaMarker || bar.fineMarker;
    f.hasSectionLabel = bar.sectionLabel && !bar.sectionLabel->isEmpty();
    f.hasJump = bar.jumpInstruction.has_value();
    addRoomFacts(f, bar);
    addRestFacts(f, bar);
    addPitchFacts(f, bar);
    return f;
}

BarSheetFacts BarDerivedWork::makeSheetFacts(const Bar& bar) const
{
    const BarSheetFacts made = sheetFactsOf(bar);
    // Another thread making them at the same time keeps its own; these are the same.
    unsigned char none = kNone;
    if (state_.compare_exchange_strong(none, kWriting, std::memory_order_acquire)) {
        facts_ = made;
        state_.store(kKept, std::memory_order_release);
    }
    return made;
}

void trimTrailingEmptyVerses(std::vector<QString>& verses)
{
    while (!verses.empty() && verses.back().isEmpty()) {
        verses.pop_back();
    }
}


Bar Bar::copyWith(const Patch& patch) const
{
    Bar result = *this;
    take(result.repeatPrevBar, patch.repeatPrevBar);
    takeOptional(result.multiRestCount, patch.multiRestCount, patch.clearMultiRest);
    takeOptional(result.timeSigNum, patch.timeSigNumerator, patch.clearTimeSig);
    takeOptional(result.timeSigDen, patch.timeSigDenominator, patch.clearTimeSig);
    take(result.chordBars, patch.chordBars);
    take(result.notes, patch.notes);
    take(result.lyrics, patch.lyrics);
    take(result.moreVerses, patch.moreVerses);
    take(result.modus, patch.modus);
    take(result.showNotation, patch.showNotation);
    take(result.slashes, patch.slashes);
    take(result.endBarline, patch.endBarline);
    take(result.leadingRepeat, patch.leadingRepeat);
    take(result.repeatCount, patch.repeatCount);
    take(result.breakAfter, patch.breakAfter);
    take(result.fineMarker, patch.fineMarker);
    take(result.segnoMarker, patch.segnoMarker);
    take(result.codaMarker, patch.codaMarker);
    takeOptional(result.jumpInstruction, patch.jumpInstruction, patch.clearJumpInstruction);
    takeOptional(result.sectionLabel, patch.sectionLabel, patch.clearSectionLabel);
    takeOptional(result.sectionLabelOffset, patch.sectionLabelOffset, patch.clearSectionLabelOffset);
    take(result.sectionLabelSize, patch.sectionLabelSize);
    takeOptional(result.autoChordNotesMode, patch.autoChordNotesMode, patch.clearAutoChordNotesMode);
    takeOptional(result.jumpInstructionOffset, patch.jumpInstructionOffset, false);
    takeOptional(result.segnoOffset, patch.segnoOffset, patch.clearSegnoOffset);
    takeOptional(result.codaOffset, patch.codaOffset, patch.clearCodaOffset);
    takeOptional(result.fineOffset, patch.fineOffset, patch.clearFineOffset);
    take(result.hidden, patch.hidden);
    return result;
}

std::shared_ptr<const Bar> Bar::copyShared(const Patch& patch) const
{
    return std::make_shared<const Bar>(copyWith(patch));
}

std::shared_ptr<const Bar> Bar::withVerse(const std::shared_ptr<const Bar>& bar, int verseIndex, const QString& text)
{
    if (!bar || verseIndex < 0 || verseIndex > 3) {
        return bar;
    }
    if (verseIndex == 0) {
        return bar->copyShared({.lyrics = text});
    }
    std::vector<QString> verses = bar->moreVerses;
    if (verses.size() < static_cast<size_t>(verseIndex)) {
        verses.resize(static_cast<size_t>(verseIndex));
    }
    verses[static_cast<size_t>(verseIndex - 1)] = text;
    trimTrailingEmptyVerses(verses);
    return bar->copyShared({.moreVerses = std::move(verses)});
}

bool Bar::isBlank() const
{
    // A repeat of the previous bar sounds that bar's chords, though it holds none of its own.
    return !repeatPrevBar && notes.empty() &&
           std::all_of(chordBars.begin(), chordBars.end(),
                       [](const ChordBar& chord) { return chord.chord.trimmed().isEmpty(); });
}

bool Bar::isBlankForMultiRest() const
{
    return notes.empty() && chordBars.empty();
}

bool Bar::effectiveSlashes(bool globalValue) const
{
    switch (slashes) {
    case BarSlashes::on:
        return true;
    case BarSlashes::off:
        return false;
    case BarSlashes::inheritFromGlobal:
        break;
    }
    return globalValue;
}

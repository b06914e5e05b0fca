/*
 * Answers which metre, beat and chords apply at a bar of a song. A bar can leave its signature or
 * chords to earlier bars, so lookups walk backwards: metre lookups stop at the start of the bar's
 * line, where lineMetre supplies the running state, while chord lookups may go back to the first
 * bar. Pitchless notes get their pitch from the chord lookups. The song is only read, and changed
 * bars come back as new objects, so unchanged ones stay shared.
 */
#include "model/bar_timing.h"

#include "model/beat_tolerance.h"
#include "model/chord_tones.h"
#include "model/enum_names.h"
#include "model/song_lines.h"
#include "model/value_ranges.h"

#include <QLatin1StringView>

#include <algorithm>

namespace {

std::optional<TimeSig> ownTimeSig(const Bar& bar)
{
    // Both dereferences rely on hasTimeSigChange() being true only when the numerator and the
    // denominator are set.
    if (bar.hasTimeSigChange()) {
        return TimeSig{*bar.timeSigNum, *bar.timeSigDen};
    }
    return std::nullopt;
}

TimeSig songTimeSig(const Song& song)
{
    return {song.timeSigNumerator, song.timeSigDenominator};
}

bool hasRealChord(const Bar& bar)
{
    // Only blank text is ruled out here: "N.C.", "/" and "%" all count as real chords.
    return std::any_of(bar.chordBars.begin(), bar.chordBars.end(),
                       [](const ChordBar& chord) { return !chord.chord.trimmed().isEmpty(); });
}

// The sounding chord with the greatest start accepted by `accept`; the later one in the list wins
// a tie.
template <typename Accept>
const ChordBar* latestChord(const std::vector<ChordBar>& chords, Accept accept)
{
    const ChordBar* best = nullptr;
    for (const ChordBar& chord : chords) {
        // Every accepted chord is compared, so the list need not be sorted by start. The result
        // points into the list, which must outlive it.
        if (accept(chord) && (best == nullptr || chord.startBeat >= best->startBeat)) {
            best = &chord;
        }
    }
    return best;
}

}  // namespace

QString valueName(BarRepeatBlock value)
{
    return enum_names::qNameOf(enum_names::kBarRepeatBlock, value);
}

QString debugText(BarRepeatBlock value)
{
    return enum_names::qDebugTextOf(enum_names::kBarRepeatBlock, value);
}

int steppedTimeSigNumerator(int numerator, int direction)
{
    // Widened before the step so that the largest or smallest int cannot overflow ahead of the
    // clamp.
    const long long next = static_cast<long long>(numerator) + (direction > 0 ? 1 : -1);
    return static_cast<int>(std::clamp<long long>(next, 1, VrnValueRanges::kMaxTimeSigPart));
}

int steppedTimeSigDenominator(int denominator, int direction)
{
    // Below the 32 a file may bring: the steppers offer the beat units a lead sheet is written in.
    constexpr int kLargestStepped = 16;
    if (direction > 0) {
        if (denominator >= kLargestStepped) {
            return kLargestStepped;
        }
        return denominator >= 1 ? denominator * 2 : 1;
    }
    return denominator > 1 ? denominator / 2 : 1;
}

double lengthInBeats(TimeSig sig)
{
    const int den = sig.den > 0 ? sig.den : 4;
    // 6/8 gives 6 × 4 / 8 = 3 beats. The numerator is used as it stands, so 0 makes a bar of no
    // length.
    return static_cast<double>(sig.num) * 4.0 / static_cast<double>(den);
}

TimeSig timeSigAt(const Song& song, int bar)
{
    const int n = barCount(song);
    // Without this return the clamp below would get an upper bound of -1, under its lower one,
    // which is undefined.
    if (n == 0) {
        return songTimeSig(song);
    }
    // Back to the start of the bar's line at most: the song's line index knows the signature there.
    const int at = std::clamp(bar, 0, n - 1);
    const int line = lineOfBar(song, at);
    for (int i = at; i >= firstBarOfLine(song, line); --i) {
        if (const std::optional<TimeSig> own = ownTimeSig(barAtIndex(song, i))) {
            return *own;
        }
    }
    // No bar from the line's start up to this one has its own signature, so the one carried into
    // the line still holds.
    return lineMetre(song, line).sig;
}

double barLengthInBeatsAt(const Song& song, int bar)
{
    return lengthInBeats(timeSigAt(song, bar));
}

double barStartBeat(const Song& song, int bar)
{
    // The upper bound is the bar count itself, one past the last bar; that index belongs to no
    // bar, so the line is looked up from `end - 1`.
    const int end = std::clamp(bar, 0, barCount(song));
    if (end == 0) {
        return 0.0;
    }
    // From the start of the line of the bar before `end`, which the song's line index knows, on
    // through the bars in the order a walk from the first bar adds them.
    const int line = lineOfBar(song, end - 1);
    const LineMetre start = lineMetre(song, line);
    TimeSig sig = start.sig;
    double beat = start.startBeat;
    for (int i = firstBarOfLine(song, line); i < end; ++i) {
        // The signature is updated before the length is added, because a change already applies to
        // its own bar. With 4/4 in bar 0 and 3/4 set on bar 1, bar 2 starts at 4 + 3 = 7.
        sig = ownTimeSig(barAtIndex(song, i)).value_or(sig);
        beat += lengthInBeats(sig);
    }
    return beat;
}

int barIndexAtBeat(const Song& song, double beat)
{
    const int n = barCount(song);
    // Written as "≤ 0" so that a beat that is not a number falls through to the last bar.
    if (n == 0 || beat <= 0.0) {
        return 0;
    }
    TimeSig sig = songTimeSig(song);
    double end = 0.0;
    for (int i = 0; i < n; ++i) {
        sig = ownTimeSig(barAtIndex(song, i)).value_or(sig);
        end += lengthInBeats(sig);
        // A beat on a bar's end, or less than the tolerance before it, belongs to the next bar: in
        // 4/4, beat 4.0 gives bar 1. A bar of no length is never returned here, as its end equals
        // the one already passed.
        if (end - 1e-9 > beat) {
            return i;
        }
    }
    return n - 1;
}

bool showsTimeSigAt(const Song& song, int bar)
{
    if (bar < 0 || bar >= barCount(song)) {
        return false;
    }
    const std::optional<TimeSig> own = ownTimeSig(barAtIndex(song, bar));
    if (!own) {
        return false;
    }
    // Bar 0 needs its own case: timeSigAt clamps -1 to 0, so it would compare the bar's signature
    // with itself and never show it.
    const TimeSig before = bar == 0 ? songTimeSig(song) : timeSigAt(song, bar - 1);
    return *own != before;
}

double beatUnitInBeats(int numerator, int denominator)
{
    // The lower limit of 6 keeps 3/8 out, which clicks in eighths of 0.5 beats. 12/8 has 6 beats
    // and so four clicks of 1.5.
    if (denominator == 8 && numerator >= 6 && numerator % 3 == 0) {
        return 1.5;
    }
    return 4.0 / static_cast<double>(denominator > 0 ? denominator : 4);
}

const std::vector<ChordBar>& soundingChordsAt(const Song& song, int bar)
{
    // The function returns a reference, so the empty result must be an object that outlives the
    // call.
    static const std::vector<ChordBar> kNone;
    if (bar < 0 || bar >= barCount(song)) {
        return kNone;
    }
    // Repeats can be chained: if bars 4 and 5 both repeat, bar 5 sounds the chords of bar 3. When
    // even bar 0 is a repeat, nothing sounds.
    for (int i = bar; i >= 0; --i) {
        const Bar& candidate = barAtIndex(song, i);
        if (!candidate.repeatPrevBar) {
            return candidate.chordBars;
        }
    }
    return kNone;
}

std::vector<BarPtr> soundingBars(const Song& song)
{
    std::vector<BarPtr> result;
    result.reserve(song.bars.size());
    // A single forward pass with this pointer replaces a backward search for each bar. It stays
    // valid because song.bars holds the bars.
    const Bar* source = nullptr;  // the nearest earlier bar that is no repeat-previous bar
    for (const BarPtr& bar : song.bars) {
        if (!bar->repeatPrevBar) {
            source = bar.get();
            result.push_back(bar);
            continue;
        }
        result.push_back(bar->copyShared({.chordBars = source ? source->chordBars : std::vector<ChordBar>{}}));
    }
    return result;
}

std::optional<int> rootMidiForPitchlessNote(const Song& song, int bar, double beat)
{
    // The index one past the last bar would otherwise reach back into the last bar's chords.
    if (bar < 0 || bar >= barCount(song)) {
        return std::nullopt;
    }
    // The tolerance lets a chord that starts a hair after the note still count, such as one at
    // 2.00005 for a note at 2.
    const ChordBar* chord =
        latestChord(soundingChordsAt(song, bar), [beat](const ChordBar& c) { return c.startBeat <= beat + kEps; });
    // A note ahead of the bar's first chord takes the last chord of the bar before. The search
    // goes no further back if that bar sounds none.
    if (chord == nullptr && bar > 0) {
        chord = latestChord(soundingChordsAt(song, bar - 1), [](const ChordBar&) { return true; });
    }
    // A blank, "N.C." or "/" entry that is in force gives no pitch; an earlier chord is not tried
    // in its place.
    if (chord == nullptr || chord->chord.trimmed().isEmpty() || chord->isNoChord() ||
        chord->chord == QLatin1StringView("/")) {
        return std::nullopt;
    }
    const int clefStepOffset = song.clef == Clef::bass ? 12 : 0;
    const std::vector<std::optional<int>> pitches =
        autoChordStackPitches(chord->chord, clefStepOffset, AutoChordNotesMode::root);
    // Only the first entry of the stack is used, and it can itself be absent.
    return pitches.empty() ? std::nullopt : pitches.front();
}

BarPtr barWithPitchlessRoots(const Song& song, int bar)
{
    if (bar < 0 || bar >= barCount(song)) {
        return std::make_shared<const Bar>();
    }
    const BarPtr& original = song.bars[static_cast<size_t>(bar)];
    const auto isPitchless = [](const Note& note) { return !note.isRest && !note.pitchMidi.has_value(); };
    // Returning the shared pointer itself lets callers tell by identity that nothing changed.
    if (std::none_of(original->notes.begin(), original->notes.end(), isPitchless)) {
        return original;
    }
    std::vector<Note> notes = original->notes;
    bool replaced = false;
    for (Note& note : notes) {
        if (!isPitchless(note)) {
            continue;
        }
        // A note without a root stays pitchless, and if that holds for all of them the original
        // bar is returned below.
        if (const std::optional<int> root = rootMidiForPitchlessNote(song, bar, note.startBeat)) {
            note = note.copyWith({.pitchMidi = *root});
            replaced = true;
        }
    }
    if (!replaced) {
        return original;
    }
    return original->copyShared({.notes = std::move(notes)});
}

AutoChordNotesMode effectiveAutoChordNotesMode(const Song& song, int bar)
{
    const bool inside = bar >= 0 && bar < barCount(song);
    if (inside) {
        if (const std::optional<AutoChordNotesMode> own = barAtIndex(song, bar).autoChordNotesMode) {
            return *own;
        }
    }
    const int line = inside ? lineOfBar(song, bar) : 0;
    return song.lineAutoChordNotes.find(line).value_or(song.autoChordNotesMode);
}

std::optional<BarRepeatBlock> barRepeatBlockReason(const Song& song, int bar)
{
    if (bar < 0 || bar >= barCount(song)) {
        return BarRepeatBlock::outOfRange;
    }
    if (bar == 0) {
        return BarRepeatBlock::firstBar;
    }
    if (isCoveredByMultiRest(song, bar)) {
        return BarRepeatBlock::inMultiRest;
    }
    // A bar's own count is tested apart from being covered by another bar's rest. A count of 1
    // does not block the repeat.
    const std::optional<int> ownCount = barAtIndex(song, bar).multiRestCount;
    if (ownCount && *ownCount >= 2) {
        return BarRepeatBlock::inMultiRest;
    }
    // Only the nearest earlier bar that is no repeat decides. If it has no chord the repeat is
    // blocked, even when bars further back have some.
    for (int i = bar - 1; i >= 0; --i) {
        const Bar& candidate = barAtIndex(song, i);
        if (!candidate.repeatPrevBar) {
            return hasRealChord(candidate) ? std::nullopt : std::optional(BarRepeatBlock::nothingToRepeat);
        }
    }
    return BarRepeatBlock::nothingToRepeat;
}

BarPtr applyBarRepeatRules(const BarPtr& newBar, const BarPtr& oldBar)
{
    if (!newBar) {
        return newBar;
    }
    const bool typedPercent = std::any_of(newBar->chordBars.begin(), newBar->chordBars.end(), [](const ChordBar& c) {
        return c.chord.trimmed() == QLatin1StringView("%");
    });
    // This test must come before the next one: hasRealChord accepts "%", so typing it into a
    // repeat bar would otherwise end the repeat. Other chords typed beside the "%" are dropped.
    if (typedPercent) {
        return newBar->copyShared({.repeatPrevBar = true, .chordBars = std::vector<ChordBar>{}});
    }
    // `oldBar` may be null, in which case the flag of the new bar is left as it is.
    if (oldBar && oldBar->repeatPrevBar && hasRealChord(*newBar)) {
        return newBar->copyShared({.repeatPrevBar = false});
    }
    return newBar;
}

#include "model/vrn_read_rules_p.h"

#include "model/beat_tolerance.h"
#include "model/bar.h"
#include "model/bar_timing.h"
#include "model/key_names.h"
#include "model/pitch_class.h"
#include "model/song.h"
#include "model/song_lines.h"

#include <QString>

#include <algorithm>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vrn_read_rules {

namespace {

using Ranges = VrnValueRanges;


// ---- One rule for each kind of value

// A tempo of no speed is no tempo; any other is held to the tempi playback takes.
int heldTempo(int bpm, int fallback)
{
    return bpm <= 0 ? fallback : heldTempoBpm(bpm);
}

// No bars per line, or fewer, is no count; more than the tool bar offers is the most it offers.
int heldBarsPerLine(int bars, int fallback)
{
    return bars <= 0 ? fallback : std::min(bars, Ranges::kMaxBarsPerLine);
}

std::optional<int> heldFirstLineBarsPerLine(std::optional<int> bars)
{
    if (!bars || *bars <= 0)
        return std::nullopt;
    return std::min(*bars, Ranges::kMaxBarsPerLine);
}

int heldTranspose(int semitones) { return std::clamp(semitones, -Ranges::kMaxTranspose, Ranges::kMaxTranspose); }

// A pitch beyond MIDI's keys goes by whole octaves to the nearest key of its name, so that the chords,
// the key and the staff still spell the note that was written.
int heldPitch(int pitch)
{
    constexpr int kLowest = Ranges::kLowestPitch;
    constexpr int kHighest = Ranges::kHighestPitch;
    if (pitch >= kLowest && pitch <= kHighest)
        return pitch;
    const std::int64_t name = ((std::int64_t(pitch) % 12) + 12) % 12;
    if (pitch > kHighest)
        return kHighest - int((kHighest - name) % 12);
    return kLowest + int(name);
}

int heldRepeatCount(int count) { return std::clamp(count, Ranges::kMinRepeatCount, Ranges::kMaxRepeatCount); }

// The staff writes a flat, a natural or a sharp, on the white key the sign alters. Songs transposed
// before the accidental moved with its note hold signs that name a black key (an E natural moved up
// a tone into F sharp): such a sign writes no step the note sounds on, and the note is spelled as
// the key and the chord spell it instead.
std::optional<int> heldForcedAccidental(int alteration, const std::optional<int>& pitch)
{
    const int sign = std::clamp(alteration, -1, 1);
    if (pitch && letterOfWhiteKey(*pitch - sign) < 0)
        return std::nullopt;
    return sign;
}

// The program's tuplets are triplets, each note in one of the group's three places.
bool takenTuplet(const std::optional<int>& ratio, const std::optional<int>& index)
{
    return ratio == 3 && index && *index >= 0 && *index <= 2;
}

double heldPreExtension(double wholeNotes) { return std::clamp(wholeNotes, 0.0, Ranges::kMaxPreExtension); }

Offset heldOffset(const Offset& offset)
{
    return Offset{std::clamp(offset.dx, -Ranges::kMaxOffset, Ranges::kMaxOffset),
                  std::clamp(offset.dy, -Ranges::kMaxOffset, Ranges::kMaxOffset)};
}

std::optional<Offset> heldOffset(const std::optional<Offset>& offset)
{
    return offset ? std::optional<Offset>(heldOffset(*offset)) : std::nullopt;
}

bool takenPass(int pass) { return pass >= 1 && pass <= Ranges::kMaxRepeatCount; }

// ---- Notes and chords in their bars

// Where a bar stands: its index, its beats and the beats from its start to the song's end.
struct BarPlace {
    int index = 0;
    double length = 4.0;
    double toSongEnd = 4.0;
};

[[noreturn]] void throwOutsideBar(VrnProblem problem, int bar)
{
    const QString what = problem == VrnProblem::noteOutsideBar ? QStringLiteral("Note") : QStringLiteral("Akkord");
    throw VrnFormatError(QStringLiteral("Ungültige Song-Datei (Takt %1: %2 außerhalb des Takts)").arg(bar + 1).arg(what),
                         problem, bar + 1);
}

// The start within the bar: one a hair before it is its first beat; one before that, or at or past
// the bar's end, has no place, and the file is refused.
double placedStart(double start, const BarPlace& at, VrnProblem problem)
{
    if (start < -kEps || start >= at.length - kEps)
        throwOutsideBar(problem, at.index);
    return std::max(start, 0.0);
}

// What holding does to a note or chord of a bar.
enum class Holding {
    keeps,    // it keeps to every range
    dropped,  // it is too short to show, or has no length at all: it holds no music
    held,     // it is brought into range
};

// The list with each element held by `hold` (element, place for the held one) → Holding; none when
// every element keeps to its ranges, so that a bar read as written costs no copy.
template <typename T, typename Hold>
std::optional<std::vector<T>> heldList(const std::vector<T>& list, Hold&& hold)
{
    std::optional<std::vector<T>> out;
    T held;
    for (size_t k = 0; k < list.size(); ++k) {
        const Holding holding = hold(list[k], held);
        if (holding == Holding::keeps) {
            if (out)
                out->push_back(list[k]);
            continue;
        }
        if (!out)
            out.emplace(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(k));
        if (holding == Holding::held)
            out->push_back(std::move(held));
    }
    return out;
}

// Where a note or chord lies in its bar once held, ending at `end` beats from the bar's start at the
// latest; none for one shorter than the shortest the program shows, as given or as cut at that end.
struct Span {
    double start = 0.0;
    double length = 0.0;
};

std::optional<Span> placedSpan(double start, double length, const BarPlace& at, double end, VrnProblem problem)
{
    if (!(length >= Ranges::kShortestLength))
        return std::nullopt;
    Span span{placedStart(start, at, problem), length};
    if (span.start + span.length > end + kEps)
        span.length = end - span.start;
    if (span.length < Ranges::kShortestLength)
        return std::nullopt;
    return span;
}

// A note sounds inside its bar: one that reaches past the bar's end ends with it, as when the program
// cuts a bar shorter.
Holding heldNote(const Note& note, const BarPlace& at, Note& held)
{
    const std::optional<Span> span = placedSpan(note.startBeat, note.lengthBeats, at, at.length,
                                                VrnProblem::noteOutsideBar);
    if (!span)
        return Holding::dropped;
    const std::optional<int> pitch = note.pitchMidi ? std::optional<int>(heldPitch(*note.pitchMidi)) : std::nullopt;
    const std::optional<int> accidental =
        note.forcedAcc ? heldForcedAccidental(*note.forcedAcc, note.isRest ? std::nullopt : pitch) : std::nullopt;
    const bool tuplet = (!note.tupletRatio && !note.tupletIndex) || takenTuplet(note.tupletRatio, note.tupletIndex);
    if (span->start == note.startBeat && span->length == note.lengthBeats && pitch == note.pitchMidi
        && accidental == note.forcedAcc && tuplet)
        return Holding::keeps;
    held = note;
    held.startBeat = span->start;
    held.lengthBeats = span->length;
    held.pitchMidi = pitch;
    held.forcedAcc = accidental;
    if (!tuplet) {
        held.tupletRatio.reset();
        held.tupletIndex.reset();
    }
    return Holding::held;
}

// A chord starts inside its bar and may sound on over the next bars, to the song's end at most.
Holding heldChord(const ChordBar& chord, const BarPlace& at, ChordBar& held)
{
    const std::optional<Span> span = placedSpan(chord.startBeat, chord.lengthBeats, at, at.toSongEnd,
                                                VrnProblem::chordOutsideBar);
    if (!span)
        return Holding::dropped;
    const double anticipation = heldPreExtension(chord.preExtension);
    if (span->start == chord.startBeat && span->length == chord.lengthBeats && anticipation == chord.preExtension)
        return Holding::keeps;
    held = chord;
    held.startBeat = span->start;
    held.lengthBeats = span->length;
    held.preExtension = anticipation;
    return Holding::held;
}

// ---- The song as a whole

// What the song's bars take from each other: the beats of each bar, from the signatures it keeps.
struct BarsAround {
    std::vector<double> lengths;
    std::vector<double> toSongEnd;  // one more than bars: 0 at the end
};

bool keepsTimeSig(const Bar& bar)
{
    return bar.timeSigNum && bar.timeSigDen && takenTimeSigNumerator(*bar.timeSigNum)
           && takenTimeSigDenominator(*bar.timeSigDen);
}

BarsAround barsAround(const Song& song)
{
    const size_t n = song.bars.size();
    BarsAround around;
    around.lengths.resize(n);
    around.toSongEnd.assign(n + 1, 0.0);
    int num = song.timeSigNumerator;
    int den = song.timeSigDenominator;
    for (size_t i = 0; i < n; ++i) {
        const Bar& bar = *song.bars[i];
        if (keepsTimeSig(bar)) {
            num = *bar.timeSigNum;
            den = *bar.timeSigDen;
        }
        around.lengths[i] = lengthInBeats(TimeSig{num, den});
    }
    for (size_t i = n; i-- > 0;)
        around.toSongEnd[i] = around.toSongEnd[i + 1] + around.lengths[i];
    return around;
}

void holdHeader(Song& song)
{
    const Song defaults;
    song.tempoBpm = heldTempo(song.tempoBpm, defaults.tempoBpm);
    if (!takenTimeSigNumerator(song.timeSigNumerator))
        song.timeSigNumerator = defaults.timeSigNumerator;
    if (!takenTimeSigDenominator(song.timeSigDenominator))
        song.timeSigDenominator = defaults.timeSigDenominator;
    song.keySigSharps = keySigCount(song.keySigSharps);
    song.keySigFlats = keySigCount(song.keySigFlats);
    // A signature has sharps or flats; the sheet shows the sharps of one that names both.
    if (song.keySigSharps > 0)
        song.keySigFlats = 0;
    song.barsPerLine = heldBarsPerLine(song.barsPerLine, defaults.barsPerLine);
    song.firstLineBarsPerLine = heldFirstLineBarsPerLine(song.firstLineBarsPerLine);
    song.transpose = heldTranspose(song.transpose);
}

// The bar with its numbers held; none when it keeps to every range already. `bars`: the song's bars,
// those after this one not yet held. `nextStartsRepeat`: the bar after it carries a repeat start of its
// own, which becomes this bar's end barline.
std::optional<Bar> heldBar(const Bar& bar, const BarPlace& at, const BarList& bars, bool nextStartsRepeat)
{
    std::optional<Bar> out;
    const auto edit = [&out, &bar]() -> Bar& {
        if (!out)
            out.emplace(bar);
        return *out;
    };
    if ((bar.timeSigNum || bar.timeSigDen) && !keepsTimeSig(bar)) {
        edit().timeSigNum.reset();
        edit().timeSigDen.reset();
    }
    if (std::optional<std::vector<Note>> notes =
            heldList(bar.notes, [&at](const Note& n, Note& held) { return heldNote(n, at, held); }))
        edit().notes = std::move(*notes);
    if (std::optional<std::vector<ChordBar>> chords =
            heldList(bar.chordBars, [&at](const ChordBar& c, ChordBar& held) { return heldChord(c, at, held); }))
        edit().chordBars = std::move(*chords);
    if (const int count = heldRepeatCount(bar.repeatCount); count != bar.repeatCount)
        edit().repeatCount = count;
    // A block covers the bars up to the song's end, and not the next block; one cut to its head keeps a
    // count of 1.
    if (bar.multiRestCount.value_or(0) > 1) {
        if (const int length = multiRestLengthIn(bars, at.index).value_or(1); length != *bar.multiRestCount)
            edit().multiRestCount = length;
    }
    const auto holdOffset = [&](std::optional<Offset> Bar::*field) {
        if (const std::optional<Offset> held = heldOffset(bar.*field); held != bar.*field)
            edit().*field = held;
    };
    holdOffset(&Bar::sectionLabelOffset);
    holdOffset(&Bar::jumpInstructionOffset);
    holdOffset(&Bar::segnoOffset);
    holdOffset(&Bar::codaOffset);
    holdOffset(&Bar::fineOffset);
    // The program keeps a repeat start on the end barline of the bar before; only the first bar carries
    // one of its own.
    if (at.index > 0 && bar.leadingRepeat)
        edit().leadingRepeat = false;
    if (nextStartsRepeat && !isRepeatStartSide(bar.endBarline))
        edit().endBarline = isRepeatEndSide(bar.endBarline) ? Barline::repeatBoth : Barline::repeatStart;
    return out;
}

// A volta stands on bars of the song, its first bar before its last, and sounds on a pass a repeat
// can reach; a pair with an ending that cannot is left out.
std::optional<VoltaPair> heldVoltaPair(const VoltaPair& pair, const Song& song)
{
    std::vector<VoltaEnding> endings = pair.endings;
    for (VoltaEnding& ending : endings) {
        if (!inSong(song, ending.firstBar) || !inSong(song, ending.lastBar) || ending.lastBar < ending.firstBar)
            return std::nullopt;
        if (ending.firstBar2 && !inSong(song, *ending.firstBar2))
            ending.firstBar2.reset();
        if (ending.lastBar2 && !inSong(song, *ending.lastBar2))
            ending.lastBar2.reset();
        if (ending.hasSecondSegment() && *ending.lastBar2 < *ending.firstBar2) {
            ending.firstBar2.reset();
            ending.lastBar2.reset();
        }
        std::bitset<Ranges::kMaxRepeatCount + 1> seen;
        std::vector<int> passes;
        for (const int pass : ending.passes) {
            if (takenPass(pass) && !seen.test(size_t(pass))) {
                seen.set(size_t(pass));
                passes.push_back(pass);
            }
        }
        // An ending whose every pass lies beyond the repeats never sounds; with no passes it would
        // sound on all of them.
        if (passes.empty() && !ending.passes.empty())
            return std::nullopt;
        ending.passes = std::move(passes);
    }
    return VoltaPair(std::move(endings));
}

void holdFreeText(FreeTextAnnotation& text, const Song& song, const BarsAround& around)
{
    text.position = heldOffset(text.position);
    text.linkedOffset = heldOffset(text.linkedOffset);
    if (!text.linkedBarIdx)
        return;
    // A link to no bar of the song leaves the text where it was placed.
    if (!inSong(song, *text.linkedBarIdx)) {
        text.linkedBarIdx.reset();
        text.linkedBeatPos.reset();
        text.linkedOffset.reset();
        return;
    }
    if (text.linkedBeatPos)
        text.linkedBeatPos = std::clamp(*text.linkedBeatPos, 0.0, around.lengths[size_t(*text.linkedBarIdx)]);
}

}  // namespace

void holdSongValues(Song& song)
{
    holdHeader(song);
    const BarsAround around = barsAround(song);
    const size_t n = song.bars.size();
    for (size_t i = 0; i < n; ++i) {
        const BarPlace at{static_cast<int>(i), around.lengths[i], around.toSongEnd[i]};
        const bool nextStartsRepeat = i + 1 < n && song.bars[i + 1]->leadingRepeat;
        if (std::optional<Bar> held = heldBar(*song.bars[i], at, song.bars, nextStartsRepeat))
            song.bars.set(i, std::make_shared<const Bar>(std::move(*held)));
    }

    std::vector<VoltaPair> pairs;
    pairs.reserve(song.voltaPairs.size());
    for (const VoltaPair& pair : song.voltaPairs)
        if (std::optional<VoltaPair> held = heldVoltaPair(pair, song))
            pairs.push_back(std::move(*held));
    song.voltaPairs = std::move(pairs);

    for (FreeTextAnnotation& text : song.freeTexts)
        holdFreeText(text, song, around);
    // The lines of song.lineAutoChordNotes stay as read: a line the song does not have is never asked
    // about, and more bars may give it one.
}

void holdEditorStateValues(VrnEditorState& state)
{
    if (state.subdivisionsPerBeat) {
        state.subdivisionsPerBeat =
            *state.subdivisionsPerBeat > 0.0
                ? std::optional<double>(std::clamp(*state.subdivisionsPerBeat, Ranges::kMinSubdivisionsPerBeat,
                                                   Ranges::kMaxSubdivisionsPerBeat))
                : std::nullopt;
    }
    if (state.countInBars) {
        state.countInBars = *state.countInBars >= 0.0
                                ? std::optional<double>(std::min(*state.countInBars, Ranges::kMaxCountInBars))
                                : std::nullopt;
    }
    if (state.instrumentPatch && (*state.instrumentPatch < 0 || *state.instrumentPatch > Ranges::kMaxInstrumentPatch))
        state.instrumentPatch.reset();
    if (state.zoomLevel) {
        state.zoomLevel = *state.zoomLevel > 0.0
                              ? std::optional<double>(std::clamp(*state.zoomLevel, Ranges::kMinZoom, Ranges::kMaxZoom))
                              : std::nullopt;
    }
}

}  // namespace vrn_read_rules

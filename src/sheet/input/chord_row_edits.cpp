/*
 * Applies chord row edits by building a changed copy of a bar and handing it to the port; the song
 * itself is only read. The free functions hold the rules for text, overlaps and order, and return
 * null or nothing when the indices do not fit or there is nothing to change. ChordRowEdits looks
 * up the port's current song for each call and passes on only real results. Chords are addressed
 * by their index in the bar, which an edit can shift, so an index should not be reused after one.
 */
#include "sheet/input/chord_row_edits.h"

#include "model/song.h"
#include "sheet/input/sheet_input_port.h"

#include <algorithm>
#include <vector>

namespace {

// The width of the edges' snapping, in beats: a chord that ends this close to another's start
// meets it.
constexpr double kChordEdgeSnap = 1e-4;

const Bar* rowEditBar(const Song& song, int bar)
{
    return bar >= 0 && bar < int(song.bars.size()) ? song.bars[size_t(bar)].get() : nullptr;
}

const Bar* rowEditBarWithChord(const Song& song, int bar, int chord)
{
    // A negative or too large index gives null here, so the callers can index the chord list
    // without further checks.
    const Bar* b = rowEditBar(song, bar);
    return b && chord >= 0 && chord < int(b->chordBars.size()) ? b : nullptr;
}

BarPtr rowEditWithChords(const Bar& bar, std::vector<ChordBar> chords)
{
    Bar::Patch patch;
    patch.chordBars = std::move(chords);
    return std::make_shared<const Bar>(bar.copyWith(patch));
}

void rowEditSortByStart(std::vector<ChordBar>& chords)
{
    // Stable, so chords with the same start keep their order; barWithNewChord relies on this to
    // find its chord.
    std::stable_sort(chords.begin(), chords.end(),
                     [](const ChordBar& a, const ChordBar& b) { return a.startBeat < b.startBeat; });
}

}  // namespace

BarPtr barWithChordText(const Song& song, int bar, int chord, const QString& text)
{
    const Bar* b = rowEditBarWithChord(song, bar, chord);
    // A chord stored again as it is changes nothing: handed on, it would be an undo step of its own
    // and throw away what redo holds.
    if (!b || (!text.isEmpty() && b->chordBars[size_t(chord)].chord == text))
        return nullptr;
    std::vector<ChordBar> chords = b->chordBars;
    // An empty text removes the chord, also one whose text is already empty, which is why the
    // check above lets empty text through.
    if (text.isEmpty())
        chords.erase(chords.begin() + chord);
    else
        chords[size_t(chord)] = chords[size_t(chord)].copyWith({.chord = text});
    return rowEditWithChords(*b, std::move(chords));
}

std::optional<BarWithNewChord> barWithNewChord(const Song& song, int bar, double start, double length)
{
    const Bar* b = rowEditBar(song, bar);
    if (!b)
        return std::nullopt;
    std::vector<ChordBar> chords = b->chordBars;
    ChordBar added;
    added.startBeat = start;
    added.lengthBeats = length;
    chords.push_back(added);
    rowEditSortByStart(chords);
    int index = 0;
    // Runs to the end without a break, so the last match wins. The new chord was appended last and
    // the sort is stable, so among equal chords it is the last. Comparing doubles exactly works
    // because the values were copied unchanged.
    for (size_t i = 0; i < chords.size(); ++i)
        if (chords[i].chord.isEmpty() && chords[i].startBeat == start && chords[i].lengthBeats == length)
            index = int(i);
    return BarWithNewChord{rowEditWithChords(*b, std::move(chords)), index};
}

BarPtr barWithChordMoved(const Song& song, int bar, int chord, double start)
{
    const Bar* b = rowEditBarWithChord(song, bar, chord);
    if (!b)
        return nullptr;
    std::vector<ChordBar> chords = b->chordBars;
    chords[size_t(chord)] = chords[size_t(chord)].copyWith({.startBeat = start});
    // The chord may change places here, and its neighbours keep their starts and lengths even
    // where they now overlap.
    rowEditSortByStart(chords);
    return rowEditWithChords(*b, std::move(chords));
}

BarPtr barWithChordLength(const Song& song, int bar, int chord, double length)
{
    const Bar* b = rowEditBarWithChord(song, bar, chord);
    if (!b)
        return nullptr;
    // Later chords give way to the new end. If a chord at 0 grows to 3 beats, one from 1 to 2 is
    // dropped and one from 2 to 4 becomes 3 to 4. Shrinking leaves the later chords where they
    // are, with a gap. Which chords count as later is decided by index, so the list must be sorted
    // by start.
    const double end = b->chordBars[size_t(chord)].startBeat + length;
    std::vector<ChordBar> chords;
    for (size_t i = 0; i < b->chordBars.size(); ++i) {
        ChordBar x = b->chordBars[i];
        if (int(i) == chord) {
            x = x.copyWith({.lengthBeats = length});
        } else if (int(i) > chord) {
            const double xEnd = x.startBeat + x.lengthBeats;
            if (xEnd <= end + kChordEdgeSnap)
                continue;
            // A start within the snap width of the end counts as meeting it and is left as it is,
            // so no sliver is cut off.
            if (x.startBeat < end - kChordEdgeSnap)
                x = x.copyWith({.startBeat = end, .lengthBeats = xEnd - end});
        }
        chords.push_back(x);
    }
    return rowEditWithChords(*b, std::move(chords));
}

BarPtr barWithChordLeftEdge(const Song& song, int bar, int chord, double start, double length)
{
    const Bar* b = rowEditBarWithChord(song, bar, chord);
    if (!b)
        return nullptr;
    std::vector<ChordBar> chords;
    for (size_t i = 0; i < b->chordBars.size(); ++i) {
        ChordBar x = b->chordBars[i];
        if (int(i) == chord) {
            x = x.copyWith({.startBeat = start, .lengthBeats = length});
        } else if (int(i) < chord) {
            // Mirror of barWithChordLength, for earlier chords: with a new start of 1.5, one that
            // starts at 1.5 or later is dropped, and one from 0 to 2 is shortened to 1.5 beats.
            if (x.startBeat >= start - kChordEdgeSnap)
                continue;
            if (x.startBeat + x.lengthBeats > start + kChordEdgeSnap)
                x = x.copyWith({.lengthBeats = start - x.startBeat});
        }
        chords.push_back(x);
    }
    return rowEditWithChords(*b, std::move(chords));
}

void ChordRowEdits::setChordText(int bar, int chord, const QString& text)
{
    if (const BarPtr changed = barWithChordText(port_.song(), bar, chord, text))
        port_.updateBar(bar, changed);
}

void ChordRowEdits::moveChord(int bar, int chord, double start)
{
    if (const BarPtr changed = barWithChordMoved(port_.song(), bar, chord, start))
        port_.updateBar(bar, changed);
}

void ChordRowEdits::resizeChord(int bar, int chord, double length, double barLength)
{
    const Bar* b = rowEditBarWithChord(port_.song(), bar, chord);
    if (!b)
        return;
    // A length past the barline takes the cross-bar route: in a bar of 4 a chord on beat 3 stays
    // inside with length 1 and crosses with 1.5. The tolerance keeps rounding noise at the barline
    // inside the bar.
    if (length > barLength - b->chordBars[size_t(chord)].startBeat + kChordEdgeSnap) {
        port_.chordResizeCrossBar(bar, chord, length);
        return;
    }
    // Needs no null check, as barWithChordLength returns null only when the lookup above already
    // failed.
    port_.updateBar(bar, barWithChordLength(port_.song(), bar, chord, length));
}

void ChordRowEdits::resizeChordLeft(int bar, int chord, double start, double length)
{
    if (const BarPtr changed = barWithChordLeftEdge(port_.song(), bar, chord, start, length))
        port_.updateBar(bar, changed);
}

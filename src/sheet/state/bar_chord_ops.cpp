/*
 * Edits the chords of one bar without touching the bar itself: an operation copies the chord list,
 * changes the copy, and hand() passes a new bar to the page. During a resize drag, onResizeBegin()
 * stores the bar and both resize methods work from that snapshot until onResizeFinish(), so each
 * step of the drag starts from the original chords.
 */
#include "sheet/state/bar_chord_ops.h"

#include <algorithm>

namespace {

double endOf(const ChordBar& c)
{
    return c.startBeat + c.lengthBeats;
}

}  // namespace

// Without a callback the edit is dropped.
void BarChordOps::hand(const Bar& from, std::vector<ChordBar> chords)
{
    if (cb_.onUpdateBar)
        cb_.onUpdateBar(from.copyShared({.chordBars = std::move(chords)}));
}

void BarChordOps::addChord(double start, double length)
{
    if (!bar_)
        return;
    std::vector<ChordBar> chords = bar_->chordBars;
    chords.push_back(ChordBar{.startBeat = start, .lengthBeats = length});
    sortByStart(chords);
    hand(*bar_, std::move(chords));
}

void BarChordOps::updateChord(int chord, const QString& text)
{
    if (!bar_ || chord < 0 || size_t(chord) >= bar_->chordBars.size())
        return;
    std::vector<ChordBar> chords = bar_->chordBars;
    // Empty text removes the chord, and later chords move down one index.
    if (text.isEmpty())
        chords.erase(chords.begin() + chord);
    else
        chords[size_t(chord)].chord = text;
    hand(*bar_, std::move(chords));
}

// Only the start changes; neighbours are not trimmed. Sorting may give the chord another index, so
// the old one should not be reused.
void BarChordOps::moveChord(int chord, double newStart)
{
    if (!bar_ || chord < 0 || size_t(chord) >= bar_->chordBars.size())
        return;
    std::vector<ChordBar> chords = bar_->chordBars;
    chords[size_t(chord)].startBeat = newStart;
    sortByStart(chords);
    hand(*bar_, std::move(chords));
}

void BarChordOps::resizeChord(int chord, double newLength)
{
    // Working from the snapshot brings back chords an earlier step of the drag had swallowed once
    // the drag shortens again.
    const BarPtr from = base();
    if (!from || chord < 0 || size_t(chord) >= from->chordBars.size())
        return;
    const double s = from->chordBars[size_t(chord)].startBeat;
    // In a bar of 4 beats, a chord at 2 may grow to length 2; 2.5 goes to the page and the bar is
    // left unchanged here.
    if (newLength > barLength_ - s + kEpsilon) {
        if (cb_.onChordResizeCrossBar)
            cb_.onChordResizeCrossBar(chord, newLength);
        return;
    }
    const double e = s + newLength;
    std::vector<ChordBar> chords;
    for (size_t i = 0; i < from->chordBars.size(); ++i) {
        ChordBar c = from->chordBars[i];
        if (int(i) < chord) {
            chords.push_back(c);
        } else if (int(i) == chord) {
            c.lengthBeats = newLength;
            chords.push_back(c);
        } else if (endOf(c) <= e + kEpsilon) {
            // The resized chord now covers this one entirely, so it is dropped.
            continue;
        } else if (c.startBeat >= e - kEpsilon) {
            chords.push_back(c);
        } else {
            // The old end is read before the start moves: a chord from 2 to 4 whose neighbour now
            // ends at 3 becomes start 3, length 1.
            const double end = endOf(c);
            c.startBeat = e;
            c.lengthBeats = end - e;
            chords.push_back(c);
        }
    }
    hand(*from, std::move(chords));
}

void BarChordOps::resizeChordLeft(int chord, double newStart, double newLength)
{
    const BarPtr from = base();
    if (!from || chord < 0 || size_t(chord) >= from->chordBars.size())
        return;
    std::vector<ChordBar> chords;
    for (size_t i = 0; i < from->chordBars.size(); ++i) {
        ChordBar c = from->chordBars[i];
        if (int(i) < chord) {
            // Earlier chords give way: those starting at or after the new start vanish, and one
            // reaching into it is shortened. With chords at 0 and 2 of 2 beats each, a new start
            // of 1 cuts the first to length 1.
            if (c.startBeat >= newStart - kEpsilon)
                continue;
            if (endOf(c) > newStart + kEpsilon)
                c.lengthBeats = newStart - c.startBeat;
        } else if (int(i) == chord) {
            c.startBeat = newStart;
            c.lengthBeats = newLength;
        }
        chords.push_back(c);
    }
    hand(*from, std::move(chords));
}

void BarChordOps::onResizeBegin()
{
    resizeSnapshot_ = bar_;
    if (mounted_) {
        resizing_ = true;
        ++stateUpdates_;
    }
    if (cb_.onChordResizing)
        cb_.onChordResizing(true);
}

void BarChordOps::onResizeFinish()
{
    // From here on base() is the current bar again.
    resizeSnapshot_.reset();
    if (mounted_) {
        resizing_ = false;
        ++stateUpdates_;
    }
    if (cb_.onChordResizing)
        cb_.onChordResizing(false);
}

void BarChordOps::onChordEditingChanged(int chord, bool editing, int context)
{
    // Unlike the resize notices, this one does not reach the page while unmounted.
    if (!mounted_)
        return;
    if (editing) {
        // Reporting an editor that is already open counts no second update.
        if (openChordEditors_.insert(context).second)
            ++stateUpdates_;
    } else {
        openChordEditors_.erase(context);
        hoverSuppressed_ = true;
        ++stateUpdates_;
    }
    if (cb_.onChordEditingChanged)
        cb_.onChordEditingChanged(chord, editing);
}

void sortByStart(std::vector<ChordBar>& chords)
{
    std::stable_sort(chords.begin(), chords.end(),
                     [](const ChordBar& a, const ChordBar& b) { return a.startBeat < b.startBeat; });
}

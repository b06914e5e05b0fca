/*
 * Keeps the sheet's selection consistent as the user clicks, extends and edits. The shift
 * functions move stored bar indices through a BarShift when bars are inserted or removed, and
 * empty those whose bar is gone. OrderedChordSet pairs a set for lookup with a vector for the
 * order of adding, which decides the next primary chord. SheetSelection builds on both, and its
 * queries turn the selection into a bar, a list of bars or a snapshot.
 */
#include "sheet/state/sheet_selection.h"

#include "model/bar_timing.h"
#include "model/edits/bar_form_edits.h"

#include <algorithm>

namespace {


}  // namespace

void shiftBar(std::optional<int>& bar, const bar_form::BarShift& shift)
{
    if (bar)
        bar = shift.map(*bar);
}

void shiftMarker(std::optional<MarkerRef>& m, const bar_form::BarShift& shift)
{
    if (!m)
        return;
    if (m->barIdx < 0) {
        // A negative index is not mapped: inserting at 0 or removing bar 0 drops the marker, and
        // other shifts leave it as it was.
        if (shift.isInsertion() ? shift.insertAt() == 0 : shift.removed().contains(0))
            m.reset();
        return;
    }
    const std::optional<int> b = shift.map(m->barIdx);
    m = b ? std::optional<MarkerRef>(MarkerRef{*b, m->kind}) : std::nullopt;
}

void shiftNote(std::optional<NoteRef>& n, const bar_form::BarShift& shift)
{
    if (!n)
        return;
    const std::optional<int> b = shift.map(n->bar);
    n = b ? std::optional<NoteRef>(NoteRef{*b, n->noteIdx}) : std::nullopt;
}

bool OrderedChordSet::insert(ChordRef c)
{
    // The set decides first, so adding a chord again returns false and keeps its earlier place in
    // the order.
    if (!members_.insert(c).second)
        return false;
    order_.push_back(c);
    return true;
}

bool OrderedChordSet::erase(ChordRef c)
{
    if (members_.erase(c) == 0)
        return false;
    // The find cannot miss, since both containers hold the same chords; erasing end() would be
    // undefined.
    order_.erase(std::find(order_.begin(), order_.end(), c));
    return true;
}

void OrderedChordSet::clear()
{
    order_.clear();
    members_.clear();
}

SelectionState SheetSelection::snapshot() const
{
    return SelectionState(selectedChords.toSet(), selectedBars, primaryChord, balkenLeuchten);
}

bool SheetSelection::isOnly(ChordRef c) const
{
    return selectedChords.size() == 1 && selectedChords.contains(c) && selectedBars.empty() && primaryChord == c;
}

void SheetSelection::selectSingle(ChordRef c)
{
    selectedChords.clear();
    selectedChords.insert(c);
    primaryChord = c;
    selectedBars.clear();
}

void SheetSelection::toggle(ChordRef c)
{
    selectedBars.clear();
    if (selectedChords.erase(c)) {
        // With A, B and C added in turn, toggling off primary C makes B primary; toggling off the
        // last chord leaves none.
        if (primaryChord == c)
            primaryChord = selectedChords.lastAdded();
        return;
    }
    selectedChords.insert(c);
    primaryChord = c;
}

void SheetSelection::extendTo(const Song& song, int bar)
{
    if (!primaryChord)
        return;
    selectedChords.clear();
    selectedBars.clear();
    // The target may lie before the primary chord: from bar 5 to bar 2, bars 2 to 5 are taken in
    // ascending order.
    const int from = std::min(primaryChord->bar, bar);
    const int to = std::max(primaryChord->bar, bar);
    for (int b = from; b <= to; ++b) {
        if (!inSong(song, b))
            continue;
        const int count = static_cast<int>(song.bars[static_cast<size_t>(b)]->chordBars.size());
        for (int k = 0; k < count; ++k)
            selectedChords.insert(ChordRef{b, k});
    }
}

void SheetSelection::clearChordsAndBars()
{
    selectedChords.clear();
    selectedBars.clear();
    primaryChord.reset();
}

void SheetSelection::dropChordsPast(int bar, int count)
{
    selectedChords.retain([&](ChordRef c) { return c.bar != bar || c.chord < count; });
    // With bar 3 cut to two chords, a primary chord {3, 3} becomes {3, 1}.
    if (primaryChord && primaryChord->bar == bar && primaryChord->chord >= count) {
        if (count == 0)
            primaryChord.reset();
        else
            primaryChord = ChordRef{bar, count - 1};
    }
}

std::vector<int> SheetSelection::barsForMutation() const
{
    std::vector<int> out;
    std::set<int> seen;
    // Bars {4, 7} and chords added in bars 7 and 2 give 4, 7, 2.
    for (int b : selectedBars) {
        if (seen.insert(b).second)
            out.push_back(b);
    }
    for (const ChordRef& c : selectedChords.items()) {
        if (seen.insert(c.bar).second)
            out.push_back(c.bar);
    }
    return out;
}

std::optional<int> SheetSelection::aktuellerTaktIndex(const Song& song) const
{
    if (selectedNote && inSong(song, selectedNote->bar))
        return selectedNote->bar;
    std::optional<int> chordBar;
    if (primaryChord)
        chordBar = primaryChord->bar;
    else if (!selectedChords.empty())
        chordBar = selectedChords.toSet().begin()->bar;
    if (chordBar && inSong(song, *chordBar))
        return chordBar;
    if (selectedBars.empty())
        return currentBar && inSong(song, *currentBar) ? currentBar : std::nullopt;
    return *selectedBars.begin();
}

std::optional<std::pair<double, double>> loopRangeOf(const Song& song, const std::set<int>& bars)
{
    if (bars.empty())
        return std::nullopt;
    // Bars {2, 5} give the start of bar 2 to the start of bar 6.
    return std::make_pair(barStartBeat(song, *bars.begin()), barStartBeat(song, *bars.rbegin() + 1));
}

bool sameVolta(const VoltaPair& a, const VoltaPair& b)
{
    // Passing both end iterators makes groups of different length unequal instead of reading past
    // the shorter one.
    return std::equal(a.endings.begin(), a.endings.end(), b.endings.begin(), b.endings.end(),
                      [](const VoltaEnding& x, const VoltaEnding& y) {
                          return x.firstBar == y.firstBar && x.lastBar == y.lastBar && x.firstBar2 == y.firstBar2
                              && x.lastBar2 == y.lastBar2 && x.passes == y.passes;
                      });
}

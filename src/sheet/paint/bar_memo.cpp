/*
 * Collects what one bar's drawing depends on into a BarKey and decides when two such keys count as
 * equal. barKeyFor takes the bar's place and barlines from the layout, selections and tool modes
 * from the view state, and what the neighbouring bars contribute from a LineAssembly. The
 * LineAssembly works out display bars and chord continuations on first request and keeps them, so
 * it serves only as long as the layout, song and view it was made with stay unchanged. One
 * LineAssembly can serve the keys of many bars, which then share that work.
 */
#include "sheet/paint/bar_memo.h"
#include "sheet/engrave/sheet_common.h"

#include "model/bar_timing.h"
#include "sheet/layout/layout_passes.h"
#include "sheet/layout/sheet_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

bool gleicheVoicings(const std::vector<ChordVoicing>& p, const std::vector<ChordVoicing>& q)
{
    // The same vector on both sides is settled by its address, without walking the voicings.
    return &p == &q || p == q;
}

bool gleicheFortsetzung(const std::optional<ChordContinuation>& p, const std::optional<ChordContinuation>& q)
{
    // Two absent continuations are equal and an absent one never equals a present one; past this
    // point both can be dereferenced.
    if (!p || !q)
        return !p && !q;
    return p->chord == q->chord && p->beats == q->beats && p->fitsGap == q->fitsGap && p->sourceBar == q->sourceBar &&
           p->sourceChord == q->sourceChord && p->selected == q->selected && p->voicing == q->voicing;
}

// Felder compares itself member by member, but the members beside it are listed here by hand. A
// member added to BarKey outside Felder must be added here too, or a change in it would leave the
// old element in use.
bool operator==(const BarKey& a, const BarKey& b)
{
    return a.felder == b.felder && gleicheVoicings(a.voicings, b.voicings) && a.selectedChordIdx == b.selectedChordIdx &&
           gleicheFortsetzung(a.incomingContinuation, b.incomingContinuation);
}

LineAssembly::LineAssembly(const SheetLayout& layout, const SheetViewState& view, DisplayBarMemo& memo)
    : layout_(layout), view_(view), memo_(memo)
{
}

const BarPtr& LineAssembly::displayBar(int bar) const
{
    // The first request inserts an empty slot and fills it; later ones find it filled. The
    // returned reference survives further insertions, since an unordered_map does not move its
    // elements when it grows.
    const auto [it, made] = display_.try_emplace(bar);
    if (made)
        it->second = memo_.displayBar(layout_, bar);
    return it->second;
}

AutoChordNotesMode LineAssembly::autoChordNotesMode(int bar) const
{
    return effectiveChordNotesMode(layout_, bar);
}

std::optional<ChordContinuation> LineAssembly::incomingContinuation(int bar) const
{
    const BarGeometry* g = layout_.bar(bar);
    if (!g)
        return std::nullopt;
    // The line's vector is indexed by the bar's place in the line, not by its index in the song.
    return continuationsOf(g->line)[size_t(g->local)];
}

const std::vector<std::optional<ChordContinuation>>& LineAssembly::continuationsOf(int line) const
{
    // The whole line is worked out at once on the first request for one of its bars, selection and
    // voicing included.
    const auto [it, made] = continuations_.try_emplace(line);
    if (!made)
        return it->second;
    const LineGeometry& geometry = layout_.line(line);
    std::vector<double> lengths(size_t(geometry.barCount));
    for (int i = 0; i < geometry.barCount; ++i)
        lengths[size_t(i)] = layout_.bar(geometry.firstBar + i)->lengthBeats;
    // The layout hands over the chord reaching into the line.
    std::vector<std::optional<ChordContinuation>>& out = it->second;
    out = continuationsInLine(layout_.song(), geometry.firstBar, lengths, geometry.chordSourceBar,
                              geometry.chordSourceOverhang);
    for (std::optional<ChordContinuation>& c : out) {
        if (!c)
            continue;
        // A continuation looks selected when its source chord or that chord's whole bar is
        // selected. As this enters the key, selecting a chord also changes the keys of the later
        // bars it reaches into.
        c->selected = view_.selectedChords.count({c->sourceBar, c->sourceChord}) > 0 ||
                      view_.selectedBars.count(c->sourceBar) > 0;
        if (view_.voicings) {
            const std::vector<ChordVoicing>& voiced = view_.voicings->bar(c->sourceBar);
            // The table may list fewer chords than the bar has; the continuation's voicing is then
            // left as it was.
            if (size_t(c->sourceChord) < voiced.size())
                c->voicing = voiced[size_t(c->sourceChord)];
        }
    }
    return out;
}

double LineAssembly::trailingPreExtensionBeats(int bar) const
{
    // The leading :: is needed because the member's own name hides the free function inside the
    // class.
    return ::trailingPreExtensionBeats(layout_.song(), bar);
}

std::optional<ChordBar> LineAssembly::trailingPreExtensionChord(int bar) const
{
    const ChordBar* c = preExtendedFirstChord(layout_.song(), bar);
    const BarGeometry* here = layout_.bar(bar);
    // Steps over the whole slot: from bar 4 a slotSpan of 3 leads to bar 7, while 0 or 1 leads to
    // bar 5.
    const BarGeometry* next = here ? layout_.bar(bar + std::max(here->slotSpan, 1)) : nullptr;
    if (!c || !here || !next || here->line == next->line)
        return std::nullopt;
    return *c;
}

std::optional<ChordBar> LineAssembly::chartPreExtensionChord(int bar) const
{
    const ChordBar* c = preExtendedFirstChord(layout_.song(), bar);
    return c ? std::optional(*c) : std::nullopt;
}

std::optional<Note> LineAssembly::nextLineFirstNote(int line) const
{
    if (line + 1 >= layout_.lineCount())
        return std::nullopt;
    const int first = layout_.line(line + 1).firstBar;
    if (first < 0 || first >= layout_.barCount())
        return std::nullopt;
    const auto& notes = displayBar(first)->notes;
    const Note* best = nullptr;
    // Scans all notes instead of relying on their order; of several with the same startBeat the
    // first in the list wins.
    for (const Note& n : notes)
        if (!best || n.startBeat < best->startBeat)
            best = &n;
    return best ? std::optional(*best) : std::nullopt;
}

std::vector<ChordVoicing> LineAssembly::voicings(int bar) const
{
    if (view_.voicings && bar >= 0 && bar < view_.voicings->size())
        return view_.voicings->bar(bar);
    return {};
}

// The line and local index must name a bar the layout holds, as its geometry is dereferenced
// unchecked. Cursor, note selection, flash and triplet state are copied only into the bar they
// belong to, so moving them leaves the other bars' keys equal. printedNamesEnd keeps its empty
// default here.
BarKey barKeyFor(const SheetLayout& layout, const LineAssembly& assembly, const SheetViewState& view, int lineIndex,
                 int local, const BarPtr& shown)
{
    const LineGeometry& line = layout.line(lineIndex);
    const int g = line.firstBar + local;
    const BarGeometry& geo = *layout.bar(g);
    BarKey key;
    BarKey::Felder& f = key.felder;
    f.bar = shown;
    f.barLength = geo.lengthBeats;
    f.beatUnit = geo.beatUnit;
    f.timeSig = geo.timeSig;
    f.hidden = geo.hidden;
    if (geo.slotSpan >= 2)
        f.multiRestCount = geo.slotSpan;
    f.previousHidden = geo.previousHidden;
    f.barIndex = g;
    f.isLastInLine = geo.lastInLine;
    f.isFirstInLine = geo.firstInLine;
    f.followsPrintHeader = geo.followsPrintHeader;
    f.lineHasModeB = line.hasModeB;
    f.autoChordNotesMode = assembly.autoChordNotesMode(g);
    f.leadingBarline = geo.leadingBarline;
    f.endBarline = geo.endBarline;
    f.endRepeatCount = geo.endRepeatCount;
    // A multi-bar rest's slot ends with its last bar's barline.
    const int end = g + std::max(geo.slotSpan, 1) - 1;
    // With g = 10 and a slotSpan of 4, end is 13; for a single bar it is g itself.
    f.storedEndBarline = layout.song().bars[static_cast<size_t>(end)]->endBarline;
    f.nextHasSectionLabel = geo.nextHasSectionLabel;
    f.labelAtLineStart = geo.labelAtLineStart;
    f.displayNumber = geo.displayNumber;
    f.selected = view.selectedBars.count(g) > 0;
    f.endBarlineSelected = view.selectedBarline == end || view.selectedRepeatBarlines.count(end) > 0;
    // A barline is selected by the index of the bar it ends, so the sign at this bar's left edge
    // goes by g - 1. It counts only where the leading barline has a repeat start side.
    f.leadingRepeatSelected = (view.selectedBarline == g - 1 || view.selectedRepeatBarlines.count(g - 1) > 0) &&
                              isRepeatStartSide(geo.leadingBarline);
    f.selectedMarker = view.selectedMarker;
    if (view.selectedNote && view.selectedNote->bar == g) {
        f.selectedNoteIdx = view.selectedNote->noteIdx;
        f.selectedNoteMoved = view.selectedNoteMoved;
    }
    if (view.compassCursor && view.compassCursor->bar == g) {
        f.cursorBeat = view.compassCursor->beat;
        f.cursorStep = view.compassCursor->step;
        f.cursorAccidental = view.compassCursorAccidental;
        f.cursorNoteValue = layout.settings().activeNoteValue;
        f.cursorTupletRatio = layout.settings().activeTupletRatio;
    }
    // The set is ordered by bar, then chord, so the search lands on the bar's first entry: with
    // (2,5), (3,1) and (3,4), bar 3 gets chord 1.
    if (const auto it = view.editingChords.lower_bound({g, std::numeric_limits<int>::min()});
        it != view.editingChords.end() && it->first == g)
        f.editingChordIdx = it->second;
    f.noteEditMode = view.noteEditMode;
    f.compassCursorShown = view.compassCursorShown;
    if (view.noteNameFlash && view.noteNameFlash->bar == g)
        f.noteNameFlash = view.noteNameFlash;
    if (view.tupletBuildup && view.tupletBuildup->barIdx == g)
        f.tupletBuildup = view.tupletBuildup;
    // Inside the line the next bar's first listed note is taken, and none if that bar is empty;
    // the line's last bar looks into the next line.
    if (local + 1 < line.barCount) {
        const auto& notes = assembly.displayBar(g + 1)->notes;
        if (!notes.empty())
            f.nextFirstNote = notes.front();
    } else {
        f.nextFirstNote = assembly.nextLineFirstNote(lineIndex);
    }
    f.tiedIn = noteTiedIntoBar(layout, g);
    f.cutMode = view.cutMode;
    f.trailingPreExtensionBeats = assembly.trailingPreExtensionBeats(g);
    f.trailingPreExtensionChord = assembly.trailingPreExtensionChord(g);
    f.chartPreExtensionChord = assembly.chartPreExtensionChord(g);
    // Asking about g - 1 yields this bar's own first chord if it sounds early. The position
    // depends on the bar before, hence that bar's incoming continuation is passed along.
    if (!geo.chartBar && geo.staffShown() && !f.isFirstInLine && preExtendedFirstChord(layout.song(), g - 1))
        f.preExtensionHeadAt = layout_pass::preExtensionHeadAt(layout, geo, assembly.incomingContinuation(g - 1));
    f.resizePreview = view.resizePreview;
    f.clipboardFilled = view.clipboardFilled;
    f.acceptsManualNotes = !view.chordNotesMode;
    f.noteTapEnabled = view.noteEditMode;
    // The chords' automatic notes stand only on the staff of a bar without notes of its own: voicing
    // the chords of any other bar (all of them up to the end of their block after a chord edit)
    // bought nothing but time.
    if (!geo.chartBar && geo.staffShown() && shown->notes.empty())
        key.voicings = assembly.voicings(g);
    // Walks the bar's whole run in the ordered set and keeps only the chord indices.
    for (auto it = view.selectedChords.lower_bound({g, std::numeric_limits<int>::min()});
         it != view.selectedChords.end() && it->first == g; ++it)
        key.selectedChordIdx.insert(it->second);
    key.incomingContinuation = assembly.incomingContinuation(g);
    return key;
}

#include "sheet/paint/bar_memo.h"
#include "sheet/engrave/sheet_common.h"

#include "model/bar_timing.h"
#include "sheet/layout/sheet_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {


// The next bar's first chord when it starts at beat 0 and sounds early.
const ChordBar* preExtendedFirstChord(const Song& song, int bar)
{
    const int next = bar + 1;
    if (bar < 0 || next >= int(song.bars.size()))
        return nullptr;
    const auto& chords = song.bars[size_t(next)]->chordBars;
    if (chords.empty())
        return nullptr;
    const ChordBar& c = chords.front();
    if (!(std::isfinite(c.preExtension) && c.preExtension > 0.0) || !(std::abs(c.startBeat) <= kEps))
        return nullptr;
    return &c;
}

}  // namespace

bool gleicheVoicings(const std::vector<ChordVoicing>& p, const std::vector<ChordVoicing>& q)
{
    return &p == &q || p == q;
}

bool gleicheFortsetzung(const std::optional<ChordContinuation>& p, const std::optional<ChordContinuation>& q)
{
    if (!p || !q)
        return !p && !q;
    return p->chord == q->chord && p->beats == q->beats && p->fitsGap == q->fitsGap && p->sourceBar == q->sourceBar &&
           p->sourceChord == q->sourceChord && p->selected == q->selected && p->voicing == q->voicing;
}

bool operator==(const BarKey& a, const BarKey& b)
{
    return a.felder == b.felder && gleicheVoicings(a.voicings, b.voicings) && a.selectedChordIdx == b.selectedChordIdx &&
           gleicheFortsetzung(a.incomingContinuation, b.incomingContinuation);
}

LineAssembly::LineAssembly(const SheetLayout& layout, const SheetViewState& view, DisplayBarMemo& memo)
    : layout_(layout), view_(view)
{
    const Song& song = layout.song();
    const int n = int(song.bars.size());
    display_.reserve(size_t(n));
    continuation_.resize(size_t(n));
    modes_.reserve(size_t(n));

    // One walk: the start beat of every bar and the last chord-bearing bar before it.
    double start = 0.0;
    int source = -1;
    double sourceStart = 0.0;
    for (int b = 0; b < n; ++b) {
        display_.push_back(memo.displayBar(layout, b));
        modes_.push_back(effectiveChordNotesMode(layout, b));

        const Bar& bar = *song.bars[size_t(b)];
        const double length = layout.bar(b)->lengthBeats;
        if (b > 0 && source >= 0) {
            double gap = length;
            if (!bar.chordBars.empty()) {
                gap = bar.chordBars.front().startBeat;
                for (const ChordBar& c : bar.chordBars)
                    gap = std::min(gap, c.startBeat);
            }
            const auto& chords = song.bars[size_t(source)]->chordBars;
            const int k = int(chords.size()) - 1;
            const ChordBar& last = chords[size_t(k)];
            const double overhang = sourceStart + last.startBeat + last.lengthBeats - start;
            // A value that is no number from a damaged file reaches no further bar.
            if (std::isfinite(gap) && gap > kEps && std::isfinite(overhang) && overhang > kEps) {
                ChordContinuation c;
                c.chord = last;
                c.fitsGap = overhang <= gap + kEps;
                c.selected = view.selectedChords.count({source, k}) > 0 || view.selectedBars.count(source) > 0;
                c.beats = std::min(gap, overhang);
                c.sourceBar = source;
                c.sourceChord = k;
                if (view.voicings && size_t(source) < view.voicings->size() &&
                    size_t(k) < (*view.voicings)[size_t(source)].size())
                    c.voicing = (*view.voicings)[size_t(source)][size_t(k)];
                continuation_[size_t(b)] = std::move(c);
            }
        }
        if (!bar.chordBars.empty()) {
            source = b;
            sourceStart = start;
        }
        start += length;
    }
}

double LineAssembly::trailingPreExtensionBeats(int bar) const
{
    const ChordBar* c = preExtendedFirstChord(layout_.song(), bar);
    return c ? 4.0 * std::min(c->preExtension, 1.0) : 0.0;
}

std::optional<ChordBar> LineAssembly::trailingPreExtensionChord(int bar) const
{
    const ChordBar* c = preExtendedFirstChord(layout_.song(), bar);
    const BarGeometry* here = layout_.bar(bar);
    const BarGeometry* next = layout_.bar(bar + 1);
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
    const int first = layout_.line(line + 1).firstBar;
    if (line + 1 >= layout_.lineCount() || first < 0 || first >= int(display_.size()))
        return std::nullopt;
    const auto& notes = display_[size_t(first)]->notes;
    const Note* best = nullptr;
    for (const Note& n : notes)
        if (!best || n.startBeat < best->startBeat)
            best = &n;
    return best ? std::optional(*best) : std::nullopt;
}

std::vector<ChordVoicing> LineAssembly::voicings(int bar) const
{
    if (view_.voicings && bar >= 0 && size_t(bar) < view_.voicings->size())
        return (*view_.voicings)[size_t(bar)];
    return {};
}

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
    f.nextHasSectionLabel = geo.nextHasSectionLabel;
    f.labelAtLineStart = geo.labelAtLineStart;
    f.displayNumber = geo.displayNumber;
    f.selected = view.selectedBars.count(g) > 0;
    f.endBarlineSelected = view.selectedBarline == g || view.selectedRepeatBarlines.count(g) > 0;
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
    }
    f.noteEditMode = view.noteEditMode;
    f.compassCursorShown = view.compassCursorShown;
    if (view.noteNameFlash && view.noteNameFlash->bar == g)
        f.noteNameFlash = view.noteNameFlash;
    if (view.tupletBuildup && view.tupletBuildup->barIdx == g)
        f.tupletBuildup = view.tupletBuildup;
    if (local + 1 < line.barCount) {
        const auto& notes = assembly.displayBar(g + 1)->notes;
        if (!notes.empty())
            f.nextFirstNote = notes.front();
    } else {
        f.nextFirstNote = assembly.nextLineFirstNote(lineIndex);
    }
    f.cutMode = view.cutMode;
    f.trailingPreExtensionBeats = assembly.trailingPreExtensionBeats(g);
    f.trailingPreExtensionChord = assembly.trailingPreExtensionChord(g);
    f.chartPreExtensionChord = assembly.chartPreExtensionChord(g);
    f.resizePreview = view.resizePreview;
    f.clipboardFilled = view.clipboardFilled;
    f.acceptsManualNotes = !view.chordNotesMode;
    f.noteTapEnabled = view.noteEditMode;
    key.voicings = assembly.voicings(g);
    for (auto it = view.selectedChords.lower_bound({g, std::numeric_limits<int>::min()});
         it != view.selectedChords.end() && it->first == g; ++it)
        key.selectedChordIdx.insert(it->second);
    key.incomingContinuation = assembly.incomingContinuation(g);
    return key;
}

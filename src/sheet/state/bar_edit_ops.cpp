/*
 * Carries out edits on whole bars of the open song: insert, delete, clear, hide, copy, cut, paste
 * and mode changes, and builds and runs the bar menu. Requests arrive as intents from a bus, as
 * chord actions, as clipboard keys or as menu rows, and end in a few shared operations that work
 * on the page's song and selection. An edit pushes the undo state, builds a changed copy of the
 * song and hands it to the page, so checks that can refuse it mostly stand before the push.
 * Inserting and deleting renumber bars, so they go through commitStructural, which moves the
 * selection in the same state update. Bar indices count from 0, and insert positions name the bar
 * to insert after, with -1 for the front.
 */
#include "sheet/state/bar_edit_ops.h"

#include "i18n/qv_strings.h"
#include "model/bar_timing.h"
#include "model/edits/song_normalize.h"
#include "model/linked_texts.h"
#include "model/song_lines.h"
#include "shell/bar_mutation_bus.h"
#include "settings/app_settings_controller.h"
#include "shell/noten_ablage.h"
#include "sheet/state/sheet_ports.h"

#include <algorithm>

namespace {



// Both ends belong to the range: 3 and 5 give {3, 4, 5}. A last below first gives an empty set.
// The values come in ascending order, so the hint at the end spares the search for a place.
std::set<int> rangeSet(int first, int last)
{
    std::set<int> out;
    for (int i = first; i <= last; ++i)
        out.insert(out.end(), i);
    return out;
}

// Lets remapAfter find out whether the selected text is still in the song after bars have gone.
bool hasTextWithId(const Song& song, const QString& id)
{
    return std::any_of(song.freeTexts.begin(), song.freeTexts.end(),
                       [&](const FreeTextAnnotation& t) { return t.id == id; });
}

}  // namespace

// Reads into 64 bits and compares with max before narrowing, so with max 99 a text of "5000000000"
// gives 99 rather than a wrapped int. Digits too long even for 64 bits fail to parse and give 1,
// as do "0" and negative numbers.
int parseMenuCount(const QString& text, int max)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok || v < 1)
        return 1;
    return v > max ? max : static_cast<int>(v);
}

// ---------------------------------------------------------------- intents

void BarEditOps::onBarMutationBusChanged()
{
    if (page_.disposed() || !page_.barMutationBus())
        return;
    // take() may hand back nothing, since a change of the bus does not have to mean that an intent
    // is waiting. In that case the focus stays where it is.
    const std::optional<BarMutationIntent> intent = page_.barMutationBus()->take();
    if (!intent)
        return;
    runIntent(*intent);
    page_.reclaimSheetFocus();
}

// The switch has no default, which lets the compiler warn when a new intent is added to the enum
// without a case here. The first five are carried out in this class, the rest go to the
// otherIntents callback.
void BarEditOps::runIntent(BarMutationIntent intent)
{
    switch (intent) {
    case BarMutationIntent::insertBarBefore: insertBarBeforeSelection(); return;
    case BarMutationIntent::insertBarAfter: insertBarAfterSelection(); return;
    case BarMutationIntent::deleteSelectedBars: deleteSelectedBars(); return;
    case BarMutationIntent::toggleBarHidden: toggleSelectedBarsHidden(); return;
    case BarMutationIntent::insertLineAtEnd: insertLinesAtEnd(1); return;
    case BarMutationIntent::doubleBarline:
    case BarMutationIntent::finalDouble:
    case BarMutationIntent::repeatStart:
    case BarMutationIntent::repeatEnd:
    case BarMutationIntent::repeatBoth:
    case BarMutationIntent::dc:
    case BarMutationIntent::dcAlFine:
    case BarMutationIntent::dcAlCoda:
    case BarMutationIntent::ds:
    case BarMutationIntent::dsAlFine:
    case BarMutationIntent::dsAlCoda:
    case BarMutationIntent::segno:
    case BarMutationIntent::coda:
    case BarMutationIntent::fine:
    case BarMutationIntent::noChord:
    case BarMutationIntent::startTaktZurueck:
    case BarMutationIntent::startTaktVor:
    case BarMutationIntent::openHarmonyAnalysis:
    case BarMutationIntent::openSongHeader:
    case BarMutationIntent::openArrangementCheck:
        // The callback is set from outside and may be empty; calling an empty std::function
        // throws.
        if (otherIntents)
            otherIntents(intent);
        return;
    }
    // A value no sender knows (a newer tab, a damaged request): nothing opens and nothing changes.
}

// Widens a selection that touches a multi-bar rest to all bars of that rest. Without it an insert
// could land inside a rest, and a delete could take away a part of it.
std::set<int> BarEditOps::shownBars(const std::set<int>& bars) const
{
    return withWholeMultiRests(page_.song(), bars);
}

void BarEditOps::insertBarBeforeSelection()
{
    const std::vector<int> bars = page_.sel().barsForMutation();
    if (bars.empty()) {
        page_.showSelectionRequiredHint();
        return;
    }
    // The set is ordered, so its first element is the leftmost bar. With bars 4 and 5 selected the
    // call passes 3, and the new bar becomes bar 4. With bar 0 selected it passes -1, the front of
    // the song.
    insertBarsAt(*shownBars({bars.begin(), bars.end()}).begin() - 1, 1);
}

void BarEditOps::insertBarAfterSelection()
{
    const std::vector<int> bars = page_.sel().barsForMutation();
    if (bars.empty()) {
        page_.showSelectionRequiredHint();
        return;
    }
    // The rightmost bar after widening counts: if the selected bar lies in a rest over bars 4 to
    // 7, the new bar goes in after 7.
    insertBarsAt(*shownBars({bars.begin(), bars.end()}).rbegin(), 1);
}

void BarEditOps::deleteSelectedBars()
{
    const std::vector<int> bars = page_.sel().barsForMutation();
    if (bars.empty()) {
        page_.showSelectionRequiredHint();
        return;
    }
    deleteBars(shownBars({bars.begin(), bars.end()}));
}

// A selection may hold indices the song does not have; callers that index song.bars directly need
// them filtered out first.
std::set<int> BarEditOps::selectedBarsInSong() const
{
    std::set<int> out;
    for (int b : page_.sel().selectedBars) {
        if (inSong(page_.song(), b))
            out.insert(b);
    }
    return out;
}

void BarEditOps::toggleSelectedBarsHidden()
{
    const std::set<int> bars = selectedBarsInSong();
    if (bars.empty())
        return;
    // A mixed selection is hidden as a whole; only when all the bars are hidden already does the
    // toggle show them. With bar 2 hidden and bar 3 visible, the first call asks to hide both, the
    // next one shows both, provided bar 3 may be hidden.
    const bool allHidden = std::all_of(bars.begin(), bars.end(),
                                       [&](int b) { return page_.song().bars[static_cast<size_t>(b)]->hidden; });
    setBarsHidden(bars, !allHidden);
}

// Works on the selected bars just as they are, without widening to whole multi-bar rests. Copying
// from the set gives the ascending order that clearBars relies on.
void BarEditOps::handleBarAction(ChordAction action)
{
    const std::vector<int> bars(page_.sel().selectedBars.begin(), page_.sel().selectedBars.end());
    if (bars.empty())
        return;
    switch (action) {
    case ChordAction::cut:
        // Copying has to come first, because clearing replaces the bars in the song with emptied
        // ones. The bars themselves stay in place here, whereas clipCut removes them.
        copyBarsToClipboard(bars);
        clearBars(bars);
        return;
    case ChordAction::copy: copyBarsToClipboard(bars); return;
    case ChordAction::paste: pasteBarsOverwrite(); return;
    case ChordAction::delete_: clearBars(bars); return;
    case ChordAction::hideAndMakeTextblock:
        if (hideAndMakeTextblocks)
            hideAndMakeTextblocks(chordRefsForBars(bars));
        return;
    case ChordAction::toggleOwnNotes: return;
    case ChordAction::clearManualNotes: clearManualNotesForBars(bars); return;
    // Any other action goes on to applyModeAction, which does nothing for those it has no values
    // for.
    default: applyModeAction(bars, action); return;
    }
}

// Translates the action into one set of bar values and writes it to the given bars in a single
// commit. An action without values returns before pushUndo, so it leaves no empty undo step
// behind.
void BarEditOps::applyModeAction(const std::vector<int>& bars, ChordAction action)
{
    struct Values {
        BarModus modus;
        BarShowNotation notation;
        BarSlashes slashes;
        std::optional<AutoChordNotesMode> chordNotes;
    };
    std::optional<Values> v;
    switch (action) {
    case ChordAction::setModeAWithNotes:
        v = Values{BarModus::modeA, BarShowNotation::on, BarSlashes::off, std::nullopt};
        break;
    case ChordAction::setModeAWithoutNotes:
        v = Values{BarModus::modeA, BarShowNotation::off, BarSlashes::off, std::nullopt};
        break;
    case ChordAction::setModeBWithNotes:
        v = Values{BarModus::modeB, BarShowNotation::on, BarSlashes::off, std::nullopt};
        break;
    case ChordAction::setModeBWithoutNotes:
        v = Values{BarModus::modeB, BarShowNotation::off, BarSlashes::off, std::nullopt};
        break;
    case ChordAction::setModeBWithTriad:
        v = Values{BarModus::modeB, BarShowNotation::on, BarSlashes::off, AutoChordNotesMode::triad};
        break;
    case ChordAction::setModeBWithSlashes:
        v = Values{BarModus::modeB, BarShowNotation::off, BarSlashes::on, std::nullopt};
        break;
    case ChordAction::resetModeToGlobal:
        v = Values{BarModus::inheritFromGlobal, BarShowNotation::inheritFromGlobal, BarSlashes::inheritFromGlobal,
                   std::nullopt};
        break;
    default: break;
    }
    if (bars.empty() || !v)
        return;
    page_.pushUndo();
    Song next = page_.song();
    for (int b : bars) {
        if (!inSong(next, b))
            continue;
        Bar::Patch patch{.modus = v->modus, .showNotation = v->notation, .slashes = v->slashes};
        // Modes without a chord-note setting of their own clear the bar's setting explicitly.
        // Otherwise a bar set to triads earlier would keep them after switching to, say, mode A.
        if (v->chordNotes)
            patch.autoChordNotesMode = v->chordNotes;
        else
            patch.clearAutoChordNotesMode = true;
        next.bars.set(static_cast<size_t>(b), next.bars[static_cast<size_t>(b)]->copyShared(patch));
    }
    page_.commitSong(std::move(next));
}

// Lists the chords bar by bar in the order given, and by index within a bar. A bar with two chords
// at index 5 gives {5, 0} and {5, 1}; a bar without chords adds nothing.
std::vector<ChordRef> BarEditOps::chordRefsForBars(const std::vector<int>& bars) const
{
    std::vector<ChordRef> out;
    for (int b : bars) {
        if (!inSong(page_.song(), b))
            continue;
        const int n = static_cast<int>(page_.song().bars[static_cast<size_t>(b)]->chordBars.size());
        for (int k = 0; k < n; ++k)
            out.push_back(ChordRef{b, k});
    }
    return out;
}

// ---------------------------------------------------------------- inserting and deleting

void BarEditOps::commitStructural(Song next, const bar_form::BarShift& shift)
{
    // The song is set before the selection is remapped, because remapAfter looks up free texts in
    // the new song. Both happen in one state update, so no redraw sees old indices against new
    // bars. The caller has to push the undo state beforehand.
    page_.setState([&] {
        page_.setSong(std::make_shared<const Song>(song_normalize::normalizeSong(std::move(next))));
        remapAfter(shift);
    });
    page_.publishSelection();
}

void BarEditOps::insertBarsAt(int afterBar, int count)
{
    if (count <= 0)
        return;
    // The position is worked out from the old bar count, before the commit. In a song of 8 bars,
    // afterBar 3 gives 4, -1 gives 0, and anything past the end gives 8. The shift built from it
    // tells the selection which bars move up by count.
    const int p = std::clamp(afterBar + 1, 0, barCount(page_.song()));
    page_.pushUndo();
    commitStructural(bar_form::insertBars(page_.song(), afterBar, count), bar_form::BarShift::insertion(p, count));
}

// Appends count full lines of barsPerLine bars. Where the song has manual line breaks, a second
// commit adds the breaks that make the new bars stand as lines of their own. The undo state pushed
// in insertBarsAt comes before both commits, so no second push is made here.
void BarEditOps::insertLinesAtEnd(int count)
{
    const int perLine = page_.song().barsPerLine;
    if (count <= 0 || perLine <= 0)
        return;
    const int added = count * perLine;
    if (page_.song().bars.empty()) {
        // Nothing to carry over from a last bar: the lines are plain empty bars.
        insertBarsAt(-1, added);
        // In a song that had no bars there is no earlier line to continue from, so the breaks are
        // laid out from the very start, with -1 as the bar before the first.
        if (page_.song().manualLineBreaks) {
            std::vector<BarPtr> bars = page_.song().bars.toVector();
            bar_form::reflowBelow(bars, -1, perLine);
            Song next = page_.song();
            next.bars.assign(bars);
            page_.commitSong(std::move(next));
        }
        return;
    }
    const int last = barCount(page_.song()) - 1;
    // The closing barline goes to the new end with the bars themselves.
    insertBarsAt(last, added);

    std::vector<BarPtr> bars = page_.song().bars.toVector();
    const int newLast = static_cast<int>(bars.size()) - 1;
    bool changed = false;
    if (page_.song().manualLineBreaks) {
        // The first break goes on the old last bar, the others on the last bar of each new line
        // but the final one. With 8 bars, 4 per line and 2 lines added, last is 7 and the breaks
        // go on bars 7 and 11; bar 15 ends the song and gets none.
        for (int i = 0; i < count; ++i) {
            const int b = last + i * perLine;
            if (b < newLast && !bars[static_cast<size_t>(b)]->breakAfter) {
                bars[static_cast<size_t>(b)] = bars[static_cast<size_t>(b)]->copyShared({.breakAfter = true});
                changed = true;
            }
        }
    }
    if (changed) {
        Song next = page_.song();
        next.bars.assign(bars);
        page_.commitSong(std::move(next));
    }
}

// Inserts as many bars as a line holds. With manual line breaks the last new bar also needs a
// break, or the bars that follow would run on in the same line.
void BarEditOps::insertBlankLineAt(int afterBar)
{
    const int perLine = page_.song().barsPerLine;
    if (perLine <= 0)
        return;
    insertBarsAt(afterBar, perLine);
    if (!page_.song().manualLineBreaks)
        return;
    // This runs after the insertion, so the bar count already includes the new line. With afterBar
    // 3 and 4 bars per line the new bars are 4 to 7, and lastNew is 4 + 4 - 1 = 7.
    const int lastNew = std::clamp(afterBar + 1, 0, barCount(page_.song())) + perLine - 1;
    // No further commit is needed when the new line ends the song or its last bar already carries
    // a break.
    if (!inSong(page_.song(), lastNew) || lastNew == barCount(page_.song()) - 1
        || page_.song().bars[static_cast<size_t>(lastNew)]->breakAfter)
        return;
    Song next = page_.song();
    next.bars.set(static_cast<size_t>(lastNew), next.bars[static_cast<size_t>(lastNew)]->copyShared({.breakAfter = true}));
    page_.commitSong(std::move(next));
}

void BarEditOps::insertLineBeforeBar(int bar)
{
    const Song& song = page_.song();
    // The new line goes before the whole line that holds the bar, not before the bar itself. If
    // that line starts at bar 8, the call passes 7.
    insertBlankLineAt(firstBarOfLine(song, lineOfBar(song, bar)) - 1);
}

void BarEditOps::insertLineAfterBar(int bar)
{
    const Song& song = page_.song();
    const int line = lineOfBar(song, bar);
    // Uses the line's real length, which can differ from barsPerLine. A line starting at bar 8
    // with 3 bars ends at 8 + 3 - 1 = 10, and the new line follows bar 10.
    insertBlankLineAt(firstBarOfLine(song, line) + barsInLine(song, line) - 1);
}

// Both ends are included, and a range reaching outside the song is refused rather than cut to fit.
// So is one that covers the whole song: with 8 bars, 0 to 7 is 8 bars and returns, while 0 to 6
// leaves one.
void BarEditOps::deleteBarRange(int first, int last)
{
    const int n = barCount(page_.song());
    if (first < 0 || last >= n || last < first || last - first + 1 >= n)
        return;
    deleteBars(rangeSet(first, last));
}

void BarEditOps::deleteBars(const std::set<int>& bars)
{
    // An empty result means the deletion is refused. It is checked before the undo push, so a
    // refusal leaves neither an undo step nor a changed selection.
    std::optional<Song> next = bar_form::deleteBars(page_.song(), bars);
    if (!next)
        return;
    // The shift may name only bars that were really there. They are gathered against the old song,
    // since after the commit the same indices stand for other bars.
    std::set<int> removed;
    for (int b : bars) {
        if (inSong(page_.song(), b))
            removed.insert(b);
    }
    page_.pushUndo();
    commitStructural(std::move(*next), bar_form::BarShift::deletion(std::move(removed)));
    if (!page_.disposed() && page_.focusNode().request)
        page_.focusNode().request();
}

// Expects the page to hold the new song already and to be inside a state update, as
// commitStructural arranges. A deleted bar maps to nothing, and whatever pointed at it is dropped.
void BarEditOps::remapAfter(const bar_form::BarShift& shift)
{
    SheetSelection& sel = page_.sel();
    // Only the bar index moves; the chord's index within its bar stays the same.
    const auto mapRef = [&](ChordRef c) -> std::optional<ChordRef> {
        const std::optional<int> b = shift.map(c.bar);
        return b ? std::optional<ChordRef>(ChordRef{*b, c.chord}) : std::nullopt;
    };

    OrderedChordSet chords;
    for (const ChordRef& c : sel.selectedChords.items()) {
        if (const std::optional<ChordRef> m = mapRef(c))
            chords.insert(*m);
    }
    sel.selectedChords = std::move(chords);
    // The primary chord is mapped on its own. If its bar has gone there is no primary chord, even
    // when other chords stay selected.
    if (sel.primaryChord)
        sel.primaryChord = mapRef(*sel.primaryChord);

    std::set<int> bars;
    for (int b : sel.selectedBars) {
        if (const std::optional<int> m = shift.map(b))
            bars.insert(*m);
    }
    sel.selectedBars = std::move(bars);
    std::set<int> repeats;
    for (int b : sel.selectedRepeatBarlines) {
        if (const std::optional<int> m = shift.map(b))
            repeats.insert(*m);
    }
    sel.selectedRepeatBarlines = std::move(repeats);
    shiftBar(sel.currentBar, shift);
    shiftBar(sel.selectedBarline, shift);
    shiftBar(sel.selectedSection, shift);
    shiftMarker(sel.selectedMarker, shift);
    shiftMarker(sel.lastPlacedMarker, shift);
    shiftNote(sel.selectedNote, shift);

    if (sel.selectedVolta) {
        // An insertion is one block and shifts the pair once, while a deletion may consist of
        // several separate runs of bars.
        if (shift.isInsertion()) {
            sel.selectedVolta = bar_form::shiftVoltaForInsert(*sel.selectedVolta, shift.insertAt(), shift.insertCount());
        } else {
            std::optional<VoltaPair> pair = sel.selectedVolta;
            // Walks the removed bars from the highest down and joins neighbours into runs. For {2,
            // 3, 6} it handles 6 to 6 first, then 2 to 3. Going downwards keeps the lower indices
            // valid, as taking out bar 6 does not renumber bars 2 and 3. The loop ends early once
            // the pair itself has been dropped.
            for (auto it = shift.removed().rbegin(); pair && it != shift.removed().rend();) {
                const int last = *it;
                int first = last;
                ++it;
                while (it != shift.removed().rend() && *it == first - 1)
                    first = *it++;
                pair = bar_form::shiftVoltaForDelete(*pair, first, last);
            }
            sel.selectedVolta = pair;
        }
    }

    // Texts are held by id, not by bar index, so there is nothing to shift; the selection only has
    // to go if the text is no longer in the new song.
    if (sel.selectedFreeTextId && !hasTextWithId(page_.song(), *sel.selectedFreeTextId))
        sel.selectedFreeTextId.reset();
    page_.barsShifted(shift);
}

// ---------------------------------------------------------------- clearing, hiding, clipboard

void BarEditOps::clearBars(const std::vector<int>& sortedBars)
{
    if (sortedBars.empty())
        return;
    page_.pushUndo();
    const Song& song = page_.song();
    const int lo = sortedBars.front();
    const int hi = sortedBars.back();
    std::optional<ChordRef> chosen;
    // The first chord after the cleared bars is preferred. After clearing bars 2 and 3 this is {4,
    // 0} if bar 4 has chords, otherwise the first chord of the next bar that has some.
    for (int b = hi + 1; b < barCount(song) && !chosen; ++b) {
        if (!song.bars[static_cast<size_t>(b)]->chordBars.empty())
            chosen = ChordRef{b, 0};
    }
    // Only if nothing follows does the search go backwards, to the last chord before the cleared
    // bars: {1, 2} if bar 1 has three chords. The min keeps the start inside the song when the
    // lowest index lies past its end. If both searches fail, nothing is selected.
    for (int b = std::min(lo, barCount(song)) - 1; b >= 0 && !chosen; --b) {
        const int n = static_cast<int>(song.bars[static_cast<size_t>(b)]->chordBars.size());
        if (n > 0)
            chosen = ChordRef{b, n - 1};
    }
    Song next = song;
    for (int b : sortedBars) {
        if (inSong(next, b) && !next.bars[static_cast<size_t>(b)]->chordBars.empty())
            next.bars.set(static_cast<size_t>(b), next.bars[static_cast<size_t>(b)]->copyShared({.chordBars = std::vector<ChordBar>{}}));
    }
    page_.setState([&] {
        page_.setSong(std::make_shared<const Song>(std::move(next)));
        page_.sel().clearChordsAndBars();
        if (chosen) {
            page_.sel().selectedChords.insert(*chosen);
            page_.sel().primaryChord = chosen;
        }
    });
    if (!page_.disposed() && page_.focusNode().request)
        page_.focusNode().request();
    page_.publishSelection();
}

void BarEditOps::clearNotesInBars(const std::set<int>& bars)
{
    clearManualNotesForBars(std::vector<int>(bars.begin(), bars.end()));
}

void BarEditOps::clearManualNotesForBars(const std::vector<int>& bars)
{
    // Bars without notes are sorted out first, so a call that would change nothing leaves no undo
    // step.
    std::vector<int> counted;
    for (int b : bars) {
        if (inSong(page_.song(), b) && !page_.song().bars[static_cast<size_t>(b)]->notes.empty())
            counted.push_back(b);
    }
    if (counted.empty())
        return;
    page_.pushUndo();
    Song next = page_.song();
    for (int b : counted)
        next.bars.set(static_cast<size_t>(b), next.bars[static_cast<size_t>(b)]->copyShared({.notes = std::vector<Note>{}}));
    page_.commitSong(std::move(next));
}

// Hides or shows the bars in one step. When hiding, bars that may not be hidden are taken out with
// a message and the others are still hidden. The selection then moves on to a neighbouring bar.
void BarEditOps::setBarsHidden(const std::set<int>& bars, bool hide)
{
    std::set<int> remaining;
    for (int b : bars) {
        if (inSong(page_.song(), b))
            remaining.insert(b);
    }
    if (remaining.empty())
        return;
    if (hide) {
        // A bar refused for its sign alone is told so: it has no content to take out.
        bool content = false;
        bool refused = false;
        std::erase_if(remaining, [&](int b) {
            if (mayBeHidden(page_.song(), b))
                return false;
            refused = true;
            // One refused bar with content, or one belonging to a multi-bar rest, is enough to
            // choose the message about content. The message about the sign appears only if all
            // refused bars are blank and outside such rests.
            content = content || !page_.song().bars[static_cast<size_t>(b)]->isBlank() || multiRestHeadOf(page_.song(), b);
            return true;
        });
        if (refused && page_.mounted() && page_.messages())
            page_.messages()->showMessage(content ? page_.strings().hideBarNeedsEmpty()
                                                  : page_.strings().hideBarCarriesSign(),
                                          PageCore::kSelectionHintDuration, false);
        if (remaining.empty())
            return;
    }
    // If the bars are already in the wanted state, nothing is pushed or committed, and the
    // selection stays.
    if (std::all_of(remaining.begin(), remaining.end(),
                    [&](int b) { return page_.song().bars[static_cast<size_t>(b)]->hidden == hide; }))
        return;
    page_.pushUndo();
    Song next = page_.song();
    for (int b : remaining)
        next.bars.set(static_cast<size_t>(b), next.bars[static_cast<size_t>(b)]->copyShared({.hidden = hide}));
    // The selection goes to the bar after the highest one, or at the end of the song to the bar
    // before the lowest. In a song of 8 bars, bars 2 and 3 lead to 4, and bars 6 and 7 lead to 5.
    // If the bars reach from the first to the last, none is selected.
    std::optional<int> takes;
    if (*remaining.rbegin() + 1 < barCount(next))
        takes = *remaining.rbegin() + 1;
    else if (*remaining.begin() > 0)
        takes = *remaining.begin() - 1;
    page_.setState([&] {
        page_.setSong(std::make_shared<const Song>(std::move(next)));
        page_.sel().selectedChords.clear();
        page_.sel().primaryChord.reset();
        page_.sel().selectedBars.clear();
        if (takes)
            page_.sel().selectedBars.insert(*takes);
    });
    page_.publishSelection();
}

void BarEditOps::copyBarsToClipboard(const std::vector<int>& bars)
{
    NotenAblage* ablage = page_.notenAblage();
    if (!ablage)
        return;
    // Takes the pointers to the bars, not copies of their content. The edits here replace a bar
    // with a changed copy, so they leave the copied ones as they were.
    std::vector<BarPtr> copied;
    for (int b : bars) {
        if (inSong(page_.song(), b))
            copied.push_back(page_.song().bars[static_cast<size_t>(b)]);
    }
    // If none of the indices lies in the song, the clipboard keeps what it held before.
    if (!copied.empty())
        ablage->takteMerken(std::move(copied));
}

// Only the lowest selected bar matters, as the place to start; how many bars are overwritten
// depends on the clipboard. In a song of 8 bars, 4 copied bars pasted at bar 6 overwrite 6 and 7
// and append two more. No existing bar changes its index, so no BarShift is needed.
void BarEditOps::pasteBarsOverwrite()
{
    NotenAblage* ablage = page_.notenAblage();
    if (!ablage || ablage->takte().empty() || page_.sel().selectedBars.empty())
        return;
    const int start = *page_.sel().selectedBars.begin();
    // A start equal to the bar count is allowed and appends everything.
    if (start < 0 || start > barCount(page_.song()))
        return;
    const std::vector<BarPtr> clip = ablage->takte();
    const int k = static_cast<int>(clip.size());
    page_.pushUndo();
    // This refers to the page's current song, so everything needed from it has to be read before
    // setSong replaces it below.
    const Song& old = page_.song();
    std::vector<BarPtr> bars = old.bars.toVector();
    std::vector<int> positions;
    for (int i = 0; i < k; ++i) {
        const int at = start + i;
        positions.push_back(at);
        if (at < static_cast<int>(bars.size()))
            bars[static_cast<size_t>(at)] = bar_form::withPastedContent(bars[static_cast<size_t>(at)], *clip[static_cast<size_t>(i)]);
        else
            bars.push_back(bar_form::pastedNewBar(*clip[static_cast<size_t>(i)]));
    }
    // Bars pasted past the end make the song longer: its final barline goes to the new end.
    bar_form::moveClosingBarline(bars, barCount(old) - 1, old.voltaPairs);
    // What is pasted keeps to the metre of the bar it lands in: what runs past that bar's end is cut,
    // as a shorter signature cuts it (a chord reaching on into the next bar stays), so the song reads
    // back from its file as it is.
    Song shaped = old;
    // The metre is looked up in a song that already holds the pasted and appended bars, since the
    // old one does not know the new positions. The cut bars go into the separate list, so the
    // lookups all see the same uncut state.
    shaped.bars.assign(bars);
    for (int at : positions) {
        const double length = barLengthInBeatsAt(shaped, at);
        bars[static_cast<size_t>(at)] = bar_form::barCutTo(bars[static_cast<size_t>(at)], length, length);
    }
    // Links between bars and free texts are settled last, on the finished bars, and both results
    // go into the same new song, so bars and texts change together.
    auto [linkedBars, texts] = ctLinksAfterPaste(bars, positions, old);
    Song next = old;
    next.bars.assign(linkedBars);
    next.freeTexts = std::move(texts);
    page_.setState([&] {
        page_.setSong(std::make_shared<const Song>(song_normalize::normalizeSong(std::move(next))));
        page_.sel().selectedChords.clear();
        page_.sel().primaryChord.reset();
        page_.sel().selectedBars.clear();
        for (int i = 0; i < k; ++i)
            page_.sel().selectedBars.insert(start + i);
    });
    page_.publishSelection();
}

void BarEditOps::pasteIntoSlot(int bar, double startBeat, double slotLength)
{
    NotenAblage* ablage = page_.notenAblage();
    if (!ablage || !inSong(page_.song(), bar))
        return;
    // Copied bars take precedence over copied chords. They replace whole bars from this one on,
    // and the slot's beat and length play no part.
    if (!ablage->takte().empty()) {
        // pasteBarsOverwrite finds its start in the selection, so the clicked bar has to be
        // selected first.
        page_.setState([&] {
            page_.sel().selectedChords.clear();
            page_.sel().primaryChord.reset();
            page_.sel().selectedBars = {bar};
        });
        pasteBarsOverwrite();
        return;
    }
    if (ablage->akkorde().empty())
        return;
    // Only the first copied chord goes into the slot, shortened to fit: a chord of 4 beats in a
    // slot of 2 becomes 2 beats long, while one of 1 beat stays at 1.
    const ChordBar& first = ablage->akkorde().front();
    const BarPtr old = page_.song().bars[static_cast<size_t>(bar)];
    std::vector<ChordBar> chords = old->chordBars;
    chords.push_back(ChordBar{.startBeat = startBeat,
                              .lengthBeats = std::min(first.lengthBeats, slotLength),
                              .chord = first.chord});
    // The new chord was added at the end, so the list has to be put back in order of beats. The
    // stable sort leaves it behind a chord that starts on the same beat.
    std::stable_sort(chords.begin(), chords.end(),
                     [](const ChordBar& a, const ChordBar& b) { return a.startBeat < b.startBeat; });
    // A chord pasted into a slot is committed as one typed there: the chord sounding into the bar ends
    // where it begins, and a bar that repeated the one before plays its own chord now.
    page_.updateBar(bar, old->copyShared({.chordBars = std::move(chords)}));
}

bool BarEditOps::clipCopy()
{
    if (page_.sel().selectedBars.empty())
        return false;
    const std::set<int> bars = shownBars(page_.sel().selectedBars);
    copyBarsToClipboard(std::vector<int>(bars.begin(), bars.end()));
    return true;
}

// Copies the selected bars and then removes them from the song. True means that the key has been
// dealt with, even when the cut is refused, so the chords' clipboard does not act on it as well.
bool BarEditOps::clipCut()
{
    const std::set<int> bars = shownBars(selectedBarsInSong());
    if (page_.sel().selectedBars.empty())
        return false;
    if (static_cast<int>(bars.size()) >= barCount(page_.song())) {
        // Nothing would be removed; copying alone would look like a cut that silently failed.
        page_.showHintPill(page_.strings().songKeepsOneBar());
        return true;
    }
    // The copy reads the bars by index from the current song, so it must come before the deletion
    // renumbers them.
    copyBarsToClipboard(std::vector<int>(bars.begin(), bars.end()));
    deleteBars(bars);
    return true;
}

bool BarEditOps::clipPaste()
{
    if (page_.sel().selectedBars.empty())
        return false;
    if (page_.notenAblage() && !page_.notenAblage()->takte().empty())
        pasteBarsOverwrite();
    // With bars selected the key counts as used even if no bars were copied, so a paste never
    // falls through to the chords.
    return true;
}

// ---------------------------------------------------------------- bar menu

void BarEditOps::selectBars(const std::set<int>& bars)
{
    // Clears the other kinds of selection but leaves note edit mode as it is.
    page_.clearOtherSelections({.deactivateNoteEditMode = false});
    page_.setState([&] {
        page_.sel().selectedChords.clear();
        page_.sel().primaryChord.reset();
        page_.sel().selectedBars = bars;
    });
    page_.publishSelection();
}

// Builds the rows from the state of the clicked bar, the selection and the clipboard. The clicked
// bar decides between paired entries such as hide and show, while the selection supplies the
// counts.
BarMenuModel BarEditOps::barMenuModel(int bar) const
{
    const Song& song = page_.song();
    const QvStrings s = page_.strings();
    BarMenuModel m;
    // The plain number of selected bars, kept apart from the widened count below. If one bar of a
    // four-bar rest is selected, this is 1 while the count in the header is 4.
    const int selected = static_cast<int>(page_.sel().selectedBars.size());
    // Every entry counts a selected rest with all its bars, as the sheet draws it selected.
    m.count = static_cast<int>(menuTargets(bar).size());
    const int n = m.count;
    // May be null if the index lies outside the song, so the later uses test it first.
    const BarPtr b = song.barAt(bar);
    const bool hidden = b && b->hidden;
    const auto entry = [&](BarOp op, QString label, QString icon, bool enabled = true, QString shortcut = {}) {
        m.rows.push_back(BarMenuRow{BarMenuRow::Kind::entry, op, std::move(label), std::move(icon),
                                    std::move(shortcut), enabled});
    };
    entry({BarOpKind::insertBefore}, s.barOpInsertBeforeAction(), QStringLiteral("west"));
    entry({BarOpKind::insertAfter}, s.barOpInsertAfterAction(), QStringLiteral("east"));
    if (hidden)
        entry({BarOpKind::toggleHidden, false}, s.barOpShowAction(n), QStringLiteral("eye"));
    else
        entry({BarOpKind::toggleHidden, true}, s.barOpHideAction(n), QStringLiteral("eyeOff"));
    // Dissolving is offered whenever the clicked bar belongs to a rest. Making one needs at least
    // two selected bars, so with a single plain bar the row is left out.
    if (multiRestHeadOf(song, bar))
        entry({BarOpKind::multiRest}, s.barOpMultiRestDissolveAction(), QStringLiteral("unfoldMore"));
    else if (selected >= 2)
        entry({BarOpKind::multiRest}, s.barOpMultiRestAction(selected), QStringLiteral("unfoldLess"));
    if (b && b->repeatPrevBar)
        entry({BarOpKind::repeatPrev}, s.barOpRepeatPrevRemoveAction(), QStringLiteral("barRepeatRemove"));
    else
        entry({BarOpKind::repeatPrev}, s.barOpRepeatPrevAction(), QStringLiteral("barRepeat"));
    entry({BarOpKind::timeSig, false}, s.barOpTimeSigAction(), QStringLiteral("timer"), true, QStringLiteral("W"));
    if (b && b->hasTimeSigChange())
        entry({BarOpKind::timeSig, true}, s.barOpTimeSigRemoveAction(), QStringLiteral("timerOff"));
    entry({BarOpKind::copy}, s.barOpCopyAction(n), QStringLiteral("copy"));
    entry({BarOpKind::delete_}, s.barOpDeleteAction(n), QStringLiteral("delete"));
    const int clip = page_.notenAblage() ? static_cast<int>(page_.notenAblage()->takte().size()) : 0;
    // Nothing copied, nothing to offer: a greyed "0 bars" entry reads as an offer that does nothing.
    if (clip > 0)
        entry({BarOpKind::pasteOverwrite}, s.barOpPasteOverwriteAction(clip), QStringLiteral("paste"));
    m.rows.push_back(BarMenuRow{.kind = BarMenuRow::Kind::divider, .enabled = false});
    entry({BarOpKind::clearNotes}, s.barOpClearNotesAction(), QStringLiteral("backspace"));
    m.rows.push_back(BarMenuRow{.kind = BarMenuRow::Kind::divider, .enabled = false});
    m.rows.push_back(BarMenuRow{.kind = BarMenuRow::Kind::header, .label = s.barOpSectionLine(), .enabled = false});
    entry({BarOpKind::insertLineBefore}, s.barOpInsertLineBeforeAction(), QStringLiteral("alignTop"));
    entry({BarOpKind::insertLineAfter}, s.barOpInsertLineAfterAction(), QStringLiteral("alignBottom"));
    m.countLabel = s.barOpsTakteLabel();
    m.language = s.language;
    m.noteStyle = page_.settings().settings().noteStyle;
    return m;
}

EndInsertTexts BarEditOps::endInsertTexts() const
{
    const QvStrings s = page_.strings();
    return EndInsertTexts{s.barOpsZeilenLabel(), s.barOpInsertAtEnd(), s.dialogCancelEscHint(), s.dialogOkEnterHint(),
                          s.language};
}

std::set<int> BarEditOps::menuTargets(int bar) const
{
    // Without a selection the clicked bar stands in, so the set passed on is not empty; runBarOp
    // reads its first and last element without a check.
    return shownBars(page_.sel().selectedBars.empty() ? std::set<int>{bar} : page_.sel().selectedBars);
}

// Runs a menu row on the widened targets, or on the clicked bar alone for repeat, time signature,
// multi-bar rest and whole-line rows. The count matters only for the two insert rows. With bars 4
// to 6 as targets and a count of 2, inserting before makes new bars 4 and 5, inserting after makes
// 7 and 8.
void BarEditOps::runBarOp(int bar, BarOp op, int count)
{
    const std::set<int> targets = menuTargets(bar);
    const int lo = *targets.begin();
    const int hi = *targets.rbegin();
    const int n = std::clamp(count, 1, 99);
    switch (op.kind) {
    case BarOpKind::insertBefore: insertBarsAt(lo - 1, n); break;
    case BarOpKind::insertAfter: insertBarsAt(hi, n); break;
    // Hiding takes the bars as selected; a rest's bars are never hidden (mayBeHidden), so the entry that
    // counts the whole rest hides none of them and says why.
    case BarOpKind::toggleHidden:
        setBarsHidden(page_.sel().selectedBars.empty() ? std::set<int>{bar} : page_.sel().selectedBars, op.flag);
        break;
    case BarOpKind::multiRest: page_.handOnBarOp(bar, op); break;
    case BarOpKind::repeatPrev: page_.toggleBarRepeat(bar); break;
    case BarOpKind::timeSig: page_.handOnBarOp(bar, op); break;
    case BarOpKind::copy: copyBarsToClipboard(std::vector<int>(targets.begin(), targets.end())); break;
    case BarOpKind::delete_: deleteBars(targets); break;
    case BarOpKind::pasteOverwrite: pasteBarsOverwrite(); break;
    case BarOpKind::clearNotes: clearNotesInBars(targets); break;
    case BarOpKind::insertLineBefore: insertLineBeforeBar(bar); break;
    case BarOpKind::insertLineAfter: insertLineAfterBar(bar); break;
    }
    page_.reclaimSheetFocus();
}

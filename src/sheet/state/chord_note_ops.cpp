/*
 * Edits the song's chords and moves the chord selection: Tab and arrow keys, resizing, splitting,
 * clipboard, deletion, "N.C." and chord text blocks. An edit changes a copy of the page's song,
 * replaces the bars concerned through copyShared, and installs it with commitSong or, where
 * selection and song must change together, with pushUndo followed by setState. A resize drag spans
 * several calls: setChordResizing(true) stores the start song, the resize handlers work from that
 * state, and setChordResizing(false) writes the pending preview. A chord reference is a position
 * in its bar's list, so insertions and removals renumber it.
 */
#include "sheet/state/chord_note_ops.h"

#include "base/status_overlay_controller.h"
#include "i18n/qv_strings.h"
#include "model/bar_timing.h"
#include "model/chord_tones.h"
#include "model/edits/song_normalize.h"
#include "model/linked_texts.h"
#include "model/song_lines.h"
#include "model/staff_pitch.h"
#include "sheet/state/bar_chord_ops.h"
#include "settings/app_settings_controller.h"
#include "audio/audio_engine_port.h"
#include "shell/note_edit_mode_controller.h"
#include "shell/noten_ablage.h"
#include "shell/print_mode_controller.h"
#include "sheet/state/page_state_members.h"
#include "sheet/engrave/rhythm_spelling.h"
#include "sheet/engrave/sheet_common.h"
#include "sheet/layout/sheet_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

namespace {

// A reference can outlive the chord it named, so the handlers ask here before they index. The bar
// is tested first because the chord count is read from that bar.
bool validChord(const Song& song, int bar, int chord)
{
    return inSong(song, bar) && chord >= 0 &&
           chord < static_cast<int>(song.bars[static_cast<size_t>(bar)]->chordBars.size());
}

// Two chord edges closer than this touch, and free room must be wider, for Tab.
constexpr double kTabTouch = 0.001;

// What a Tab finds in its direction: free room (start, end) in a bar, or the chord touching the edge
// it starts from.
struct TabFind {
    int bar = 0;
    // Set when free room was found, and `touching` is then -1. When it is empty, `touching` is a
    // valid index in `bar`. Callers therefore look at `room` first.
    std::optional<std::pair<double, double>> room;
    int touching = -1;
};

// Forward from `from` in `bar`, then from the start of each later bar. A chord reaching past its
// barline and the tail of the next bar's anticipated chord take no room here: each bar is scanned
// from its own chords alone.
std::optional<TabFind> scanTabForward(const Song& song, int bar, double from)
{
    // `from` applies to the first bar only. The loop step sets it to 0, so later bars are searched
    // from their start.
    for (int b = bar; inSong(song, b); ++b, from = 0.0) {
        const Bar& x = *song.bars[static_cast<size_t>(b)];
        if (x.hidden)
            continue;
        int first = -1;
        // Looks for the earliest start at or after `from` by comparing all chords, without relying
        // on the list's order.
        for (size_t i = 0; i < x.chordBars.size(); ++i) {
            const double start = x.chordBars[i].startBeat;
            if (start >= from - kTabTouch && (first < 0 || start < x.chordBars[static_cast<size_t>(first)].startBeat))
                first = static_cast<int>(i);
        }
        // The room ends at the next chord or, without one, at the barline. In a 4-beat bar with
        // `from` at 2, a chord at 3 gives the room 2 to 3, a chord at 2 is touching, and no chord
        // gives 2 to 4. With `from` at 4 and no chord the search goes on in the next bar.
        const double limit = first >= 0 ? x.chordBars[static_cast<size_t>(first)].startBeat : barLengthInBeatsAt(song, b);
        if (limit > from + kTabTouch)
            return TabFind{b, std::pair{from, limit}, -1};
        if (first >= 0)
            return TabFind{b, std::nullopt, first};
    }
    return std::nullopt;
}

// Backward from `until` in `bar`, then from the end of each earlier bar.
std::optional<TabFind> scanTabBackward(const Song& song, int bar, double until)
{
    for (int b = bar; inSong(song, b); --b) {
        // Reset before the hidden test, so a skipped bar cannot pass its edge on to the one before
        // it.
        if (b != bar)
            until = barLengthInBeatsAt(song, b);
        const Bar& x = *song.bars[static_cast<size_t>(b)];
        if (x.hidden)
            continue;
        // `e` is the end of the latest chord that finishes by `until`. It stays 0 without such a
        // chord, so the room then reaches back to the start of the bar.
        int latest = -1;
        double e = 0.0;
        for (size_t i = 0; i < x.chordBars.size(); ++i) {
            const double end = x.chordBars[i].startBeat + x.chordBars[i].lengthBeats;
            if (end <= until + kTabTouch && (latest < 0 || end > e)) {
                latest = static_cast<int>(i);
                e = end;
            }
        }
        // With `until` at 2, a chord ending at 1 leaves the room 1 to 2, and one ending at 2 is
        // touching. With `until` at 0 neither test holds, and the search moves to the bar before.
        if (e < until - kTabTouch)
            return TabFind{b, std::pair{e, until}, -1};
        if (latest >= 0)
            return TabFind{b, std::nullopt, latest};
    }
    return std::nullopt;
}

// Adds the chord to the bar's list, kept in start order; returns its index.
int insertByStart(Song& song, int bar, const ChordBar& chord)
{
    std::vector<ChordBar> chords = song.bars[static_cast<size_t>(bar)]->chordBars;
    chords.push_back(chord);
    sortByStart(chords);
    int index = 0;
    // Sorting may have moved the new chord, so it is found again by value. Among equal chords the
    // last index is returned.
    for (size_t i = 0; i < chords.size(); ++i)
        if (chords[i] == chord)
            index = static_cast<int>(i);
    song.bars.set(static_cast<size_t>(bar), song.bars[static_cast<size_t>(bar)]->copyShared({.chordBars = std::move(chords)}));
    return index;
}

}  // namespace

// ---------------------------------------------------------------- chords

void ChordNoteOps::setChordResizing(bool resizing)
{
    // Opens and closes a resize drag. Between the two calls, changes of the anticipation live only
    // in `resizePreview`, and the closing call is what puts them into the song.
    ChordEditState& edit = page_.chordEditing();
    edit.chordResizing = resizing;
    if (resizing) {
        page_.beginDragUndo();
        // Keeps the song as it was before the drag. Each step of handleChordResizeCrossBar starts
        // from it again, so pulling the chord back brings covered chords back too.
        edit.resizeStartSong = page_.songPtr();
    } else {
        if (const std::optional<ResizePreview> preview = edit.resizePreview) {
            // The preview names the bar that the tail reaches into. The anticipated chord itself
            // is the first one of the bar after it.
            const int next = preview->receiverBarIdx + 1;
            const BarPtr bar = page_.song().barAt(next);
            if (bar && !bar->chordBars.empty() && std::abs(bar->chordBars.front().startBeat) <= kEps) {
                // The preview holds beats and the chord holds a fraction of four beats, so a tail
                // of 1 beat is stored as 0.25.
                const double p = std::clamp(preview->tailBeats / 4.0, 0.0, 1.0);
                // A drag that ends where it began writes nothing and takes no undo step for the
                // anticipation.
                if (std::abs(p - bar->chordBars.front().preExtension) > kEps) {
                    std::vector<ChordBar> chords = bar->chordBars;
                    chords.front() = chords.front().copyWith({.preExtension = p});
                    Song changed = page_.song();
                    changed.bars.set(static_cast<size_t>(next), bar->copyShared({.chordBars = std::move(chords)}));
                    // Takes the drag's undo step before the song is replaced.
                    page_.takeDragUndo(false);
                    page_.commitSong(std::move(changed), {.normalise = true});
                }
            }
            // The preview goes whether or not it was written, so no tail stays drawn from a
            // finished drag.
            page_.setState([&] { edit.resizePreview.reset(); });
        }
        edit.resizeStartSong.reset();
        page_.endDragUndo();
    }
    // Cleared at both the start and the end: bars covered in one drag must not be restored from
    // the start song of the next.
    edit.resizeTouchedBars.clear();
}


// Replaces the whole chord list of one bar and has the song normalised. The bar index is not
// checked here, so callers must have validated it.
void ChordNoteOps::commitBar(int bar, std::vector<ChordBar> chords, bool undoable)
{
    Song next = page_.song();
    next.bars.set(static_cast<size_t>(bar), next.bars[static_cast<size_t>(bar)]->copyShared({.chordBars = std::move(chords)}));
    page_.commitSong(std::move(next), {.undoable = undoable, .normalise = true});
}

// Installs `next` and makes `selected` the only selected chord, or clears the chord selection when
// it is empty. `selected` must be numbered as the chords stand in `next`, not as they stood before
// the edit.
void ChordNoteOps::commitWithSelectedChord(Song next, std::optional<ChordRef> selected)
{
    // A chord placed where another one sounds on from an earlier bar ends that one.
    Song installed = song_normalize::chordsEndingAtTheNext(std::move(next), page_.song());
    // The undo step is taken while the page still holds the old song.
    page_.pushUndo();
    // Song and selection change in one setState, so no state is shown in which the selection
    // refers to the previous song's chords. It is published only after both are in place.
    page_.setState([&] {
        page_.setSong(std::make_shared<const Song>(std::move(installed)));
        page_.sel().selectedChords.clear();
        page_.sel().primaryChord = selected;
        if (selected)
            page_.sel().selectedChords.insert(*selected);
    });
    page_.publishSelection();
}

// Tab copies the chord's text into the next free room, or only selects the chord it runs into.
// Shift of direction is given by `backwards`, which starts the search from the chord's start and
// not from its end.
void ChordNoteOps::handleChordTab(int bar, int chord, bool backwards)
{
    const Song& song = page_.song();
    if (!validChord(song, bar, chord))
        return;
    const ChordBar source = song.bars[static_cast<size_t>(bar)]->chordBars[static_cast<size_t>(chord)];
    // A text of blanks alone counts as empty. Such a slot is not copied but moved on by
    // handleEmptyTab.
    if (source.chord.trimmed().isEmpty()) {
        handleEmptyTab(bar, chord, source, backwards);
        return;
    }
    const std::optional<TabFind> to = backwards ? scanTabBackward(song, bar, source.startBeat)
                                                : scanTabForward(song, bar, source.startBeat + source.lengthBeats);
    if (!to) {
        // Past the song's end (or before its start) Tab goes nowhere, and the chord stays the one the
        // keys act on, as after Right on the last chord: a chord just typed in its field, which the
        // field left unselected, is selected now, so the letters that follow are not the sheet's.
        if (!page_.sel().selectedChords.contains(ChordRef{bar, chord}))
            page_.setSingleSelection(bar, chord);
        return;
    }
    // Running into a neighbour changes the selection only: the song stays as it is and no undo
    // step is taken.
    if (!to->room) {
        page_.setSingleSelection(to->bar, to->touching);
        return;
    }
    // The copy carries the text only: no anticipation, print hiding, bow or text block of the source.
    const auto [roomStart, roomEnd] = *to->room;
    // The copy keeps the source's length unless the room is shorter. Going backwards it sits at
    // the end of the room, next to where the search began: 1 beat in the room 0 to 4 starts at 3,
    // and forwards it would start at 0.
    const double length = std::min(source.lengthBeats, roomEnd - roomStart);
    const ChordBar copy{.startBeat = backwards ? roomEnd - length : roomStart, .lengthBeats = length, .chord = source.chord};
    Song next = song;
    const int index = insertByStart(next, to->bar, copy);
    // Not normalised: a copy placed under the next bar's anticipated chord stays as placed. A chord of
    // an earlier bar that sounds on where the copy goes ends there (commitWithSelectedChord).
    commitWithSelectedChord(std::move(next), ChordRef{to->bar, index});
}

// Moves an empty slot on: the slot is removed, and a new one is made in the room found or the
// touching chord is selected. Removal and insertion are one undo step.
void ChordNoteOps::handleEmptyTab(int bar, int chord, const ChordBar& slot, bool backwards)
{
    const Song& song = page_.song();
    if (!validChord(song, bar, chord))
        return;
    // The slot is taken out before the search, so that it cannot be found as a neighbour and the
    // indices found already hold for the song that is installed.
    Song next = song;
    std::vector<ChordBar> own = next.bars[static_cast<size_t>(bar)]->chordBars;
    own.erase(own.begin() + chord);
    next.bars.set(static_cast<size_t>(bar), next.bars[static_cast<size_t>(bar)]->copyShared({.chordBars = std::move(own)}));
    const std::optional<TabFind> to = backwards ? scanTabBackward(next, bar, slot.startBeat)
                                                : scanTabForward(next, bar, slot.startBeat + slot.lengthBeats);
    // Stays empty when a new slot is made or nothing is found, and the chord selection is then
    // cleared. In the latter case the removed slot is gone without a replacement.
    std::optional<ChordRef> touching;
    if (to && to->room) {
        // The slot fills the whole free room, as a tap there would make it.
        const auto [roomStart, roomEnd] = *to->room;
        // Searching forward from a slot at 2 to 3 in a 4-beat bar with no later chord gives a new
        // slot at 3 to 4. The room the old slot leaves behind is not merged into it.
        insertByStart(next, to->bar, ChordBar{.startBeat = roomStart, .lengthBeats = roomEnd - roomStart});
    } else if (to) {
        touching = ChordRef{to->bar, to->touching};
    }
    commitWithSelectedChord(std::move(next), touching);
}

void ChordNoteOps::handleChordArrow(int bar, int chord, bool backwards)
{
    const Song& song = page_.song();
    if (!validChord(song, bar, chord))
        return;
    int b = bar;
    // May be one step outside the list, at -1 or at the chord count. The loop takes that as the
    // sign to go to the neighbouring bar.
    int c = chord + (backwards ? -1 : 1);
    while (inSong(song, b)) {
        const int count = static_cast<int>(song.bars[static_cast<size_t>(b)]->chordBars.size());
        if (c >= 0 && c < count) {
            page_.setSingleSelection(b, c);
            return;
        }
        b += backwards ? -1 : 1;
        if (!inSong(song, b))
            return;
        // In a bar without chords this gives -1 backwards and 0 forwards. Both fail the range
        // test, so empty bars are passed over. At either end of the song the selection stays as it
        // was.
        c = backwards ? static_cast<int>(song.bars[static_cast<size_t>(b)]->chordBars.size()) - 1 : 0;
    }
}

// Moves to the chord above or below by musical position: the one in the neighbouring line that
// sounds at the same distance from the line's start as the middle of this chord.
void ChordNoteOps::handleChordVerticalArrow(int bar, int chord, bool up)
{
    const Song& song = page_.song();
    if (!validChord(song, bar, chord))
        return;
    const int line = lineOfBar(song, bar);
    const int target = line + (up ? -1 : 1);
    if (target < 0)
        return;
    // A line after the last one is caught by the bar test below, a line before the first one by
    // the test above.
    const int first = firstBarOfLine(song, target);
    if (!inSong(song, first))
        return;
    const ChordBar& c = song.bars[static_cast<size_t>(bar)]->chordBars[static_cast<size_t>(chord)];
    // Counted in beats from the start of the line. For a chord at beat 2 lasting 2 beats in the
    // second 4-beat bar of the line it is 4 + 2 + 1 = 7.
    const double middle =
        barStartBeat(song, bar) - barStartBeat(song, firstBarOfLine(song, line)) + c.startBeat + c.lengthBeats / 2.0;
    const double targetStart = barStartBeat(song, first);
    // Limited to the song's bars, since a line may be set for more bars than are left.
    const int end = std::min(first + barsInLine(song, target), static_cast<int>(song.bars.size()));
    std::optional<ChordRef> firstChord;
    for (int b = first; b < end; ++b) {
        const auto& chords = song.bars[static_cast<size_t>(b)]->chordBars;
        const double offset = barStartBeat(song, b) - targetStart;
        for (size_t i = 0; i < chords.size(); ++i) {
            if (!firstChord)
                firstChord = ChordRef{b, static_cast<int>(i)};
            const double s = offset + chords[i].startBeat;
            // Both edges count as inside, so a middle that falls exactly between two chords picks
            // the earlier one in the scan.
            if (s <= middle && middle <= s + chords[i].lengthBeats) {
                page_.setSingleSelection(b, static_cast<int>(i));
                return;
            }
        }
    }
    // The middle fell into a gap or past the line's chords, so the line's first chord is taken. If
    // the line has no chords, the selection does not move.
    if (firstChord)
        page_.setSingleSelection(firstChord->bar, firstChord->chord);
}

void ChordNoteOps::handleChordPreExtensionCycle(int bar, int chord)
{
    const Song& song = page_.song();
    // The anticipation sounds in the bar before, so the first bar of the song cannot have one.
    if (bar < 1 || !validChord(song, bar, chord))
        return;
    const ChordBar& c = song.bars[static_cast<size_t>(bar)]->chordBars[static_cast<size_t>(chord)];
    // Only a chord on beat 0 borders on the bar before it.
    if (c.startBeat != 0.0)
        return;
    // The steps are 0, 0.0625, 0.125 and back to 0. The limit lies slightly above 0.125 so that
    // this step itself is still reached. A value between the steps wraps as well: 0.1 would become
    // 0.1625 and so goes to 0.
    double next = c.preExtension + 0.0625;
    if (next > 0.1251)
        next = 0.0;
    std::vector<ChordBar> chords = song.bars[static_cast<size_t>(bar)]->chordBars;
    chords[static_cast<size_t>(chord)] = c.copyWith({.preExtension = next});
    commitBar(bar, std::move(chords), true);
}

// Sets the anticipation to a given fraction of four beats. During a resize drag it feeds only the
// preview that setChordResizing(false) writes later.
void ChordNoteOps::handleChordPreExtensionChange(int bar, int chord, double fraction)
{
    const Song& song = page_.song();
    if (bar < 1 || !validChord(song, bar, chord))
        return;
    const ChordBar& c = song.bars[static_cast<size_t>(bar)]->chordBars[static_cast<size_t>(chord)];
    if (std::abs(c.startBeat) > kEps)
        return;
    const double f = std::clamp(fraction, 0.0, 1.0);
    ChordEditState& edit = page_.chordEditing();
    if (edit.chordResizing) {
        // Only previewed; the end of the drag writes it.
        const ResizePreview preview{bar - 1, f * 4.0};
        // The state is set only when the preview really differs, so pointer moves without effect
        // cause no update.
        if (!edit.resizePreview || edit.resizePreview->receiverBarIdx != preview.receiverBarIdx ||
            std::abs(edit.resizePreview->tailBeats - preview.tailBeats) >= kEps)
            page_.setState([&] { edit.resizePreview = preview; });
        return;
    }
    // An unchanged value must not leave an empty undo step.
    if (std::abs(f - c.preExtension) < kEps)
        return;
    // Outside a drag every change is a gesture of its own (the tail handle reports once, when let go).
    std::vector<ChordBar> chords = song.bars[static_cast<size_t>(bar)]->chordBars;
    chords[static_cast<size_t>(chord)] = c.copyWith({.preExtension = f});
    commitBar(bar, std::move(chords), true);
}

// Gives the chord a new length that may run over later barlines, and shortens or removes the
// chords it then covers. Called repeatedly during a drag, it calculates each step from the song at
// the start of the drag and not from the step before.
void ChordNoteOps::handleChordResizeCrossBar(int bar, int chord, double length)
{
    ChordEditState& edit = page_.chordEditing();
    const bool dragging = edit.chordResizing && edit.resizeStartSong;
    const Song& base = dragging ? *edit.resizeStartSong : page_.song();
    if (!validChord(base, bar, chord))
        return;
    const int n = static_cast<int>(base.bars.size());
    const ChordBar& c0 = base.bars[static_cast<size_t>(bar)]->chordBars[static_cast<size_t>(chord)];
    // Beats from the chord's start to the end of the song. The check below also keeps the bounds
    // of the clamp in order, as 0.5 must not exceed the room.
    const double room = barStartBeat(base, n) - barStartBeat(base, bar) - c0.startBeat;
    // Less than half a beat before the song's end leaves no length to choose: nothing changes.
    if (room < 0.5)
        return;
    const double len = std::clamp(length, 0.5, room);
    // Counted from the start of the chord's own bar, so it lies past the bar length when the chord
    // crosses the barline.
    const double end = c0.startBeat + len;

    // The complete new chord list for each bar this step affects. Bars not entered here keep their
    // chords.
    std::map<int, std::vector<ChordBar>> written;
    std::vector<ChordBar>& own = written[bar];
    const auto& chords = base.bars[static_cast<size_t>(bar)]->chordBars;
    for (size_t i = 0; i < chords.size(); ++i) {
        ChordBar x = chords[i];
        if (static_cast<int>(i) == chord) {
            x = x.copyWith({.lengthBeats = len});
        } else if (static_cast<int>(i) > chord) {
            // Later chords in the same bar give way. If a chord at 0 is stretched to end at 3, one
            // at 2 to 3 disappears, and one at 2 to 4 becomes 3 to 4. Chords before the resized
            // one are kept unchanged.
            const double xEnd = x.startBeat + x.lengthBeats;
            if (xEnd <= end + kEps)
                continue;
            if (x.startBeat < end - kEps)
                x = x.copyWith({.startBeat = end, .lengthBeats = xEnd - end});
        }
        own.push_back(x);
    }
    std::set<int> touched;
    // The beats past the chord's own barline, zero or negative when it ends inside the bar. With
    // 4-beat bars a chord at 2 lasting 8 beats ends at 10 and hangs over by 6: the next bar is
    // covered for 4 beats and the one after it for 2.
    double overhang = end - barLengthInBeatsAt(base, bar);
    for (int b = bar + 1; b < n && overhang > kEps; ++b) {
        const double covered = std::min(overhang, barLengthInBeatsAt(base, b));
        touched.insert(b);
        std::vector<ChordBar>& kept = written[b];
        // The same rule as in the chord's own bar, measured from the start of this bar. With 2
        // beats covered, a chord at 0 to 4 becomes 2 to 4.
        for (const ChordBar& x : base.bars[static_cast<size_t>(b)]->chordBars) {
            const double xEnd = x.startBeat + x.lengthBeats;
            if (xEnd <= covered + kEps)
                continue;
            // A chord cut at its start no longer stands on beat 0: it anticipates nothing.
            if (x.startBeat < covered - kEps)
                kept.push_back(x.copyWith({.startBeat = covered, .lengthBeats = xEnd - covered, .preExtension = 0.0}));
            else
                kept.push_back(x);
        }
        overhang -= covered;
    }
    // Bars an earlier step of this drag covered and this one does not get their chords back.
    for (const int b : edit.resizeTouchedBars)
        if (!written.contains(b) && b < n)
            written[b] = base.bars[static_cast<size_t>(b)]->chordBars;

    // The lists were worked out on the start song but go into the page's present song, so only the
    // chords of these bars are replaced.
    Song next = page_.song();
    bool changed = false;
    for (const auto& [b, list] : written) {
        if (!inSong(next, b))
            continue;
        // Compared with the present song, because what counts is whether this step differs from
        // what the page already holds.
        changed = changed || list != next.bars[static_cast<size_t>(b)]->chordBars;
        next.bars.set(static_cast<size_t>(b), next.bars[static_cast<size_t>(b)]->copyShared({.chordBars = list}));
    }
    if (!changed) {
        // The covered bars are remembered even without a change, since the next step needs them to
        // know which bars to restore.
        edit.resizeTouchedBars = touched;
        return;
    }
    // A drag takes its one step with its first change; a call outside a drag is a gesture of its own.
    if (dragging)
        page_.takeDragUndo(false);
    else
        page_.pushUndo();
    page_.setState([&] {
        page_.setSong(std::make_shared<const Song>(std::move(next)));
        edit.resizeTouchedBars = touched;
        // Lists may have become shorter, so selected references beyond the new count are dropped
        // along with the change.
        for (const auto& [b, list] : written)
            if (inSong(page_.song(), b))
                page_.sel().dropChordsPast(b, static_cast<int>(list.size()));
    });
}

void ChordNoteOps::handleChordSplit(int bar, int chord, double beat)
{
    const Song& song = page_.song();
    if (!validChord(song, bar, chord))
        return;
    const ChordBar c = song.bars[static_cast<size_t>(bar)]->chordBars[static_cast<size_t>(chord)];
    // The cut must lie inside the chord, clear of both edges, so that neither part has zero
    // length. Written as a negation, the test also turns away a beat that is not a number.
    if (!(beat > c.startBeat + kEps && beat < c.startBeat + c.lengthBeats - kEps))
        return;
    Song next = song;
    std::vector<ChordBar> chords = song.bars[static_cast<size_t>(bar)]->chordBars;
    // A chord at 0 lasting 4 beats and cut at 1.5 leaves 1.5 beats on the left and 2.5 on the
    // right.
    chords[static_cast<size_t>(chord)] = c.copyWith({.lengthBeats = beat - c.startBeat});
    // The right part sounds on from the cut: no anticipation and no text block of its own.
    chords.insert(chords.begin() + chord + 1, ChordBar{.startBeat = beat,
                                                       .lengthBeats = c.startBeat + c.lengthBeats - beat,
                                                       .chord = c.chord,
                                                       .hideInPrintMode = c.hideInPrintMode,
                                                       .bowToNext = c.bowToNext});
    next.bars.set(static_cast<size_t>(bar), song.bars[static_cast<size_t>(bar)]->copyShared({.chordBars = std::move(chords)}));
    commitWithSelectedChord(std::move(next), ChordRef{bar, chord + 1});
    // Reached only after a cut was made. A rejected position returns earlier and leaves cut mode
    // on.
    page_.exitCutMode();
}

ChordNoteOps::ChordMenuModel ChordNoteOps::chordMenuModel(const ChordMenuPlace& place, bool chordNotesMode) const
{
    const Song& song = page_.song();
    const NotenAblage* ablage = page_.notenAblage();
    const bool canPaste = ablage && ablage->hatInhalt();
    const bool slot = place.chord < 0;
    const CtBoxScope scope = page_.ctBoxScope();
    // The order of the tests matters: the chord is looked up only once the place is known to name
    // an existing one.
    const bool hatCtBox = !slot && validChord(song, place.bar, place.chord) &&
                          CtBoxScope::hasBoxFor(&scope, place.bar,
                                                song.bars[size_t(place.bar)]->chordBars[size_t(place.chord)]);
    const QvStrings strings = page_.strings();
    return {chordMenuRows(strings, {.canPaste = canPaste, .hatCtBox = hatCtBox, .leererSlot = slot,
                                    .chordNotesMode = chordNotesMode}),
            page_.settings().settings().language};
}

void ChordNoteOps::runChordMenuChoice(const ChordMenuPlace& place, ChordAction action)
{
    // The own-notes toggle is not carried out here, and the choice ends without touching the song.
    if (action == ChordAction::toggleOwnNotes)
        return;
    // An empty stretch has no chord to paste onto, so the page gets the stretch itself. Other
    // choices go on with chord -1, which handleChordAction accepts for bar actions only.
    if (place.chord < 0 && action == ChordAction::paste) {
        page_.handOnSlotPaste(place.bar, place.slotStart, place.slotLength);
        return;
    }
    handleChordAction(place.bar, place.chord, action);
}

std::vector<ChordRef> ChordNoteOps::orderedChordSelection() const
{
    // The set sorts the references, so copying and pasting pair up chords by their order in the
    // set and not by the order in which they were selected.
    const std::set<ChordRef> s = page_.sel().selectedChords.toSet();
    return {s.begin(), s.end()};
}

std::vector<ChordRef> ChordNoteOps::actionTargets(int bar, int chord) const
{
    const ChordRef self{bar, chord};
    // An action on a chord of a multiple selection applies to all of it. On a chord outside the
    // selection it applies to that chord alone, and the selected ones are left out.
    if (page_.sel().selectedChords.size() >= 2 && page_.sel().selectedChords.contains(self))
        return orderedChordSelection();
    return {self};
}

void ChordNoteOps::copyToClipboard(const std::vector<ChordRef>& refs)
{
    NotenAblage* ablage = page_.notenAblage();
    if (!ablage)
        return;
    std::vector<ChordBar> chords;
    // References that no longer name a chord are left out. Whole chords are stored, though
    // pasteOntoRefs takes only their text.
    for (const ChordRef& r : refs)
        if (validChord(page_.song(), r.bar, r.chord))
            chords.push_back(page_.song().bars[static_cast<size_t>(r.bar)]->chordBars[static_cast<size_t>(r.chord)]);
    ablage->akkordeMerken(std::move(chords));
}

void ChordNoteOps::pasteOntoRefs(const std::vector<ChordRef>& refs)
{
    NotenAblage* ablage = page_.notenAblage();
    if (!ablage || ablage->akkorde().empty())
        return;
    const std::vector<ChordBar>& clip = ablage->akkorde();
    const Song& song = page_.song();
    // Reference i takes clipboard chord i: a reference that no longer names a chord uses up its
    // clipboard chord all the same.
    const size_t count = std::min(refs.size(), clip.size());
    // Checked ahead of the commit, which would otherwise add an undo step for a paste that reaches
    // no chord.
    bool any = false;
    for (size_t i = 0; i < count; ++i)
        any = any || validChord(song, refs[i].bar, refs[i].chord);
    if (!any)
        return;
    Song next = song;
    for (size_t i = 0; i < count; ++i) {
        const ChordRef& r = refs[i];
        if (!validChord(next, r.bar, r.chord))
            continue;
        std::vector<ChordBar> chords = next.bars[static_cast<size_t>(r.bar)]->chordBars;
        // The target keeps its timing, anticipation, print hiding, bow and text block.
        chords[static_cast<size_t>(r.chord)] = chords[static_cast<size_t>(r.chord)].copyWith({.chord = clip[i].chord});
        next.bars.set(static_cast<size_t>(r.bar), next.bars[static_cast<size_t>(r.bar)]->copyShared({.chordBars = chords}));
    }
    page_.commitSong(std::move(next), {.undoable = true});
}

void ChordNoteOps::deleteRefs(const std::vector<ChordRef>& refs)
{
    const Song& song = page_.song();
    // The set removes duplicates and sorts. Both matter below: a reference erased twice would take
    // its neighbour along, and the first and last entries bound the deleted range.
    std::set<ChordRef> gone;
    for (const ChordRef& r : refs)
        if (validChord(song, r.bar, r.chord))
            gone.insert(r);
    if (gone.empty())
        return;
    // The chord to select afterwards: the first one after the last deleted chord that stays, else
    // the last one before the first deleted chord, numbered as the bars hold them afterwards.
    std::optional<ChordRef> after;
    std::optional<ChordRef> before;
    const ChordRef first = *gone.begin();
    const ChordRef last = *gone.rbegin();
    for (int b = 0; b < static_cast<int>(song.bars.size()); ++b) {
        // Counts the chords that stay in this bar, which gives their index after the deletion. If
        // the second and third of four chords go, the fourth is found with `kept` at 1 and becomes
        // the new selection.
        int kept = 0;
        for (int c = 0; c < static_cast<int>(song.bars[static_cast<size_t>(b)]->chordBars.size()); ++c) {
            const ChordRef r{b, c};
            if (gone.contains(r))
                continue;
            if (r < first)
                before = ChordRef{b, kept};
            else if (r > last && !after)
                after = ChordRef{b, kept};
            ++kept;
        }
    }
    Song next = song;
    // Goes from the last to the first, so that an erased chord never shifts the index of one still
    // to be erased.
    for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
        std::vector<ChordBar> chords = next.bars[static_cast<size_t>(it->bar)]->chordBars;
        chords.erase(chords.begin() + it->chord);
        next.bars.set(static_cast<size_t>(it->bar), next.bars[static_cast<size_t>(it->bar)]->copyShared({.chordBars = chords}));
    }
    commitWithSelectedChord(std::move(next), after ? after : before);
    // Focus is requested once the frame is done, and only if a request function is set. The
    // callback holds `this`, so this object must still exist when it runs.
    page_.afterFrame([this] {
        if (page_.focusNode().request)
            page_.focusNode().request();
    });
}

// Like the two methods below, returns false only when no chord is selected. True means that the
// command was meant for chords, even if the clipboard was missing or empty.
bool ChordNoteOps::clipCopyChords()
{
    if (page_.sel().selectedChords.empty())
        return false;
    copyToClipboard(orderedChordSelection());
    return true;
}

bool ChordNoteOps::clipCutChords()
{
    if (page_.sel().selectedChords.empty())
        return false;
    // Taken once and used for both steps, because deleteRefs replaces the selection.
    const std::vector<ChordRef> refs = orderedChordSelection();
    copyToClipboard(refs);
    deleteRefs(refs);
    return true;
}

bool ChordNoteOps::clipPasteChords()
{
    if (page_.sel().selectedChords.empty())
        return false;
    pasteOntoRefs(orderedChordSelection());
    return true;
}

void ChordNoteOps::handleChordAction(int bar, int chord, ChordAction action)
{
    // A selected bar takes precedence: the action then goes to the bar selection, whichever chord
    // it was called on.
    if (page_.sel().selectedBars.contains(bar)) {
        page_.handOnBarAction(action);
        return;
    }
    // Relies on the order of ChordAction: setModeAWithNotes and everything declared after it are
    // bar actions. An action for chords must therefore be declared before it.
    const bool barAction = action == ChordAction::clearManualNotes || action >= ChordAction::setModeAWithNotes;
    if (chord < 0 && !barAction)
        return;
    const std::vector<ChordRef> targets = chord < 0 ? std::vector<ChordRef>{ChordRef{bar, chord}} : actionTargets(bar, chord);
    // Each bar is listed once, so that a bar with several target chords gets its action a single
    // time.
    std::vector<int> bars;
    for (const ChordRef& r : targets)
        if (std::find(bars.begin(), bars.end(), r.bar) == bars.end())
            bars.push_back(r.bar);
    switch (action) {
    case ChordAction::cut:
        copyToClipboard(targets);
        deleteRefs(targets);
        return;
    case ChordAction::copy: copyToClipboard(targets); return;
    case ChordAction::paste: pasteOntoRefs(targets); return;
    case ChordAction::delete_: deleteRefs(targets); return;
    case ChordAction::hideAndMakeTextblock: hideAndMakeTextblocks(targets); return;
    case ChordAction::toggleOwnNotes: return;
    default: page_.handOnBarAction(bars, action); return;
    }
}

void ChordNoteOps::applyNoChordToSelection()
{
    const SheetSelection& sel = page_.sel();
    // With neither chords nor bars selected there is nothing to act on, and the user gets a hint.
    if (sel.selectedChords.empty() && sel.selectedBars.empty()) {
        page_.showSelectionRequiredHint();
        return;
    }
    const QString nc = QStringLiteral("N.C.");
    const Song& song = page_.song();
    std::map<int, std::vector<ChordBar>> changed;
    // Turns the selected chords into "N.C.", and removes those that already are. Using the command
    // twice on a chord thus takes it away: C becomes "N.C.", and then the chord is gone.
    const auto turned = [&nc](const std::vector<ChordBar>& chords, const auto& selected) {
        std::vector<ChordBar> out;
        for (size_t k = 0; k < chords.size(); ++k) {
            if (!selected(static_cast<int>(k)))
                out.push_back(chords[k]);
            else if (chords[k].chord != nc)
                out.push_back(chords[k].copyWith({.chord = nc}));
        }
        return out;
    };
    // Selected chords win over selected bars: the bars are used only when no chord is selected.
    if (!sel.selectedChords.empty()) {
        std::set<int> bars;
        for (const ChordRef& r : sel.selectedChords.items())
            bars.insert(r.bar);
        for (const int b : bars) {
            if (!inSong(song, b))
                continue;
            const std::vector<ChordBar>& chords = song.bars[static_cast<size_t>(b)]->chordBars;
            std::vector<ChordBar> out =
                turned(chords, [&sel, b](int k) { return sel.selectedChords.contains(ChordRef{b, k}); });
            if (out != chords)
                changed[b] = std::move(out);
        }
    } else {
        for (const int b : sel.selectedBars) {
            if (!inSong(song, b))
                continue;
            const std::vector<ChordBar>& chords = song.bars[static_cast<size_t>(b)]->chordBars;
            // A bar without chords gets one "N.C." over its full length. In a bar with chords all
            // of them are turned.
            std::vector<ChordBar> out = chords.empty() ? std::vector<ChordBar>{ChordBar{
                                                             .startBeat = 0.0,
                                                             .lengthBeats = barLengthInBeatsAt(song, b),
                                                             .chord = nc}}
                                                       : turned(chords, [](int) { return true; });
            if (out != chords)
                changed[b] = std::move(out);
        }
    }
    // Nothing differs, so there is no undo step.
    if (changed.empty())
        return;
    Song next = song;
    // Moves the lists out of `changed`, which is why the selection is trimmed further down by the
    // counts of the installed song and not by these lists.
    for (auto& [b, chords] : changed)
        next.bars.set(static_cast<size_t>(b), next.bars[static_cast<size_t>(b)]->copyShared({.chordBars = std::move(chords)}));
    // "N.C." over a bar that a chord of an earlier bar sounds into ends that chord.
    next = song_normalize::chordsEndingAtTheNext(std::move(next), song);
    page_.pushUndo();
    page_.setState([&] {
        page_.setSong(std::make_shared<const Song>(std::move(next)));
        // Chords that went leave no selection behind them.
        for (const auto& [b, chords] : changed)
            page_.sel().dropChordsPast(b, static_cast<int>(page_.song().bars[static_cast<size_t>(b)]->chordBars.size()));
    });
    page_.publishSelection();
}

// ---------------------------------------------------------------- chord text blocks

std::optional<QPointF> ChordNoteOps::computeLinkedTextDefault(int bar, double beat) const
{
    const PrintModeController* printMode = page_.printModeController();
    // Without a print mode controller the position is worked out as for the screen.
    const bool print = printMode && printMode->variant() != PrintModeVariant::off;
    return linkedTextDefault(page_.song(), page_.geometry(), print, bar, beat);
}

void ChordNoteOps::hideAndMakeTextblocks(const std::vector<ChordRef>& refs)
{
    if (refs.empty())
        return;
    // The working song holds the blocks made so far, so that each new id and each "has a block"
    // sees them.
    Song next = page_.song();
    int counter = 0;
    for (const ChordRef& r : refs) {
        if (!validChord(next, r.bar, r.chord))
            continue;
        // A copy, not a reference, because the bar that holds the chord is replaced further down
        // while its values are still needed.
        const ChordBar c = next.bars[static_cast<size_t>(r.bar)]->chordBars[static_cast<size_t>(r.chord)];
        if (chordHasCtBox(next, r.bar, c))
            continue;
        // Only a truly empty text counts as none here; blanks are text. A chord without text is
        // still hidden in print but gets no block.
        const bool hasText = !c.chord.isEmpty();
        // The counter and the working song keep ids apart within one call, also when the clock
        // stands still between two of them.
        const QString id = idClock_ ? newCtIdAt(next, counter, idClock_()) : newCtId(next, counter);
        std::vector<ChordBar> chords = next.bars[static_cast<size_t>(r.bar)]->chordBars;
        // A chord without text keeps its id: it gets no block to link.
        chords[static_cast<size_t>(r.chord)] =
            c.copyWith({.hideInPrintMode = true, .ctId = hasText ? std::optional<QString>(id) : std::nullopt});
        next.bars.set(static_cast<size_t>(r.bar), next.bars[static_cast<size_t>(r.bar)]->copyShared({.chordBars = chords}));
        if (!hasText)
            continue;
        const QPointF at = computeLinkedTextDefault(r.bar, c.startBeat).value_or(QPointF());
        // The block is tied to its chord by the shared id and also records the chord's bar and
        // beat. Without a default position it is placed at 0, 0.
        next.freeTexts.push_back(FreeTextAnnotation{.id = id,
                                                    .position = Offset{at.x(), at.y()},
                                                    .text = c.chord,
                                                    .size = FreeTextSize::medium,
                                                    .linkedBarIdx = r.bar,
                                                    .linkedBeatPos = c.startBeat,
                                                    .isChordTextblock = true});
        ++counter;
    }
    // Always one undo step, also when every chord had its block already.
    page_.commitSong(std::move(next), {.undoable = true});
}

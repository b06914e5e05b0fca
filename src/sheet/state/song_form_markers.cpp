// The song form edits of markers and jumps: placing with the tool, toggling on the selection,
// dragging, the context menu, and where a dragged mark may stand (SongFormOps).

#include "sheet/state/song_form_ops.h"

#include "model/edits/bar_form_edits.h"
#include "model/edits/song_normalize.h"
#include "model/song_lines.h"
#include "shell/marker_place_controller.h"
#include "sheet/state/sheet_ports.h"
#include "sheet/layout/print_ref_lines.h"
#include "sheet/layout/sheet_geometry.h"
#include "sheet/state/sheet_dialog_port.h"
#include "sheet/layout/sheet_layout.h"

#include <QPointer>

#include <algorithm>

using bar_form::setBar;

namespace {

// Writing, toggling and removing N.C. all compare with this exact text, so a chord spelled any
// other way counts as an ordinary chord.
const QString kNoChord = QStringLiteral("N.C.");

// Doubles as the test for "is this kind a jump": markAbsent and handleMarkerDragUpdate only ask
// whether a value comes back. toCoda belongs to the jumps, while coda is a flag mark and gives
// nullopt here.
std::optional<JumpInstruction> jumpOf(MarkerKind kind)
{
    switch (kind) {
    case MarkerKind::daCapo: return JumpInstruction::dc;
    case MarkerKind::daCapoFine: return JumpInstruction::dcAlFine;
    case MarkerKind::daCapoCoda: return JumpInstruction::dcAlCoda;
    case MarkerKind::dalSegno: return JumpInstruction::ds;
    case MarkerKind::dalSegnoFine: return JumpInstruction::dsAlFine;
    case MarkerKind::dalSegnoCoda: return JumpInstruction::dsAlCoda;
    case MarkerKind::toCoda: return JumpInstruction::toCoda;
    default: return std::nullopt;
    }
}

// The fields of a segno, coda or fine: its flag and stored offset on the bar and in a patch.
struct FlagFields {
    // Pointers to members let flagPatch, hasMark and markOffset treat the three marks with one
    // piece of code; a further flag mark needs its row in flagFields.
    bool Bar::*mark;
    std::optional<Offset> Bar::*offset;
    std::optional<bool> Bar::Patch::*patchMark;
    std::optional<Offset> Bar::Patch::*patchOffset;
    bool Bar::Patch::*clearOffset;
};

// For any other kind there are no fields, so flagPatch returns an empty patch, hasMark answers
// false and markOffset gives nothing.
std::optional<FlagFields> flagFields(MarkerKind kind)
{
    using P = Bar::Patch;
    switch (kind) {
    case MarkerKind::segno:
        return FlagFields{&Bar::segnoMarker, &Bar::segnoOffset, &P::segnoMarker, &P::segnoOffset, &P::clearSegnoOffset};
    case MarkerKind::coda:
        return FlagFields{&Bar::codaMarker, &Bar::codaOffset, &P::codaMarker, &P::codaOffset, &P::clearCodaOffset};
    case MarkerKind::fine:
        return FlagFields{&Bar::fineMarker, &Bar::fineOffset, &P::fineMarker, &P::fineOffset, &P::clearFineOffset};
    default: return std::nullopt;
    }
}

// The bar with the segno, coda or fine flag set and that mark's offset cleared (or set to `offset`).
Bar::Patch flagPatch(MarkerKind kind, bool on, std::optional<Offset> offset = std::nullopt)
{
    Bar::Patch p;
    if (const std::optional<FlagFields> f = flagFields(kind)) {
        p.*(f->patchMark) = on;
        // The offset is written or cleared in both directions of the toggle, so a mark switched
        // off and on again starts at its default place, not where it was last dragged.
        if (offset)
            p.*(f->patchOffset) = offset;
        else
            p.*(f->clearOffset) = true;
    }
    return p;
}

bool hasMark(const Bar& bar, MarkerKind kind)
{
    const std::optional<FlagFields> f = flagFields(kind);
    return f && bar.*(f->mark);
}

// Marks whose removal would change nothing on the bar.
bool markAbsent(const Bar& bar, MarkerKind kind)
{
    if (isBarFlagMarker(kind))
        return !hasMark(bar, kind);
    // A bar holds one jump, so whichever jump it carries counts as present, even when `kind` names
    // another; removeMarker clears it on the same terms.
    if (jumpOf(kind))
        return !bar.jumpInstruction.has_value();
    if (kind == MarkerKind::noChord)
        return std::none_of(bar.chordBars.begin(), bar.chordBars.end(),
                            [](const ChordBar& c) { return c.chord == kNoChord; });
    // Barline and repeat kinds are reported as present, which leaves the decision to their own
    // cases in removeMarker.
    return false;
}

std::optional<Offset> markOffset(const Bar& bar, MarkerKind kind)
{
    const std::optional<FlagFields> f = flagFields(kind);
    return f ? bar.*(f->offset) : std::nullopt;
}

// The N.C. rule of one bar: an empty bar gets one N.C. over its length; a bar of only N.C. loses
// them; otherwise every chord reads N.C.
std::vector<ChordBar> noChordToggled(const std::vector<ChordBar>& chords, double barLength)
{
    // This test has to come first, because all_of is true for an empty list and would answer with
    // an empty bar again. Example: C and N.C. become two N.C. with their starts and lengths kept,
    // the next toggle empties the bar, and a third gives one N.C. over its length; the C does not
    // come back.
    if (chords.empty())
        return {ChordBar{.startBeat = 0.0, .lengthBeats = barLength, .chord = kNoChord}};
    if (std::all_of(chords.begin(), chords.end(), [](const ChordBar& c) { return c.chord == kNoChord; }))
        return {};
    std::vector<ChordBar> out = chords;
    for (ChordBar& c : out)
        c.chord = kNoChord;
    return out;
}

}  // namespace

// ---------------------------------------------------------------- markers

void SongFormOps::onMarkerPlaceChanged()
{
    // Runs for the start and the end of the tool alike: only the start clears selections, while
    // the focus request and the closing update happen both times.
    if (!page_.mounted())
        return;
    const MarkerPlaceController* c = page_.markerPlaceController();
    if (c && c->state() == MarkerPlaceState::placing) {
        page_.setSelectedVolta(std::nullopt);
        page_.setSelectedBarline(std::nullopt);
        page_.setSelectedSection(std::nullopt);
        page_.setState([&] {
            page_.sel().selectedFreeTextId.reset();
            page_.sel().selectedMarker.reset();
        });
    }
    page_.afterFrame([this] {
        if (page_.focusNode().request)
            page_.focusNode().request();
    });
    // An update with no change of its own: the tool's state lives in its controller, so nothing in
    // the page's state has changed when the tool ends.
    page_.setState([] {});
}

void SongFormOps::onMarkerPlacePointerMove(QPointF local)
{
    // A pointer reported twice at the same point causes no second update.
    if (placing_.markerCursorPos != local)
        page_.setState([&] { placing_.markerCursorPos = local; });
}

void SongFormOps::onMarkerPlacePointerDown(QPointF local)
{
    MarkerPlaceController* c = page_.markerPlaceController();
    if (!c || c->state() != MarkerPlaceState::placing || !c->kind())
        return;
    // The bars with 17 added above them are tried first and the render box's own hit test second;
    // a press that meets neither leaves the tool active.
    std::optional<int> bar = page_.barIdxAt(local, 17.0);
    if (!bar)
        bar = page_.renderBoxBarHitTest(local);
    if (!bar)
        return;
    const MarkerKind kind = *c->kind();
    // A time signature needs its value from a dialog, so the tool ends before the dialog opens and
    // nothing is placed here; placeMarkerAt refuses this kind.
    if (kind == MarkerKind::timeSig) {
        c->suppressBackgroundUnfocusOnce();
        c->deactivate();
        openTimeSigDialog(*bar);
        return;
    }
    placeMarkerAt(*bar, kind);
}

// Placing works as a toggle: the same mark on the same bar takes it off again. The new song is
// built aside in `next`, then installed together with the selection in one update, after the undo
// step is pushed.
void SongFormOps::placeMarkerAt(int b, MarkerKind kind)
{
    if (!inSong(page_.song(), b) || kind == MarkerKind::timeSig)
        return;
    // A multi-bar rest's slot stands for its bars and draws what its last bar carries at its end: a
    // sign read at a bar's end, put on the slot, goes on that bar, and the rest stays whole.
    if (isReadAtBarEnd(kind))
        b = slotEndBar(page_.song(), b);
    MarkerPlaceController* c = page_.markerPlaceController();
    page_.pushUndo();
    Song next = page_.song();
    // A reference into `next`: each case reads it only until its own edit, because setBar or the
    // assignment to `next` may replace the bar it refers to.
    const Bar& bar = barAtIndex(next, b);
    MarkerRef placed{b, kind};
    switch (kind) {
    case MarkerKind::segno:
    case MarkerKind::coda:
    case MarkerKind::fine: setBar(next, b, flagPatch(kind, !hasMark(bar, kind))); break;
    case MarkerKind::noChord:
        setBar(next, b, {.chordBars = noChordToggled(bar.chordBars, barLengthInBeatsAt(next, b))});
        // As a chord typed there: the chord sounding into the bar from before ends where N.C. begins.
        next = song_normalize::chordsEndingAtTheNext(std::move(next), page_.song());
        break;
    case MarkerKind::wdhStart:
        // A repeat start is carried by the end barline of the bar before. Placed on bar 3 it
        // changes the barline of bar 2 and is remembered as (2, wdhStart), which is the bar
        // removeMarker then expects.
        if (b > 0) {
            next = bar_form::withBarlineChanged(next, b - 1,
                                                bar_form::repeatStartToggled(barAtIndex(next, b - 1).endBarline));
            placed = MarkerRef{b - 1, kind};
        } else {
            setBar(next, 0, {.leadingRepeat = !bar.leadingRepeat});
            // The leading repeat stands before bar 0: no bar's end barline carries it.
            placed = MarkerRef{-1, kind};
        }
        break;
    // A barline that closed a volta group takes the group with it, as deleting it does.
    case MarkerKind::wdhEnd:
        next = bar_form::withBarlineChanged(next, b, bar_form::repeatEndToggled(bar.endBarline));
        break;
    // Any barline other than a double one is replaced by a double, and a double goes back to
    // normal; the final barline below works the same way.
    case MarkerKind::strichDouble:
        next = bar_form::withBarlineChanged(
            next, b, bar.endBarline == Barline::doubleBarline ? Barline::normal : Barline::doubleBarline);
        break;
    case MarkerKind::strichFinal:
        next = bar_form::withBarlineChanged(
            next, b, bar.endBarline == Barline::finalDouble ? Barline::normal : Barline::finalDouble);
        break;
    default:
        // The jump already there is cleared; a different one is overwritten, since the bar has a
        // single jump field.
        if (const std::optional<JumpInstruction> jump = jumpOf(kind)) {
            if (bar.jumpInstruction == jump)
                setBar(next, b, {.clearJumpInstruction = true});
            else
                setBar(next, b, {.jumpInstruction = jump});
        }
        break;
    }
    // Read before the update below moves `next` into the page.
    const bool chordsAfter = !barAtIndex(next, b).chordBars.empty();
    const bool startOnEarlierBar = kind == MarkerKind::wdhStart && b > 0;
    page_.setState([&] {
        page_.setSong(std::make_shared<const Song>(std::move(next)));
        page_.sel().selectedChords.clear();
        page_.sel().selectedBars.clear();
        page_.sel().primaryChord.reset();
        // The first chord of the bar becomes the selection, except after a repeat start that went
        // on the barline of the bar before.
        if (!startOnEarlierBar && chordsAfter)
            page_.sel().selectedChords.insert(ChordRef{b, 0});
        page_.sel().lastPlacedMarker = placed;
    });
    page_.publishSelection();
    if (c) {
        if (kind == MarkerKind::wdhStart || kind == MarkerKind::wdhEnd)
            c->setLastRepeatKind(kind);
        c->suppressBackgroundUnfocusOnce();
        c->deactivate();
    }
    // The toggle may just have removed the repeat end, so the count stepper opens only if the
    // barline now has one. The installed song is asked because `next` has been moved from.
    if (kind == MarkerKind::wdhEnd && isRepeatEndSide(barAtIndex(page_.song(), b).endBarline))
        page_.afterFrame([this, b] { autoOpenRepeatStepper(b); });
}

void SongFormOps::removeMarker(int b, MarkerKind kind)
{
    const Song& song = page_.song();
    // Bar -1 is accepted for this one marker: it is how placeMarkerAt records the leading repeat
    // of bar 0.
    const bool leadingRepeat = kind == MarkerKind::wdhStart && b == -1;
    if (!inSong(song, b) && !leadingRepeat)
        return;
    // A mark that is not there (gone by an undo or another edit) is only forgotten: no undo step.
    if (!leadingRepeat && markAbsent(barAtIndex(song, b), kind)) {
        if (page_.sel().lastPlacedMarker)
            page_.setState([&] { page_.sel().lastPlacedMarker.reset(); });
        return;
    }
    Song next = song;
    switch (kind) {
    case MarkerKind::wdhStart:
        // Only the repeat start goes: a two-sided barline keeps its repeat end (and its volta group).
        if (leadingRepeat) {
            if (song.bars.empty() || !barAtIndex(song, 0).leadingRepeat)
                return;
            setBar(next, 0, {.leadingRepeat = false});
        } else {
            next = bar_form::withBarlineChanged(next, b, bar_form::withoutRepeatStart(barAtIndex(song, b).endBarline));
        }
        break;
    case MarkerKind::wdhEnd: next = bar_form::withRepeatEndRemoved(song, b); break;
    case MarkerKind::strichDouble:
    case MarkerKind::strichFinal: next = bar_form::withBarlineDeleted(song, b); break;
    case MarkerKind::segno:
    case MarkerKind::coda:
    case MarkerKind::fine: setBar(next, b, flagPatch(kind, false)); break;
    case MarkerKind::noChord: {
        // Ordinary chords stay in their order with their beats. Chords that placing had turned
        // into N.C. are not restored by this; they go with the rest.
        std::vector<ChordBar> chords;
        for (const ChordBar& ch : barAtIndex(song, b).chordBars) {
            if (ch.chord != kNoChord)
                chords.push_back(ch);
        }
        setBar(next, b, {.chordBars = std::move(chords)});
        break;
    }
    case MarkerKind::timeSig: return;
    default: setBar(next, b, {.clearJumpInstruction = true}); break;
    }
    // Pushed only after every early return above, so a removal that finds nothing to remove adds
    // no undo step.
    page_.pushUndo();
    page_.setState([&] {
        page_.setSong(std::make_shared<const Song>(std::move(next)));
        page_.sel().lastPlacedMarker.reset();
        page_.sel().selectedBars.erase(b);
        // Removing N.C. can shorten the chord list, so the selection is given the new count, read
        // after setSong has installed the new song. The leading repeat's -1 must not be used as an
        // index.
        if (b >= 0)
            page_.sel().dropChordsPast(b,
                                       static_cast<int>(page_.song().bars[static_cast<size_t>(b)]->chordBars.size()));
    });
}

void SongFormOps::applyMarkerToggleToSelection(BarMarker marker)
{
    const std::vector<int> bars = page_.sel().barsForMutation();
    if (bars.empty()) {
        page_.showSelectionRequiredHint();
        return;
    }
    // A segno, coda or fine goes on the earliest selected bar, whatever the order of the list:
    // with bars 4 to 7 selected, bar 4 is toggled.
    const int target = *std::min_element(bars.begin(), bars.end());
    if (!inSong(page_.song(), target))
        return;
    const MarkerKind kind = marker == BarMarker::segno ? MarkerKind::segno
                          : marker == BarMarker::coda  ? MarkerKind::coda
                                                       : MarkerKind::fine;
    Song next = page_.song();
    setBar(next, target, flagPatch(kind, !hasMark(barAtIndex(next, target), kind)));
    page_.commitSong(std::move(next), {.undoable = true});
}

void SongFormOps::applyJumpToSelection(JumpInstruction instruction)
{
    const std::vector<int> bars = page_.sel().barsForMutation();
    if (bars.empty()) {
        page_.showSelectionRequiredHint();
        return;
    }
    // A jump goes on the last selected bar, as it is played once the passage is over: with bars 4
    // to 7 selected it lands on bar 7.
    const int target = *std::max_element(bars.begin(), bars.end());
    if (!inSong(page_.song(), target))
        return;
    Song next = page_.song();
    if (barAtIndex(next, target).jumpInstruction == instruction)
        setBar(next, target, {.clearJumpInstruction = true});
    else
        setBar(next, target, {.jumpInstruction = instruction});
    page_.commitSong(std::move(next), {.undoable = true});
}

void SongFormOps::setSelectedMarker(std::optional<MarkerRef> ref)
{
    // Selecting the same marker again changes nothing and does not ask for the focus. Any real
    // change also forgets the last placed marker, so Delete does not act on that older mark.
    if (ref == page_.sel().selectedMarker)
        return;
    page_.clearOtherSelections({.skipMarker = true});
    page_.setState([&] {
        page_.sel().lastPlacedMarker.reset();
        page_.sel().selectedMarker = ref;
    });
    if (page_.focusNode().request)
        page_.focusNode().request();
}

void SongFormOps::setHoveredMarker(int bar, MarkerKind kind, bool hovering)
{
    Value<std::optional<MarkerRef>>& hovered = placing_.hoveredMarker;
    // Leaving clears the hover only while it still names this marker. If the pointer enters a
    // neighbour before the leave of the old marker arrives, the neighbour stays hovered.
    if (hovering)
        hovered.set(MarkerRef{bar, kind});
    else if (hovered.get() == MarkerRef{bar, kind})
        hovered.set(std::nullopt);
}

void SongFormOps::handleMarkerDragStart(int bar, MarkerKind kind)
{
    // The drag's one undo step is taken by its first move that changes the song: a glyph only held
    // (a slow click) leaves no empty step behind and the document clean.
    page_.beginDragUndo();
    page_.setState([&] { placing_.markerDragging = true; });
    setSelectedMarker(MarkerRef{bar, kind});
}

// `delta` is the step since the last move and is added to the stored offset, so the song itself
// holds the drag's position: a stored dx of 12 and a step of 3 give 15 before clamping. Segno,
// coda and fine may change bars on the way; a jump keeps its bar and only shifts its offset.
void SongFormOps::handleMarkerDragUpdate(int b, MarkerKind kind, QPointF delta)
{
    if (!inSong(page_.song(), b))
        return;
    const Bar& bar = barAtIndex(page_.song(), b);
    Song next = page_.song();
    if (isBarFlagMarker(kind)) {
        const Offset old = markOffset(bar, kind).value_or(Offset{});
        const Offset o = clampMarkerOffset(b, kind, Offset{old.dx + delta.x(), old.dy + delta.y()});
        // Moving to another bar clears the flag here and sets it there within one song, so no
        // state shows the mark twice or not at all. The selected and last placed references
        // follow, or Delete would look for the mark on the bar it left.
        if (const std::optional<std::pair<int, Offset>> target = reanchorMarker(b, kind, o)) {
            const int t = target->first;
            setBar(next, b, flagPatch(kind, false));
            setBar(next, t, flagPatch(kind, true, target->second));
            page_.takeDragUndo(!placing_.markerDragging);
            page_.setState([&] {
                page_.setSong(std::make_shared<const Song>(std::move(next)));
                if (page_.sel().selectedMarker == MarkerRef{b, kind})
                    page_.sel().selectedMarker = MarkerRef{t, kind};
                if (page_.sel().lastPlacedMarker == MarkerRef{b, kind})
                    page_.sel().lastPlacedMarker = MarkerRef{t, kind};
            });
            return;
        }
        // A move held entirely by the clamp leaves the song alone, and returning here keeps it
        // from taking the drag's undo step.
        if (o == old)
            return;
        setBar(next, b, flagPatch(kind, true, o));
    } else if (jumpOf(kind)) {
        const Offset old = bar.jumpInstructionOffset.value_or(Offset{});
        const Offset o = clampJumpOffset(b, Offset{old.dx + delta.x(), old.dy + delta.y()});
        if (o == old)
            return;
        setBar(next, b, {.jumpInstructionOffset = o});
    } else {
        // Barlines, repeat signs, N.C. and time signatures have no offset to drag.
        return;
    }
    page_.takeDragUndo(!placing_.markerDragging);
    page_.setState([&] { page_.setSong(std::make_shared<const Song>(std::move(next))); });
}

void SongFormOps::handleMarkerDragEnd(int, MarkerKind)
{
    if (placing_.markerDragging)
        page_.setState([&] { placing_.markerDragging = false; });
}

Pending<Done> SongFormOps::showMarkerContextMenu(int bar, MarkerKind kind, QPointF global)
{
    // The result is completed on every path, also when no menu can open or the page goes while it
    // is open, so a caller waiting for it is never left hanging.
    Pending<Done> done;
    if (!inSong(page_.song(), bar) || !page_.menus()) {
        fulfil(done);
        return done;
    }
    setSelectedMarker(MarkerRef{bar, kind});
    // The page can go while the menu is open, and this object, a member of the page state, goes
    // with it. The callback therefore checks the guard before it touches `this`.
    QPointer<QObject> guard(page_.pageObject());
    page_.menus()->showMarkerContextMenu(bar, kind, global).then([this, guard, bar, kind, done](bool remove) {
        if (guard) {
            if (remove) {
                removeMarker(bar, kind);
                page_.setState([&] { page_.sel().selectedMarker.reset(); });
            }
            page_.reclaimSheetFocus();
        }
        fulfil(done);
    });
    return done;
}

// The top of the line's space above its bars, in sheet coordinates: a bar row at 200 with 30 above
// it gives 200 - 30 - 17 = 153. Without a layout it is 0.
double SongFormOps::lineTopY(int line) const
{
    if (!page_.geometry())
        return 0.0;
    return page_.geometry()->barRowTop(line) - page_.geometry()->lineAboveRowHeight(line) - 17.0;
}

// Where the mark's left edge stands with a zero offset; stored offsets count from here. `lefts`
// has one entry more than the line has bars, the last being its right end, so a column without a
// right edge gives nothing.
std::optional<double> SongFormOps::markerBaseLeft(int bar, MarkerKind kind, const std::vector<double>& lefts,
                                                  int column) const
{
    if (column < 0 || static_cast<size_t>(column) + 1 >= lefts.size())
        return std::nullopt;
    const double left = lefts[static_cast<size_t>(column)];
    switch (kind) {
    case MarkerKind::segno: return left + 4.0;
    case MarkerKind::coda:
        // A coda makes room for a segno on the same bar: with the bar's left at 100 it starts at
        // 144 beside a segno and at 104 alone. Adding or removing the segno thus shifts a coda
        // whose offset stays the same.
        return left + 4.0 + (inSong(page_.song(), bar) && barAtIndex(page_.song(), bar).segnoMarker ? 40.0 : 0.0);
    case MarkerKind::fine: return lefts[static_cast<size_t>(column) + 1] - 44.0;
    default: return std::nullopt;
    }
}

Offset SongFormOps::clampMarkerOffset(int b, MarkerKind kind, Offset o) const
{
    const Song& song = page_.song();
    const int line = lineOfBar(song, b);
    double dx = o.dx;
    if (const LineBarGeometry* g = page_.geometry() ? page_.geometry()->lineBars(line) : nullptr) {
        const int column = b - firstBarOfLine(song, line);
        if (column >= 0 && static_cast<size_t>(column) + 1 < g->barLefts.size()) {
            // The limit applies to the position on the sheet, so the base is added before the
            // clamp and taken off again after it. Without line geometry dx stays as it came.
            if (const std::optional<double> base = markerBaseLeft(b, kind, g->barLefts, column))
                dx = clampMarkerLeft(dx + *base, g->barLefts.back()) - *base;
        }
    }
    // Vertical base of the mark: 11 for a fine, -10 for a segno or coda. With the line's top at
    // 153, 30 above the bars and a bar height of 60, a segno's dy may run from -153 + 10 = -143 to
    // 30 + 17 + 60 - 14 + 10 = 103.
    const double gy = (kind == MarkerKind::fine ? 21.0 : 0.0) - 10.0;
    const double above = page_.geometry() ? page_.geometry()->lineAboveRowHeight(line) : 0.0;
    const double lo = -lineTopY(line) - gy;
    const double hi = above + 17.0 + globalBarHeight() - 14.0 - gy;
    // std::clamp needs its lower bound not above the upper one; should the two cross, the upper
    // bound wins.
    return Offset{dx, std::clamp(o.dy, std::min(lo, hi), hi)};
}

Offset SongFormOps::clampJumpOffset(int b, Offset o) const
{
    // The jump text hangs from the top right of a box as wide as its bar, below the bar row. Like the
    // segno and coda it stays on the sheet: its right end within the line (at least 20 px in from the
    // line's start), its box no higher than the sheet's top and no lower than its own row below the bar.
    const SheetGeometry* geo = page_.geometry();
    const Song& song = page_.song();
    if (!geo || !inSong(song, b))
        return o;
    const int line = lineOfBar(song, b);
    const LineBarGeometry* g = geo->lineBars(line);
    const int column = b - firstBarOfLine(song, line);
    double dx = o.dx;
    if (g && column >= 0 && static_cast<size_t>(column) + 1 < g->barLefts.size()) {
        const double left = g->barLefts[static_cast<size_t>(column)];
        const double width = g->barLefts[static_cast<size_t>(column) + 1] - left;
        // The text's right end stands 6 inside the bar's right edge at a zero offset. For a bar
        // from 100 to 300 on a line ending at 800 that is 294, so dx may run from 20 - 294 = -274
        // to 800 - 294 = 506.
        const double lo = 20.0 - (left + width - 6.0);
        const double hi = g->barLefts.back() - (left + width - 6.0);
        dx = std::clamp(dx, std::min(lo, hi), hi);
    }
    const double top = geo->barRowTop(line) + geo->lineBarHeight(line);
    const double dy = std::clamp(o.dy, -top, sheet_geometry::kJumpRow);
    return Offset{dx, dy};
}

// Finds the bar under the mark's left edge and the offset that keeps the mark where it is seen.
// For a segno with bars starting at 100 and 300, dx 210 puts it at 104 + 210 = 314, over the
// second bar, whose base is 304, so the new dx is 10. No value means the mark stays on its bar.
std::optional<std::pair<int, Offset>> SongFormOps::reanchorMarker(int b, MarkerKind kind, Offset o) const
{
    const Song& song = page_.song();
    const int line = lineOfBar(song, b);
    const LineBarGeometry* g = page_.geometry() ? page_.geometry()->lineBars(line) : nullptr;
    if (!g)
        return std::nullopt;
    const int first = firstBarOfLine(song, line);
    // The last line may have fewer bars than a line can hold, so the count stops at the end of the
    // song.
    const int n = std::min(barsInLine(song, line), barCount(song) - first);
    const int column = b - first;
    if (column < 0 || column >= n || static_cast<size_t>(column) + 1 >= g->barLefts.size())
        return std::nullopt;
    const std::optional<double> base = markerBaseLeft(b, kind, g->barLefts, column);
    if (!base)
        return std::nullopt;
    const double x = *base + o.dx;
    // Only the bars of the mark's own line are searched, which is why dy can be passed on
    // unchanged.
    int target = first + barIndexAtX(g->barLefts, n, x);
    // Over a multi-bar rest the mark belongs to the bar of the slot it is read at: a fine to its last,
    // a segno or coda to its first. Moved within the slot it stays on its bar.
    if (const std::optional<int> head = multiRestHeadOf(song, target))
        target = isReadAtBarEnd(kind) ? slotEndBar(song, target) : *head;
    // A bar has one flag per kind, so moving onto a bar that already has this mark would merge the
    // two; the dragged one stays on its own bar instead.
    if (target == b || !inSong(song, target) || hasMark(barAtIndex(song, target), kind))
        return std::nullopt;
    // Asked for the target bar itself, because a segno there moves a coda's base by 40 and the new
    // offset has to allow for it.
    const std::optional<double> tbase = markerBaseLeft(target, kind, g->barLefts, target - first);
    if (!tbase)
        return std::nullopt;
    return std::pair<int, Offset>{target, Offset{x - *tbase, o.dy}};
}

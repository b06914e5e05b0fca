// The song form edits of volta endings: placing a group with the tool, resizing, deleting and its
// passes (SongFormOps).

#include "sheet/state/song_form_ops.h"

#include "i18n/qv_strings.h"
#include "model/edits/bar_form_edits.h"
#include "model/form_rules.h"
#include "model/playback_order.h"
#include "model/song_lines.h"
#include "model/volta_labels.h"
#include "shell/volta_mode_controller.h"
#include "sheet/layout/sheet_geometry.h"
#include "sheet/state/sheet_dialog_port.h"
#include "sheet/layout/sheet_layout.h"

#include <algorithm>

using bar_form::setEndBarline;

// ---------------------------------------------------------------- voltas

namespace {

// Whether any bar of first … last lies in a multi-bar rest. An ending there would be a sign the rest's
// slot does not draw, and the rest would fall apart into its bars.
bool spansMultiRest(const Song& song, int first, int last)
{
    // The range is cut to the song, so a span reaching past either end is fine, and a reversed
    // span gives false.
    for (int b = std::max(first, 0); b <= last && b < barCount(song); ++b)
        if (multiRestHeadOf(song, b))
            return true;
    return false;
}

}  // namespace

// The drag may run in either direction, so the ends are put in order: a press on bar 5 dragged to
// bar 3 previews 3 to 5. The last value is the number of the ending being placed.
std::optional<VoltaPreview> SongFormOps::voltaPreviewSpan() const
{
    const VoltaModeController* c = page_.voltaModeController();
    const PlacingState& p = placing_;
    if (!c || c->state() == VoltaModeState::idle || !p.voltaDragStartBar || !p.voltaDragEndBar)
        return std::nullopt;
    return VoltaPreview{std::min(*p.voltaDragStartBar, *p.voltaDragEndBar),
                        std::max(*p.voltaDragStartBar, *p.voltaDragEndBar),
                        c->state() == VoltaModeState::settingVolta1 ? 1 : 2};
}

// Until the second ending is placed, the first exists only in the controller and not in the song's
// voltaPairs. It is added here with provisional bars for the second, so readers of this list see
// it in the meantime.
std::vector<VoltaPair> SongFormOps::effectiveVoltaPairs() const
{
    std::vector<VoltaPair> pairs = page_.song().voltaPairs;
    const VoltaModeController* c = page_.voltaModeController();
    if (c && c->state() == VoltaModeState::settingVolta2 && c->volta1FirstBar() && c->volta1LastBar())
        pairs.emplace_back(*c->volta1FirstBar(), *c->volta1LastBar(), kProvisionalEnd, kProvisionalEnd);
    return pairs;
}

// The empty setState is needed because voltaPreviewSpan and effectiveVoltaPairs read the
// controller's state, which changes without any field of the page changing.
void SongFormOps::onVoltaModeChanged()
{
    if (!page_.mounted())
        return;
    const VoltaModeController* c = page_.voltaModeController();
    if (c && c->state() != VoltaModeState::idle && page_.focusNode().request)
        page_.focusNode().request();
    page_.setState([] {});
}

void SongFormOps::setVoltaStatus(std::optional<QString> text)
{
    if (placing_.voltaStatusText != text)
        page_.setState([&] { placing_.voltaStatusText = std::move(text); });
}

void SongFormOps::onVoltaPointerDown(QPointF local)
{
    const VoltaModeController* c = page_.voltaModeController();
    if (!c || c->state() == VoltaModeState::idle)
        return;
    voltaPressOnBar(page_.barIdxAt(local, 17.0));
}

// Start and end begin on the same bar, so a press without a move spans that one bar. A press
// beside the bars stores no bar, and onVoltaPointerUp then places nothing. A message left from the
// last attempt goes away here.
void SongFormOps::voltaPressOnBar(std::optional<int> bar)
{
    const VoltaModeController* c = page_.voltaModeController();
    if (!c || c->state() == VoltaModeState::idle)
        return;
    page_.setState([&] {
        placing_.voltaDragStartBar = bar;
        placing_.voltaDragEndBar = bar;
        placing_.voltaStatusText.reset();
    });
}

// The cursor position follows the pointer even without a press; the span changes only while a
// start bar is set.
void SongFormOps::onVoltaPointerMove(QPointF local)
{
    if (placing_.voltaCursorPos != local)
        page_.setState([&] { placing_.voltaCursorPos = local; });
    if (placing_.voltaDragStartBar)
        voltaDragToBar(effectiveEndBar(local, *placing_.voltaDragStartBar));
}

// An empty bar is ignored, so the span keeps its last end while the pointer is off the bars.
void SongFormOps::voltaDragToBar(std::optional<int> bar)
{
    if (bar && placing_.voltaDragStartBar && bar != placing_.voltaDragEndBar)
        page_.setState([&] { placing_.voltaDragEndBar = bar; });
}

// Finds the bar where the span ends for this pointer position. With a start on bar 2 and the
// pointer on bar 4, whose box runs from 100 to 180, the middle is 140: x = 130 still gives bar 3,
// x = 150 gives bar 4. Dragging backwards works as a mirror image, giving the next higher bar
// until the middle is passed.
std::optional<int> SongFormOps::effectiveEndBar(QPointF local, int start) const
{
    const std::optional<int> b = page_.barIdxAt(local, 17.0);
    if (!b)
        return std::nullopt;
    if (*b == start)
        return b;
    // Without geometry, or without a box for this bar in it, the page's own bar rectangle serves
    // instead.
    std::optional<QRectF> box = page_.geometry() ? page_.geometry()->barBox(*b) : std::nullopt;
    if (!box)
        box = page_.barRectLocal(*b);
    if (!box)
        return std::nullopt;
    const double middle = box->left() + box->width() / 2.0;
    // A bar joins the span only once the pointer has passed its middle.
    if (start < *b && local.x() < middle)
        return *b - 1;
    if (start > *b && local.x() > middle)
        return *b + 1;
    return b;
}

// Placing a group takes two gestures. The first release closes the first ending with a repeat end
// and hands its bars to the controller; the second checks its span against those bars and only
// then writes the finished pair into the song. A refused span leaves the song and the mode as they
// are, so the user can drag again.
void SongFormOps::onVoltaPointerUp()
{
    VoltaModeController* c = page_.voltaModeController();
    const std::optional<int> a = placing_.voltaDragStartBar;
    const std::optional<int> z = placing_.voltaDragEndBar;
    // The drag is cleared before any exit, so no outcome leaves a preview behind. As this happens
    // outside setState, the early exits below call an empty one to redraw.
    placing_.voltaDragStartBar.reset();
    placing_.voltaDragEndBar.reset();
    if (!c || c->state() == VoltaModeState::idle)
        return;
    if (!a || !z) {
        page_.setState([] {});
        return;
    }
    int f = std::min(*a, *z);
    const int l = std::max(*a, *z);
    // This refers to the page's current song, so it must not be read after commitSong has replaced
    // that song.
    const Song& song = page_.song();
    const int n = barCount(song);

    if (c->state() == VoltaModeState::settingVolta1) {
        // The second ending needs at least one bar after the first: in a song of 8 bars the first
        // may end on index 6 but not on 7.
        if (l + 1 >= n || !inSong(song, f)) {
            setVoltaStatus(page_.strings().voltaV1NeedsFollowingBar());
            page_.setState([] {});
            return;
        }
        if (spansMultiRest(song, f, l)) {
            setVoltaStatus(page_.strings().voltaOverMultiRest());
            page_.setState([] {});
            return;
        }
        Song next = song;
        std::optional<QString> status;
        // The players have to go back after the first ending, so a missing repeat end is added and
        // reported, with the bar number counted from one. If the sign is there already, status
        // stays empty and clears any earlier message.
        if (!isRepeatEndSide(barAtIndex(next, l).endBarline)) {
            setEndBarline(next, l, Barline::repeatEnd);
            status = page_.strings().voltaAutoRepeatAdded(l + 1);
        }
        page_.commitSong(std::move(next), {.undoable = true});
        setVoltaStatus(status);
        c->commitVolta1(f, l);
    } else {
        const std::optional<int> v1First = c->volta1FirstBar();
        const std::optional<int> v1Last = c->volta1LastBar();
        if (!v1First || !v1Last || *v1Last >= n) {
            // The first ending no longer stands on this song: the placement starts over.
            c->cancel();
            setVoltaStatus(std::nullopt);
            return;
        }
        // The second ending starts on the first visible bar after the first one. If that ends on
        // bar 5 and bar 6 is hidden, s is 7.
        int s = *v1Last + 1;
        while (s < n && barAtIndex(song, s).hidden)
            ++s;
        // A drag that begins one bar too early but reaches s is accepted and trimmed. With s = 6,
        // a drag over 5 to 7 becomes 6 to 7, while one from bar 4 is refused below.
        if (f == s - 1 && l >= s)
            f = s;
        if (f != s) {
            setVoltaStatus(page_.strings().voltaV2MustFollowV1(s + 1));
            page_.setState([] {});
            return;
        }
        if (spansMultiRest(song, f, l)) {
            setVoltaStatus(page_.strings().voltaOverMultiRest());
            page_.setState([] {});
            return;
        }
        const std::optional<VoltaPair> pair = c->commitVolta2(f, l);
        if (pair) {
            Song next = song;
            if (inSong(next, l)) {
                // Only a normal or finalThin barline turns into the double barline that closes the
                // group; a repeat sign or another special barline on that bar stays.
                const Barline e = barAtIndex(next, l).endBarline;
                if (e == Barline::normal || e == Barline::finalThin)
                    setEndBarline(next, l, Barline::doubleBarline);
            }
            std::vector<VoltaPair> pairs;
            // The new group replaces every stored group it overlaps. It is appended, so voltaPairs
            // need not be in bar order.
            for (const VoltaPair& other : next.voltaPairs) {
                if (!bar_form::voltaPairsOverlap(other, *pair))
                    pairs.push_back(other);
            }
            pairs.push_back(*pair);
            next.voltaPairs = std::move(pairs);
            page_.commitSong(std::move(next), {.undoable = true});
        }
        setVoltaStatus(std::nullopt);
    }
    if (page_.mounted() && page_.focusNode().request)
        page_.focusNode().request();
}

// Callers hold copies of a pair, so it is looked up again through sameVolta before each edit. The
// result is empty when the song no longer has the group, and the index holds only until voltaPairs
// changes.
std::optional<int> SongFormOps::findPair(const VoltaPair& pair) const
{
    const std::vector<VoltaPair>& pairs = page_.song().voltaPairs;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (sameVolta(pairs[i], pair))
            return static_cast<int>(i);
    }
    return std::nullopt;
}

// Takes back the barlines that came with the group as well as its entry: the repeat end of the
// first ending and the double barline of the second. Any other barline at the end of the second
// ending is left alone.
void SongFormOps::handleVoltaDelete(const VoltaPair& pair)
{
    const std::optional<int> idx = findPair(pair);
    if (!idx)
        return;
    Song next = page_.song();
    if (const std::optional<int> e1 = bar_form::firstEndingEndBar(pair); e1 && inSong(next, *e1))
        setEndBarline(next, *e1, bar_form::withoutRepeatEnd(barAtIndex(next, *e1).endBarline));
    if (const std::optional<int> e2 = bar_form::secondEndingEndBar(pair);
        e2 && inSong(next, *e2) && barAtIndex(next, *e2).endBarline == Barline::doubleBarline)
        setEndBarline(next, *e2, Barline::normal);
    // The index was found in the page's song, and it fits here because next is a copy whose list
    // has not changed yet.
    next.voltaPairs.erase(next.voltaPairs.begin() + *idx);
    // The repeat end goes with its group, and the start it closed with it.
    bar_form::dropHalfRepeats(page_.song(), next, bar_form::BarShift::deletion({}));
    page_.commitSong(std::move(next), {.undoable = true});
}

// The one undo step for the whole resize is pushed here. handleVoltaChanged pushes none, so this
// has to run before the first change.
void SongFormOps::handleVoltaResizeBegin() { page_.pushUndo(); }

// Applies one step of a resize and returns the pair as stored, which can differ from the proposed
// one in its passes and segments. The next step must pass that returned pair as current, or
// findPair will not find the group. An empty result means that the song is unchanged.
std::optional<VoltaPair> SongFormOps::handleVoltaChanged(const VoltaPair& current, const VoltaPair& proposed)
{
    const std::optional<int> idx = findPair(current);
    if (!idx)
        return std::nullopt;
    // A resize changes bar numbers only: every ending keeps its passes.
    std::vector<VoltaEnding> endings = proposed.endings;
    for (size_t i = 0; i < endings.size() && i < current.endings.size(); ++i)
        endings[i].passes = current.endings[i].passes;
    const VoltaPair installed = normalizeVoltaPairAfterResize(proposed.copyWith(std::move(endings)));
    // The bar rules are checked on the pair as dragged, the fit into the song on the normalized
    // pair that would be stored.
    if (!isVoltaValid(proposed, current) || !voltaGroupInSong(page_.song(), installed)) {
        // The mark is set only once for the same group, so further moves within a refused range
        // cause no redraw.
        if (!placing_.rejectedVolta || !sameVolta(*placing_.rejectedVolta, current))
            page_.setState([&] { placing_.rejectedVolta = current; });
        return std::nullopt;
    }
    Song next = page_.song();
    // True only when both ends exist and differ; the dereferences in the two blocks below rely on
    // it.
    const auto moved = [&](std::optional<int> a, std::optional<int> b) { return a && b && *a != *b; };
    const std::optional<int> a1 = bar_form::firstEndingEndBar(current);
    const std::optional<int> b1 = bar_form::firstEndingEndBar(installed);
    if (moved(a1, b1)) {
        // Both flags are taken before any barline changes. If the end moves from bar 3 to bar 5,
        // bar 3 gives up its repeat end and bar 5 gets it, along with the count. If bar 5 has a
        // repeat end already, it keeps its own sign and count.
        const bool repeatEndLeaves = inSong(next, *a1) && isRepeatEndSide(barAtIndex(next, *a1).endBarline);
        const bool repeatEndArrives = inSong(next, *b1) && !isRepeatEndSide(barAtIndex(next, *b1).endBarline);
        // The count first: the bar the repeat end leaves takes the count of a bar without one.
        if (repeatEndLeaves && repeatEndArrives)
            bar_form::moveRepeatCount(next.bars, *a1, *b1);
        if (inSong(next, *a1))
            setEndBarline(next, *a1, bar_form::withoutRepeatEnd(barAtIndex(next, *a1).endBarline));
        if (repeatEndArrives) {
            const Barline e = barAtIndex(next, *b1).endBarline;
            setEndBarline(next, *b1, e == Barline::repeatStart ? Barline::repeatBoth : Barline::repeatEnd);
        }
    }
    const std::optional<int> a2 = bar_form::secondEndingEndBar(current);
    const std::optional<int> b2 = bar_form::secondEndingEndBar(installed);
    if (moved(a2, b2)) {
        // The double barline follows the end of the second ending under the same rule as in
        // placing: it replaces only normal and finalThin, and only a doubleBarline is reset on the
        // bar left behind.
        if (inSong(next, *a2) && barAtIndex(next, *a2).endBarline == Barline::doubleBarline)
            setEndBarline(next, *a2, Barline::normal);
        if (inSong(next, *b2)) {
            const Barline e = barAtIndex(next, *b2).endBarline;
            if (e == Barline::normal || e == Barline::finalThin)
                setEndBarline(next, *b2, Barline::doubleBarline);
        }
    }
    next.voltaPairs[static_cast<size_t>(*idx)] = installed;
    // The selection holds a copy of the pair, so it has to be moved on to the installed one.
    // Otherwise findPair would fail for it, and endPendingPlacement would drop it as stale.
    const bool wasSelected = page_.sel().selectedVolta && sameVolta(*page_.sel().selectedVolta, current);
    page_.setState([&] {
        placing_.rejectedVolta.reset();
        page_.setSong(std::make_shared<const Song>(std::move(next)));
        if (wasSelected)
            page_.sel().selectedVolta = installed;
    });
    return installed;
}

// The refusal mark belongs to the running drag and ends with it.
void SongFormOps::handleVoltaResizeEnd()
{
    if (placing_.rejectedVolta)
        page_.setState([&] { placing_.rejectedVolta.reset(); });
}

// Checks the proposed bars against the page's song without changing anything. The pair before the
// step is needed too: it tells which repeat the group closes and which stored group is its own.
bool SongFormOps::isVoltaValid(const VoltaPair& proposed, const VoltaPair& current) const
{
    const Song& song = page_.song();
    const int n = barCount(song);
    if (n == 0 || proposed.endings.empty())
        return false;
    const VoltaEnding& first = proposed.endings.front();
    const VoltaEnding& second = proposed.endings.size() > 1 ? proposed.endings[1] : proposed.endings.front();
    if (first.firstBar < 0 || first.lastBar > n - 1 || (first.lastBar2 && *first.lastBar2 > n - 1))
        return false;
    if (second.firstBar > n - 1 || second.lastBar > n - 1 || (second.lastBar2 && *second.lastBar2 > n - 1))
        return false;
    // The endings must not share a bar: if the first ends on bar 5, the second may start on bar 6
    // at the earliest. A gap between them passes this test.
    if (bar_form::endBarOf(first) >= second.firstBar)
        return false;
    // The repeat end moves with the first ending's end and goes on closing the repeat it closed: never
    // before that repeat's start, nor past the start of another.
    if (const std::optional<int> closing = bar_form::firstEndingEndBar(current)) {
        const int moved = bar_form::endBarOf(first);
        const std::optional<int> start = bar_form::repeatStartClosedBy(song, *closing);
        if (start && moved < *start)
            return false;
        // Looks only at the bars the end would newly pass. Moving it from 5 to 8 checks bars 6, 7
        // and 8; moving it back checks none.
        for (int b = *closing + 1; b <= moved && b < n; ++b)
            if (isRepeatStartAt(song, b))
                return false;
    }
    // The bars of the two endings, as intervals: no other group may hold any of them, nor a multi-bar
    // rest.
    std::vector<std::pair<int, int>> spans;
    // An ending split over two lines contributes two intervals, one for each segment.
    for (const VoltaEnding* e : {&first, &second}) {
        spans.emplace_back(e->firstBar, e->lastBar);
        if (e->hasSecondSegment())
            spans.emplace_back(*e->firstBar2, *e->lastBar2);
    }
    for (const auto& [lo, hi] : spans)
        if (spansMultiRest(song, lo, hi))
            return false;
    for (const VoltaPair& other : song.voltaPairs) {
        // The group's own old place must not block its move.
        if (sameVolta(other, current))
            continue;
        for (size_t i = 0; i < other.endings.size() && i < 2; ++i) {
            const VoltaEnding& e = other.endings[i];
            for (const auto& [lo, hi] : spans) {
                // A segment dragged back past its own start holds no bars, so it cannot collide;
                // normalizeVoltaPairAfterResize drops such a second segment.
                if (lo > hi)
                    continue;
                // Two intervals are apart only if one ends before the other begins. Bars 4 to 6
                // against 6 to 7 share bar 6, so the proposal is refused.
                if (!(hi < e.firstBar || e.lastBar < lo))
                    return false;
                if (e.hasSecondSegment() && *e.firstBar2 <= *e.lastBar2 && !(hi < *e.firstBar2 || *e.lastBar2 < lo))
                    return false;
            }
        }
    }
    return true;
}

VoltaPair SongFormOps::normalizeVoltaPairAfterResize(const VoltaPair& pair) const
{
    const Song& song = page_.song();
    if (pair.endings.empty())
        return pair;
    std::vector<VoltaEnding> endings = pair.endings;
    VoltaEnding& second = endings.size() > 1 ? endings[1] : endings.front();
    bool changed = false;
    // The first ending dragged on moves the second's first segment onto its continuation: the ending
    // runs on in one piece, split again below where it crosses its line's end.
    if (second.hasSecondSegment() && *second.firstBar2 <= second.lastBar) {
        // Segments 6 to 8 and 8 to 9 are first joined to 6 to 9. The second segment must be
        // cleared here, because the split below runs only when there is none.
        second.lastBar = std::max(second.lastBar, *second.lastBar2);
        second.firstBar2.reset();
        second.lastBar2.reset();
        changed = true;
    }
    // Without a line length there is no line end to split at, so only the joining above can have
    // changed the pair.
    if (song.barsPerLine <= 0)
        return changed ? pair.copyWith(std::move(endings)) : pair;
    if (!second.firstBar2) {
        const int line = lineOfBar(song, second.firstBar);
        const int f = firstBarOfLine(song, line);
        const int e = f + barsInLine(song, line) - 1;
        if (second.lastBar > e && e >= second.firstBar) {
            second.firstBar2 = e + 1;
            second.lastBar2 = second.lastBar;
            second.lastBar = e;
            changed = true;
        }
    } else if (second.lastBar2 && *second.lastBar2 < *second.firstBar2) {
        // The second segment was dragged back until it was empty, so the ending is left with its
        // first segment alone.
        second.firstBar2.reset();
        second.lastBar2.reset();
        changed = true;
    }
    return changed ? pair.copyWith(std::move(endings)) : pair;
}

void SongFormOps::normalizeVoltaBarlines()
{
    Song next = page_.song();
    const bool changed = bar_form::closeVoltaSecondEndings(next);
    if (!changed)
        return;
    // Part of opening the file, not an edit: no undo step, and the tab stays clean.
    page_.setState([&] {
        page_.adjustSong(std::make_shared<const Song>(std::move(next)));
        page_.publishLineCount();
    });
}

// Works like setRepeatCount: the first call of an edit pushes the undo step and later ones share
// it. The count is held within 1 to 8, so 0 becomes 1 and 12 becomes 8.
void SongFormOps::setVoltaPasses(VoltaPassEdit& edit, int passes)
{
    const std::optional<int> idx = findPair(edit.pair);
    if (!idx)
        return;
    // A new pass count yields both a new pair and new bars. The two belong together and are
    // installed in one song below.
    auto [pair, bars] = voltaWithFirstEndingPassCount(edit.pair, page_.song().bars.toVector(), std::clamp(passes, 1, 8));
    if (!edit.undoPushed) {
        page_.pushUndo();
        edit.undoPushed = true;
    }
    Song next = page_.song();
    next.bars.assign(bars);
    next.voltaPairs[static_cast<size_t>(*idx)] = pair;
    const bool wasSelected = page_.sel().selectedVolta && sameVolta(*page_.sel().selectedVolta, edit.pair);
    page_.setState([&] {
        page_.setSong(std::make_shared<const Song>(std::move(next)));
        if (wasSelected)
            page_.sel().selectedVolta = pair;
    });
    // The edit takes over the new pair, so that the next call can find the group in the changed
    // song.
    edit.pair = pair;
}

// Abandons a half-placed group and clears what the placement left: message, drag span and refusal
// mark. It also drops a selected group that the current song no longer contains. With nothing to
// clear there is no redraw.
void SongFormOps::endPendingPlacement()
{
    if (VoltaModeController* c = page_.voltaModeController(); c && c->state() != VoltaModeState::idle)
        c->cancel();
    const bool stale = page_.sel().selectedVolta && !findPair(*page_.sel().selectedVolta);
    PlacingState& p = placing_;
    if (p.voltaStatusText || p.voltaDragStartBar || p.voltaDragEndBar || p.rejectedVolta || stale) {
        page_.setState([&] {
            p.voltaStatusText.reset();
            p.voltaDragStartBar.reset();
            p.voltaDragEndBar.reset();
            p.rejectedVolta.reset();
            if (stale)
                page_.sel().selectedVolta.reset();
        });
    }
}

void SongFormOps::handleVoltaHover(const std::optional<VoltaPair>& pair)
{
    if (placing_.hoveredVolta != pair)
        page_.setState([&] { placing_.hoveredVolta = pair; });
}

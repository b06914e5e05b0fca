// The song form edits of end barlines and repeat signs, and the repeat count stepper (SongFormOps).

#include "sheet/state/song_form_ops.h"

#include "i18n/qv_strings.h"
#include "model/edits/bar_form_edits.h"
#include "model/vrn_file.h"
#include "sheet/state/sheet_ports.h"
#include "sheet/layout/sheet_geometry.h"
#include "sheet/state/sheet_dialog_port.h"

#include <algorithm>

using bar_form::setBar;
using bar_form::setEndBarline;

// ---------------------------------------------------------------- barlines and repeats

void SongFormOps::applyEndBarlineToSelection(Barline kind)
{
    const std::vector<int> bars = page_.sel().barsForMutation();
    if (bars.empty()) {
        page_.showSelectionRequiredHint();
        return;
    }
    // The edits go into a copy, so the page keeps its old song until commitSong receives the
    // finished one.
    Song next = page_.song();
    bool changed = false;
    for (int b : bars) {
        if (!inSong(next, b))
            continue;
        // A repeat end does not wipe out a repeat that starts at the same barline: repeatEnd on a
        // bar with repeatStart gives repeatBoth. For any other kind the new barline simply
        // replaces the old one.
        const Barline cur = barAtIndex(next, b).endBarline;
        const Barline target =
            kind == Barline::repeatEnd && isRepeatStartSide(cur) ? Barline::repeatBoth : kind;
        if (cur == target)
            continue;
        setEndBarline(next, b, target);
        changed = true;
    }
    // Nothing changed: the action leaves no undo step.
    if (changed)
        page_.commitSong(std::move(next), {.undoable = true});
}

namespace {

// The repeat start in front of bar f: on the bar before it, or bar 0's leading repeat. False when
// it is there already.
bool setRepeatStartBefore(Song& song, int f)
{
    // The sign belongs to the end barline of bar f - 1. For f = 4, a repeatEnd on bar 3 becomes
    // repeatBoth, a normal barline becomes repeatStart, and a repeatStart or repeatBoth already
    // there returns false.
    if (f > 0) {
        if (!inSong(song, f - 1))
            return false;
        const Barline cur = barAtIndex(song, f - 1).endBarline;
        const Barline target = isRepeatEndSide(cur) ? Barline::repeatBoth : Barline::repeatStart;
        if (cur == target)
            return false;
        setEndBarline(song, f - 1, target);
        return true;
    }
    // The empty check has to come first, because bar 0 is read right after it.
    if (song.bars.empty() || barAtIndex(song, 0).leadingRepeat)
        return false;
    setBar(song, 0, {.leadingRepeat = true});
    return true;
}

}  // namespace

// Only the lowest selected bar counts, whatever the order of the selection: the start goes in
// front of it. When setRepeatStartBefore reports no change, nothing is committed and no undo step
// arises.
void SongFormOps::applyRepeatStartToSelection()
{
    const std::vector<int> bars = page_.sel().barsForMutation();
    if (bars.empty()) {
        page_.showSelectionRequiredHint();
        return;
    }
    Song next = page_.song();
    if (setRepeatStartBefore(next, *std::min_element(bars.begin(), bars.end())))
        page_.commitSong(std::move(next), {.undoable = true});
}

// Encloses the span from the lowest to the highest selected bar in one repeat, committed as a
// single undo step. Bars 2, 3 and 5 give a start on the end barline of bar 1 and an end on bar 5;
// the barlines between them stay as they are.
void SongFormOps::applyRepeatBothToSelection()
{
    const std::vector<int> bars = page_.sel().barsForMutation();
    if (bars.empty()) {
        page_.showSelectionRequiredHint();
        return;
    }
    if (bars.size() == 1) {
        if (page_.mounted() && page_.messages())
            page_.messages()->showMessage(page_.strings().repeatBothNeedsTwoBars(), PageCore::kSelectionHintDuration,
                                          false);
        return;
    }
    const int f = *std::min_element(bars.begin(), bars.end());
    const int l = *std::max_element(bars.begin(), bars.end());
    Song next = page_.song();
    // The start is written to bar f - 1 or to bar 0's leading repeat, never to the end barline of
    // l, so reading that barline afterwards still gives its old value.
    bool changed = setRepeatStartBefore(next, f);
    if (inSong(next, l)) {
        const Barline cur = barAtIndex(next, l).endBarline;
        // A repeat that begins after bar l keeps its start, as the barline then becomes
        // repeatBoth.
        const Barline target = isRepeatStartSide(cur) ? Barline::repeatBoth : Barline::repeatEnd;
        if (cur != target) {
            setEndBarline(next, l, target);
            changed = true;
        }
    }
    if (changed)
        page_.commitSong(std::move(next), {.undoable = true});
}

void SongFormOps::handleBarlineDelete(int bar)
{
    if (!inSong(page_.song(), bar))
        return;
    page_.commitSong(bar_form::withBarlineDeleted(page_.song(), bar), {.undoable = true});
}

// Selected barlines that have left the song or no longer carry a repeat sign are skipped. If none
// remain, the selection is still cleared, but without an undo step.
void SongFormOps::deleteSelectedRepeatBars()
{
    std::vector<int> bars;
    for (int b : page_.sel().selectedRepeatBarlines) {
        if (inSong(page_.song(), b)) {
            const Barline e = barAtIndex(page_.song(), b).endBarline;
            if (e == Barline::repeatStart || isRepeatEndSide(e))
                bars.push_back(b);
        }
    }
    if (bars.empty()) {
        if (!page_.sel().selectedRepeatBarlines.empty())
            page_.setState([&] { page_.sel().selectedRepeatBarlines.clear(); });
        return;
    }
    // The undo step is pushed while the page still holds the old song, so this must stay ahead of
    // setSong.
    page_.pushUndo();
    Song next = page_.song();
    for (int b : bars)
        setEndBarline(next, b, Barline::normal);
    page_.setState([&] {
        page_.setSong(std::make_shared<const Song>(std::move(next)));
        page_.sel().selectedRepeatBarlines.clear();
    });
}

// One RepeatCountEdit stands for one use of the stepper. Its first call pushes the undo step and
// marks it in edit.undoPushed; later calls with the same edit add none, so one undo takes back the
// whole run of counts.
void SongFormOps::setRepeatCount(RepeatCountEdit& edit, int count)
{
    if (!inSong(page_.song(), edit.bar))
        return;
    const int n = std::clamp(count, VrnValueRanges::kMinRepeatCount, VrnValueRanges::kMaxRepeatCount);
    if (!edit.undoPushed) {
        page_.pushUndo();
        edit.undoPushed = true;
    }
    Song next = page_.song();
    setBar(next, edit.bar, {.repeatCount = n});
    page_.commitSong(std::move(next));
}

// Opens the stepper at the top right corner of the bar's box. It gives up silently when the menus,
// the coordinate mapping or the box are not available.
void SongFormOps::autoOpenRepeatStepper(int bar)
{
    if (!inSong(page_.song(), bar) || !page_.menus() || !sheetToGlobal)
        return;
    const std::optional<QRectF> box = page_.geometry() ? page_.geometry()->barBox(bar) : std::nullopt;
    if (!box)
        return;
    if (const std::optional<QPointF> global = sheetToGlobal(box->topRight()))
        page_.menus()->showRepeatCountStepper(bar, *global);
}

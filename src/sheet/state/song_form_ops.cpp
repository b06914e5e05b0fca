#include "sheet/state/song_form_ops.h"

#include "base/text_metrics.h"
#include "i18n/qv_strings.h"
#include "model/bar.h"
#include "model/edits/bar_form_edits.h"
#include "model/edits/song_normalize.h"
#include "model/form_rules.h"
#include "model/playback_order.h"
#include "model/song_lines.h"
#include "model/volta_labels.h"
#include "model/vrn_file.h"
#include "shell/marker_place_controller.h"
#include "shell/section_mode_controller.h"
#include "shell/volta_mode_controller.h"
#include "sheet/state/bar_edit_ops.h"
#include "sheet/state/free_text_ops.h"
#include "sheet/state/melody_ops.h"
#include "sheet/state/sheet_ports.h"
#include "sheet/layout/print_ref_lines.h"
#include "sheet/layout/section_labels.h"
#include "sheet/layout/sheet_geometry.h"
#include "sheet/state/sheet_dialog_port.h"
#include "sheet/layout/sheet_layout.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

const QString kNoChord = QStringLiteral("N.C.");



void setBar(Song& song, int bar, const Bar::Patch& patch)
{
    song.bars.set(static_cast<size_t>(bar), song.bars[static_cast<size_t>(bar)]->copyShared(patch));
}

void setEndBarline(Song& song, int bar, Barline b)
{
    song.bars.set(static_cast<size_t>(bar), bar_form::withEndBarline(song.bars[static_cast<size_t>(bar)], b));
}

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
    bool Bar::*mark;
    std::optional<Offset> Bar::*offset;
    std::optional<bool> Bar::Patch::*patchMark;
    std::optional<Offset> Bar::Patch::*patchOffset;
    bool Bar::Patch::*clearOffset;
};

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
    if (jumpOf(kind))
        return !bar.jumpInstruction.has_value();
    if (kind == MarkerKind::noChord)
        return std::none_of(bar.chordBars.begin(), bar.chordBars.end(),
                            [](const ChordBar& c) { return c.chord == kNoChord; });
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

// ---------------------------------------------------------------- barlines and repeats

void SongFormOps::applyEndBarlineToSelection(Barline kind)
{
    const std::vector<int> bars = page_.barEdit().barsForMutation();
    if (bars.empty()) {
        page_.showSelectionRequiredHint();
        return;
    }
    Song next = page_.song();
    bool changed = false;
    for (int b : bars) {
        if (!inSong(next, b))
            continue;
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
    if (song.bars.empty() || barAtIndex(song, 0).leadingRepeat)
        return false;
    setBar(song, 0, {.leadingRepeat = true});
    return true;
}

}  // namespace

void SongFormOps::applyRepeatStartToSelection()
{
    const std::vector<int> bars = page_.barEdit().barsForMutation();
    if (bars.empty()) {
        page_.showSelectionRequiredHint();
        return;
    }
    Song next = page_.song();
    if (setRepeatStartBefore(next, *std::min_element(bars.begin(), bars.end())))
        page_.commitSong(std::move(next), {.undoable = true});
}

void SongFormOps::applyRepeatBothToSelection()
{
    const std::vector<int> bars = page_.barEdit().barsForMutation();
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
    bool changed = setRepeatStartBefore(next, f);
    if (inSong(next, l)) {
        const Barline cur = barAtIndex(next, l).endBarline;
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
    page_.pushUndo();
    Song next = page_.song();
    for (int b : bars)
        setEndBarline(next, b, Barline::normal);
    page_.setState([&] {
        page_.setSong(std::make_shared<const Song>(std::move(next)));
        page_.sel().selectedRepeatBarlines.clear();
    });
}

AppLanguage SongFormOps::language() const { return page_.strings().language; }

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

// ---------------------------------------------------------------- voltas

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

std::vector<VoltaPair> SongFormOps::effectiveVoltaPairs() const
{
    std::vector<VoltaPair> pairs = page_.song().voltaPairs;
    const VoltaModeController* c = page_.voltaModeController();
    if (c && c->state() == VoltaModeState::settingVolta2 && c->volta1FirstBar() && c->volta1LastBar())
        pairs.emplace_back(*c->volta1FirstBar(), *c->volta1LastBar(), kProvisionalEnd, kProvisionalEnd);
    return pairs;
}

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

void SongFormOps::onVoltaPointerMove(QPointF local)
{
    if (placing_.voltaCursorPos != local)
        page_.setState([&] { placing_.voltaCursorPos = local; });
    if (placing_.voltaDragStartBar)
        voltaDragToBar(effectiveEndBar(local, *placing_.voltaDragStartBar));
}

void SongFormOps::voltaDragToBar(std::optional<int> bar)
{
    if (bar && placing_.voltaDragStartBar && bar != placing_.voltaDragEndBar)
        page_.setState([&] { placing_.voltaDragEndBar = bar; });
}

std::optional<int> SongFormOps::effectiveEndBar(QPointF local, int start) const
{
    const std::optional<int> b = page_.barIdxAt(local, 17.0);
    if (!b)
        return std::nullopt;
    if (*b == start)
        return b;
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

void SongFormOps::onVoltaPointerUp()
{
    VoltaModeController* c = page_.voltaModeController();
    const std::optional<int> a = placing_.voltaDragStartBar;
    const std::optional<int> z = placing_.voltaDragEndBar;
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
    const Song& song = page_.song();
    const int n = barCount(song);

    if (c->state() == VoltaModeState::settingVolta1) {
        if (l + 1 >= n || !inSong(song, f)) {
            setVoltaStatus(page_.strings().voltaV1NeedsFollowingBar());
            page_.setState([] {});
            return;
        }
        Song next = song;
        std::optional<QString> status;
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
        int s = *v1Last + 1;
        while (s < n && barAtIndex(song, s).hidden)
            ++s;
        if (f == s - 1 && l >= s)
            f = s;
        if (f != s) {
            setVoltaStatus(page_.strings().voltaV2MustFollowV1(s + 1));
            page_.setState([] {});
            return;
        }
        const std::optional<VoltaPair> pair = c->commitVolta2(f, l);
        if (pair) {
            Song next = song;
            if (inSong(next, l)) {
                const Barline e = barAtIndex(next, l).endBarline;
                if (e == Barline::normal || e == Barline::finalThin)
                    setEndBarline(next, l, Barline::doubleBarline);
            }
            std::vector<VoltaPair> pairs;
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

std::optional<int> SongFormOps::findPair(const VoltaPair& pair) const
{
    const std::vector<VoltaPair>& pairs = page_.song().voltaPairs;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (sameVolta(pairs[i], pair))
            return static_cast<int>(i);
    }
    return std::nullopt;
}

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
    next.voltaPairs.erase(next.voltaPairs.begin() + *idx);
    // The repeat end goes with its group, and the start it closed with it.
    bar_form::dropHalfRepeats(page_.song(), next, bar_form::BarShift::deletion({}));
    page_.commitSong(std::move(next), {.undoable = true});
}

void SongFormOps::handleVoltaResizeBegin() { page_.pushUndo(); }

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
    if (!isVoltaValid(proposed, current) || !voltaGroupInSong(page_.song(), installed)) {
        if (!placing_.rejectedVolta || !sameVolta(*placing_.rejectedVolta, current))
            page_.setState([&] { placing_.rejectedVolta = current; });
        return std::nullopt;
    }
    Song next = page_.song();
    const auto moved = [&](std::optional<int> a, std::optional<int> b) { return a && b && *a != *b; };
    const std::optional<int> a1 = bar_form::firstEndingEndBar(current);
    const std::optional<int> b1 = bar_form::firstEndingEndBar(installed);
    if (moved(a1, b1)) {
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
        if (inSong(next, *a2) && barAtIndex(next, *a2).endBarline == Barline::doubleBarline)
            setEndBarline(next, *a2, Barline::normal);
        if (inSong(next, *b2)) {
            const Barline e = barAtIndex(next, *b2).endBarline;
            if (e == Barline::normal || e == Barline::finalThin)
                setEndBarline(next, *b2, Barline::doubleBarline);
        }
    }
    next.voltaPairs[static_cast<size_t>(*idx)] = installed;
    const bool wasSelected = page_.sel().selectedVolta && sameVolta(*page_.sel().selectedVolta, current);
    page_.setState([&] {
        placing_.rejectedVolta.reset();
        page_.setSong(std::make_shared<const Song>(std::move(next)));
        if (wasSelected)
            page_.sel().selectedVolta = installed;
    });
    return installed;
}

void SongFormOps::handleVoltaResizeEnd()
{
    if (placing_.rejectedVolta)
        page_.setState([&] { placing_.rejectedVolta.reset(); });
}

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
    if (bar_form::endBarOf(first) >= second.firstBar)
        return false;
    // The repeat end moves with the first ending's end and goes on closing the repeat it closed: never
    // before that repeat's start, nor past the start of another.
    if (const std::optional<int> closing = bar_form::firstEndingEndBar(current)) {
        const int moved = bar_form::endBarOf(first);
        const std::optional<int> start = bar_form::repeatStartClosedBy(song, *closing);
        if (start && moved < *start)
            return false;
        for (int b = *closing + 1; b <= moved && b < n; ++b)
            if (isRepeatStartAt(song, b))
                return false;
    }
    // The bars of the two endings, as intervals: no other group may hold any of them.
    std::vector<std::pair<int, int>> spans;
    for (const VoltaEnding* e : {&first, &second}) {
        spans.emplace_back(e->firstBar, e->lastBar);
        if (e->hasSecondSegment())
            spans.emplace_back(*e->firstBar2, *e->lastBar2);
    }
    for (const VoltaPair& other : song.voltaPairs) {
        if (sameVolta(other, current))
            continue;
        for (size_t i = 0; i < other.endings.size() && i < 2; ++i) {
            const VoltaEnding& e = other.endings[i];
            for (const auto& [lo, hi] : spans) {
                if (lo > hi)
                    continue;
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
        second.lastBar = std::max(second.lastBar, *second.lastBar2);
        second.firstBar2.reset();
        second.lastBar2.reset();
        changed = true;
    }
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

void SongFormOps::setVoltaPasses(VoltaPassEdit& edit, int passes)
{
    const std::optional<int> idx = findPair(edit.pair);
    if (!idx)
        return;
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
    edit.pair = pair;
}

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

void SongFormOps::barsShifted(const bar_form::BarShift& shift)
{
    shiftBar(placing_.editingSection, shift);
    shiftBar(placing_.hoveredSection, shift);
    std::optional<MarkerRef> hovered = placing_.hoveredMarker.get();
    shiftMarker(hovered, shift);
    placing_.hoveredMarker.set(hovered);
    placing_.rejectedVolta.reset();
}

void SongFormOps::dispose() { QObject::disconnect(&placing_.hoveredMarker, nullptr, nullptr, nullptr); }

// ---------------------------------------------------------------- section labels

void SongFormOps::setEditingSection(std::optional<int> bar)
{
    if (bar != placing_.editingSection)
        page_.setState([&] { placing_.editingSection = bar; });
}

void SongFormOps::onSectionModeChanged()
{
    if (!page_.mounted())
        return;
    const SectionModeController* c = page_.sectionModeController();
    if (c && c->state() == SectionModeState::placing && page_.focusNode().request)
        page_.focusNode().request();
    page_.setState([] {});
}

void SongFormOps::onSectionPointerDown(QPointF local)
{
    SectionModeController* c = page_.sectionModeController();
    if (!c || c->state() != SectionModeState::placing)
        return;
    if (const std::optional<int> bar = page_.barIdxAt(local, 37.0))
        page_.placeSectionLabel(*bar, c->label().value_or(QString()));
    c->complete();
}

void SongFormOps::onSectionPointerMove(QPointF local)
{
    if (placing_.sectionCursorPos != local)
        page_.setState([&] { placing_.sectionCursorPos = local; });
}

void SongFormOps::handleSectionDragStart(int bar)
{
    page_.setSelectedSection(bar);
    // The undo step comes with the first move that changes the song (a label only held leaves none).
    page_.beginDragUndo();
}

double SongFormOps::globalBarHeight() const { return page_.song().modus == SongModus::modeB ? 140.0 : 82.0; }

double SongFormOps::measureSectionLabelWidth(const QString& label, SectionLabelSize size) const
{
    const double px = size == SectionLabelSize::small ? 10.0 : size == SectionLabelSize::large ? 16.0 : 12.0;
    const TextStyle style{QString(), px, 700, true, 1.1};
    // Without a measurer the label counts as 0.6 of its size per character.
    const double w = metrics_ ? metrics_->width(label, style) : 0.6 * px * static_cast<double>(label.size());
    return w + 12.0;
}

void SongFormOps::handleSectionDrag(int a, QPointF delta, const std::vector<double>& lefts)
{
    const Song& song = page_.song();
    if (!inSong(song, a) || lefts.size() < 2 || !barAtIndex(song, a).sectionLabel)
        return;
    const Bar& bar = barAtIndex(song, a);
    const int line = lineOfBar(song, a);
    const int f = firstBarOfLine(song, line);
    const int k = a - f;
    const int m = std::min(f + barsInLine(song, line), barCount(song)) - f;
    const double above = page_.geometry() ? page_.geometry()->lineAboveRowHeight(line) : 0.0;
    const double h = above + 17.0;
    // Without a stored offset the label starts where the line shows it, clear of its bar's marks.
    const Offset start = section_labels::startOffset(bar, k, lefts, above, false, metrics_);
    const double y = std::clamp(start.dy + delta.y(), -h - 12.0, globalBarHeight() - 16.5);
    const auto leftAt = [&](int i) { return lefts[static_cast<size_t>(std::clamp(i, 0, static_cast<int>(lefts.size()) - 1))]; };
    const double x0 = leftAt(k);
    const double right = leftAt(m);
    const double w = measureSectionLabelWidth(*bar.sectionLabel, bar.sectionLabelSize);
    const double x = std::clamp(x0 + start.dx + delta.x(), 0.0, std::max(0.0, right - w));
    const int t = barIndexAtX(lefts, m, x);
    const int target = f + t;
    // Held still, or against the limits: the label stays where it is drawn and nothing is written.
    if ((target == a || !inSong(song, target) || barAtIndex(song, target).sectionLabel)
        && Offset{x - leftAt(k), y} == start)
        return;
    Song next = song;
    std::optional<int> selectTo;
    if (target == a) {
        setBar(next, a, {.sectionLabelOffset = Offset{x - leftAt(t), y}});
    } else if (inSong(next, target) && !barAtIndex(next, target).sectionLabel) {
        setBar(next, a, {.clearSectionLabel = true, .clearSectionLabelOffset = true});
        setBar(next, target, {.sectionLabel = *bar.sectionLabel, .sectionLabelOffset = Offset{x - leftAt(t), y}});
        selectTo = target;
    } else {
        setBar(next, a, {.sectionLabelOffset = Offset{x - leftAt(k), y}});
    }
    page_.takeDragUndo(false);
    page_.setState([&] {
        page_.setSong(std::make_shared<const Song>(std::move(next)));
        if (selectTo)
            page_.sel().selectedSection = selectTo;
    });
}

void SongFormOps::handleVoltaHover(const std::optional<VoltaPair>& pair)
{
    if (placing_.hoveredVolta != pair)
        page_.setState([&] { placing_.hoveredVolta = pair; });
}

void SongFormOps::handleSectionHoverChange(int bar, bool hovering)
{
    std::optional<int>& hovered = placing_.hoveredSection;
    if (hovering && hovered != bar)
        page_.setState([&] { hovered = bar; });
    else if (!hovering && hovered == bar)
        page_.setState([&] { hovered.reset(); });
}

void SongFormOps::handleSectionEditSubmit(int bar, const QString& typed)
{
    if (!inSong(page_.song(), bar))
        return;
    const QString text = boundedSongText(typed, VrnTextBounds::kSectionLabel);
    if (barAtIndex(page_.song(), bar).sectionLabel != text) {
        Song next = page_.song();
        setBar(next, bar, {.sectionLabel = text});
        page_.commitSong(std::move(next), {.undoable = true});
    }
    setEditingSection(std::nullopt);
    if (page_.focusNode().request)
        page_.focusNode().request();
}

void SongFormOps::handleSectionEditCancel(int)
{
    setEditingSection(std::nullopt);
    if (page_.focusNode().request)
        page_.focusNode().request();
}

void SongFormOps::setSectionLabelSize(int bar, SectionLabelSize size)
{
    if (!inSong(page_.song(), bar) || barAtIndex(page_.song(), bar).sectionLabelSize == size)
        return;
    page_.updateBar(bar, page_.song().bars[static_cast<size_t>(bar)]->copyShared({.sectionLabelSize = size}));
}

void SongFormOps::handleSectionDelete(int bar)
{
    if (!inSong(page_.song(), bar) || !barAtIndex(page_.song(), bar).sectionLabel)
        return;
    page_.pushUndo();
    Song next = page_.song();
    setBar(next, bar, {.clearSectionLabel = true});
    page_.setState([&] {
        page_.setSong(std::make_shared<const Song>(std::move(next)));
        if (placing_.hoveredSection == bar)
            placing_.hoveredSection.reset();
        if (placing_.editingSection == bar)
            placing_.editingSection.reset();
    });
}

// ---------------------------------------------------------------- markers

void SongFormOps::onMarkerPlaceChanged()
{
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
    page_.setState([] {});
}

void SongFormOps::onMarkerPlacePointerMove(QPointF local)
{
    if (placing_.markerCursorPos != local)
        page_.setState([&] { placing_.markerCursorPos = local; });
}

void SongFormOps::onMarkerPlacePointerDown(QPointF local)
{
    MarkerPlaceController* c = page_.markerPlaceController();
    if (!c || c->state() != MarkerPlaceState::placing || !c->kind())
        return;
    std::optional<int> bar = page_.barIdxAt(local, 17.0);
    if (!bar)
        bar = page_.renderBoxBarHitTest(local);
    if (!bar)
        return;
    const MarkerKind kind = *c->kind();
    if (kind == MarkerKind::timeSig) {
        c->suppressBackgroundUnfocusOnce();
        c->deactivate();
        openTimeSigDialog(*bar);
        return;
    }
    placeMarkerAt(*bar, kind);
}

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
    case MarkerKind::strichDouble:
        next = bar_form::withBarlineChanged(
            next, b, bar.endBarline == Barline::doubleBarline ? Barline::normal : Barline::doubleBarline);
        break;
    case MarkerKind::strichFinal:
        next = bar_form::withBarlineChanged(
            next, b, bar.endBarline == Barline::finalDouble ? Barline::normal : Barline::finalDouble);
        break;
    default:
        if (const std::optional<JumpInstruction> jump = jumpOf(kind)) {
            if (bar.jumpInstruction == jump)
                setBar(next, b, {.clearJumpInstruction = true});
            else
                setBar(next, b, {.jumpInstruction = jump});
        }
        break;
    }
    const bool chordsAfter = !barAtIndex(next, b).chordBars.empty();
    const bool startOnEarlierBar = kind == MarkerKind::wdhStart && b > 0;
    page_.setState([&] {
        page_.setSong(std::make_shared<const Song>(std::move(next)));
        page_.sel().selectedChords.clear();
        page_.sel().selectedBars.clear();
        page_.sel().primaryChord.reset();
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
    if (kind == MarkerKind::wdhEnd && isRepeatEndSide(barAtIndex(page_.song(), b).endBarline))
        page_.afterFrame([this, b] { autoOpenRepeatStepper(b); });
}

void SongFormOps::removeMarker(int b, MarkerKind kind)
{
    const Song& song = page_.song();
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
    page_.pushUndo();
    page_.setState([&] {
        page_.setSong(std::make_shared<const Song>(std::move(next)));
        page_.sel().lastPlacedMarker.reset();
        page_.sel().selectedBars.erase(b);
        if (b >= 0)
            page_.sel().dropChordsPast(b,
                                       static_cast<int>(page_.song().bars[static_cast<size_t>(b)]->chordBars.size()));
    });
}

bool SongFormOps::handleDeleteKey()
{
    SheetSelection& sel = page_.sel();
    bool atCursor = false;
    for (const DeleteStep step : page_.deleteSteps()) {
        switch (step) {
        case DeleteStep::lastPlacedMarker: {
            const MarkerRef m = *sel.lastPlacedMarker;
            removeMarker(m.barIdx, m.kind);
            // A mark that is gone already (undo, another edit) is forgotten, so the next Delete goes on.
            if (sel.lastPlacedMarker)
                page_.setState([&] { sel.lastPlacedMarker.reset(); });
            return true;
        }
        case DeleteStep::selectedMarker: {
            const MarkerRef m = *sel.selectedMarker;
            removeMarker(m.barIdx, m.kind);
            setSelectedMarker(std::nullopt);
            return true;
        }
        case DeleteStep::selectedSection:
            handleSectionDelete(*sel.selectedSection);
            page_.setSelectedSection(std::nullopt);
            return true;
        case DeleteStep::selectedVolta: {
            const VoltaPair pair = *sel.selectedVolta;
            handleVoltaDelete(pair);
            page_.setSelectedVolta(std::nullopt);
            return true;
        }
        case DeleteStep::selectedBarline:
            handleBarlineDelete(*sel.selectedBarline);
            page_.setSelectedBarline(std::nullopt);
            return true;
        case DeleteStep::repeatBarlines: deleteSelectedRepeatBars(); return true;
        case DeleteStep::note:
            if (page_.melody().deleteSelectedNote())
                return true;
            break;
        case DeleteStep::compassRest:
            if (page_.melody().swallowRestAtCursor())
                return true;
            atCursor = true;
            break;
        case DeleteStep::freeText: page_.freeTextOps().deleteSelectedFreeText(); return true;
        case DeleteStep::bars: page_.barEdit().handleBarAction(ChordAction::delete_); return true;
        default: break;
        }
    }
    // A key that deletes nothing at the compass cursor would leave the user guessing whether it was
    // heard: it says so, and the key is spent here.
    if (atCursor) {
        page_.melody().hintNothingToDeleteAtCursor();
        return true;
    }
    return false;
}

void SongFormOps::applyMarkerToggleToSelection(BarMarker marker)
{
    const std::vector<int> bars = page_.barEdit().barsForMutation();
    if (bars.empty()) {
        page_.showSelectionRequiredHint();
        return;
    }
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
    const std::vector<int> bars = page_.barEdit().barsForMutation();
    if (bars.empty()) {
        page_.showSelectionRequiredHint();
        return;
    }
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

void SongFormOps::handleMarkerDragUpdate(int b, MarkerKind kind, QPointF delta)
{
    if (!inSong(page_.song(), b))
        return;
    const Bar& bar = barAtIndex(page_.song(), b);
    Song next = page_.song();
    if (isBarFlagMarker(kind)) {
        const Offset old = markOffset(bar, kind).value_or(Offset{});
        const Offset o = clampMarkerOffset(b, kind, Offset{old.dx + delta.x(), old.dy + delta.y()});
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
    Pending<Done> done;
    if (!inSong(page_.song(), bar) || !page_.menus()) {
        fulfil(done);
        return done;
    }
    setSelectedMarker(MarkerRef{bar, kind});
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

double SongFormOps::lineTopY(int line) const
{
    if (!page_.geometry())
        return 0.0;
    return page_.geometry()->barRowTop(line) - page_.geometry()->lineAboveRowHeight(line) - 17.0;
}

std::optional<double> SongFormOps::markerBaseLeft(int bar, MarkerKind kind, const std::vector<double>& lefts,
                                                  int column) const
{
    if (column < 0 || static_cast<size_t>(column) + 1 >= lefts.size())
        return std::nullopt;
    const double left = lefts[static_cast<size_t>(column)];
    switch (kind) {
    case MarkerKind::segno: return left + 4.0;
    case MarkerKind::coda:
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
            if (const std::optional<double> base = markerBaseLeft(b, kind, g->barLefts, column))
                dx = clampMarkerLeft(dx + *base, g->barLefts.back()) - *base;
        }
    }
    const double gy = (kind == MarkerKind::fine ? 21.0 : 0.0) - 10.0;
    const double above = page_.geometry() ? page_.geometry()->lineAboveRowHeight(line) : 0.0;
    const double lo = -lineTopY(line) - gy;
    const double hi = above + 17.0 + globalBarHeight() - 14.0 - gy;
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
        const double lo = 20.0 - (left + width - 6.0);
        const double hi = g->barLefts.back() - (left + width - 6.0);
        dx = std::clamp(dx, std::min(lo, hi), hi);
    }
    const double top = geo->barRowTop(line) + geo->lineBarHeight(line);
    const double dy = std::clamp(o.dy, -top, sheet_geometry::kJumpRow);
    return Offset{dx, dy};
}

std::optional<std::pair<int, Offset>> SongFormOps::reanchorMarker(int b, MarkerKind kind, Offset o) const
{
    const Song& song = page_.song();
    const int line = lineOfBar(song, b);
    const LineBarGeometry* g = page_.geometry() ? page_.geometry()->lineBars(line) : nullptr;
    if (!g)
        return std::nullopt;
    const int first = firstBarOfLine(song, line);
    const int n = std::min(barsInLine(song, line), barCount(song) - first);
    const int column = b - first;
    if (column < 0 || column >= n || static_cast<size_t>(column) + 1 >= g->barLefts.size())
        return std::nullopt;
    const std::optional<double> base = markerBaseLeft(b, kind, g->barLefts, column);
    if (!base)
        return std::nullopt;
    const double x = *base + o.dx;
    int target = first + barIndexAtX(g->barLefts, n, x);
    // Over a multi-bar rest the mark belongs to the bar of the slot it is read at: a fine to its last,
    // a segno or coda to its first. Moved within the slot it stays on its bar.
    if (const std::optional<int> head = multiRestHeadOf(song, target))
        target = isReadAtBarEnd(kind) ? slotEndBar(song, target) : *head;
    if (target == b || !inSong(song, target) || hasMark(barAtIndex(song, target), kind))
        return std::nullopt;
    const std::optional<double> tbase = markerBaseLeft(target, kind, g->barLefts, target - first);
    if (!tbase)
        return std::nullopt;
    return std::pair<int, Offset>{target, Offset{x - *tbase, o.dy}};
}

// ---------------------------------------------------------------- time signatures

Pending<Done> SongFormOps::openTimeSigDialog(int bar)
{
    Pending<Done> done;
    if (!inSong(page_.song(), bar) || !dialogs_)
        return Pending<Done>::completed(Done{});
    dialogs_->showTimeSigDialog(bar + 1, timeSigAt(page_.song(), bar)).then([this, bar, done](const std::optional<TimeSig>& sig) {
        if (sig && page_.mounted()) {
            applyTimeSigChange(bar, *sig).then([done](const Done&) { Pending<Done>(done).complete(Done{}); });
            return;
        }
        Pending<Done>(done).complete(Done{});
    });
    return done;
}

Pending<Done> SongFormOps::applyTimeSigChange(int s, std::optional<TimeSig> sig)
{
    const Song& song = page_.song();
    if (!inSong(song, s) || (sig && (sig->num <= 0 || sig->den <= 0)))
        return Pending<Done>::completed(Done{});
    const TimeSig before = s > 0 ? timeSigAt(song, s - 1) : TimeSig{song.timeSigNumerator, song.timeSigDenominator};
    const TimeSig in = sig.value_or(before);
    const double length = in.num * 4.0 / (in.den > 0 ? in.den : 4);
    const auto [first, last] = bar_form::timeSigScope(song, s);
    const std::vector<bar_form::TimeSigOverflow> overflow = bar_form::timeSigOverflow(song, first, last, length);
    if (overflow.empty()) {
        commitTimeSig(s, sig, length);
        return Pending<Done>::completed(Done{});
    }
    // Cutting needs the user's agreement; without a dialog to ask, nothing is cut.
    if (!dialogs_)
        return Pending<Done>::completed(Done{});
    Pending<Done> done;
    const SongPtr asked = page_.songPtr();
    dialogs_->showTimeSigCutDialog(overflow).then([this, s, sig, length, asked, done](bool ok) {
        // The cut was agreed for the song shown; a song that changed meanwhile is asked again.
        if (ok && page_.mounted() && page_.songPtr() == asked)
            commitTimeSig(s, sig, length);
        Pending<Done>(done).complete(Done{});
    });
    return done;
}

void SongFormOps::commitTimeSig(int s, std::optional<TimeSig> sig, double length)
{
    const Song& song = page_.song();
    if (!inSong(song, s))
        return;
    const auto [first, last] = bar_form::timeSigScope(song, s);
    Song next = song;
    for (int i = first; i <= last; ++i)
        next.bars.set(static_cast<size_t>(i), bar_form::barCutTo(song.bars[static_cast<size_t>(i)], length,
                                                               barLengthInBeatsAt(song, i)));
    if (sig)
        setBar(next, s, {.timeSigNumerator = sig->num, .timeSigDenominator = sig->den});
    else
        setBar(next, s, {.clearTimeSig = true});
    page_.commitSong(std::move(next), {.undoable = true, .normalise = true});
    page_.reclaimSheetFocus();
}

// ---------------------------------------------------------------- multi-bar rests

void SongFormOps::toggleMultiRestOnSelection(std::optional<int> fallbackBar)
{
    std::vector<int> candidates;
    for (int b : page_.sel().selectedBars) {
        if (inSong(page_.song(), b))
            candidates.push_back(b);
    }
    if (candidates.empty() && fallbackBar && inSong(page_.song(), *fallbackBar))
        candidates.push_back(*fallbackBar);
    if (candidates.empty())
        return;
    const int first = candidates.front();
    const int last = candidates.back();
    if (const std::optional<int> head = multiRestHeadOf(page_.song(), first)) {
        dissolveMultiRest(*head);
        return;
    }
    if (last - first + 1 == static_cast<int>(candidates.size()))
        setMultiRest(first, last);
    else
        page_.showHintPill(page_.strings().multiRestNeedsContiguous());
}

void SongFormOps::setMultiRest(int first, int last)
{
    if (const std::optional<MultiRestBlock> reason = multiRestBlockReason(page_.song(), first, last - first + 1)) {
        page_.showHintPill(page_.strings().labelForMultiRestBlock(*reason));
        return;
    }
    page_.pushUndo();
    Song next = page_.song();
    setBar(next, first, {.multiRestCount = last - first + 1});
    page_.setState([&] {
        page_.setSong(std::make_shared<const Song>(std::move(next)));
        page_.sel().selectedChords.clear();
        page_.sel().primaryChord.reset();
        page_.sel().selectedBars = {first};
    });
    page_.publishSelection();
}

void SongFormOps::dissolveMultiRest(int head)
{
    if (!inSong(page_.song(), head) || barAtIndex(page_.song(), head).multiRestCount.value_or(0) <= 1)
        return;
    page_.pushUndo();
    Song next = page_.song();
    setBar(next, head, {.clearMultiRest = true});
    page_.setState([&] {
        page_.setSong(std::make_shared<const Song>(std::move(next)));
        page_.sel().selectedChords.clear();
        page_.sel().primaryChord.reset();
        page_.sel().selectedBars = {head};
    });
    page_.publishSelection();
}

// ---------------------------------------------------------------- manual line breaks

bool SongFormOps::canPushDown(int line) const { return barsInLine(page_.song(), line) > 1; }

bool SongFormOps::canPullUp(int line) const
{
    return firstBarOfLine(page_.song(), line + 1) < barCount(page_.song());
}

void SongFormOps::pushBarDownFromLine(int line)
{
    Song next = bar_form::bakedManualSong(page_.song());
    const int a = firstBarOfLine(next, line);
    const int e = firstBarOfLine(next, line + 1);
    if (a >= e - 1 || e - 1 >= barCount(next))
        return;
    std::vector<BarPtr> bars = next.bars.toVector();
    bars[static_cast<size_t>(e - 1)] = bars[static_cast<size_t>(e - 1)]->copyShared({.breakAfter = false});
    bars[static_cast<size_t>(e - 2)] = bars[static_cast<size_t>(e - 2)]->copyShared({.breakAfter = true});
    bar_form::reflowBelow(bars, e - 2, next.barsPerLine);
    next.bars.assign(bars);
    page_.commitSong(std::move(next), {.undoable = true});
}

void SongFormOps::pullBarUpToLine(int line)
{
    Song next = bar_form::bakedManualSong(page_.song());
    const int a = firstBarOfLine(next, line + 1);
    const int n = barCount(next);
    if (a >= n || a < 1)
        return;
    std::vector<BarPtr> bars = next.bars.toVector();
    bars[static_cast<size_t>(a - 1)] = bars[static_cast<size_t>(a - 1)]->copyShared({.breakAfter = false});
    if (a != n - 1)
        bars[static_cast<size_t>(a)] = bars[static_cast<size_t>(a)]->copyShared({.breakAfter = true});
    bar_form::reflowBelow(bars, a, next.barsPerLine);
    next.bars.assign(bars);
    page_.commitSong(std::move(next), {.undoable = true});
}

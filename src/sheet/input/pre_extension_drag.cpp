/*
 * Lets the pointer take the left end of a chord's tail and drag it to a new pre-extension.
 * `handleAt` finds the handle, `press` keeps a copy of it with the starting fraction, `move`
 * changes only the preview, and `release` checks the song again before it writes through the port.
 * Bar, tail and scale stay those of the press for the whole drag, even if the page is laid out
 * anew meanwhile.
 */
#include "sheet/input/pre_extension_drag.h"

#include "model/song.h"
#include "sheet/paint/bar_element.h"
#include "sheet/input/sheet_input_port.h"
#include "sheet/engrave/sheet_common.h"
#include "sheet/paint/tail_painter.h"

#include <algorithm>
#include <cmath>
#include <variant>

std::optional<PreExtensionDrag::Handle> PreExtensionDrag::handleAt(const PageElement& page, QPointF sheet)
{
    if (const LineElement* line = page.lineAt(sheet)) {
        const auto& bars = line->bars();
        // The tail of the next slot's bar lies over the end of slot i (a multi-bar rest's slot ends
        // with its last bar); the first bar of a line has none.
        for (size_t i = 0; i + 1 < bars.size(); ++i) {
            const BarElement* before = bars[i].get();
            if (!before || !before->chordRow())
                continue;
            // A slot can stand for several bars: with i = 2 and a span of 4 the tail's owner is
            // bar entry 6. A span below 1 counts as 1, so the search always looks ahead.
            const size_t next = i + size_t(std::max(before->geometry().slotSpan, 1));
            const BarElement* owner = next < bars.size() ? bars[next].get() : nullptr;
            if (!owner || !owner->key().felder.bar)
                continue;
            const BarKey::Felder& f = owner->key().felder;
            const std::optional<ChordBar> chord = pre_extension_tail::incomingChord(*f.bar, f.isFirstInLine);
            if (!chord)
                continue;
            if (const ChordRowSegmentView* seg = tail_painter::trailingStretch(*before->chordRow())) {
                // The stretch's width over its length gives the scale: 60 px for 1.5 beats is 40
                // px per beat. `std::get` throws for another segment kind, so this relies on the
                // trailing stretch being a gap.
                const double beats = std::get<GapSegment>(seg->segment).length;
                Handle h{f.barIndex, seg->rect, seg->rect.width() / beats, chord->preExtension};
                if (h.handleRect().contains(sheet))
                    return h;
            }
        }
    }
    return std::nullopt;
}

bool PreExtensionDrag::hover(const PageElement& page, QPointF sheet)
{
    // During a drag the pressed handle stays the hovered one, wherever the pointer goes.
    std::optional<Handle> next = dragging() ? pressed_ : handleAt(page, sheet);
    const bool changed = next.has_value() != hovered_.has_value()
                         || (next && (next->bar != hovered_->bar || next->tail != hovered_->tail));
    hovered_ = std::move(next);
    return changed;
}

bool PreExtensionDrag::press(const PageElement& page, QPointF sheet, double globalX)
{
    const std::optional<Handle> h = handleAt(page, sheet);
    if (!h)
        return false;
    pressed_ = h;
    hovered_ = h;
    preview_ = h->preExtension;
    drag_.down(globalX, h->preExtension);
    return true;
}

bool PreExtensionDrag::move(double globalX)
{
    if (!dragging() || !pressed_)
        return false;
    const std::optional<double> next = drag_.move(globalX, pressed_->pxPerBeat, *preview_);
    if (!next)
        return false;
    preview_ = next;
    return true;
}

void PreExtensionDrag::release()
{
    if (!dragging() || !pressed_ || !preview_) {
        cancel();
        return;
    }
    // Copied first, because `cancel` empties both; the drag is thus over before the page is
    // called, whichever check below returns.
    const int bar = pressed_->bar;
    const double fraction = *preview_;
    cancel();
    const Song& song = page_.song();
    // Bar 0 has no bar before it to hold a tail.
    if (bar < 1 || !inSong(song, bar) || page_.chordResizeRunning())
        return;
    const Bar& b = barAtIndex(song, bar);
    // The chord may have gone while the pointer was held (a shortcut, playback's edits).
    if (b.chordBars.empty() || std::abs(b.chordBars.front().startBeat) > kEps
        || std::abs(b.chordBars.front().preExtension - fraction) < kEps)
        return;
    // Outside a resize the page takes the gesture's one undo step itself.
    page_.chordPreExtensionChange(bar, 0, fraction);
}

void PreExtensionDrag::cancel()
{
    drag_.up();
    pressed_.reset();
    preview_.reset();
}

std::optional<QRectF> PreExtensionDrag::previewTail() const
{
    if (!dragging() || !pressed_ || !preview_)
        return std::nullopt;
    const QRectF& t = pressed_->tail;
    // The right edge stays fixed and the left one moves: with the right edge at 200 and a width of
    // 30 the tail starts at 170.
    const double w = pre_extension_tail::width(*preview_, pressed_->pxPerBeat);
    return QRectF(t.right() - w, t.top(), w, t.height());
}

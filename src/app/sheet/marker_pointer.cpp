/*
 * Follows the pointer over the marker glyphs of the sheet and turns presses, drags and hovers into
 * calls on the port. One glyph state exists at a time, for the mark in current_: retarget() swaps
 * it as the pointer moves, and its callbacks report through current_. A primary press fixes the
 * target until its release, cancel or loss of focus. After each change refresh() compares the
 * areas now drawn with those in shown_ and repaints both sets, while paint() draws the anchor line
 * and the frames.
 */
#include "app/sheet/marker_pointer.h"

#include "sheet/paint/marker_glyphs.h"
#include "sheet/paint/section_label_looks.h"
#include "sheet/input/sheet_input_port.h"
#include "sheet/state/song_form_port.h"
#include "app/sheet/sheet_canvas.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>

MarkerPointer::MarkerPointer(SheetCanvas& canvas, SongFormPort& page, Services services)
    : QObject(&canvas), canvas_(canvas), page_(page), services_(std::move(services))
{
    canvas_.installEventFilter(this);
}

MarkerPointer::~MarkerPointer()
{
    canvas_.removeEventFilter(this);
}

// Empty when no glyph is under the pointer, so the caller can choose another cursor.
std::optional<Qt::CursorShape> MarkerPointer::cursor() const
{
    if (!glyph_)
        return std::nullopt;
    return glyph_->cursor();
}

std::optional<MarkerRef> MarkerPointer::glyphAt(QPointF local) const
{
    const std::optional<marker_glyphs::Placed> hit = marker_glyphs::at(canvas_.layout(), *services_.metrics, local);
    if (!hit)
        return std::nullopt;
    return MarkerRef{hit->bar, hit->kind};
}

MarkerHitCallbacks MarkerPointer::callbacksFor(MarkerKind kind)
{
    // The glyph's own bar index is the one it was made with; the calls go out with the mark's bar as
    // it is now, which a drag into another bar changes.
    MarkerHitCallbacks c;
    c.onTap = [this](int, MarkerKind) {
        if (current_)
            services_.port->markerSelect(current_->barIdx, current_->kind);
    };
    c.onContextMenu = [this](int, MarkerKind, QPointF global) {
        if (current_)
            services_.port->markerContextMenu(current_->barIdx, current_->kind, global);
    };
    c.onDragStart = [this](int, MarkerKind) {
        if (current_)
            services_.port->markerDragStart(current_->barIdx, current_->kind);
    };
    c.onDragUpdate = [this](int, MarkerKind, QPointF delta) {
        if (!current_)
            return;
        // The pointer moves in screen pixels, the mark in sheet units.
        const double scale = canvas_.scale() > 0.0 ? canvas_.scale() : 1.0;
        // At scale 2 a move of 10 pixels becomes 5 sheet units. A scale of zero or less is taken
        // as 1, which avoids the division by zero.
        services_.port->markerDragUpdate(current_->barIdx, current_->kind, delta / scale);
        // The update may have tied the mark to another bar, so current_ is brought up to date
        // before the next call uses it.
        followReanchor();
    };
    c.onDragEnd = [this](int, MarkerKind) {
        if (current_)
            services_.port->markerDragEnd(current_->barIdx, current_->kind);
    };
    // The jump texts show their hover frame but tie no line to their bar.
    if (isBarFlagMarker(kind)) {
        c.onHover = [this](int, MarkerKind, bool hovering) {
            if (current_)
                page_.setHoveredMarker(current_->barIdx, current_->kind, hovering);
        };
    }
    return c;
}

// During a drag the page's selection tells which bar the mark now belongs to. If current_ is bar 3
// and the selected mark of the same kind is in bar 4, current_ becomes bar 4 and the hover moves
// along, off for 3 and on for 4. A selection of another kind is a different mark and is ignored.
void MarkerPointer::followReanchor()
{
    const std::optional<MarkerRef>& selected = page_.selection().selectedMarker;
    if (!current_ || !selected || selected->kind != current_->kind || selected->barIdx == current_->barIdx)
        return;
    const MarkerRef was = *current_;
    current_ = *selected;
    if (glyph_ && glyph_->hovered() && isBarFlagMarker(was.kind)) {
        page_.setHoveredMarker(was.barIdx, was.kind, false);
        page_.setHoveredMarker(current_->barIdx, current_->kind, true);
    }
}

void MarkerPointer::retarget(const std::optional<MarkerRef>& ref)
{
    // Nothing to do if the target is the same and a glyph state exists exactly when there is a
    // target. This keeps plain moves within one glyph from rebuilding it and losing its state.
    if (ref == current_ && (glyph_ != nullptr) == ref.has_value())
        return;
    if (glyph_) {
        // Runs while current_ still names the old mark, because the callbacks report whatever
        // current_ holds.
        glyph_->leave();
        // Kept until the next swap rather than destroyed here, so a state whose own callback leads
        // to this point is not deleted while it is still running.
        retired_ = std::move(glyph_);
    }
    current_ = ref;
    if (ref) {
        glyph_ = std::make_unique<MarkerHitGlyphState>(*services_.scheduler, ref->barIdx, ref->kind, false,
                                                       callbacksFor(ref->kind), [this] {
                                                           updateCursor();
                                                           refresh();
                                                       });
        // Comes after current_ and glyph_ are set, so that the hover it starts is reported for the
        // new mark.
        glyph_->enter();
    }
    updateCursor();
    refresh();
}

// Sets a shape only while there is a glyph; with none, the canvas cursor is left untouched.
void MarkerPointer::updateCursor()
{
    if (const std::optional<Qt::CursorShape> shape = cursor())
        canvas_.setCursor(*shape);
}

bool MarkerPointer::press(Qt::MouseButton button, QPointF local, QPointF global)
{
    if (button != Qt::LeftButton && button != Qt::RightButton)
        return false;
    // A further button during a primary press is swallowed without changing the target.
    if (pressing_)
        return true;
    retarget(glyphAt(local));
    if (!glyph_)
        return false;
    if (button == Qt::LeftButton)
        pressing_ = true;
    else
        secondaryTaken_ = true;
    glyph_->press(button, global);
    return true;
}

bool MarkerPointer::move(QPointF local, QPointF global)
{
    // No new target is looked up during a press, so a drag keeps its mark even when it passes over
    // others. Outside a press the move is reported as not taken, and other handlers see it too.
    if (pressing_) {
        if (glyph_)
            glyph_->move(global);
        return true;
    }
    retarget(glyphAt(local));
    return false;
}

bool MarkerPointer::release(Qt::MouseButton button, QPointF local, QPointF global)
{
    if (button == Qt::RightButton && secondaryTaken_) {
        secondaryTaken_ = false;
        return true;
    }
    if (button != Qt::LeftButton || !pressing_)
        return false;
    // Cleared before the glyph is told, so whatever its release sets off finds the press already
    // over.
    pressing_ = false;
    if (glyph_)
        glyph_->release(button, global);
    // The glyph may have moved away under the pointer, or come to lie under it.
    retarget(glyphAt(local));
    return true;
}

bool MarkerPointer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &canvas_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends the double click in place of the second press; treated as a press, it gives the
    // release that follows its partner.
    case QEvent::MouseButtonDblClick: {
        if (services_.standAside && services_.standAside())
            return false;
        const auto* m = static_cast<QMouseEvent*>(event);
        return press(m->button(), canvas_.toSheet(m->position()), m->globalPosition());
    }
    case QEvent::MouseMove: {
        const auto* m = static_cast<QMouseEvent*>(event);
        // A press that is already running goes on even if another tool now claims the pointer;
        // otherwise the target is dropped along with its hover.
        if (!pressing_ && services_.standAside && services_.standAside()) {
            retarget(std::nullopt);
            return false;
        }
        return move(canvas_.toSheet(m->position()), m->globalPosition());
    }
    case QEvent::MouseButtonRelease: {
        const auto* m = static_cast<QMouseEvent*>(event);
        return release(m->button(), canvas_.toSheet(m->position()), m->globalPosition());
    }
    case QEvent::Leave:
        // A drag may leave the canvas and come back, so its target is kept until the release.
        if (!pressing_)
            retarget(std::nullopt);
        return false;
    case QEvent::FocusOut:
        // A popup that takes the focus leaves a running press alone.
        if (pressing_ && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            // The press ends without a release, so the glyph is cancelled and no later release is
            // taken for it.
            pressing_ = false;
            if (glyph_)
                glyph_->cancel();
        }
        return false;
    default: return false;
    }
}

// The mark whose anchor line is drawn: the hovered one goes before the selected one, so at most
// one line shows.
std::optional<MarkerRef> MarkerPointer::tied() const
{
    const std::optional<MarkerRef> hovered = page_.placing().hoveredMarker.get();
    return hovered ? hovered : page_.selection().selectedMarker;
}

// The rectangles that paint() would touch now: the frames of the selected and the hovered mark and
// the reach of the anchor line. The margin of 2 must match the one in paint(), or an edge of a
// frame could stay behind. A mark that is no longer found in the layout adds nothing.
std::vector<QRectF> MarkerPointer::shownAreas() const
{
    std::vector<QRectF> out;
    const SheetLayout& layout = canvas_.layout();
    const TextMetrics& metrics = *services_.metrics;
    const std::optional<MarkerRef>& selected = page_.selection().selectedMarker;
    for (const std::optional<MarkerRef>& ref : {selected, glyph_ && glyph_->hovered() ? current_ : std::nullopt}) {
        if (!ref)
            continue;
        if (const auto glyph = marker_glyphs::find(layout, metrics, ref->barIdx, ref->kind))
            out.push_back(glyph->box.adjusted(-2.0, -2.0, 2.0, 2.0));
    }
    if (const std::optional<MarkerRef> line = tied()) {
        if (const auto anchor = marker_glyphs::anchor(layout, metrics, line->barIdx, line->kind))
            out.push_back(anchor->reach());
    }
    return out;
}

void MarkerPointer::refresh()
{
    std::vector<QRectF> now = shownAreas();
    if (now == shown_)
        return;
    // The old areas are repainted to erase what was there and the new ones to draw what is there
    // now.
    for (const std::vector<QRectF>* list : {&shown_, &now})
        for (const QRectF& r : *list)
            canvas_.repaintSheet(r);
    shown_ = std::move(now);
}

void MarkerPointer::paint(QPainter& p, const QRectF& exposed) const
{
    const SheetLayout& layout = canvas_.layout();
    const TextMetrics& metrics = *services_.metrics;
    const std::optional<MarkerRef>& selected = page_.selection().selectedMarker;
    const std::optional<MarkerRef> hovered = glyph_ && glyph_->hovered() ? current_ : std::nullopt;
    // Drawn before the frames, so that they lie over the line.
    if (const std::optional<MarkerRef> line = tied()) {
        if (const auto anchor = marker_glyphs::anchor(layout, metrics, line->barIdx, line->kind);
            anchor && exposed.intersects(anchor->reach()))
            section_labels::paintAnchor(p, *anchor);
    }
    std::vector<MarkerRef> marked;
    if (selected)
        marked.push_back(*selected);
    // A mark both selected and hovered is listed once and painted in one pass with both states.
    if (hovered && hovered != selected)
        marked.push_back(*hovered);
    for (const MarkerRef& ref : marked) {
        const auto glyph = marker_glyphs::find(layout, metrics, ref.barIdx, ref.kind);
        if (!glyph || !exposed.intersects(glyph->box.adjusted(-2.0, -2.0, 2.0, 2.0)))
            continue;
        // The look of a marker symbol: the selection box, else the hover frame.
        MarkerHitGlyphState look(*services_.scheduler, ref.barIdx, ref.kind, ref == selected, {});
        if (ref == hovered)
            look.enter();
        look.paint(p, glyph->box);
    }
}

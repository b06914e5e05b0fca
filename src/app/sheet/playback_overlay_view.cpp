/*
 * Draws a playback cursor or a start triangle on a see-through widget over the sheet canvas, and
 * scrolls the enclosing scroll area to keep up with playback. Engine signals arrive in
 * onEngineState() and onPosition(), which turn the heard beat into layout geometry; refresh()
 * places both marks again after a rebuild. Marks are stored in sheet coordinates and mapped to the
 * widget when an area is needed, so each change takes the old area first, alters the state, then
 * repaints old and new. playing_ decides which of the two marks can show.
 */
#include "app/sheet/playback_overlay_view.h"

#include "audio/audio_engine_port.h"
#include "app/sheet/sheet_canvas.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

constexpr int kScrollMs = 400;
constexpr int kRevealMs = 150;

// The least a view must move so that [lo, hi] is visible in [0, extent], keeping `keepLo`'s edge in
// view when both do not fit.
int visibleDelta(double lo, double hi, double extent, bool keepLo)
{
    if (keepLo) {
        // A box taller or wider than the view is aligned at its low edge: lo 100, hi 900 in 600
        // gives 100, where aligning the high edge would give 300. Floor here and ceil below round
        // outwards, so no fraction of a pixel stays hidden.
        if (lo < 0.0 || hi - lo > extent)
            return int(std::floor(lo));
        if (hi > extent)
            return int(std::ceil(hi - extent));
        return 0;
    }
    if (hi > extent)
        return int(std::ceil(hi - extent));
    if (lo < 0.0)
        return int(std::floor(lo));
    return 0;
}

}  // namespace

PlaybackOverlay::ScrollRun::ScrollRun(Scheduler& scheduler) : animation(scheduler, [this] { step(); }) {}

void PlaybackOverlay::ScrollRun::start(QScrollBar* scrollBar, int value, int durationMs)
{
    // Stopping first lets a new scroll begin from wherever the running one has got to, since
    // `from` is read from the bar afterwards.
    animation.stop();
    // Clamping before the comparison means a request past the end of a bar already at its end
    // starts no animation.
    value = std::clamp(value, scrollBar->minimum(), scrollBar->maximum());
    if (value == scrollBar->value())
        return;
    bar = scrollBar;
    from = scrollBar->value();
    to = value;
    animation.start(std::chrono::milliseconds(durationMs), qvEaseInOut());
}

void PlaybackOverlay::ScrollRun::step()
{
    // The bar is a QPointer, so it reads null once the scroll bar is destroyed in the middle of a
    // run.
    if (!bar) {
        animation.stop();
        return;
    }
    // Interpolates from the fixed start, not the last step, so rounding does not add up: from 100
    // to 300 at 0.5 sets 200.
    bar->setValue(from + int(std::lround((to - from) * animation.value())));
}

PlaybackOverlay::PlaybackOverlay(SheetCanvas& canvas, Scheduler& scheduler, std::function<Marking()> marking)
    : QWidget(&canvas), canvas_(canvas), marking_(std::move(marking)), vertical_(scheduler), horizontal_(scheduler)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(canvas.rect());
    canvas.installEventFilter(this);
}

PlaybackOverlay::~PlaybackOverlay()
{
    // The base class would drop these connections too, but only after the members the lambdas use
    // are gone.
    for (auto& c : engineConnections_)
        disconnect(c);
}

void PlaybackOverlay::setEngine(AudioEnginePort* engine)
{
    if (engine == engine_)
        return;
    for (auto& c : engineConnections_)
        disconnect(c);
    engineConnections_.clear();
    engine_ = engine;
    if (engine_) {
        engineConnections_.push_back(connect(engine_, &Observable::changed, this, [this] { onEngineState(); }));
        engineConnections_.push_back(
            connect(&engine_->position(), &Observable::changed, this, [this] { onPosition(); }));
    }
    // Runs for a null engine as well: playing_ then turns false, which removes the cursor and
    // brings the triangle back.
    onEngineState();
}

void PlaybackOverlay::refresh(bool print)
{
    // Must be set before placeTriangle(), which reads it to leave the triangle out of print.
    print_ = print;
    placeTriangle();
    // The bars may have moved: the cursor follows them.
    if (cursor_)
        onPosition();
}

bool PlaybackOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &canvas_ && event->type() == QEvent::Resize) {
        setGeometry(canvas_.rect());
        // Puts the overlay back on top of the canvas's other children. The event itself goes on to
        // the canvas.
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

void PlaybackOverlay::onEngineState()
{
    const bool playing = engine_ && engine_->isPlaying();
    // triangleArea() is empty while playing_ is true, so the area has to be taken on both sides of
    // the assignment. On a start the first call gives the place to erase; on a stop the second
    // gives the place to draw.
    if (playing != playing_) {
        // The triangle shows only while nothing plays: its place is repainted either way.
        const QRectF shownTriangle = triangleArea();
        playing_ = playing;
        repaintChange(shownTriangle, triangleArea());
        if (!playing) {
            follower_.positionChanged(canvas_.layout().song(), false, 0.0);
            follower_.cursorBeat(false, 0.0);
        }
    }
    // With playing_ false this finds no new geometry and so clears the cursor and repaints its
    // last place.
    onPosition();
    placeTriangle();
}

void PlaybackOverlay::onPosition()
{
    const QRectF before = cursorArea();
    std::optional<playback_cursor::Geometry> next;
    const Song& song = canvas_.layout().song();
    if (engine_ && playing_) {
        const double heard = playback_cursor::heardBeat(*engine_);
        const double layoutBeat = playback_cursor::playbackBeatToLayoutBeat(song, engine_->playbackOrder(), heard);
        if (const auto beat = follower_.cursorBeat(true, layoutBeat))
            next = playback_cursor::geometryForBeat(canvas_.layout(), *beat);
        if (const auto scroll = follower_.positionChanged(song, true, layoutBeat)) {
            // follow() reads cursor_, so the new geometry has to be in place before it is called;
            // otherwise it would scroll to the previous beat's bar.
            cursor_ = next;
            follow(scroll->forward, scroll->lineChanged);
        }
    }
    cursor_ = next;
    repaintChange(before, cursorArea());
}

// Also runs during playback: triangle_ is kept up to date although triangleArea() hides it, so it
// is in the right place when playback stops. An empty song or print leaves no tip, and the old
// place is still repainted.
void PlaybackOverlay::placeTriangle()
{
    const QRectF before = triangleArea();
    std::optional<QPointF> tip;
    const Song& song = canvas_.layout().song();
    if (!song.bars.empty() && !print_) {
        const Marking m = marking_ ? marking_() : Marking{};
        const int bar =
            playback_cursor::startBar(song, engine_ && engine_->loopEnabled(), m.selectedBars, m.currentBar);
        tip = playback_cursor::startTriangleTip(canvas_.layout(), bar);
    }
    triangle_ = tip;
    repaintChange(before, triangleArea());
}

QRectF PlaybackOverlay::widgetRect(const QRectF& sheetRect) const { return canvas_.toWidget(sheetRect); }

QRectF PlaybackOverlay::cursorArea() const
{
    if (!cursor_)
        return {};
    // Two units of room on each side of the cursor line: x 100, top 50 and bar height 40 give 98
    // to 102 across and 48 to 92 down.
    return widgetRect(QRectF(cursor_->x - 2.0, cursor_->top - 2.0, 4.0, cursor_->barHeight + 4.0));
}

QRectF PlaybackOverlay::triangleArea() const
{
    if (!triangle_ || playing_)
        return {};
    return widgetRect(QRectF(triangle_->x() - 7.0, triangle_->y() - 10.0, 14.0, 12.0));
}

void PlaybackOverlay::repaintChange(const QRectF& before, const QRectF& after)
{
    // An empty area means the mark was or is not shown. The two pixels of margin match those in
    // paintEvent(), so what is invalidated here also passes the test there.
    for (const QRectF& r : {before, after})
        if (!r.isEmpty())
            update(r.toAlignedRect().adjusted(-2, -2, 2, 2));
}

void PlaybackOverlay::paintEvent(QPaintEvent* event)
{
    // The overlay lies over the whole sheet, so every repaint of the sheet reaches it: it draws only
    // what lies in the area repainted.
    const QRect dirty = event->rect();
    const auto reaches = [&dirty](const QRectF& area) {
        return !area.isEmpty() && area.toAlignedRect().adjusted(-2, -2, 2, 2).intersects(dirty);
    };
    const bool cursor = cursor_ && reaches(cursorArea());
    const bool triangle = reaches(triangleArea());
    if (!cursor && !triangle)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Mapping the unit square yields both the offset and the scale of the sheet. If it lands at
    // (10, 0) with size 2 by 2, sheet x 5 is drawn at widget x 20, and the paint functions can
    // work in sheet coordinates.
    const QRectF unit = widgetRect(QRectF(0.0, 0.0, 1.0, 1.0));
    p.translate(unit.topLeft());
    p.scale(unit.width(), unit.height());
    if (cursor)
        playback_cursor::paintCursor(p, *cursor_);
    if (triangle)
        playback_cursor::paintStartTriangle(p, *triangle_);
}

void PlaybackOverlay::follow(bool forward, bool lineChanged)
{
    // Counts requests, including those that find no cursor and scroll nothing.
    ++followScrolls_;
    if (!cursor_)
        return;
    // The box starts at the cursor and reaches one and a half bar widths ahead, so part of what
    // follows comes into view. A bar 200 wide asks for 300; one 80 wide would ask for 120 and gets
    // the minimum of 160.
    const double width = std::clamp(cursor_->barWidth * 1.5, 160.0, 100000.0);
    scrollToShow(widgetRect(QRectF(cursor_->x, cursor_->top, width, cursor_->barHeight + 30.0)), !forward,
                 lineChanged, kScrollMs);
}

void PlaybackOverlay::revealBar(int bar, bool forward)
{
    // Moving forward passes false for both edges, giving preference to the bottom and right of the
    // bar; moving back prefers the top and left.
    if (const BarGeometry* g = canvas_.layout().bar(bar))
        scrollToShow(widgetRect(g->rect), !forward, !forward, kRevealMs);
}

void PlaybackOverlay::scrollToShow(const QRectF& box, bool keepTop, bool keepLeft, int durationMs)
{
    QAbstractScrollArea* area = nullptr;
    // The canvas may be nested in other widgets, so the nearest scroll area up the parent chain is
    // used. Without one there is nothing to scroll.
    for (QWidget* w = canvas_.parentWidget(); w && !area; w = w->parentWidget())
        area = qobject_cast<QAbstractScrollArea*>(w);
    if (!area)
        return;
    // Measured against the viewport as scrolled at this moment, which is why the deltas below are
    // added to the current bar values.
    const QPointF inView = canvas_.mapTo(area->viewport(), box.topLeft().toPoint());
    const QRectF target(inView, box.size());
    const QSize view = area->viewport()->size();
    if (const int dy = visibleDelta(target.top(), target.bottom(), view.height(), keepTop))
        vertical_.start(area->verticalScrollBar(), area->verticalScrollBar()->value() + dy, durationMs);
    if (const int dx = visibleDelta(target.left(), target.right(), view.width(), keepLeft))
        horizontal_.start(area->horizontalScrollBar(), area->horizontalScrollBar()->value() + dx, durationMs);
}

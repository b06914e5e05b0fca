/*
 * Draws the help mode of a window: a "?" marker that the user drags onto a framed part of the
 * window to ask for help on it. HelpFrameLayer and HelpMarker both listen to the same
 * HelpController and show or hide themselves whenever it changes. During a drag the marker asks
 * the controller which target lies under the pointer and hands it to the layer, which highlights
 * it. A drop on a target ends help mode first and then passes the target's id to the callback.
 * Targets and pointer positions are compared in window coordinates.
 */
#include "app/help/help_mode_view.h"

#include "theme/qv_colors.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace {

constexpr int kMarkerHintGap = 2;

QFont markerQuestionFont(bool dragging)
{
    QFont f = QApplication::font();
    f.setPixelSize(dragging ? 34 : 30);
    f.setWeight(QFont::Bold);
    return f;
}

QFont markerHintFont()
{
    QFont f = QApplication::font();
    f.setPixelSize(11);
    f.setWeight(QFont::DemiBold);
    return f;
}

// The copy of the marker that follows the pointer while it is dragged.
class FloatingMarker : public QWidget {
public:
    explicit FloatingMarker(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(MarkerGlyph{true, false, false}.size(QString()));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        MarkerGlyph{true, false, false}.paint(p, QRectF(rect()), QString());
    }
};

} // namespace

QColor MarkerGlyph::gold()
{
    return QColor(0xE0, 0xA5, 0x1A);
}

// The width is that of the wider line with its margin: a "?" of 18 and a hint of 60 give max(26,
// 64) = 64. An empty hint adds neither width nor height.
QSize MarkerGlyph::size(const QString& hint) const
{
    const QFontMetrics q(markerQuestionFont(dragging));
    int w = q.horizontalAdvance(QStringLiteral("?")) + 8;
    int h = q.height();
    if (withHint && !hint.isEmpty()) {
        const QFontMetrics t(markerHintFont());
        w = std::max(w, t.horizontalAdvance(hint) + 4);
        h += kMarkerHintGap + t.height();
    }
    return {w, h};
}

void MarkerGlyph::paint(QPainter& p, const QRectF& box, const QString& hint) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (ghost)
        p.setOpacity(0.3);
    p.setPen(gold());
    const QFont qf = markerQuestionFont(dragging);
    const QFontMetrics q(qf);
    p.setFont(qf);
    // The height comes from the same metrics as in size(), so the hint line ends inside the
    // measured box. With a "?" line of 36 the hint starts at 38 below the top.
    const QRectF questionBox(box.left(), box.top(), box.width(), q.height());
    p.drawText(questionBox, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("?"));
    if (withHint && !hint.isEmpty()) {
        const QFont hf = markerHintFont();
        p.setFont(hf);
        p.drawText(QRectF(box.left(), questionBox.bottom() + kMarkerHintGap, box.width(), QFontMetrics(hf).height()),
                   Qt::AlignHCenter | Qt::AlignTop, hint);
    }
    p.restore();
}

// ---- HelpFrameLayer ------------------------------------------------------------------------------

HelpFrameLayer::HelpFrameLayer(HelpController& help, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent), help_(help), scheduler_(scheduler)
{
    // The layer is raised over the window's content, so clicks have to pass through it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    connect(&help_, &Observable::changed, this, [this] { follow(); });
    follow();
}

void HelpFrameLayer::follow()
{
    const bool on = help_.active();
    setVisible(on);
    if (!on) {
        watch_.cancel();
        hovered_.reset();
        drawn_.clear();
        return;
    }
    raise();
    update();
    // Help may report several changes while it stays active; one running watch is enough.
    if (!watch_.active()) {
        watch_ = scheduler_.every(Scheduler::Duration(150), [this] {
            const std::vector<HelpDropTarget> now = help_.framedRects();
            // The sizes are compared first because std::equal takes its length from now and would
            // otherwise read past the end of a shorter drawn_. The order of the targets counts
            // too.
            const bool same = now.size() == drawn_.size()
                && std::equal(now.begin(), now.end(), drawn_.begin(), [](const auto& a, const auto& b) {
                       return a.id == b.id && a.rect == b.rect;
                   });
            if (!same)
                update();
        });
    }
}

void HelpFrameLayer::setHovered(std::optional<HelpDropTarget> target)
{
    // Same means both empty, or both set with equal id and rect. The order of the tests keeps the
    // optionals from being read when empty, and moves within one target cause no repaint.
    const bool same = hovered_.has_value() == target.has_value()
        && (!target || (hovered_->id == target->id && hovered_->rect == target->rect));
    if (same)
        return;
    hovered_ = std::move(target);
    update();
}

void HelpFrameLayer::paintEvent(QPaintEvent*)
{
    // Kept as painted, so that the watch in follow() compares against what is on screen.
    drawn_ = help_.framedRects();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The rects are relative to the window, the painter to this layer. With the layer 40 below the
    // window's top, a rect at y 100 is drawn at 60. Each outline is then inset by half its pen
    // width, to stay within its rect.
    const QPointF origin = QPointF(mapTo(window(), QPoint(0, 0)));
    QColor faint = QvColors::accent();
    faint.setAlphaF(0.45f);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(faint, 1.0));
    for (const HelpDropTarget& t : drawn_)
        p.drawRoundedRect(t.rect.translated(-origin).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    if (hovered_) {
        QColor fill = QvColors::accentLight();
        fill.setAlphaF(0.35f);
        p.setBrush(fill);
        p.setPen(QPen(QvColors::accent(), 2.0));
        p.drawRoundedRect(hovered_->rect.translated(-origin).adjusted(1, 1, -1, -1), 3, 3);
    }
}

// ---- HelpMarker ----------------------------------------------------------------------------------

HelpMarker::HelpMarker(HelpController& help, HelpFrameLayer& frames, QString hint,
                       std::function<void(const QString&)> onDrop, QWidget* parent)
    : QWidget(parent), help_(help), frames_(frames), hint_(std::move(hint)), onDrop_(std::move(onDrop))
{
    setCursor(Qt::OpenHandCursor);
    connect(&help_, &Observable::changed, this, [this] { sync(); });
    sync();
}

void HelpMarker::setHint(const QString& hint)
{
    if (hint == hint_)
        return;
    hint_ = hint;
    // While help is off the new hint is only stored; sync() measures it when the marker shows.
    if (help_.active()) {
        resize(sizeHint());
        update();
    }
}

QSize HelpMarker::sizeHint() const
{
    // Measured in the resting form even during a drag, so the marker keeps its size while its hint
    // is not painted.
    return MarkerGlyph{false, false, true}.size(hint_);
}

void HelpMarker::sync()
{
    // Help mode can end in the middle of a drag, so the floating copy and the highlight are
    // removed here as well.
    if (!help_.active()) {
        endDrag();
        hide();
        return;
    }
    // Measured when it shows: hidden, as it is all the time outside help mode, it needs no size, and
    // its faces need not be loaded before the window's first frame.
    resize(sizeHint());
    show();
    raise();
}

void HelpMarker::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // During a drag a faint "?" without the hint stays behind at the marker's place.
    MarkerGlyph{false, dragging(), !dragging()}.paint(p, QRectF(rect()), hint_);
}

QPointF HelpMarker::windowPos(const QPointF& globalPos) const
{
    return QPointF(window()->mapFromGlobal(globalPos.toPoint()));
}

void HelpMarker::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !help_.active()) {
        e->ignore();
        return;
    }
    e->accept();
    // Where in the marker the press fell. Subtracting it keeps that point under the pointer: a
    // press at window position (200, 100) with offset (10, 12) puts the copy at (190, 88).
    grabOffset_ = e->position();
    floating_ = new FloatingMarker(window());
    floating_->move((windowPos(e->globalPosition()) - grabOffset_).toPoint());
    floating_->show();
    floating_->raise();
    setCursor(Qt::ClosedHandCursor);
    update();
}

void HelpMarker::mouseMoveEvent(QMouseEvent* e)
{
    if (!floating_)
        return;
    const QPointF at = windowPos(e->globalPosition());
    floating_->move((at - grabOffset_).toPoint());
    frames_.setHovered(help_.dropTargetAt(at));
}

void HelpMarker::mouseReleaseEvent(QMouseEvent* e)
{
    if (!floating_ || e->button() != Qt::LeftButton)
        return;
    // The target is looked up while help is still active and held in a local copy, so its id
    // outlasts endDrag() and cancel(). A release beside all targets ends just the drag and leaves
    // help mode on.
    const std::optional<HelpDropTarget> target = help_.dropTargetAt(windowPos(e->globalPosition()));
    endDrag();
    if (!target)
        return;
    help_.cancel();
    if (onDrop_)
        onDrop_(target->id);
}

void HelpMarker::endDrag()
{
    // Also reached without a drag, from sync(). Clearing the pointer makes a second call harmless,
    // and deleteLater() puts off the deletion until control is back in the event loop.
    if (floating_) {
        floating_->hide();
        floating_->deleteLater();
        floating_ = nullptr;
    }
    frames_.setHovered(std::nullopt);
    setCursor(Qt::OpenHandCursor);
    update();
}

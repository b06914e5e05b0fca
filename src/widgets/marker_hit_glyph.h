#pragma once

#include "base/scheduler.h"
#include "model/marker_kind.h"

#include <QMarginsF>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>

class QPainter;

// What a jump marker on the sheet reports; every call carries the marker's bar and kind.
struct MarkerHitCallbacks {
    std::function<void(int bar, MarkerKind kind)> onTap;
    std::function<void(int bar, MarkerKind kind, QPointF globalPos)> onContextMenu;
    std::function<void(int bar, MarkerKind kind)> onDragStart;
    std::function<void(int bar, MarkerKind kind, QPointF delta)> onDragUpdate;
    std::function<void(int bar, MarkerKind kind)> onDragEnd;
    std::function<void(int bar, MarkerKind kind, bool hovering)> onHover;  // may be empty
};

// The gestures and look of an interactive marker symbol, free of any widget so that the sheet's
// own elements can drive it with pointer positions; MarkerHitGlyph wraps it as a widget. It keeps
// no document state: it turns a click into a tap, a secondary press into a context-menu request
// and a press held for 100 ms into a drag, and leaves the rest to the callbacks.
class MarkerHitGlyphState {
public:
    static constexpr Scheduler::Duration kLongPress{100};
    static constexpr double kSlop = 18.0;  // a press that moves further is no tap or long press
    static QMarginsF defaultPadding() { return {2.0, 1.0, 2.0, 6.0}; }

    MarkerHitGlyphState(Scheduler& scheduler, int barIndex, MarkerKind kind, bool selected,
                        MarkerHitCallbacks callbacks, std::function<void()> onLookChanged = {});

    int barIndex() const { return barIndex_; }
    MarkerKind kind() const { return kind_; }
    bool selected() const { return selected_; }
    bool hovered() const { return hovered_; }
    bool dragging() const { return dragging_; }
    QPointF lastDragOffset() const { return lastDragOffset_; }
    Qt::CursorShape cursor() const { return dragging_ ? Qt::ClosedHandCursor : Qt::OpenHandCursor; }

    // The marker is shown for another bar, kind or selection (a rebuild); tells onHover of the
    // change of marker while the pointer is over it.
    void setMarker(int barIndex, MarkerKind kind, bool selected, MarkerHitCallbacks callbacks);

    void enter();
    void leave();
    void press(Qt::MouseButton button, const QPointF& globalPos);
    void move(const QPointF& globalPos);
    void release(Qt::MouseButton button, const QPointF& globalPos);
    // The press was taken away (focus loss, the view went away).
    void cancel();

    // The selection box and hover frame around the symbol; `box` includes the padding.
    void paint(QPainter& p, const QRectF& box) const;

private:
    void changed();
    void startDrag();
    void endDrag();

    Scheduler& scheduler_;
    int barIndex_;
    MarkerKind kind_;
    bool selected_;
    MarkerHitCallbacks callbacks_;
    std::function<void()> onLookChanged_;
    bool hovered_ = false;
    bool dragging_ = false;
    QPointF lastDragOffset_;
    bool pressing_ = false;
    bool tapPossible_ = false;
    QPointF pressAt_;
    Scheduler::Handle longPress_;
};

// A marker symbol (segno, coda, "Fine", jump texts) with its selection and hover look and its
// gestures. The symbol is a child widget placed inside the padding.
class MarkerHitGlyph : public QWidget {
public:
    MarkerHitGlyph(Scheduler& scheduler, int barIndex, MarkerKind kind, bool selected, QWidget* glyph,
                   MarkerHitCallbacks callbacks, QMarginsF padding = MarkerHitGlyphState::defaultPadding(),
                   QWidget* parent = nullptr);

    MarkerHitGlyphState& state() { return state_; }
    const MarkerHitGlyphState& state() const { return state_; }
    QWidget* glyph() const { return glyph_; }
    void setMarker(int barIndex, MarkerKind kind, bool selected, MarkerHitCallbacks callbacks);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QPointer<QWidget> glyph_;
    QMarginsF padding_;
    MarkerHitGlyphState state_;
};

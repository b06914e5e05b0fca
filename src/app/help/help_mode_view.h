#pragma once

#include "base/scheduler.h"
#include "shell/help/help_mode.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QPainter;

// The look of the "?" marker: resting with its hint "Drag me…", the copy that follows the pointer
// (slightly larger), or the faint copy left in place. The same golden colour in every scheme.
struct MarkerGlyph {
    bool dragging = false;
    bool ghost = false;
    bool withHint = false;

    static QColor gold();
    QSize size(const QString& hint) const;
    void paint(QPainter& p, const QRectF& box, const QString& hint) const;
};

// The frames of help mode over the window: every region framed faintly, the one under a dragged
// marker strongly with a light fill. It takes no pointer input and shows only in help mode.
class HelpFrameLayer : public QWidget {
    Q_OBJECT
public:
    HelpFrameLayer(HelpController& help, Scheduler& scheduler, QWidget* parent);

    // The region under a dragged marker, in window coordinates; none while nothing is hovered.
    void setHovered(std::optional<HelpDropTarget> target);
    const std::optional<HelpDropTarget>& hovered() const { return hovered_; }
    // The frames as drawn last, in window coordinates.
    const std::vector<HelpDropTarget>& drawnFrames() const { return drawn_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void follow();

    HelpController& help_;
    Scheduler& scheduler_;
    std::optional<HelpDropTarget> hovered_;
    std::vector<HelpDropTarget> drawn_;
    // While help mode is on, regions move with scrolling and resizing: the frames follow.
    Scheduler::Handle watch_;
};

// The draggable "?" of help mode, shown only while help mode is on. Dropped on a region it ends help
// mode and opens the help at that region's page; dropped elsewhere it goes back to its place.
class HelpMarker : public QWidget {
    Q_OBJECT
public:
    // onDrop receives the id of the region the marker was dropped on.
    HelpMarker(HelpController& help, HelpFrameLayer& frames, QString hint, std::function<void(const QString&)> onDrop,
               QWidget* parent);

    void setHint(const QString& hint);
    bool dragging() const { return floating_ != nullptr; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void sync();
    void endDrag();
    QPointF windowPos(const QPointF& globalPos) const;

    HelpController& help_;
    HelpFrameLayer& frames_;
    QString hint_;
    std::function<void(const QString&)> onDrop_;
    QPointer<QWidget> floating_;
    QPointF grabOffset_;
};

#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QWidget>

class QPainter;

// A new path holding only the dashes of `path`: every contour starts afresh with a full dash.
QPainterPath gestrichelt(const QPainterPath& path, double dash, double gap);

// The look of a dashed rounded frame with an optional fill (fully transparent for none).
struct DashedBoxPainter {
    QColor color;
    double strokeWidth = 1.0;
    double dash = 3.0;
    double gap = 2.0;
    double radius = 3.0;
    QColor fill = QColor(0, 0, 0, 0);

    void paint(QPainter& p, const QSizeF& size) const;
    // What a cached picture must be redrawn for (the radius is fixed at every call site).
    bool shouldRepaint(const DashedBoxPainter& old) const;
};

// A dashed frame painted behind its child widget, taking the child's size.
class DashedBox : public QWidget {
public:
    DashedBox(const DashedBoxPainter& look, QWidget* child, QWidget* parent = nullptr);
    const DashedBoxPainter& look() const { return look_; }
    void setLook(const DashedBoxPainter& look);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    DashedBoxPainter look_;
};

// The one hover frame of the sheet: accent of the active scheme, 1.4 wide, dashes 3 and 2, radius 3.
struct QvHoverRahmen {
    QvHoverRahmen() = delete;
    static DashedBoxPainter look();
    static DashedBox* um(QWidget* child, QWidget* parent = nullptr);
    static void male(QPainter& p, const QRectF& rect);
};

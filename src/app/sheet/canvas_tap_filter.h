#pragma once

#include <QObject>
#include <QPointF>

#include <functional>

class QMouseEvent;
class SheetCanvas;

// Sees the pointer on one canvas before the sheet does, for a kind of place on the sheet that takes a
// tap of its own. A press it takes goes no further, and neither does that press's release, so the
// sheet never sees half a tap. While a placing tool of the page has the pointer, it passes by.
class CanvasTapFilter : public QObject {
public:
    CanvasTapFilter(SheetCanvas* canvas, std::function<bool()> standAside);

protected:
    SheetCanvas* canvas() const { return canvas_; }

    // The pointer left the canvas, or passes by for now.
    virtual void leave() = 0;
    // The pointer moved to this place on the sheet, with or without a button held.
    virtual void move(const QMouseEvent& m, QPointF sheet) = 0;
    // A press or a double click at this place on the sheet: whether it is taken.
    virtual bool press(const QMouseEvent& m, QPointF sheet) = 0;

    bool eventFilter(QObject* watched, QEvent* event) final;

private:
    SheetCanvas* canvas_;
    std::function<bool()> standAside_;
    bool pressed_ = false;
};

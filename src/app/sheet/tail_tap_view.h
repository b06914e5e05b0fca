#pragma once

#include "app/sheet/canvas_tap_filter.h"

#include <QPointF>

#include <functional>

class SheetCanvas;
class SheetInputPort;

// Taps on chord tails on one canvas: a press on a tail, or on the stretch at the end of a bar where
// the next bar's first chord sounds in early, selects that chord (Shift extends the selection, a
// double click selects it alone). The tail's drag handle lies over the tail's left end and sees the
// pointer first.
class TailTapInput : public CanvasTapFilter {
public:
    TailTapInput(SheetCanvas* canvas, SheetInputPort& port, std::function<bool()> standAside);

    // The pointer is over a tail: the page shows a pointing hand there.
    bool over() const { return over_; }

private:
    void leave() override;
    void move(const QMouseEvent& m, QPointF sheet) override;
    bool press(const QMouseEvent& m, QPointF sheet) override;

    SheetInputPort& port_;
    bool over_ = false;
};

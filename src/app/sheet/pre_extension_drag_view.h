#pragma once

#include "base/scheduler.h"
#include "sheet/paint/look_fade.h"
#include "sheet/input/pre_extension_drag.h"

#include <QObject>

#include <functional>

class QPainter;
class SheetCanvas;

// The pointer side of chord tails on one canvas: the resize cursor and a light tint over a tail's
// left handle (fading in and out), the drag of the handle with the tail shown at its snapped length while the button is
// held, and Escape or a lost focus to cancel. It takes the pointer before the chord rows do.
class PreExtensionDragInput : public QObject {
public:
    // The handle's tint goes over to a new strength in this time.
    static constexpr Scheduler::Duration kFillFade{120};

    PreExtensionDragInput(SheetCanvas* canvas, SheetInputPort& page, Scheduler& scheduler,
                          std::function<bool()> standAside);

    const PreExtensionDrag& drag() const { return drag_; }
    // The handle's tint as shown now: the accent colour, stronger while dragged than hovered.
    QColor handleFill() const { return fill_.shown(); }
    // The tint and the previewed tail, in sheet coordinates, over the sheet.
    void paint(QPainter& p, const QRectF& exposed) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void repaint();
    void repaintHandle();

    SheetCanvas* canvas_;
    std::function<bool()> standAside_;
    PreExtensionDrag drag_;
    QRectF shown_;
    LookFade<QColor> fill_;
    // Where the handle was last shown (sheet coordinates): its tint fades out there.
    QRectF handleAt_;
};

#pragma once

#include "sheet/pre_extension_drag.h"

#include <QObject>

#include <functional>

class QWidget;
class SheetCanvas;

// The pointer side of chord tails on one canvas: the resize cursor and a light tint over a tail's
// left handle, the drag of the handle with the tail shown at its snapped length while the button is
// held, and Escape or a lost focus to cancel. It takes the pointer before the chord rows do.
class PreExtensionDragInput : public QObject {
public:
    PreExtensionDragInput(SheetCanvas* canvas, PageSheetState& page, std::function<bool()> standAside);

    const PreExtensionDrag& drag() const { return drag_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Layer;
    void repaint();

    SheetCanvas* canvas_;
    std::function<bool()> standAside_;
    PreExtensionDrag drag_;
    QWidget* layer_ = nullptr;
    QRectF shown_;
};

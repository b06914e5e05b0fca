#pragma once

#include "base/text_metrics.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class FreeTextPort;
class QPainter;
class SheetCanvas;

// The pointer of the free texts on the canvas. While the text tool is on (no inline edit open, the
// compass off) it lays itself over the whole sheet: a tap places a text or selects the one under it,
// a drag moves a text, a double tap opens its editor, a secondary press its menu, and the pointer is
// the tool's "T" glyph except over a text. Otherwise it takes presses on the drawn boxes: a tap
// selects, a drag moves (one undo step), a double tap edits, a secondary press opens the menu.
class FreeTextLayer : public QObject {
public:
    // lookChanged builds the page again for a box's hover look.
    FreeTextLayer(SheetCanvas& canvas, FreeTextPort& page, const TextMetrics& metrics,
                  std::function<void()> lookChanged);
    ~FreeTextLayer() override;

    // The tool's layer is shown.
    bool covers() const;
    // The box under the pointer while the tool is off, for its hover look.
    const std::optional<QString>& hoveredBox() const { return hoveredBox_; }
    // The page was built again: the tool's glyph is repainted where it was and where it is.
    void refresh();
    // The tool's cursor glyph, over everything.
    void paint(QPainter& p, const QRectF& exposed) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool toolEvent(QEvent* event);
    bool boxEvent(QEvent* event);
    std::optional<QRectF> glyphRect() const;

    SheetCanvas& canvas_;
    FreeTextPort& page_;
    const TextMetrics& metrics_;
    std::function<void()> lookChanged_;
    // A press of the primary button, until its release: where, and whether it became a drag.
    std::optional<QPointF> pressAt_;
    std::optional<QString> pressedBox_;
    QPointF lastAt_;
    bool dragging_ = false;
    std::optional<QString> hoveredBox_;
    std::optional<QRectF> shownGlyph_;
    bool covered_ = false;
};

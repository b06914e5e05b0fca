#pragma once

#include "base/scheduler.h"
#include "base/text_metrics.h"
#include "sheet/state/sheet_selection.h"
#include "widgets/marker_hit_glyph.h"

#include <QObject>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SongFormPort;
class QPainter;
class SheetCanvas;
class SheetInputPort;

// The marker glyphs of the sheet as interactive symbols: the segno, coda and fine of the bars and
// the jump texts lie over everything else on the canvas (only a placing tool lies higher). The
// glyph under the pointer gets the gestures of a marker symbol: a click selects it, a secondary
// press opens its menu, a press held 100 ms drags it; hovering a segno, coda or fine shows the line
// to its bar. The selection box, the hover frame and that line are drawn over the sheet.
class MarkerPointer : public QObject {
public:
    struct Services {
        Scheduler* scheduler = nullptr;
        SheetInputPort* port = nullptr;
        const TextMetrics* metrics = nullptr;
        // A placing tool has the pointer: the glyphs take nothing.
        std::function<bool()> standAside;
    };

    // Watches the canvas's pointer events ahead of the handlers installed before it.
    MarkerPointer(SheetCanvas& canvas, SongFormPort& page, Services services);
    ~MarkerPointer() override;

    // The glyph the pointer is over or holds.
    std::optional<MarkerRef> current() const { return current_; }
    bool pressed() const { return pressing_; }
    // The hand over a glyph (closed while dragging); none elsewhere.
    std::optional<Qt::CursorShape> cursor() const;

    // Selection box, hover frame and anchor line, in sheet coordinates.
    void paint(QPainter& p, const QRectF& exposed) const;
    // Repaints what the layer shows differently since the last call.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool press(Qt::MouseButton button, QPointF local, QPointF global);
    bool move(QPointF local, QPointF global);
    bool release(Qt::MouseButton button, QPointF local, QPointF global);
    // The pointer is over this glyph now (none: over no glyph).
    void retarget(const std::optional<MarkerRef>& ref);
    std::optional<MarkerRef> glyphAt(QPointF local) const;
    MarkerHitCallbacks callbacksFor(MarkerKind kind);
    // A drag moved the mark into another bar: the glyph goes on as that bar's.
    void followReanchor();
    // The mark whose line to its bar shows: the hovered one, else the selected one.
    std::optional<MarkerRef> tied() const;
    std::vector<QRectF> shownAreas() const;
    void updateCursor();

    SheetCanvas& canvas_;
    SongFormPort& page_;
    Services services_;
    std::optional<MarkerRef> current_;
    std::unique_ptr<MarkerHitGlyphState> glyph_;
    // The glyph state left last: kept until the next change, since it may still be on the call stack.
    std::unique_ptr<MarkerHitGlyphState> retired_;
    bool pressing_ = false;
    bool secondaryTaken_ = false;
    std::vector<QRectF> shown_;
};

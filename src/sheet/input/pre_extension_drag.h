#pragma once

#include "sheet/paint/page_element.h"
#include "sheet/paint/pre_extension_tail.h"

#include <QPointF>
#include <QRectF>

#include <optional>

class SheetInputPort;

// The left handle of a chord's tail on the canvas: found at the left end of the stretch that the next
// bar's first chord takes at the end of a bar of the same line, dragged in standard note values, and
// written to the song as one undo step when the pointer is let go. While the drag runs only a preview
// changes; a cancelled drag leaves the song alone.
class PreExtensionDrag {
public:
    static constexpr double kHandleWidth = 8.0;

    // A tail whose handle can be taken: the chord's bar, where its tail lies on the sheet, the pixels
    // per beat it is drawn at and its pre-extension.
    struct Handle {
        int bar = 0;
        QRectF tail;  // sheet coordinates; its right edge is where the tail meets the chord's bar
        double pxPerBeat = 0.0;
        double preExtension = 0.0;

        QRectF handleRect() const { return QRectF(tail.left(), tail.top(), kHandleWidth, tail.height()); }
    };

    // The handle under a sheet point, or none. Tails that cross a line end have no handle.
    static std::optional<Handle> handleAt(const PageElement& page, QPointF sheet);

    explicit PreExtensionDrag(SheetInputPort& page) : page_(page) {}

    // Pointer over the sheet without a button: true when the hovered handle changed.
    bool hover(const PageElement& page, QPointF sheet);
    const std::optional<Handle>& hovered() const { return hovered_; }

    // A press on a handle starts the drag (true); elsewhere nothing happens (false).
    bool press(const PageElement& page, QPointF sheet, double globalX);
    // A move while dragging: true when the previewed fraction changed.
    bool move(double globalX);
    // Let go: the previewed fraction, when it differs from the chord's, goes to the page in one undo
    // step.
    void release();
    void cancel();

    bool dragging() const { return drag_.dragging(); }
    // While dragging: the chord's bar and the fraction the tail would take now.
    std::optional<double> previewFraction() const { return dragging() ? preview_ : std::nullopt; }
    // The tail as the drag would leave it (sheet coordinates), with its handle at its left edge.
    std::optional<QRectF> previewTail() const;

private:
    SheetInputPort& page_;
    pre_extension_tail::Drag drag_;
    std::optional<Handle> pressed_;
    std::optional<Handle> hovered_;
    std::optional<double> preview_;
};

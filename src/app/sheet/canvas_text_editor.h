#pragma once

#include "base/text_metrics.h"
#include "shell/in_place_edits.h"

#include <QObject>
#include <QRectF>
#include <QStringView>

#include <functional>
#include <optional>

class QWidget;
class SheetCanvas;

// What the sheet's inline text editors (a free text's, a section label's) share: a text field over
// the canvas where the edited text stands, in the text's own type at the canvas's zoom, transparent
// over the box the editor paints around it; the window's in-place edit held while a text is in
// edit, so that a command on the song ends the edit first; and the canvas repainted where that box
// was and where it goes. The editor sees the canvas's events, and its field's, in eventFilter.
class CanvasTextEditor : public QObject {
protected:
    // The type a field shows its text in: the application's face of that weight, `size` sheet
    // pixels high.
    struct Face {
        int weight = 400;
        double size = 0.0;
        bool italic = false;
    };

    CanvasTextEditor(SheetCanvas* canvas, InPlaceEdits* edits);

    // A field made for the canvas: no menu of its own, transparent in the sheet's ink without border
    // or padding (`type` names its class in the style sheet), hidden until placed, its events seen
    // here first.
    void prepareField(QWidget* field, QStringView type);
    // The field over the sheet rectangle in the face at the canvas's zoom, shown and on top; only
    // what differs is set again, as this runs at every paint of the canvas.
    void placeField(QWidget* field, const QRectF& sheetRect, const Face& face) const;
    // Whether the text in edit (`now`) is another than the one the editor shows: then the editor
    // shows it from here on, and the window's in-place edit is held while a text is in edit, so
    // that a command on the song runs `end` (the editor's commit or cancel) first, and let go when
    // none is.
    template <typename Id>
    bool switchEdit(std::optional<Id>& shown, const std::optional<Id>& now, const std::function<void()>& end)
    {
        if (now == shown)
            return false;
        shown = now;
        holdEdit(now.has_value(), end);
        return true;
    }
    // Repaints the editor's box where it was and where it is now, each box's area as `area` says.
    template <typename Box, typename Area>
    void repaintBoxes(const std::optional<Box>& was, const std::optional<Box>& now, Area area) const
    {
        for (const std::optional<Box>* box : {&was, &now})
            if (*box)
                repaintSheet(area(**box));
    }

    SheetCanvas* canvas_;
    QFontTextMetrics metrics_;

private:
    void holdEdit(bool editing, const std::function<void()>& end);
    void repaintSheet(const QRectF& area) const;

    InPlaceEdits* edits_;
    InPlaceEdits::Open openEdit_;
};

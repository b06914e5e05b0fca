#pragma once

#include "base/text_metrics.h"
#include "sheet/layout/section_labels.h"
#include "sheet/layout/sheet_layout.h"

#include <QRectF>
#include <QString>

#include <optional>

class SongFormPort;

// The inline editor of a section label without its widget: where the field stands and how wide it is
// for the text typed so far, and what a double tap, Enter, Escape and leaving the field do to the
// page. The page holds which label is edited; the view only follows it.
class SectionLabelEdit {
public:
    // The edited label's frame and the text field inside it, in sheet coordinates.
    struct Boxes {
        QRectF frame;
        QRectF field;
        // The label's own box as the sheet draws it: covered while the field is open.
        QRectF label;
        double fontSize = 12.0;  // the label's text size, print-scaled
        bool print = false;
        friend bool operator==(const Boxes&, const Boxes&) = default;
    };

    SectionLabelEdit(SongFormPort& page, const TextMetrics& metrics) : page_(page), metrics_(metrics) {}

    // The bar whose label is edited now, and that label's stored text.
    std::optional<int> bar() const;
    QString storedText() const;

    // A double tap on a label (bar from the label hit test, none off the labels): starts its edit.
    // While a label is edited the labels take no gesture. True when the tap was taken.
    bool doubleTap(std::optional<int> labelBar);

    // The boxes for the edited label holding `text`; none when no label is edited or the layout does
    // not show it.
    std::optional<Boxes> boxes(const SheetLayout& layout, const QString& text) const;

    // Enter: a text that is blank after trimming ends the edit like a cancel and keeps the label.
    void submit(const QString& text);
    // Escape, or the field lost the focus.
    void cancel();

private:
    SongFormPort& page_;
    const TextMetrics& metrics_;
};

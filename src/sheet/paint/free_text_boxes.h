#pragma once

#include "base/text_metrics.h"
#include "model/free_text.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QPainter;
class SheetLayout;

// The free texts of the song as the sheet shows them, on screen and in print, placed by one function
// that the painter and the pointer share, so a box is hit where it is drawn. A chord text block shows
// on screen as a compact box tagged "TB" and "?", in print as its bare text at 1.8 times the size in
// the print face.
namespace free_text_boxes {

// Pixel size of a text size: 11 small, 14 medium, 20 large.
double pixelSize(FreeTextSize size);
// The size the text is set at: 1.8 times larger in print.
double fontSizeFor(FreeTextSize size, bool print);
// From the top of a box on screen, and of one in print, to the centre of its first text line.
double firstLineCenterFromTop(FreeTextSize size);
double printFirstLineCenterFromTop(FreeTextSize size);

enum class Form {
    chordBlockScreen,  // the compact tagged box of a chord text block on screen
    bareText,          // the text alone, as print shows it
};

struct Badge {
    QString text;
    QRectF box;
    friend bool operator==(const Badge&, const Badge&) = default;
};

// One box as the sheet draws it, in sheet coordinates.
struct PlacedBox {
    QString id;
    Form form = Form::bareText;
    bool selected = false;
    // The text's anchor point: left edge of the box, centre of its first line.
    QPointF anchor;
    // The framed box (for bare text the box the text would be framed in).
    QRectF box;
    // Where the first text line's box starts; lines follow each other by the style's line height.
    QPointF textTopLeft;
    QStringList lines;
    TextStyle style;
    double borderWidth = 0.0;
    std::vector<Badge> badges;

    // Everything the box draws, badges included.
    QRectF reach() const;
    friend bool operator==(const PlacedBox&, const PlacedBox&) = default;
};

// The song's chord text blocks as the layout shows them, in the order of the song's free texts (a
// later one is drawn over an earlier one).
std::vector<PlacedBox> placeChordTextblocks(const std::shared_ptr<const SheetLayout>& layout,
                                            const TextMetrics& metrics, const std::optional<QString>& selectedId);

// The id of the topmost box holding the point.
std::optional<QString> boxAt(const std::vector<PlacedBox>& boxes, QPointF point);

// Paints the boxes that reach into the exposed area.
void paint(QPainter& p, const QRectF& exposed, const std::vector<PlacedBox>& boxes);

}  // namespace free_text_boxes

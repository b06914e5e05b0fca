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
// that the painter and the pointer share, so a box is hit where it is drawn. A text shows on screen
// in a frame, in print as its bare text at 1.8 times the size in the print face; a chord text block
// shows on screen as a compact box tagged "TB" and "?". The anchor lines of linked texts and the text
// tool's cursor glyph are drawn here too.
namespace free_text_boxes {

// Pixel size of a text size: 11 small, 14 medium, 20 large.
double pixelSize(FreeTextSize size);
// The size the text is set at: 1.8 times larger in print.
double fontSizeFor(FreeTextSize size, bool print);
// From the top of a box on screen to the centre of its first text line (in print:
// freeTextPrintFirstLineCenter).
double firstLineCenterFromTop(FreeTextSize size);

enum class Form {
    chordBlockScreen,  // the compact tagged box of a chord text block on screen
    bareText,          // the text alone, as print shows it
    framedText,        // a text on screen: an outer frame around its bordered box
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
    bool hovered = false;
    // The text's anchor point: left edge of the box, centre of its first line.
    QPointF anchor;
    // The framed box (for bare text the box the text would be framed in; for a framed text the outer
    // frame, the bordered box lying 2 px inside it).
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

// Which text shows which look.
struct Looks {
    std::optional<QString> selected;
    std::optional<QString> hovered;
    // The text in the inline editor: the editor stands in its place, nothing is drawn for it.
    std::optional<QString> editing;
};

// The song's free texts as the layout shows them, in the order of the song's free texts (a later one
// is drawn over an earlier one). `screen`: in print, the song laid out for the screen, from which a
// text that follows no bar is carried over to the printed lines (none: it stays where it was placed).
std::vector<PlacedBox> placeFreeTexts(const std::shared_ptr<const SheetLayout>& layout, const TextMetrics& metrics,
                                      const Looks& looks, const std::shared_ptr<const SheetLayout>& screen);
// Only the chord text blocks of those.
std::vector<PlacedBox> placeChordTextblocks(const std::shared_ptr<const SheetLayout>& layout,
                                            const TextMetrics& metrics, const std::optional<QString>& selectedId);

// Where the inline editor of a text stands, in sheet coordinates: its hint row 28 px high above the
// editor's box, whose first text line is centred on the anchor's y; at least 160 wide, else as wide
// as the text with 16 px beside it. The hint row is as wide as its label and key label need, in
// whatever language, also where that is wider than the box.
struct EditorHint {
    QString label;  // with the blanks that part it from the key
    QString key;
};
// The faces of the hint row: the label at 12 px, the key label at 22 px, semibold.
extern const TextStyle kEditorHintLabelStyle;
extern const TextStyle kEditorHintKeyStyle;
struct EditorPlace {
    QRectF hintRow;
    QRectF box;
    QPointF textTopLeft;
    TextStyle style;
};
EditorPlace editorPlace(const TextMetrics& metrics, const FreeTextAnnotation& text, QPointF anchor,
                        const QString& typed, const EditorHint& hint);

// The id of the topmost box holding the point.
std::optional<QString> boxAt(const std::vector<PlacedBox>& boxes, QPointF point);
// The badge under the point, of the topmost box that holds it; none when that box's text is there.
const Badge* badgeAt(const std::vector<PlacedBox>& boxes, QPointF point);

// Paints the boxes that reach into the exposed area.
void paint(QPainter& p, const QRectF& exposed, const std::vector<PlacedBox>& boxes);

// The dashed line from a linked text's anchor point to its bar's top-left corner, ending in a dot of
// radius 3 there, in the accent colour; only the dot when the two lie within half a pixel.
QRectF anchorArea(QPointF barTopLeft, QPointF boxAnchor);
void paintAnchor(QPainter& p, QPointF barTopLeft, QPointF boxAnchor);

// The text tool's cursor glyph: a framed "T" centred on the pointer.
QRectF toolCursorRect(const TextMetrics& metrics, QPointF position);
void paintToolCursor(QPainter& p, const QRectF& rect);

}  // namespace free_text_boxes

/*
 * Turns the song's free texts into placed boxes and then paints and hit-tests those same boxes.
 * Placement settles anchor, line breaks, style and rectangles for a text at once, and painting and
 * pointer tests take them as they are. The boxes keep the order of the song's texts: painting runs
 * forward through them and hit tests run backward, so the box seen on top is the one that is hit.
 * The inline editor is placed from the same first-line measure as a text on screen, which keeps
 * its first line at the same height. The anchor line and the tool cursor are drawn independently
 * of the boxes.
 */
#include "sheet/paint/free_text_boxes.h"

#include "sheet/layout/layout_geometry.h"
#include "sheet/layout/linked_text_place.h"
#include "sheet/layout/print_ref_lines.h"
#include "sheet/layout/sheet_layout.h"
#include "theme/qv_colors.h"
#include "widgets/glyphs/smufl_painters.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <memory>

namespace free_text_boxes {

namespace {

// The compact box of a chord text block on screen: its text box sits this far below the top of
// its stack, where the badges stand.
constexpr double kBadgeRowHeight = 12.0;
constexpr double kBadgeGap = 3.0;
constexpr double kBadgeBorder = 0.8;
// Added once per character, the last one included, both where a badge is measured and where its
// text is drawn.
constexpr double kBadgeLetterSpacing = 0.3;
const TextStyle kBlockTextStyle{QString(), 12.0, 700, false, 1.1};
const TextStyle kBadgeStyle{QStringLiteral("IBM Plex Sans"), 8.0, 600, false, 1.0};
const QColor kTextInk = QColor::fromRgba(0xFF1A1A1A);

// An empty line is measured as one blank, so a text without any characters still gets a box wider
// than its spacing.
double widestLine(const QStringList& lines, const TextStyle& style, const TextMetrics& metrics)
{
    double w = 0.0;
    for (const QString& line : lines)
        w = std::max(w, metrics.width(line.isEmpty() ? QStringLiteral(" ") : line, style));
    return w;
}

// `right` is the edge the last badge ends at. Each badge's left edge less the gap becomes the
// right edge of the next one.
std::vector<Badge> badgesRightOf(double right, double top, const TextMetrics& metrics)
{
    std::vector<Badge> badges;
    double x = right;
    // Laid out from the right: "?" at the corner, "TB" before it.
    for (const QString& text : {QStringLiteral("?"), QStringLiteral("TB")}) {
        const double textW = metrics.width(text, kBadgeStyle) + kBadgeLetterSpacing * text.size();
        // 3 px of inner spacing and the 0.8 px border on either side: a badge is 7.6 px wider than
        // its text.
        const double w = textW + 2 * 3.0 + 2 * kBadgeBorder;
        const double h = kBadgeStyle.lineBoxHeight() + 2 * 1.0 + 2 * kBadgeBorder;
        // Put in at the front, so that the list reads from left to right, "TB" then "?", although
        // it is filled from the right.
        badges.insert(badges.begin(), Badge{text, QRectF(x - w, top, w, h)});
        x -= w + kBadgeGap;
    }
    return badges;
}

// A style that names no family is set in the application's font.
ScaledTextLine lineOf(const TextStyle& style)
{
    QFont face = style.family.isEmpty() ? QGuiApplication::font() : QFont(style.family);
    return ScaledTextLine{ScaledTextLine::textFace(face, style.weight), style.size, style.lineHeight};
}

}  // namespace

double pixelSize(FreeTextSize size) { return freeTextPixelSize(size); }

// A medium text of 14 px is set at 25.2 px in print.
double fontSizeFor(FreeTextSize size, bool print) { return pixelSize(size) * (print ? 1.8 : 1.0); }

double firstLineCenterFromTop(FreeTextSize size) { return pixelSize(size) * 1.2 / 2.0 + 9.0; }

// The badges of a chord text block stand above its box, so the box alone would be too small to
// decide whether anything must be repainted.
QRectF PlacedBox::reach() const
{
    QRectF r = box;
    for (const Badge& b : badges)
        r = r.united(b.box);
    return r;
}

std::vector<PlacedBox> placeFreeTexts(const std::shared_ptr<const SheetLayout>& layout, const TextMetrics& metrics,
                                      const Looks& looks, const std::shared_ptr<const SheetLayout>& screen)
{
    std::vector<PlacedBox> out;
    const Song& song = layout->song();
    if (song.freeTexts.empty())
        return out;
    const bool print = layout->print();
    // The anchor is found as the sheet's state finds it, on this layout (screen or print).
    const LayoutSheetGeometry geometry(layout, screen);
    for (const FreeTextAnnotation& text : song.freeTexts) {
        // With no box placed, the text being edited can be neither painted nor hit.
        if (looks.editing == text.id)
            continue;
        PlacedBox b;
        b.id = text.id;
        b.selected = !print && looks.selected == text.id;
        // Selection wins over hovering, so at most one of the two is set, and print shows neither.
        b.hovered = !print && !b.selected && looks.hovered == text.id;
        b.anchor = freeTextAnchorPoint(song, &geometry, print, text, metrics);
        // Lines break where the text has line breaks and, for a text wider than the page leaves it,
        // where the page ends: the text stays on the page.
        b.lines = print ? freeTextPrintLines(metrics, text, b.anchor, layout->printVariant())
                  : text.isChordTextblock ? text.text.split(QLatin1Char('\n'))
                                          : freeTextScreenLines(metrics, text.text, text.size, b.anchor.x());
        const double x = b.anchor.x();
        const double y = b.anchor.y();
        if (print) {
            // The plain box without frame or border: 2 px frame inset, 10 px and 5 px inner spacing. A
            // plain text moves 2 px right, so that its text starts 14 px right of x as on screen.
            b.form = Form::bareText;
            b.style = freeTextPrintStyle(text.size, layout->printVariant());
            b.box = freeTextPrintBox(metrics, text, b.anchor, layout->printVariant());
            b.textTopLeft = b.box.topLeft() + QPointF(12.0, kFreeTextPrintTextInset);
        } else if (text.isChordTextblock) {
            b.form = Form::chordBlockScreen;
            b.style = kBlockTextStyle;
            b.borderWidth = b.selected ? 1.4 : 1.0;
            // The stack is hung from the anchor by the measure of a framed text. For a medium
            // block with its anchor at y = 100 the badges start at 82.6, the box at 94.6 and, with
            // a 1 px border, the text at 96.6.
            const double stackTop = y - firstLineCenterFromTop(text.size);
            const double w = widestLine(b.lines, b.style, metrics);
            const double pad = b.borderWidth;
            // The border counts towards the size here: selecting a block widens it from w + 12 to
            // w + 12.8 and moves its text by 0.4 px.
            b.box = QRectF(x, stackTop + kBadgeRowHeight, w + 2 * (5.0 + pad),
                           b.lines.size() * b.style.lineBoxHeight() + 2 * (1.0 + pad));
            b.textTopLeft = QPointF(x + pad + 5.0, b.box.top() + pad + 1.0);
            // Needs the finished box, whose right edge the badges line up with.
            b.badges = badgesRightOf(b.box.right(), stackTop, metrics);
        } else {
            // A 1 px frame, 2 px to the box, its 1 px border and 10 px and 5 px inner spacing: the
            // text starts 14 px right of x and 9 px below the frame's top, as the text tool measures.
            b.form = Form::framedText;
            b.style = freeTextScreenStyle(text.size);
            b.borderWidth = b.selected ? 1.4 : 1.0;
            const double top = y - firstLineCenterFromTop(text.size);
            const double w = widestLine(b.lines, b.style, metrics);
            // The spacing is fixed whatever the border width, so selecting a framed text changes
            // neither its box nor the place of its text.
            b.box = QRectF(x, top, 14.0 + w + 14.0, 9.0 + b.lines.size() * b.style.lineBoxHeight() + 9.0);
            b.textTopLeft = QPointF(x + 14.0, top + 9.0);
        }
        out.push_back(std::move(b));
    }
    return out;
}

// A placed box does not say whether it is a chord text block, and its form cannot tell either,
// since in print blocks are bare text like the others. They are therefore looked up in the song by
// id. The order of the boxes is kept.
std::vector<PlacedBox> placeChordTextblocks(const std::shared_ptr<const SheetLayout>& layout,
                                            const TextMetrics& metrics, const std::optional<QString>& selectedId)
{
    std::vector<PlacedBox> boxes =
        placeFreeTexts(layout, metrics, Looks{.selected = selectedId, .hovered = {}, .editing = {}}, nullptr);
    const Song& song = layout->song();
    std::erase_if(boxes, [&song](const PlacedBox& b) {
        return std::none_of(song.freeTexts.begin(), song.freeTexts.end(), [&b](const FreeTextAnnotation& t) {
            return t.id == b.id && t.isChordTextblock;
        });
    });
    return boxes;
}

const TextStyle kEditorHintLabelStyle{QString(), 12.0, 400, false, 1.0};
const TextStyle kEditorHintKeyStyle{QString(), 22.0, 600, false, 1.0};

// Width and height follow `typed`, the text now in the editor, while `text` only gives the size.
// Splitting an empty string yields one empty line, so the editor is at least one line high.
EditorPlace editorPlace(const TextMetrics& metrics, const FreeTextAnnotation& text, QPointF anchor,
                        const QString& typed, const EditorHint& hint)
{
    EditorPlace e;
    e.style = TextStyle{QString(), pixelSize(text.size), 500, false, 1.2};
    const QStringList lines = typed.split(QLatin1Char('\n'));
    const double w = widestLine(lines, e.style, metrics);
    // The row itself is 22 px high and the box starts 28 px below the row's top, which leaves 6 px
    // between them.
    const double top = anchor.y() - 28.0 - firstLineCenterFromTop(text.size);
    const double hintW =
        metrics.width(hint.label, kEditorHintLabelStyle) + metrics.width(hint.key, kEditorHintKeyStyle);
    // Starts 6 px right of the box and is 6 px narrower, so both end at the same x. A text 200 px
    // wide gives a box of 234 and a row of 228; only a longer hint pushes the row further.
    e.hintRow = QRectF(anchor.x() + 6.0, top, std::max(std::max(160.0, w + 34.0) - 6.0, std::ceil(hintW)), 22.0);
    e.box = QRectF(anchor.x(), top + 28.0, std::max(160.0, 1.0 + 16.0 + w + 16.0 + 1.0),
                   1.0 + 8.0 + lines.size() * e.style.lineBoxHeight() + 8.0 + 1.0);
    // The 1 px border plus 16 px beside and 8 px above the text.
    e.textTopLeft = e.box.topLeft() + QPointF(17.0, 9.0);
    return e;
}

// Searches from the last box, the one drawn on top. A badge counts as part of its box.
std::optional<QString> boxAt(const std::vector<PlacedBox>& boxes, QPointF point)
{
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it)
        if (it->box.contains(point) || std::any_of(it->badges.begin(), it->badges.end(),
                                                   [&point](const Badge& b) { return b.box.contains(point); }))
            return it->id;
    return std::nullopt;
}

// The result points into `boxes` and is valid only as long as that list is kept unchanged.
const Badge* badgeAt(const std::vector<PlacedBox>& boxes, QPointF point)
{
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
        for (const Badge& b : it->badges)
            if (b.box.contains(point))
                return &b;
        // A box covering the point ends the search, so a badge hidden beneath it is not found.
        if (it->box.contains(point))
            return nullptr;
    }
    return nullptr;
}

void paint(QPainter& p, const QRectF& exposed, const std::vector<PlacedBox>& boxes)
{
    for (const PlacedBox& b : boxes) {
        // A box that ends less than 2 px outside the exposed area is painted as well.
        if (!b.reach().adjusted(-2, -2, 2, 2).intersects(exposed))
            continue;
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        // Hovering changes only the border; selection changes border and fill.
        const QColor border = b.selected || b.hovered ? QvColors::accent() : QvColors::sheetChordBorder();
        const QColor fill = b.selected ? QvColors::accentLight() : QvColors::sheetChord();
        if (b.form == Form::framedText) {
            p.setPen(QPen(QvColors::sheetChordBorder(), 1.0));
            p.setBrush(Qt::NoBrush);
            // The outer frame keeps its colour in every state. Half a pixel of inset keeps the 1
            // px stroke within the box.
            p.drawRoundedRect(b.box.adjusted(0.5, 0.5, -0.5, -0.5), 5.0, 5.0);
            const QRectF inner = b.box.adjusted(3.0, 3.0, -3.0, -3.0);
            // Inset by half its width, the border grows inwards when it thickens to 1.4 px, and
            // its outer edge stays put.
            const double half = b.borderWidth / 2.0;
            p.setPen(QPen(border, b.borderWidth));
            p.setBrush(fill);
            p.drawRoundedRect(inner.adjusted(half, half, -half, -half), 3.0, 3.0);
        }
        if (b.form == Form::chordBlockScreen) {
            const double half = b.borderWidth / 2.0;
            p.setPen(QPen(border, b.borderWidth));
            p.setBrush(fill);
            p.drawRoundedRect(b.box.adjusted(half, half, -half, -half), 3.0, 3.0);
            const ScaledTextLine badgeLine = lineOf(kBadgeStyle);
            QFont badgeFont = badgeLine.font;
            // Divided by the factor the line is scaled with, so that the spacing on the sheet is
            // the 0.3 px the badge's width was reckoned with.
            badgeFont.setLetterSpacing(QFont::AbsoluteSpacing, kBadgeLetterSpacing / badgeLine.factor());
            const ScaledTextLine spaced{badgeFont, badgeLine.size, badgeLine.lineHeight};
            for (const Badge& badge : b.badges) {
                const double h = kBadgeBorder / 2.0;
                p.setPen(QPen(QvColors::sheetChordBorder(), kBadgeBorder));
                p.setBrush(QvColors::sheetChord());
                p.drawRoundedRect(badge.box.adjusted(h, h, -h, -h), 2.0, 2.0);
                // The same border and inner spacing that badgesRightOf added around the text; the
                // two must change together.
                spaced.draw(p, badge.box.topLeft() + QPointF(kBadgeBorder + 3.0, kBadgeBorder + 1.0), badge.text,
                            kTextInk);
            }
        }
        // For bare text this is all that is drawn.
        const ScaledTextLine line = lineOf(b.style);
        for (qsizetype i = 0; i < b.lines.size(); ++i)
            line.draw(p, b.textTopLeft + QPointF(0.0, i * b.style.lineBoxHeight()), b.lines[i], kTextInk);
        p.restore();
    }
}

// The two points may lie either way round, hence normalized(). The 4 px margin takes in the dot of
// radius 3, also when both points coincide.
QRectF anchorArea(QPointF barTopLeft, QPointF boxAnchor)
{
    return QRectF(barTopLeft, boxAnchor).normalized().adjusted(-4.0, -4.0, 4.0, 4.0);
}

void paintAnchor(QPainter& p, QPointF barTopLeft, QPointF boxAnchor)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    drawDashedLine(p, boxAnchor, barTopLeft, QPen(QvColors::accent(), 1.0));
    p.setPen(Qt::NoPen);
    // The dot comes after the line and covers its end.
    p.setBrush(QvColors::accent());
    p.drawEllipse(barTopLeft, 3.0, 3.0);
    p.restore();
}

namespace {
const TextStyle kToolCursorStyle{QStringLiteral("IBM Plex Serif"), 20.0, 700, false, 1.1};
}

// The glyph's box with 5 px beside it, 1 px above and below, and a 1 px border all round.
QRectF toolCursorRect(const TextMetrics& metrics, QPointF position)
{
    const double w = metrics.width(QStringLiteral("T"), kToolCursorStyle) + 2 * (5.0 + 1.0);
    const double h = kToolCursorStyle.lineBoxHeight() + 2 * (1.0 + 1.0);
    return QRectF(position.x() - w / 2.0, position.y() - h / 2.0, w, h);
}

// `rect` has to come from toolCursorRect: the text offset of 6 and 2 px is the spacing added
// there.
void paintToolCursor(QPainter& p, const QRectF& rect)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QColor frame = QvColors::sheetChordBorder();
    // Scales the colour's own opacity instead of replacing it: an opaque border ends at 0.55, a
    // half transparent one at 0.275.
    frame.setAlphaF(frame.alphaF() * 0.55f);
    p.setPen(QPen(frame, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 3.0, 3.0);
    lineOf(kToolCursorStyle).draw(p, rect.topLeft() + QPointF(6.0, 2.0), QStringLiteral("T"),
                                  QColor::fromRgba(0xFF3A3A3A));
    p.restore();
}

}  // namespace free_text_boxes

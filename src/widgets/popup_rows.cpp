/*
 * Measures and paints the rows of a popup menu, its headers, its close row and its double-stroked
 * border. Measuring and painting are paired: a natural size adds up the insets, gaps and text
 * widths that painting later subtracts, so a change on one side must be matched on the other. The
 * menu item works out the height, highlight box and content box, and the row inside it then places
 * icon, trailing mark and label. Labels and titles go through one wrapping routine, while
 * shortcuts draw themselves. Nothing is kept between calls.
 */
#include "widgets/popup_rows.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDot = 5.0;
constexpr double kDotGap = 6.0;
constexpr double kHighlightRadius = 8.0;
constexpr double kHighlightStroke = 1.4;

QColor fallbackRowColor()
{
    return QColor::fromRgba(0xFF1A1A1A);
}

// A surface's own marking colour, or the scheme's for a surface that names none.
QColor orSchemes(const QColor& own, const QColor& scheme)
{
    return own.isValid() ? own : scheme;
}

QvTextStyle shortcutStyle(const QColor& color)
{
    return QvTextStyle{color, 10.0, 1.2};
}

void paintDot(QPainter& p, double x, double centreY, const QColor& color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(x, centreY - kDot / 2.0, kDot, kDot));
    p.restore();
}

// A dot, a gap and a one-line label inside the given insets; the shape shared by the section
// header and the close row.
QSizeF dotRowSize(const QString& label, const QFont& font, double textHeight, const QMarginsF& insets)
{
    // With insets of 12 left and 10 right, a label 40 wide gives 12 + 5 + 6 + 40 + 10 = 73.
    const double w = kDot + kDotGap + qvNaturalTextWidth(label, font);
    const double h = std::max(kDot, textHeight);
    return {insets.left() + w + insets.right(), insets.top() + h + insets.bottom()};
}

void paintDotRow(QPainter& p, const QSizeF& size, const QString& label, const QFont& font, const QColor& textColor,
                 const QColor& dotColor, double textHeight, const QMarginsF& insets)
{
    const double contentH = std::max(kDot, textHeight);
    const double centreY = insets.top() + contentH / 2.0;
    paintDot(p, insets.left(), centreY, dotColor);
    const double x = insets.left() + kDot + kDotGap;
    // The inverse of dotRowSize: in a row 73 wide the text starts at 12 + 5 + 6 = 23 and gets 73 -
    // 23 - 10 = 40, its natural width. Any narrower and the label is elided; the clamp keeps the
    // width from going negative.
    const QRectF area(x, insets.top(), std::max(0.0, size.width() - x - insets.right()), contentH);
    qvPaintWrappedText(&p, label, font, textColor, area, 1, textHeight);
}

// The chevron of a row that opens a submenu, drawn in a square box.
void paintChevron(QPainter& p, const QRectF& box, const QColor& color)
{
    // The outline is laid out on a 24 by 24 grid and scaled by the width alone, so the box has to
    // be square. The tip sits at (16, 12), halfway down.
    const double u = box.width() / 24.0;
    QPainterPath path;
    path.moveTo(box.left() + 10.0 * u, box.top() + 6.0 * u);
    path.lineTo(box.left() + 16.0 * u, box.top() + 12.0 * u);
    path.lineTo(box.left() + 10.0 * u, box.top() + 18.0 * u);
    path.lineTo(box.left() + 8.59 * u, box.top() + 16.59 * u);
    path.lineTo(box.left() + 13.17 * u, box.top() + 12.0 * u);
    path.lineTo(box.left() + 8.59 * u, box.top() + 7.41 * u);
    path.closeSubpath();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(path, color);
    p.restore();
}

} // namespace

double qvFontPixelSize(const QFont& font)
{
    // QFont holds either a pixel or a point size and reports -1 for the other, so points are
    // converted only when no pixel size is set. At 96 dpi, 12 points become 12 * 96 / 72 = 16
    // pixels.
    if (font.pixelSize() > 0)
        return font.pixelSize();
    double dpi = 96.0;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dpi = screen->logicalDotsPerInchY();
    return font.pointSizeF() * dpi / 72.0;
}

double qvNaturalTextWidth(const QString& text, const QFont& font)
{
    const QFontMetricsF fm(font);
    double width = 0.0;
    // Takes the widest of the lines split at explicit breaks, since each one is laid out on its
    // own.
    for (const QString& line : text.split(QLatin1Char('\n')))
        width = std::max(width, fm.horizontalAdvance(line));
    // Rounded up so that a label given exactly this width does not wrap or elide over a fraction
    // of a pixel: 41.2 becomes 42.
    return std::ceil(width);
}

// Lays the text out in at most maxLines lines and returns the height they take, which is
// lineHeightPx times the number of lines. With a null painter it only measures. Without room for a
// line it draws nothing and returns 0.
double qvPaintWrappedText(QPainter* p, const QString& text, const QFont& font, const QColor& color,
                          const QRectF& area, int maxLines, double lineHeightPx)
{
    if (maxLines < 1 || area.width() <= 0.0)
        return 0.0;
    const QFontMetricsF fm(font);
    QString laid = text;
    // QTextLayout does not break at a newline character, only at the Unicode line separator. The
    // replacement is one character for one, so positions in the text stay the same.
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);

    struct Line {
        QString text;
    };
    std::vector<Line> lines;
    QTextLayout layout(laid, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(area.width());
        const int start = line.textStart();
        const int length = line.textLength();
        // Tested before the line is stored, so with maxLines 1 the first line already takes the
        // whole text. Breaks in that remainder turn into spaces because it is drawn as a single
        // line, and the ellipsis appears only if it is too wide.
        if (int(lines.size()) == maxLines - 1) {
            // The last line allowed takes the rest of the text, cut with an ellipsis.
            QString rest = laid.mid(start);
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            lines.push_back({fm.elidedText(rest.trimmed(), Qt::ElideRight, area.width())});
            break;
        }
        QString piece = laid.mid(start, length);
        piece.remove(QChar::LineSeparator);
        lines.push_back({piece});
    }
    layout.endLayout();

    const double total = lineHeightPx * double(lines.size());
    if (p) {
        p->save();
        p->setFont(font);
        p->setPen(color);
        // The block is centred vertically in the area; one that is taller sticks out equally above
        // and below, as nothing clips it here.
        double y = area.top() + (area.height() - total) / 2.0;
        for (const Line& line : lines) {
            // Spreads the spare line height evenly above and below the glyphs. With a line height
            // of 20, a font height of 16 and an ascent of 12, the baseline lies 2 + 12 = 14 below
            // the line's top.
            const double baseline = y + (lineHeightPx - fm.height()) / 2.0 + fm.ascent();
            p->drawText(QPointF(area.left(), baseline), line.text);
            y += lineHeightPx;
        }
        p->restore();
    }
    return total;
}

// ---- ShortcutText ----

QFont ShortcutText::plainFont(const QFont& base) const
{
    return style.font(base);
}

QFont ShortcutText::arrowFont(const QFont& base) const
{
    QFont f = base;
    // The leading arrow is set 17 percent larger than the rest, so a size of 10 gives 11.7. A
    // style without a size of its own counts as 12 here.
    f.setPointSizeF((style.sizePt > 0.0 ? style.sizePt : 12.0) * 1.17);
    return f;
}

QSizeF ShortcutText::size(const QFont& base) const
{
    const QFontMetricsF plain(plainFont(base));
    if (!startsWithShift())
        return {plain.horizontalAdvance(text), qvFontPixelSize(plainFont(base)) * style.lineHeight};
    const QFontMetricsF arrow(arrowFont(base));
    // The first character is measured in the arrow font and the rest in the plain one, the same
    // split that paint uses to place the second part.
    const double w = arrow.horizontalAdvance(text.left(1)) + plain.horizontalAdvance(text.mid(1));
    const double h = std::max(qvFontPixelSize(arrowFont(base)) * 1.0, qvFontPixelSize(plainFont(base)) * style.lineHeight);
    return {w, h};
}

void ShortcutText::paint(QPainter& p, double x, double centreY, const QFont& base) const
{
    const QFont plainF = plainFont(base);
    const QFontMetricsF plain(plainF);
    p.save();
    p.setPen(style.color);
    if (!startsWithShift()) {
        p.setFont(plainF);
        p.drawText(QPointF(x, centreY - plain.height() / 2.0 + plain.ascent()), text);
        p.restore();
        return;
    }
    // Both parts share one baseline, as pieces of one line of text.
    const QFont arrowF = arrowFont(base);
    const QFontMetricsF arrow(arrowF);
    // The larger ascent and the larger descent together form the box that is centred on centreY,
    // so the bigger arrow moves the shared baseline for both parts.
    const double ascent = std::max(plain.ascent(), arrow.ascent());
    const double descent = std::max(plain.descent(), arrow.descent());
    const double baseline = centreY - (ascent + descent) / 2.0 + ascent;
    p.setFont(arrowF);
    p.drawText(QPointF(x, baseline), text.left(1));
    p.setFont(plainF);
    p.drawText(QPointF(x + arrow.horizontalAdvance(text.left(1)), baseline), text.mid(1));
    p.restore();
}

// ---- QvMenuRow ----

QColor QvMenuRow::rowColor() const
{
    // Checked is tested first, so a checked row keeps the accent colour even when disabled,
    // whereas the highlight colours only enabled rows.
    if (checked || (lit && enabled))
        return orSchemes(surface.accent, QvColors::accent());
    if (!enabled)
        return orSchemes(surface.disabled, QvColors::textTertiary());
    return surface.itemStyle.color.isValid() ? surface.itemStyle.color : fallbackRowColor();
}

QColor QvMenuRow::chevronColor() const
{
    // Needs its own test because rowColor gives a checked row the accent even when it is disabled;
    // the chevron then still shows the disabled colour.
    if (!enabled)
        return orSchemes(surface.disabled, QvColors::textTertiary());
    return rowColor();
}

QColor QvMenuRow::shortcutColor() const
{
    return enabled ? orSchemes(surface.shortcut, QvColors::shortcutHint())
                   : orSchemes(surface.disabled, QvColors::textTertiary());
}

ShortcutText QvMenuRow::shortcutText() const
{
    return ShortcutText{shortcut.value_or(QString()), shortcutStyle(shortcutColor())};
}

double QvMenuRow::naturalWidth(const QFont& base) const
{
    double w = 0.0;
    if (leading)
        w += leadingBoxWidth() + kIconGap;
    w += qvNaturalTextWidth(label, labelFont(base));
    // The right end holds one mark only: a row with a submenu shows the chevron, and its shortcut
    // is neither measured nor painted.
    if (hasSubmenu)
        w += kTrailingGap + kChevronSize;
    else if (shortcut)
        w += kTrailingGap + std::ceil(shortcutText().size(base).width());
    return w;
}

void QvMenuRow::paint(QPainter& p, const QRectF& area, const QFont& base) const
{
    const QColor color = rowColor();
    const double centreY = area.center().y();
    // The free span shrinks from both ends, the icon taking from the left and the trailing mark
    // from the right. The label is painted last because it gets what remains.
    double left = area.left();
    double right = area.right();
    if (leading) {
        leading(p, QRectF(left, centreY - kIconSize / 2.0, leadingBoxWidth(), kIconSize), color);
        left += leadingBoxWidth() + kIconGap;
    }
    if (hasSubmenu) {
        paintChevron(p, QRectF(right - kChevronSize, centreY - kChevronSize / 2.0, kChevronSize, kChevronSize),
                     chevronColor());
        right -= kChevronSize + kTrailingGap;
    } else if (shortcut) {
        const ShortcutText st = shortcutText();
        // Rounded up as in naturalWidth, so a row at its natural width leaves the label exactly
        // the width it was measured with.
        const double w = std::ceil(st.size(base).width());
        st.paint(p, right - w, centreY, base);
        right -= w + kTrailingGap;
    }
    const QFont font = labelFont(base);
    const QRectF labelArea(left, area.top(), std::max(0.0, right - left), area.height());
    qvPaintWrappedText(&p, label, font, color, labelArea, maxLines(), qvFontPixelSize(font) * lineHeight());
}

// ---- QvMenuItem ----

double QvMenuItem::height() const
{
    // A label with a line break needs the extra room also in rows of their own height (the compact
    // flyouts give every row 24).
    const double base = entry.height ? *entry.height : itemHeight.value_or(kDefaultHeight);
    return base + (entry.label.contains(QLatin1Char('\n')) ? 16.0 : 0.0);
}

double QvMenuItem::verticalInset() const
{
    if (!tracksHighlight)
        return 2.0;
    // Low rows give up the inset so that the highlight box keeps 24 where the row has it: a height
    // of 24 gives 0, 26 gives 1, and 28 or more gives the full 2.
    return std::clamp((height() - 24.0) / 2.0, 0.0, 2.0);
}

QRectF QvMenuItem::highlightRect(const QSizeF& rowSize) const
{
    const double v = verticalInset();
    return QRectF(kSideInset, v, std::max(0.0, rowSize.width() - 2.0 * kSideInset),
                  std::max(0.0, rowSize.height() - 2.0 * v));
}

QRectF QvMenuItem::contentRect(const QSizeF& rowSize) const
{
    const QRectF box = highlightRect(rowSize);
    // The indent moves only the left edge, within the highlight box, so the highlight keeps its
    // full width in indented rows. naturalWidth adds the same amounts back.
    const double left = itemIndent + kContentInset;
    return box.adjusted(left, 0.0, -kContentInset, 0.0);
}

QvMenuRow QvMenuItem::row() const
{
    // The values are positional and must follow the order in which QvMenuRow takes them;
    // leadingWidth is set separately afterwards.
    QvMenuRow r{entry.label,   entry.shortcut, entry.leading, entry.enabled,
                entry.checked, entry.hasSubmenu(), surface,  highlighted};
    r.leadingWidth = entry.leadingWidth;
    return r;
}

double QvMenuItem::naturalWidth(const QFont& base) const
{
    return 2.0 * kSideInset + itemIndent + 2.0 * kContentInset + row().naturalWidth(base);
}

void QvMenuItem::paint(QPainter& p, const QSizeF& size, const QFont& base) const
{
    if (highlighted) {
        // A pen is centred on its path, so the path moves in by half the stroke, 0.7, to keep the
        // line inside the highlight box. The radius drops equally, to 7.3, which leaves the outer
        // edge rounded at 8.
        const double half = kHighlightStroke / 2.0;
        const QRectF box = highlightRect(size).adjusted(half, half, -half, -half);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QvColors::accentBorder(), kHighlightStroke));
        p.setBrush(Qt::NoBrush);
        const double r = std::max(0.0, kHighlightRadius - half);
        p.drawRoundedRect(box, r, r);
        p.restore();
    }
    row().paint(p, contentRect(size), base);
}

void QvMenuItem::hover(bool inside) const
{
    // Disabled rows report neither entering nor leaving, and an unset callback is skipped.
    if (entry.enabled && onHoverChanged)
        onHoverChanged(inside);
}

void QvMenuItem::tap() const
{
    if (entry.enabled && onTap)
        onTap();
}

// ---- Headers and the close row ----

QFont QvSectionHeaderRow::font(const QFont& base)
{
    QFont f = base;
    f.setPointSizeF(12.5);
    f.setWeight(QFont::Medium);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    return f;
}

QSizeF QvSectionHeaderRow::naturalSize(const QFont& base) const
{
    const QFont f = font(base);
    // QMarginsF takes left, top, right, bottom. The margins and text height must equal those in
    // paint, or the label no longer fits the measured row.
    return dotRowSize(label, f, QFontMetricsF(f).height(), QMarginsF(12, 7, 10, 3));
}

void QvSectionHeaderRow::paint(QPainter& p, const QSizeF& size, const QFont& base) const
{
    const QFont f = font(base);
    paintDotRow(p, size, label, f, textColor(), orSchemes(dot, QvColors::shortcutHint()), QFontMetricsF(f).height(),
                QMarginsF(12, 7, 10, 3));
}

QFont QvColumnHeader::font(const QFont& base)
{
    QFont f = base;
    f.setPointSizeF(10.0);
    f.setWeight(QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return f;
}

QSizeF QvColumnHeader::naturalSize(const QFont& base) const
{
    const QFont f = font(base);
    return {10.0 + qvNaturalTextWidth(title, f) + 10.0, 4.0 + QFontMetricsF(f).height() + 2.0};
}

void QvColumnHeader::paint(QPainter& p, const QSizeF& size, const QFont& base) const
{
    const QFont f = font(base);
    // The 20 taken off is the 10 on each side from naturalSize, so a title 50 wide measures 70 and
    // gets its 50 back.
    const QRectF area(10.0, 4.0, std::max(0.0, size.width() - 20.0), QFontMetricsF(f).height());
    qvPaintWrappedText(&p, title, f, orSchemes(color, QvColors::textTertiary()), area, 1, QFontMetricsF(f).height());
}

QColor QvCloseRow::labelColor() const
{
    return hovered ? QvColors::accent() : surface.itemStyle.color;
}

QSizeF QvCloseRow::naturalSize(const QFont& base) const
{
    const QFont f = surface.itemStyle.font(base);
    return dotRowSize(label, f, qvFontPixelSize(f) * surface.itemStyle.lineHeight, QMarginsF(12, 7, 10, 3));
}

void QvCloseRow::paint(QPainter& p, const QSizeF& size, const QFont& base) const
{
    const QFont f = surface.itemStyle.font(base);
    // Hovering recolours only the label; the dot keeps its own colour.
    paintDotRow(p, size, label, f, labelColor(), QvColors::closeDot(), qvFontPixelSize(f) * surface.itemStyle.lineHeight,
                QMarginsF(12, 7, 10, 3));
}

// ---- DoubleStrokeBorder ----

DoubleStrokeBorder DoubleStrokeBorder::scale(double t) const
{
    // Works on a copy, so the border it is called on keeps its unscaled widths, gap and radius.
    // Colours carry over unchanged.
    DoubleStrokeBorder out = *this;
    out.outer.width *= t;
    if (out.inner)
        out.inner->width *= t;
    out.gap *= t;
    out.radius *= t;
    return out;
}

QPainterPath DoubleStrokeBorder::outerShape(const QRectF& rect) const
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// Returns the centre line of the inner stroke and its corner radius, or nothing when there is no
// inner side or the gap uses up the box. For a 100 by 40 box with gap 3, inner width 1 and radius
// 10, the line runs from 3.5 to 96.5 across and 3.5 to 36.5 down, with radius 7.
std::optional<std::pair<QRectF, double>> DoubleStrokeBorder::innerStroke(const QRectF& rect) const
{
    if (!inner)
        return std::nullopt;
    const QRectF shrunk = rect.adjusted(gap, gap, -gap, -gap);
    // Written as negated comparisons so that a NaN coordinate is rejected too.
    if (!(shrunk.left() < shrunk.right()) || !(shrunk.top() < shrunk.bottom()))
        return std::nullopt;
    const double half = inner->width / 2.0;
    return std::make_pair(shrunk.adjusted(half, half, -half, -half), std::max(0.0, radius - gap));
}

void DoubleStrokeBorder::paint(QPainter& p, const QRectF& rect) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // Qt draws a pen of width 0 as a one-pixel line, so an outer side without width has to be
    // skipped.
    if (outer.width > 0.0) {
        // The outer side lies inside the box's edge.
        const double half = outer.width / 2.0;
        const double r = std::max(0.0, radius - half);
        p.setPen(QPen(outer.color, outer.width));
        p.drawRoundedRect(rect.adjusted(half, half, -half, -half), r, r);
    }
    if (const auto stroke = innerStroke(rect)) {
        p.setPen(QPen(inner->color, inner->width));
        p.drawRoundedRect(stroke->first, stroke->second, stroke->second);
    }
    p.restore();
}

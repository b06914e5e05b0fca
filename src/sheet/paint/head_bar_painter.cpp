/*
 * Draws clef, key and time signature from finished layouts, one function for the head bar and one
 * for the header in print. Both move the painter to the layout's corner, so the positions in the
 * layout count from there, and restore the painter when done.
 */
#include "sheet/paint/head_bar_painter.h"

#include "sheet/paint/barline_painter.h"
#include "sheet/paint/thin_lines.h"
#include "widgets/glyphs/smufl_painters.h"

#include <QGuiApplication>
#include <QPainter>

void paintHeadBar(QPainter& p, const HeadBarLayout& l, const QColor& color)
{
    p.save();
    p.translate(l.origin);
    // Scaled after the move, so the origin itself is not scaled: at 0.5, a glyph at x = 20 stands
    // 10 px right of it.
    p.scale(l.scale, l.scale);
    SmuflTextLook{QString(l.clef), HeadBarLayout::kClefSize, color}.paint(p, l.clefAt);
    SmuflTimeSignatureLook time;
    time.numerator = l.timeSigNumerator;
    time.denominator = l.timeSigDenominator;
    time.size = HeadBarLayout::kTimeSigSize;
    time.color = color;
    time.paint(p, l.timeSigAt);
    for (const QPointF& at : l.keySigAt)
        SmuflTextLook{QString(l.keySigGlyph), HeadBarLayout::kKeySigSize, color}.paint(p, at);
    const ScaledTextLine name{ScaledTextLine::textFace(QGuiApplication::font(), 500), HeadBarLayout::kKeyNameSize, 1.0};
    name.draw(p, l.keyNameAt, l.keyName, color);
    p.restore();
}

void paintPrintHeader(QPainter& p, const PrintHeaderLayout& l)
{
    const QColor ink = QColor::fromRgba(0xFF1A1A1A);
    const double w = l.width;
    p.save();
    p.translate(l.box.topLeft());
    const QRectF box(QPointF(0.0, 0.0), l.box.size());
    // Each y is the middle of its staff line, 0.65 px to either side.
    for (double y : l.staffLines)
        fillThinLine(p, QRectF(0.0, y - 0.65, w, 1.3), QColor::fromRgba(0xFF555555), box);
    SmuflTextLook{QString(l.clef), PrintHeaderLayout::kClefSize, ink}.paint(p, l.clefAt);
    for (const QPointF& at : l.keySigAt)
        SmuflTextLook{QString(l.keySigGlyph), PrintHeaderLayout::kKeySigSize, ink}.paint(p, at);
    // A header without a time signature leaves this unset.
    if (l.timeSigAt) {
        SmuflTimeSignatureLook time;
        time.numerator = l.timeSigNumerator;
        time.denominator = l.timeSigDenominator;
        time.size = PrintHeaderLayout::kTimeSigSize;
        time.color = ink;
        time.paint(p, *l.timeSigAt);
    }
    if (l.leadingRepeat) {
        // The repeat sign is measured back from the right edge: thick bar, thin bar, then the
        // dots, all centred on `middle`. The flags start at w - 25.875, the middle of the thick
        // bar (27.75 - 3.75 / 2).
        const double a = l.middle;
        p.fillRect(QRectF(w - 27.75, a - 27.0, 3.75, 54.0), ink);
        fillThinLine(p, QRectF(w - 18.0, a - 27.0, 1.5, 54.0), ink, box);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(QPointF(w - 8.25, a - 6.75), 2.25, 2.25);
        p.drawEllipse(QPointF(w - 8.25, a + 6.75), 2.25, 2.25);
        paintRepeatFlags(p, ink, a + 27.0, a - 27.0, +1, 3.75, 1.5, w - 25.875);
    }
    p.restore();
}

/*
 * Turns a section label's state into a frame and a fill colour, and paints the label's box with
 * its text and the dashed anchor with its dot. Both paintBox overloads end in paintLabelBox, so a
 * label fading between two looks is drawn exactly like one at rest. The painter's state is saved
 * and restored around each drawing.
 */
#include "sheet/paint/section_label_looks.h"

#include "sheet/paint/look_fade.h"
#include "theme/qv_colors.h"
#include "widgets/glyphs/smufl_painters.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace section_labels {

BoxLook lookOf(bool selected, bool editing, bool dragging, bool hovered)
{
    if (selected || editing || dragging)
        return BoxLook::highlighted;
    return hovered ? BoxLook::hovered : BoxLook::plain;
}

BoxColours boxColours(BoxLook look)
{
    // Hovered and highlighted share the accent frame; only the fill tells them apart.
    return BoxColours{look == BoxLook::plain ? QvColors::sheetChordBorder() : QvColors::accent(),
                      look == BoxLook::highlighted ? QvColors::accentLight() : QvColors::sheetChord()};
}

BoxColours lookBetween(const BoxColours& a, const BoxColours& b, double t)
{
    // The leading :: names the global blend of two single colours, not this overload for pairs.
    return BoxColours{::lookBetween(a.frame, b.frame, t), ::lookBetween(a.fill, b.fill, t)};
}

namespace {

void paintLabelBox(QPainter& p, const TextMetrics& metrics, const Placement& placement, bool print,
                   const BoxColours& colours)
{
    const QRectF box = boxRect(metrics, placement, print);
    const double border = print ? 1.5 : 1.0;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // A pen is centred on its path, so the path moves in by half the border (0.75 in print) to
    // keep the stroke inside the box.
    const QRectF inner = box.adjusted(border / 2.0, border / 2.0, -border / 2.0, -border / 2.0);
    p.setPen(QPen(colours.frame, border));
    p.setBrush(colours.fill);
    p.drawRoundedRect(inner, 3.0, 3.0);
    QFont face = ScaledTextLine::textFace(QGuiApplication::font(), 700);
    face.setItalic(true);
    const TextStyle style = editTextStyle(placement.size, print);
    const ScaledTextLine text{face, style.size, style.lineHeight};
    text.draw(p, box.topLeft() + QPointF(border + 5.0, border + 1.0), placement.label, QColor::fromRgba(0xFF1A1A1A));
    p.restore();
}

}  // namespace

void paintBox(QPainter& p, const TextMetrics& metrics, const Placement& placement, bool print, BoxLook look)
{
    paintLabelBox(p, metrics, placement, print,
                  print ? BoxColours{QColor::fromRgba(0xFF1A1A1A), Qt::transparent} : boxColours(look));
}

void paintBox(QPainter& p, const TextMetrics& metrics, const Placement& placement, const BoxColours& colours)
{
    paintLabelBox(p, metrics, placement, false, colours);
}

void paintAnchor(QPainter& p, const AnchorLine& anchor)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    drawDashedLine(p, anchor.from, anchor.to, QPen(QvColors::accent(), 1.0));
    // Without a pen the dot is pure fill, exactly 6 across.
    p.setPen(Qt::NoPen);
    p.setBrush(QvColors::accent());
    p.drawEllipse(anchor.to, 3.0, 3.0);
    p.restore();
}

}  // namespace section_labels

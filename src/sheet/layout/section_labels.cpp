#include "sheet/layout/section_labels.h"

#include "sheet/paint/look_fade.h"
#include "theme/qv_colors.h"
#include "widgets/glyphs/smufl_painters.h"

#include <QPainter>
#include <QGuiApplication>
#include <QPainterPath>

#include <algorithm>

namespace section_labels {

namespace {

double unscaledSize(SectionLabelSize size)
{
    switch (size) {
    case SectionLabelSize::small: return 10.0;
    case SectionLabelSize::medium: return 12.0;
    case SectionLabelSize::large: return 16.0;
    }
    return 12.0;
}

bool hasMarker(const Bar& bar)
{
    return bar.segnoMarker || bar.codaMarker;
}

double leftAt(const std::vector<double>& lefts, int i)
{
    if (lefts.empty())
        return 0.0;
    return lefts[size_t(std::clamp(i, 0, int(lefts.size()) - 1))];
}

}  // namespace

double fontSize(SectionLabelSize size, bool print)
{
    return unscaledSize(size) * (print ? 1.5 : 1.0);
}

TextStyle editTextStyle(SectionLabelSize size, bool print)
{
    return TextStyle{.family = {}, .size = fontSize(size, print), .weight = 700, .italic = true, .lineHeight = 1.1};
}

double measureEditWidth(const TextMetrics& metrics, const QString& text, SectionLabelSize size, bool print)
{
    const QString shown = text.isEmpty() ? QStringLiteral(" ") : text;
    return std::max(metrics.width(shown, editTextStyle(size, print)) + 6.0, 18.0);
}

Offset defaultOffset(int local, bool markerShift, bool print, double aboveRowHeight)
{
    const double x = (local == 0 ? 14.0 : 4.0) + (markerShift ? 26.0 : 0.0);
    const double y = print ? -21.0 : 1.0 - (aboveRowHeight + 17.0);
    return Offset{x, y};
}

std::vector<Placement> place(const Input& in)
{
    std::vector<Placement> out;
    if (in.barLefts.size() < 2)
        return out;
    const double e = in.aboveRowHeight + 17.0;
    for (int i = 0; i < int(in.bars.size()); ++i) {
        const BarPtr& bar = in.bars[size_t(i)];
        if (!bar || !bar->sectionLabel || bar->sectionLabel->isEmpty())
            continue;
        const Offset offset = bar->sectionLabelOffset.value_or(defaultOffset(i, hasMarker(*bar), in.print, in.aboveRowHeight));
        double top = offset.dy + e;
        if (in.print && in.refLines) {
            const double fs = unscaledSize(bar->sectionLabelSize);
            const double y0 = bar->sectionLabelOffset ? bar->sectionLabelOffset->dy : 1.0 - e;
            const double centre = y0 + (fs * 1.1 + 2.0 + 2.0) / 2.0;
            top = mapEditYToPrint(in.refLines->first, in.refLines->second, centre) + in.aboveRowHeight -
                  (fs * 1.5 * 1.1 + 2.0 + 3.0) / 2.0;
        }
        out.push_back(Placement{.local = i,
                                .bar = in.firstBarIndex + i,
                                .label = *bar->sectionLabel,
                                .size = bar->sectionLabelSize,
                                .topLeft = QPointF(leftAt(in.barLefts, i) + offset.dx, top)});
    }
    return out;
}

AnchorLine anchorLine(bool markerShift, bool print, int local, std::optional<Offset> offset,
                      const std::vector<double>& barLefts, double aboveRowHeight)
{
    const Offset o = offset.value_or(defaultOffset(local, markerShift, print, aboveRowHeight));
    const double bx = leftAt(barLefts, local);
    const double yb = print ? aboveRowHeight : aboveRowHeight + 17.0;
    return AnchorLine{QPointF(bx + o.dx, o.dy + yb + 16.0), QPointF(bx, yb)};
}

QRectF boxRect(const TextMetrics& metrics, const Placement& placement, bool print)
{
    const TextStyle style = editTextStyle(placement.size, print);
    const double border = print ? 1.5 : 1.0;
    const double w = metrics.width(placement.label, style) + 10.0 + 2.0 * border;
    const double h = style.lineBoxHeight() + 2.0 + 2.0 * border;
    return QRectF(placement.topLeft, QSizeF(w, h));
}

BoxLook lookOf(bool selected, bool editing, bool dragging, bool hovered)
{
    if (selected || editing || dragging)
        return BoxLook::highlighted;
    return hovered ? BoxLook::hovered : BoxLook::plain;
}

BoxColours boxColours(BoxLook look)
{
    return BoxColours{look == BoxLook::plain ? QvColors::sheetChordBorder() : QvColors::accent(),
                      look == BoxLook::highlighted ? QvColors::accentLight() : QvColors::sheetChord()};
}

BoxColours lookBetween(const BoxColours& a, const BoxColours& b, double t)
{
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
    p.setPen(Qt::NoPen);
    p.setBrush(QvColors::accent());
    p.drawEllipse(anchor.to, 3.0, 3.0);
    p.restore();
}

}  // namespace section_labels

/*
 * Measures and paints one chord symbol as a row of runs, each with its own size and offset, and
 * spaces and paints the slashes over a chord block. Width and painting step through the same
 * chordGlyphRuns with the same leads and advances, so a symbol ends where its measured width says.
 * A run's dx and dy shift that run alone and do not move the next one.
 */
#include "sheet/paint/chord_glyph_text.h"

#include "sheet/layout/chord_row.h"
#include "widgets/glyphs/smufl_painters.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRectF>

#include <algorithm>

namespace {

ScaledTextLine lineFor(const TextStyle& style, double size)
{
    const QFont base = style.family.isEmpty() ? QGuiApplication::font() : QFont(style.family);
    return ScaledTextLine{ScaledTextLine::textFace(base, style.weight), size, style.lineHeight};
}

}  // namespace

double chordGlyphTextWidth(const QString& text, const TextStyle& style, bool printMode)
{
    double w = 0.0;
    for (const ChordGlyphRun& r : chordGlyphRuns(text, style.size, printMode))
        w += r.lead + lineFor(style, r.size).width(r.text);
    return w;
}

double chordGlyphTextBaseline(const TextStyle& style)
{
    return lineFor(style, style.size > 0.0 ? style.size : 13.0).baseline();
}

void paintChordGlyphText(QPainter& p, const QPointF& topLeft, const QString& text, const TextStyle& style,
                         bool printMode, const QColor& color)
{
    // Runs of different sizes share the baseline of the style's full size: each run's own baseline
    // is taken off baseY to find the top it is drawn from, and dy is then added.
    const double baseY = topLeft.y() + chordGlyphTextBaseline(style);
    double x = topLeft.x();
    for (const ChordGlyphRun& r : chordGlyphRuns(text, style.size, printMode)) {
        const ScaledTextLine line = lineFor(style, r.size);
        x += r.lead;
        line.draw(p, QPointF(x + r.dx, baseY - line.baseline() + r.dy), r.text, color);
        x += line.width(r.text);
    }
}

std::vector<double> chordSlashLefts(double width, int count, double slashWidth)
{
    std::vector<double> lefts;
    if (count <= 0)
        return lefts;
    const double inner = width - 8.0;
    // A width of 100 with four slashes of 8 leaves 92 - 32 = 60 for five gaps of 12, so the lefts
    // are 16, 36, 56 and 76. Where the slashes are too wide, the gaps are zero and the marks stand
    // side by side, past the right padding if need be.
    const double free = std::max(0.0, (inner - count * slashWidth) / double(count + 1));
    for (int i = 0; i < count; ++i)
        lefts.push_back(4.0 + free * (i + 1) + slashWidth * i);
    return lefts;
}

void paintChordSlashOverlay(QPainter& p, const QRectF& block, double beats, bool printMode)
{
    QFont face = QGuiApplication::font();
    face.setItalic(true);
    const ScaledTextLine line{ScaledTextLine::textFace(face, printMode ? 900 : 700), printMode ? 22.0 : 16.0, 1.0};
    QColor color = QColor::fromRgba(0xFF1A1A1A);
    if (!printMode)
        color.setAlphaF(0.85f);
    const QString slash = QStringLiteral("/");
    const double sw = line.width(slash);
    const double top = block.center().y() - line.height() / 2.0;
    for (double left : chordSlashLefts(block.width(), chordSlashCount(beats), sw))
        line.draw(p, QPointF(block.left() + left, top), slash, color);
}

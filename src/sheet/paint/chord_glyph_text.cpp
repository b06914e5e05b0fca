#include "sheet/paint/chord_glyph_text.h"

#include "sheet/paint/chart_bar.h"
#include "sheet/layout/chord_row.h"
#include "widgets/glyphs/smufl_painters.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <optional>

namespace {

const QChar kDim(0x00B0);      // °
const QChar kHalfDim(0x00F8);  // ø

void appendPlain(std::vector<ChordGlyphRun>& runs, QChar c, double z)
{
    if (!runs.empty() && runs.back().size == z && runs.back().dx == 0.0 && runs.back().dy == 0.0) {
        runs.back().text += c;
        return;
    }
    runs.push_back(ChordGlyphRun{QString(c), z, 0.0, 0.0});
}

ScaledTextLine lineFor(const TextStyle& style, double size)
{
    const QFont base = style.family.isEmpty() ? QGuiApplication::font() : QFont(style.family);
    return ScaledTextLine{ScaledTextLine::textFace(base, style.weight), size, style.lineHeight};
}

}  // namespace

std::vector<ChordGlyphRun> chordGlyphRuns(const QString& text, double size, bool printMode)
{
    const double z = size > 0.0 ? size : 13.0;
    std::vector<ChordGlyphRun> runs;
    if (text.isEmpty())
        return runs;
    if (!text.contains(kDim) && !text.contains(kHalfDim)) {
        const ChartChordParts parts = splitChartChord(text);
        if (printMode && (!parts.accidental.isEmpty() || !parts.suffix.isEmpty())) {
            runs.push_back(ChordGlyphRun{parts.root, z, 0.0, 0.0});
            if (!parts.accidental.isEmpty())
                runs.push_back(ChordGlyphRun{parts.accidental, 0.6 * z, 1.0, -0.34 * z});
            if (!parts.suffix.isEmpty())
                runs.push_back(ChordGlyphRun{parts.suffix, 0.6 * z, 2.0, 0.14 * z});
            return runs;
        }
        runs.push_back(ChordGlyphRun{text, z, 0.0, 0.0});
        return runs;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != kDim && c != kHalfDim) {
            appendPlain(runs, c, z);
            continue;
        }
        const bool dim = c == kDim;
        const double scale = printMode ? (dim ? 1.35 : 1.0) : 1.05;
        const double up = printMode ? (dim ? 0.16 : 0.46) : (dim ? 0.08 : 0.34);
        runs.push_back(ChordGlyphRun{QString(c), scale * z, dim ? 0.0 : 2.0, -up * z});
        QString digits;
        while (i + 1 < text.size() && text[i + 1].isDigit() && text[i + 1].unicode() < 128) {
            digits += text[i + 1];
            ++i;
        }
        if (!digits.isEmpty())
            runs.push_back(ChordGlyphRun{digits, 0.74 * z, 0.0, -0.26 * z});
    }
    return runs;
}

double chordGlyphTextWidth(const QString& text, const TextStyle& style, bool printMode)
{
    double w = 0.0;
    for (const ChordGlyphRun& r : chordGlyphRuns(text, style.size, printMode))
        w += lineFor(style, r.size).width(r.text);
    return w;
}

double chordGlyphTextInkTop(const TextMetrics& metrics, const QString& text, const TextStyle& style, bool printMode)
{
    TextStyle main = style;
    main.size = style.size > 0.0 ? style.size : 13.0;
    const double baseY = metrics.baseline(main);
    std::optional<double> top;
    for (const ChordGlyphRun& r : chordGlyphRuns(text, style.size, printMode)) {
        TextStyle run = style;
        run.size = r.size;
        const double inkTop = baseY - metrics.baseline(run) + r.dy + metrics.ink(r.text, run).top();
        top = std::min(top.value_or(inkTop), inkTop);
    }
    return top.value_or(0.0);
}

void paintChordGlyphText(QPainter& p, const QPointF& topLeft, const QString& text, const TextStyle& style,
                         bool printMode, const QColor& color)
{
    const double z = style.size > 0.0 ? style.size : 13.0;
    const double baseY = topLeft.y() + lineFor(style, z).baseline();
    double x = topLeft.x();
    for (const ChordGlyphRun& r : chordGlyphRuns(text, style.size, printMode)) {
        const ScaledTextLine line = lineFor(style, r.size);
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

#include "sheet/layout/section_labels.h"

#include "model/song.h"
#include "sheet/layout/mark_place.h"
#include "sheet/layout/sheet_layout.h"

#include <algorithm>
#include <utility>

namespace section_labels {

namespace {

// How far a printed label keeps above the ink of the chord names and the volta brackets below it.
constexpr double kPrintClearance = 3.0;
// How far a label keeps to the right of the ink of a mark of its bar.
constexpr double kMarkClearance = 3.0;

double unscaledSize(SectionLabelSize size)
{
    switch (size) {
    case SectionLabelSize::small: return 10.0;
    case SectionLabelSize::medium: return 12.0;
    case SectionLabelSize::large: return 16.0;
    }
    return 12.0;
}

double leftAt(const std::vector<double>& lefts, int i)
{
    if (lefts.empty())
        return 0.0;
    return lefts[size_t(std::clamp(i, 0, int(lefts.size()) - 1))];
}

// Where the ink of a bar's segno and coda ends on screen, from the bar's left edge, as their glyphs
// stand among the line's bar lefts with their stored offsets; none for a bar without either.
std::optional<double> marksInkRight(const TextMetrics& metrics, const Bar& bar, int local,
                                    const std::vector<double>& barLefts)
{
    if (local < 0 || size_t(local) >= barLefts.size())
        return std::nullopt;
    std::optional<double> right;
    for (const MarkerKind kind : BarFlagMarkers(bar)) {
        // The fine stands at the bar's end, clear of the label.
        if (kind == MarkerKind::fine)
            continue;
        const std::optional<double> left = markerLeftAmong(barLefts, bar, local, kind, false);
        if (!left)
            continue;
        const QRectF ink = metrics.ink(markerFlagText(kind), markerFlagStyle(kind, false));
        const double end = *left + kMarkerPadLeft + ink.right() - barLefts[size_t(local)];
        right = std::max(right.value_or(end), end);
    }
    return right;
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

Offset startOffset(const Bar& bar, int local, const std::vector<double>& barLefts, double aboveRowHeight, bool print,
                   const TextMetrics* metrics)
{
    if (bar.sectionLabelOffset)
        return *bar.sectionLabelOffset;
    double x = local == 0 ? 14.0 : 4.0;
    if (bar.segnoMarker || bar.codaMarker) {
        x += 26.0;
        // The 26 keep a segno clear; a coda's ring is wider, and a coda beside a segno stands further right.
        if (const std::optional<double> marks = metrics ? marksInkRight(*metrics, bar, local, barLefts) : std::nullopt)
            x = std::max(x, *marks + kMarkClearance);
    }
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
        const Offset offset = startOffset(*bar, i, in.barLefts, in.aboveRowHeight, in.print, in.metrics);
        double top = offset.dy + e;
        if (in.print && in.refLines) {
            const double fs = unscaledSize(bar->sectionLabelSize);
            const double y0 = bar->sectionLabelOffset ? bar->sectionLabelOffset->dy : 1.0 - e;
            const double editHeight = fs * 1.1 + 2.0 + 2.0;
            const double printHeight = fs * 1.5 * 1.1 + 2.0 + 3.0;
            const BarRefLines& edit = in.refLines->first;
            const BarRefLines& printed = in.refLines->second;
            top = mapEditYToPrint(edit, printed, y0 + editHeight / 2.0) - printHeight / 2.0;
            // The print box is half as tall again and grows downward too: a label that cleared the
            // chords on screen keeps clear of them on paper, as far above them as it was.
            const double editBottom = y0 + editHeight;
            if (editBottom <= edit.chordY) {
                top = std::min(top, mapEditYToPrint(edit, printed, editBottom) - printHeight);
                if (in.chordInkTop)
                    top = std::min(top, *in.chordInkTop - kPrintClearance - printHeight);
                if (in.voltaReachTop)
                    top = std::min(top, *in.voltaReachTop - in.aboveRowHeight - kPrintClearance - printHeight);
            }
            top += in.aboveRowHeight;
        }
        Placement placed{.local = i,
                         .bar = in.firstBarIndex + i,
                         .label = *bar->sectionLabel,
                         .size = bar->sectionLabelSize,
                         .topLeft = QPointF(leftAt(in.barLefts, i) + offset.dx, top)};
        if (in.print && in.metrics) {
            // The bar's marks from left to right: the label moves on past each one its box meets.
            std::vector<QRectF> marks;
            for (const Input::MarkInk& mark : in.marks)
                if (mark.local == i)
                    marks.push_back(mark.ink);
            std::sort(marks.begin(), marks.end(), [](const QRectF& a, const QRectF& b) { return a.left() < b.left(); });
            for (const QRectF& mark : marks) {
                const QRectF box = boxRect(*in.metrics, placed, true);
                if (box.intersects(mark))
                    placed.topLeft.rx() = mark.right() + kMarkClearance;
            }
        }
        out.push_back(std::move(placed));
    }
    return out;
}

Input lineInput(const Song& song, const LineGeometry& g, bool print,
                std::optional<std::pair<BarRefLines, BarRefLines>> refs, const TextMetrics& metrics)
{
    Input in;
    in.bars.reserve(size_t(std::max(0, g.barCount)));
    for (int i = 0; i < g.barCount; ++i)
        in.bars.push_back(song.barAt(g.firstBar + i));
    in.firstBarIndex = g.firstBar;
    in.barLefts = g.barLefts;
    in.aboveRowHeight = g.aboveRow();
    in.print = print;
    if (print) {
        in.refLines = std::move(refs);
        in.chordInkTop = g.chordInkTop;
        if (g.hasVolta)
            in.voltaReachTop = g.markerHeight - sheet_geometry::voltaLabelRise(true);
        if (g.hasMarker)
            for (int i = 0; i < g.barCount; ++i) {
                const BarPtr& bar = in.bars[size_t(i)];
                if (!bar || bar->hidden || !bar->sectionLabel)
                    continue;
                for (const MarkerKind kind : BarFlagMarkers(*bar))
                    if (const std::optional<QRectF> ink = markerInkInLine(g, in.refLines, *bar, i, kind, metrics, true);
                        ink && !ink->isEmpty())
                        in.marks.push_back(Input::MarkInk{i, *ink});
            }
    }
    in.metrics = &metrics;
    return in;
}

AnchorLine anchorLine(const LineGeometry& line, int local, QPointF labelTopLeft, bool print)
{
    const double bx = leftAt(line.barLefts, local);
    const double yb = print ? line.aboveRow() : line.aboveRow() + 17.0;
    // On screen the line starts 16 below the label's top. In print the label is carried over by the
    // reference lines and drawn 1.5 times larger: 24 below.
    return AnchorLine{labelTopLeft + QPointF(0.0, print ? 24.0 : 16.0),
                      QPointF(bx, yb) + QPointF(line.barAreaLeft(), line.top)};
}

QRectF boxRect(const TextMetrics& metrics, const Placement& placement, bool print)
{
    const TextStyle style = editTextStyle(placement.size, print);
    const double border = print ? 1.5 : 1.0;
    const double w = metrics.width(placement.label, style) + 10.0 + 2.0 * border;
    const double h = style.lineBoxHeight() + 2.0 + 2.0 * border;
    return QRectF(placement.topLeft, QSizeF(w, h));
}

}  // namespace section_labels

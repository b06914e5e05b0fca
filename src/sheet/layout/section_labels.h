#pragma once

#include "base/text_metrics.h"
#include "model/bar.h"
#include "sheet/layout/print_ref_lines.h"

#include <QPointF>
#include <QRectF>

#include <optional>
#include <utility>
#include <vector>

struct LineGeometry;
struct Song;

// The section labels of one line: a small framed box per labelled bar above the bars, placed at the
// bar's stored offset or at its default place, and in print carried over to the printed bar row by
// the reference lines. Only placement lives here; the looks are painted by the sheet's painters and
// gestures go to the page.
namespace section_labels {

// 10, 12, 16 px by size; 1.5 times that in print.
double fontSize(SectionLabelSize size, bool print);
// The label's text style (the edit field uses it too): bold italic, line height 1.1.
TextStyle editTextStyle(SectionLabelSize size, bool print);
// Width of the edit field for a text: its width + 6, at least 18 (a blank text measures a space).
double measureEditWidth(const TextMetrics& metrics, const QString& text, SectionLabelSize size, bool print);

// Where a label's drag starts and where it stands on screen and before print carries it over: from
// its bar's left edge and the bar row's top, the bar's stored offset, or else its default place: x 4
// (14 for the line's first bar), 26 further where the bar carries a segno or coda, and further still
// where their ink on screen reaches that far (measured by `metrics` where given, as their glyphs
// stand among the line's `barLefts`): the label keeps 3 clear of it. A stored offset measures nothing.
Offset startOffset(const Bar& bar, int local, const std::vector<double>& barLefts, double aboveRowHeight, bool print,
                   const TextMetrics* metrics);

struct Placement {
    int local = 0;
    int bar = 0;  // global
    QString label{};
    SectionLabelSize size = SectionLabelSize::medium;
    QPointF topLeft;  // in the line's coordinates (x from the bar area, y from the line's top)
};

struct Input {
    std::vector<BarPtr> bars{};
    int firstBarIndex = 0;
    // Given in print only: (edit, print) reference lines of the line's kind.
    std::optional<std::pair<BarRefLines, BarRefLines>> refLines{};
    std::vector<double> barLefts{};
    double aboveRowHeight = 0.0;
    bool print = false;
    // In print: where the ink of the line's chord names begins, from the bar row's top (they may
    // rise above it), and the top of the line's volta strip with its ending labels, from the line's
    // top. A label that clears the chords on screen ends clear above both on paper.
    std::optional<double> chordInkTop{};
    std::optional<double> voltaReachTop{};
    // In print: the ink of the segno, coda and fine of the line's bars, x from the bar area's left, y
    // from the line's top. Printed 1.5 times larger than on screen, a mark would reach over the label
    // beside it: the label stands clear to its right. The measure of the labels' boxes, and of the
    // marks a label's default place keeps clear of on screen.
    struct MarkInk {
        int local = 0;
        QRectF ink;
    };
    std::vector<MarkInk> marks{};
    const TextMetrics* metrics = nullptr;
};

std::vector<Placement> place(const Input& in);

// The input of a laid-out line: its bars, lefts and rows above, and in print the reference lines
// `refs` of the line (printRefsOf), its chord names' ink, its volta strip and its marks' ink.
Input lineInput(const Song& song, const LineGeometry& line, bool print,
                std::optional<std::pair<BarRefLines, BarRefLines>> refs, const TextMetrics& metrics);

// Where the anchor of the label of `line`'s bar `local` runs on the sheet: from near the lower-left
// corner of the label as drawn (its top-left `labelTopLeft` on the sheet) to the top-left corner of
// the bar row, where a dot marks the bar.
struct AnchorLine {
    QPointF from;
    QPointF to;

    // Everything painting the line and its dot may touch.
    QRectF reach() const { return QRectF(from, to).normalized().adjusted(-4.0, -4.0, 4.0, 4.0); }
};
AnchorLine anchorLine(const LineGeometry& line, int local, QPointF labelTopLeft, bool print);

// The box of a label: text with 5 px padding left and right, 1 px top and bottom, and its border.
QRectF boxRect(const TextMetrics& metrics, const Placement& placement, bool print);

}  // namespace section_labels

/*
 * Measures a laid-out sheet for export and divides its image into pages. measureSheet fills the
 * request with the allowed cut positions, the height and the pixel ratio; those lengths are in
 * sheet units. slices works on whole pixel rows instead and takes its page limit from a value such
 * as sliceHeight gives. Nothing here converts between the two units, so boundaries must be scaled
 * before they reach slices.
 */
#include "export/pdf_pages.h"

#include "sheet/layout/sheet_layout.h"
#include "sheet/paint/print_title_block.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace pdf_pages {

namespace {

// How far a page's cut keeps from the ink above and below it, where the gap between them allows.
constexpr double kCutClearance = 4.0;

}  // namespace

std::vector<double> rowBoundaries(const SheetLayout& layout, const std::vector<PageElement::InkSpan>& inks,
                                  double titleBlockOffset)
{
    const int n = layout.lineCount();
    if (n == 0)
        return {titleBlockOffset + sheet_geometry::kTopPad};
    // Infinity stands for a missing neighbour, so the first and last cuts and lines without ink
    // need no branch of their own: the clamp below is open on that side.
    constexpr double kNone = std::numeric_limits<double>::infinity();
    const auto inkOf = [&](int line) -> std::optional<PageElement::InkSpan> {
        if (line < 0 || line >= n || size_t(line) >= inks.size())
            return std::nullopt;
        return inks[size_t(line)];
    };
    std::vector<double> out;
    out.reserve(size_t(n) + 1);
    // Runs to n inclusive, so n lines give n + 1 cuts; the last one asks the layout for the top of
    // the line after the last.
    for (int i = 0; i <= n; ++i) {
        const double top = layout.lineTopY(i);
        const std::optional<PageElement::InkSpan> above = inkOf(i - 1);
        const std::optional<PageElement::InkSpan> below = inkOf(i);
        // The cut lies below the ink of the line above and above the ink of this line.
        const double low = above ? above->bottom : -kNone;
        const double high = below ? below->top : kNone;
        if (low <= high) {
            // Half the gap at most, so the bounds of the clamp cannot cross: ink ending at 100 and
            // starting at 106 gives a pad of 3 and a cut at 103.
            const double pad = std::min(kCutClearance, (high - low) / 2.0);
            out.push_back(std::clamp(top, low + pad, high - pad));
        } else {
            // The bounds swap places because std::clamp needs the lower one first, and here high
            // is below low.
            out.push_back(std::clamp(top, high, low));
        }
    }
    return out;
}

std::vector<double> rowBoundaries(const PageElement& page, double titleBlockOffset)
{
    return rowBoundaries(page.layout(), page.lineInks(), titleBlockOffset);
}

double contentHeight(const std::vector<double>& rowBoundaries)
{
    return (rowBoundaries.empty() ? 0.0 : rowBoundaries.back()) + sheet_geometry::kBottomSpace;
}

void measureSheet(PdfExportRequest& request, const PageElement& page, const TextMetrics& metrics)
{
    const SheetLayout& layout = page.layout();
    const double titleOffset = title_block::offsetY(metrics, layout.song(), layout.settings(), layout.print(),
                                                    title_block::faceOf(layout.printVariant()));
    // The boundaries must be set first, since contentHeight reads the last of them.
    request.rowBoundaries = rowBoundaries(page, titleOffset);
    request.contentHeight = contentHeight(request.rowBoundaries);
    request.pixelRatio = pixelRatio(page.rect().width());
}

double pixelRatio(double captureWidth)
{
    // Written as a negation so that NaN takes this way out too.
    if (!(captureWidth > 0.0))
        return 2.0;
    return std::clamp(2600.0 / captureWidth, 1.5, 4.0);
}

Margins pageMargins(const Margins& settings)
{
    // A damaged value adds nothing: a page never loses its printable edge.
    const auto onTheEdge = [](double mm) { return kPrintableEdgeMm + (std::isfinite(mm) ? std::max(0.0, mm) : 0.0); };
    return Margins{onTheEdge(settings.topMm), onTheEdge(settings.bottomMm), onTheEdge(settings.leftMm),
                   onTheEdge(settings.rightMm)};
}

int sliceHeight(int imageWidth, const Margins& settings)
{
    const Margins m = pageMargins(settings);
    const double wp = kA4Width - (m.leftMm + m.rightMm) * kPointsPerMm;
    const double hp = kA4Height - (m.topMm + m.bottomMm) * kPointsPerMm;
    if (!(wp > 0.0))
        return 1;
    // With settings of 0 mm the picture area is about 538.6 by 741.2 points, so an image 2600
    // pixels wide gets 3578 rows.
    return std::max(1, int(std::lround(imageWidth * (hp - kHeaderHeight - kFooterHeight) / wp)));
}

std::vector<Slice> slices(std::vector<int> boundaries, int h, int s)
{
    std::vector<Slice> out;
    h = std::max(0, h);
    s = std::max(1, s);
    if (boundaries.size() < 2) {
        // Rounds up: 250 rows at 100 per page give 3 slices of 100, 100 and 50.
        const int m = std::clamp((h + s - 1) / s, 1, kMaxPages);
        for (int i = 0; i < m; ++i)
            out.push_back(Slice{i * s, i + 1 < m ? s : std::max(0, std::min(s, h - i * s))});
        return out;
    }
    for (int& b : boundaries)
        b = std::clamp(b, 0, h);
    std::sort(boundaries.begin(), boundaries.end());
    // Rows above the first boundary belong to the sheet as well, so the first page starts at 0.
    if (boundaries.front() > 0)
        boundaries.insert(boundaries.begin(), 0);
    // The rows below the last boundary are room under the sheet, not part of it.
    const int end = boundaries.back();
    int start = boundaries.front();
    int last = start;
    for (size_t i = 1; i < boundaries.size(); ++i) {
        const int b = boundaries[i];
        if (b - start <= s) {
            last = b;
            continue;
        }
        // Boundaries 0, 40, 90, 130 with s = 100: 130 no longer fits, so the page ends at 90 and
        // the next one holds 90 to 130.
        const int cut = last > start ? last : std::clamp(start + s, 0, h);
        out.push_back(Slice{start, cut - start});
        start = cut;
        last = b - cut <= s ? b : cut;
    }
    while (end - start > s) {
        out.push_back(Slice{start, s});
        start += s;
    }
    if (start < end || out.empty())
        out.push_back(Slice{start, end - start});
    // The room below the sheet goes on its last page as far as that reaches, never onto a page of
    // its own.
    Slice& tail = out.back();
    tail.height = std::max(tail.height, std::min(h - tail.start, s));
    return out;
}

}  // namespace pdf_pages

#include "export/pdf_pages.h"

#include "sheet/layout/sheet_layout.h"

#include <algorithm>
#include <cmath>

namespace pdf_pages {

std::vector<double> rowBoundaries(const SheetLayout& layout, double titleBlockOffset)
{
    const int n = layout.lineCount();
    if (n == 0)
        return {titleBlockOffset + sheet_geometry::kTopPad};
    std::vector<double> out;
    out.reserve(size_t(n) + 1);
    for (int i = 0; i <= n; ++i)
        out.push_back(layout.lineTopY(i));
    return out;
}

double contentHeight(const SheetLayout& layout, double titleBlockOffset)
{
    return rowBoundaries(layout, titleBlockOffset).back() + sheet_geometry::kBottomSpace;
}

double pixelRatio(double captureWidth)
{
    if (!(captureWidth > 0.0))
        return 2.0;
    return std::clamp(2600.0 / captureWidth, 1.5, 4.0);
}

int sliceHeight(int imageWidth, const Margins& m)
{
    const double wp = kA4Width - (m.leftMm + m.rightMm) * kPointsPerMm;
    const double hp = kA4Height - (m.topMm + m.bottomMm) * kPointsPerMm;
    if (!(wp > 0.0))
        return 1;
    return std::max(1, int(std::lround(imageWidth * (hp - kHeaderHeight - kFooterHeight) / wp)));
}

std::vector<Slice> slices(std::vector<int> boundaries, int h, int s)
{
    std::vector<Slice> out;
    h = std::max(0, h);
    s = std::max(1, s);
    if (boundaries.size() < 2) {
        const int m = std::clamp((h + s - 1) / s, 1, kMaxPages);
        for (int i = 0; i < m; ++i)
            out.push_back(Slice{i * s, i + 1 < m ? s : std::max(0, std::min(s, h - i * s))});
        return out;
    }
    for (int& b : boundaries)
        b = std::clamp(b, 0, h);
    std::sort(boundaries.begin(), boundaries.end());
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

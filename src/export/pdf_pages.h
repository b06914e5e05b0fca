#pragma once

#include "sheet/state/pdf_export_port.h"

#include <vector>

class SheetLayout;

// How a rendered sheet is cut into A4 pages: where a page may end (the line boundaries), how many
// image pixels a page holds, and the slices that fill the pages. Pure arithmetic, in image pixels
// or in sheet units as named.
namespace pdf_pages {

inline constexpr double kA4Width = 595.2756;
inline constexpr double kA4Height = 841.8898;
inline constexpr double kPointsPerMm = 72.0 / 25.4;
inline constexpr double kHeaderHeight = 30.0;
inline constexpr double kFooterHeight = 14.0;
inline constexpr int kMaxPages = 100;
inline constexpr double kSheetUnits = 1300.0;

using Margins = PrintMargins;

// The top of every line and, last, the bottom of the last line, in sheet units; a sheet without
// lines has the one boundary below the title block.
std::vector<double> rowBoundaries(const SheetLayout& layout, double titleBlockOffset);
// The sheet height to print: the last boundary and the 48 units of room below it.
double contentHeight(const SheetLayout& layout, double titleBlockOffset);
// Image pixels per sheet pixel for a capture of that width: about 2600 pixels across, 1.5 … 4;
// 2 while the capture has no width.
double pixelRatio(double captureWidth);
// Image rows that fill one page's picture area for an image of that width.
int sliceHeight(int imageWidth, const Margins& margins);

struct Slice {
    int start = 0;
    int height = 0;

    friend bool operator==(const Slice&, const Slice&) = default;
};
// Cuts H image rows into slices of at most S rows, at row boundaries (already in pixels) where they
// allow it: a page ends at the last boundary that still fits, and a row taller than a page is cut at
// full page heights. The rows after the last boundary are room below the sheet: they fill the last
// page as far as it reaches and start no page of their own. Without boundaries the rows are cut
// evenly, at most 100 pages.
std::vector<Slice> slices(std::vector<int> boundaries, int contentHeight, int sliceHeight);

}  // namespace pdf_pages

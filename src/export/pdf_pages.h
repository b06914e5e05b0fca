#pragma once

#include "sheet/paint/page_element.h"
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

// The strip along every edge of the paper that a printer cannot be counted on to print: every page
// leaves it free, the header and footer included.
inline constexpr double kPrintableEdgeMm = 10.0;
// The margins of every page, in millimetres: the printable edge with the settings' margin added, as
// the settings say they are (each one moves the page's content that far in, from 0 mm on).
Margins pageMargins(const Margins& settings);

// Where a page may end, in sheet units, one place before every line and one after the last: at the
// line's top where no ink of the line above or of the line itself reaches it, else in the gap
// between the two lines' ink (a few units clear of each where the gap allows); after the last line
// below all of its ink. Where two lines' ink overlaps, the place nearest the line's top within the
// overlap. `inks` are the lines' ink spans (PageElement::lineInks); a line without one is taken at
// its top. A sheet without lines has the one boundary below the title block.
std::vector<double> rowBoundaries(const SheetLayout& layout, const std::vector<PageElement::InkSpan>& inks,
                                  double titleBlockOffset);
// The same for the sheet as the page paints it now.
std::vector<double> rowBoundaries(const PageElement& page, double titleBlockOffset);
// The sheet height to print: the last boundary and the 48 units of room below it.
double contentHeight(const std::vector<double>& rowBoundaries);
// Image pixels per sheet pixel for a capture of that width: about 2600 pixels across, 1.5 … 4;
// 2 while the capture has no width.
double pixelRatio(double captureWidth);
// What the capture adds to the page's request (pdfExportRequest) from the sheet as it is laid out
// now: where a page may end below its title block, the height to print and the pixel ratio for its
// width. The program's capture and every export without a window measure the sheet here alike.
void measureSheet(PdfExportRequest& request, const PageElement& page, const TextMetrics& metrics);
// Image rows that fill one page's picture area for an image of that width, with the settings'
// margins.
int sliceHeight(int imageWidth, const Margins& settings);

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

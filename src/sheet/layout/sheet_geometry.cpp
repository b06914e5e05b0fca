/*
 * Turns a sheet height into a line index by scanning down the row geometry that subclasses supply.
 */
#include "sheet/layout/sheet_geometry.h"

std::optional<int> SheetGeometry::lineAtY(int lines, double y, double topExtension) const
{
    for (int i = 0; i < lines; ++i) {
        const double barTop = barRowTop(i);
        double top = barTop;
        double bottom = barTop + lineBarHeight(i);
        if (topExtension > 0) {
            // Bar row 100 to 182, 20 above, extension 10: band 70 to 202.
            top = barTop - (lineAboveRowHeight(i) + topExtension);
            bottom += kBelowRowWithExtension;
        }
        if (y >= top && y < bottom)
            return i;
    }
    return std::nullopt;
}

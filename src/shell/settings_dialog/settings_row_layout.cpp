/*
 * Pure arithmetic that splits a settings row into a label column and a flush-right control;
 * placeRow builds on labelColumnWidth and controlOffset.
 */
#include "shell/settings_dialog/settings_row_layout.h"

#include <algorithm>

namespace settings_dialog {

double controlMaxWidth(double rowWidth, bool wide)
{
    const double room = rowWidth - kColumnGap;
    return wide && room > kControlColumn ? room : kControlColumn;
}

double labelColumnWidth(double rowWidth, double controlWidth)
{
    return std::max(0.0, rowWidth - kColumnGap - std::max(controlWidth, kControlColumn));
}

double controlOffset(const RowLayoutSpec& spec, double controlHeight)
{
    if (!spec.titleLineHeight || controlHeight > 40.0)
        return 0.0;
    // A 20 high title line beside a 32 high control gives -6: the control rises above the row's
    // top unless keepBelowTop holds it at 0.
    const double dy = (*spec.titleLineHeight - controlHeight) / 2.0;
    return spec.keepBelowTop ? std::max(0.0, dy) : dy;
}

RowPlacement placeRow(double rowWidth, const RowLayoutSpec& spec, QSizeF control, double labelHeight)
{
    RowPlacement out;
    out.labelWidth = labelColumnWidth(rowWidth, control.width());
    out.controlY = controlOffset(spec, control.height());
    out.controlX = rowWidth - control.width();
    out.height = std::max(labelHeight, std::max(out.controlY, 0.0) + control.height());
    return out;
}

} // namespace settings_dialog

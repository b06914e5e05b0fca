#pragma once

#include <QSizeF>

#include <optional>

namespace settings_dialog {

// The two columns of a settings row: the label and its hint on the left, the control flush right in
// a column at least 200 wide, with 16 px between them.
inline constexpr double kControlColumn = 200.0;
inline constexpr double kColumnGap = 16.0;

// How a row lays out, as its shape and its control ask.
struct RowLayoutSpec {
    bool wide = false;                      // the control may take more than the standard column
    std::optional<double> titleLineHeight;  // rows aligned to their title: its first line's height
    bool keepBelowTop = true;               // false for dropdowns and checkboxes, which may rise
};

// The widest the control may be in a row of the given width.
double controlMaxWidth(double rowWidth, bool wide);
// The width the label column gets beside a control of the given width.
double labelColumnWidth(double rowWidth, double controlWidth);
// The control's offset from the row's top: centred on the title line when the row aligns to it and
// the control is at most 40 high; a control that must keep below the top stops there.
double controlOffset(const RowLayoutSpec& spec, double controlHeight);

struct RowPlacement {
    double labelWidth = 0.0;
    double controlX = 0.0;
    double controlY = 0.0;
    double height = 0.0;
};

// Places label (at 0, 0) and control (flush right) in a row of the given width. The control is the
// size it took under controlMaxWidth; labelHeight is the label's height at labelWidth.
RowPlacement placeRow(double rowWidth, const RowLayoutSpec& spec, QSizeF control, double labelHeight);

} // namespace settings_dialog

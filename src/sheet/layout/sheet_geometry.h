#pragma once

#include "shell/print_mode_controller.h"
#include "sheet/layout/print_ref_lines.h"

#include <QRectF>

#include <optional>
#include <utility>
#include <vector>

// The bars of one line as they were laid out.
struct LineBarGeometry {
    // The line's bar width; 0 when the layout has none, and the bars are then taken as equal.
    double barWidth = 0.0;
    // Width of the line's header (clef, key and time signature) before its first bar.
    double outerHeaderW = 0.0;
    // Left edge of every bar relative to the start of the bar area, with one more value than bars
    // (the last is the right edge of the last bar). Bars inside a multi-bar rest are 0 wide.
    std::vector<double> barLefts;
};

// Where the lines and bars of the sheet lie, in sheet coordinates (logical pixels at zoom 1, origin
// at the top-left corner of the 1300-wide sheet). The sheet's layout answers these; pointer handling,
// hit tests, the rubberband and the playback cursor read them from here, so that every caller agrees
// on where a bar row lies, on screen and in print.
class SheetGeometry {
public:
    virtual ~SheetGeometry() = default;

    // Left pad of the sheet: wider on screen than in print.
    virtual double leftPad() const = 0;
    // Height of the marker row plus the volta strip above the line's bar row.
    virtual double lineAboveRowHeight(int line) const = 0;
    // Height of the line's volta strip alone (0 without one).
    virtual double lineVoltaHeight(int line) const = 0;
    // Top of the line's bar row: the one value that hit tests, the rubberband, the bracket zones and
    // the playback cursor share.
    virtual double barRowTop(int line) const = 0;
    // Height of the line's bar row.
    virtual double lineBarHeight(int line) const = 0;
    // The line's laid-out bars, or null while the line has not been laid out.
    virtual const LineBarGeometry* lineBars(int line) const = 0;
    // The laid-out box of the bar's element, or none while it has none.
    virtual std::optional<QRectF> barBox(int bar) const = 0;
    // Bottom edge of the bar's chord row, or none while the row is not laid out.
    virtual std::optional<double> chordRowBottom(int bar) const = 0;
    // In print, the (screen, print) reference lines that carry a screen y of the line's bar row over
    // to the printed row; none on screen or before a bar of the line with chords was laid out.
    virtual std::optional<std::pair<BarRefLines, BarRefLines>> printRefLines(int) const { return std::nullopt; }
    // In print, where the ink of the line's chord names begins, from the top of its bar row (set large,
    // they may rise above it); none on screen or without chord names.
    virtual std::optional<double> printChordInkTop(int) const { return std::nullopt; }
    // A height placed on the screen's sheet where it stands on this sheet: the same on screen, in
    // print carried over line by line (a free text that follows no bar keeps its place among the
    // lines).
    virtual double fromScreenY(double y) const { return y; }
    // In print, the look the sheet prints in, whose face sets the free texts; handwritten unless the
    // sheet says otherwise.
    virtual PrintModeVariant printVariant() const { return PrintModeVariant::handwritten; }

    // The first of the sheet's `lines` lines whose band holds the height y: its bar row, top
    // included and bottom not. With a top extension the band also covers the rows above the bar row
    // (`lineAboveRowHeight`) and that much more, and reaches `kBelowRowWithExtension` below it; where
    // bands overlap the upper line wins. None where no band holds y.
    std::optional<int> lineAtY(int lines, double y, double topExtension = 0.0) const;

    static constexpr double kBelowRowWithExtension = 20.0;
};

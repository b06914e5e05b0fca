#pragma once

#include "base/text_metrics.h"
#include "model/marker_kind.h"

#include <QLineF>
#include <QPointF>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QPainter;
class QPen;
class SheetLayout;
struct Bar;
struct BarGeometry;
struct LineGeometry;
struct Song;

// Where the chord text, the staff and the bottom of a bar lie, measured from the top of the bar's
// box. Things placed freely above or beside the bars (section labels, markers, linked free texts)
// keep their positions in the screen layout; one record of the screen layout and one of the print
// layout carry such a y over to print.
struct BarRefLines {
    double chordY = 0.0;
    bool hasChords = false;
    std::optional<double> staffTop{};
    std::optional<double> staffBottom{};
    double height = 0.0;

    // chordY, staffTop (when set), staffBottom (when set), height: top to bottom.
    std::vector<double> punkte() const;
    // Equal within half a pixel; hasChords is not compared.
    bool nahGleich(const BarRefLines& other) const;
    QString toString() const;
};

// The reference lines used for a kind of line (with or without a mode-B bar) before the screen was
// measured.
BarRefLines builtInScreenRefLines(bool modeB);

// The reference lines of a laid-out bar, measured from its box: where its chord text starts, its
// staff lies and its box ends; none for a bar without chords.
std::optional<BarRefLines> barRefLinesOf(const SheetLayout& layout, int bar);
std::optional<BarRefLines> barRefLinesOf(const BarGeometry& geometry, const Bar& bar, bool print);
// The (screen, print) reference lines of a print line: the screen's built-in ones of its kind and
// those measured on the printed line's first bar with chords; none without such a bar.
std::optional<std::pair<BarRefLines, BarRefLines>> printRefsOf(const SheetLayout& layout, int line);
// The same for a line being laid out, from its bars (`bars`: the line's bar count of them).
std::optional<std::pair<BarRefLines, BarRefLines>> printRefsOf(const Song& song, const LineGeometry& line,
                                                              const BarGeometry* bars, bool print);

// Maps a y of the screen bar row onto the print bar row, piecewise linear between the reference
// lines and shifted unchanged above the first and below the last.
double mapEditYToPrint(const BarRefLines& edit, const BarRefLines& print, double y);

// The dashes of a dashed line: 2.5 px every 5 px, the last one cut at the end. None for a line of
// half a pixel or less.
std::vector<QLineF> dashedLineSegments(QPointF from, QPointF to);
void drawDashedLine(QPainter& p, QPointF from, QPointF to, const QPen& pen);

// How a segno, coda or fine glyph is set: segno and coda are music-font glyphs that grow in print,
// fine a semibold italic word of one size in both modes.
TextStyle markerFlagStyle(MarkerKind kind, bool print);
QString markerFlagText(MarkerKind kind);
// How far a printed segno, coda or fine keeps above the ink of its line's chord names.
inline constexpr double kPrintMarkClearance = 3.0;

// A marker's left edge held inside the line: 0 … max(0, width − 20).
double clampMarkerLeft(double left, double width);
// What moves a coda's default place: a segno of the same bar, by more in print.
struct MarkerBaseFacts {
    bool hasSegno = false;
    bool print = false;
};
// The default left of a marker glyph in its bar; none for a bar outside the lefts or a kind that
// has no default place.
std::optional<double> markerBaseLeftFor(MarkerKind kind, const std::vector<double>& barLefts, int bar,
                                        MarkerBaseFacts facts);
// The bar of a line under an x: the first whose right edge lies beyond it, else the last; 0 for an
// empty line.
int barIndexAtX(const std::vector<double>& barLefts, int barCount, double x);

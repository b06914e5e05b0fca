#pragma once

#include "base/text_metrics.h"
#include "model/bar.h"

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

class QPainter;

// Everything a bar draws beyond its plain edges: double and final barlines, start and end repeat
// signs with dots and curved flags, the thin double line at a line that opens with a section
// label, and the count of an end repeat. One painter serves the bar on screen, the printed chart
// bar and the printed staff row, with their colours, scales and extents.

struct BarlineStyle {
    bool isFirstInLine = false;
    bool isLastInLine = false;
    bool sectionStart = false;
    Barline endBarline = Barline::normal;
    std::optional<Barline> startBarline;
    QColor color = QColor::fromRgba(0xFF333333);
    double scale = 1.0;
    bool drawStartRepeat = true;
    int repeatCount = 2;
    std::optional<QColor> startRepeatColor;
    std::optional<double> top;     // 1 when unset
    std::optional<double> bottom;  // the box height − 1 when unset
    bool drawRightEdge = false;
};

// The strokes, dots and flags the painter draws into a box, in box coordinates.
struct BarlineGeometry {
    struct Line {
        double x = 0.0;  // centre
        double width = 0.0;
        bool start = false;  // belongs to the start repeat (may take its own colour)

        friend bool operator==(const Line&, const Line&) = default;
    };
    struct Dot {
        QPointF centre;
        double radius = 0.0;
        bool start = false;

        friend bool operator==(const Dot&, const Dot&) = default;
    };
    struct Flags {
        double x = 0.0;  // centre of the thick line
        int direction = 1;  // +1 start repeat (flags point right), −1 end repeat
        double thickWidth = 0.0;
        bool start = false;

        friend bool operator==(const Flags&, const Flags&) = default;
    };

    double top = 1.0;
    double bottom = 0.0;
    std::vector<Line> lines;
    std::vector<Dot> dots;
    std::vector<Flags> flags;
    QString countText;  // empty unless an end repeat plays more than twice
    QPointF countAt;    // top-left of the count's line box
    TextStyle countStyle;
};

// The count's text style at a scale: 16 × scale px, bold, in the interface face.
TextStyle repeatCountStyle(double scale);

BarlineGeometry barlineGeometry(const BarlineStyle& style, const QSizeF& box, const TextMetrics& metrics);
// How far in from the right edge of its box the signs of the bar's end reach: its lines, dots and
// the flags of an end repeat (0 without any). What stands at the bar's top right keeps clear of it.
double endSignsReach(const BarlineGeometry& geometry, double boxWidth, double scale);
// How far in from each side of its box the lines and dots of the bar's barline signs reach (0 where
// none stands), and where the count of an end repeat begins: what stands between the lines' ends keeps
// clear of them. The flags run on beyond the lines' ends and are not counted.
struct SignsReach {
    double start = 0.0;
    double end = 0.0;
    std::optional<QRectF> count;  // the count's box
};
SignsReach signsReachInside(const BarlineGeometry& geometry, double boxWidth, const TextMetrics& metrics);
// How far the signs reach above their lines' top and below their bottom: the flags of a repeat sign
// run on beyond the lines' ends (0 without any).
double flagsBeyondLines(const BarlineGeometry& geometry, double scale);
void paintBarlines(QPainter& p, const BarlineGeometry& geometry, const BarlineStyle& style);

// The two curved flags (wings) of a repeat sign at the thick line centred on x: one at the top
// pointing up, one at the bottom pointing down; direction +1 for a start repeat, −1 for an end.
void paintRepeatFlags(QPainter& p, const QColor& color, double bottom, double top, int direction, double thickWidth,
                      double scale, double x);

// A box filled in the cover colour with a rounded top-right corner of radius 5 in the chord colour
// inside it, 1 px in from the top and the right: the chord beam's corner drawn again beside a glyph
// that is laid over the beam.
void paintChordBoxCornerCover(QPainter& p, const QSizeF& box, const QColor& cover, const QColor& chord);

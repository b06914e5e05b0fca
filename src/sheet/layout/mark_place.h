#pragma once

#include "base/text_metrics.h"
#include "model/bar.h"
#include "model/marker_kind.h"
#include "sheet/layout/print_ref_lines.h"

#include <QRectF>

#include <array>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

struct LineGeometry;

// The glyph of a segno, coda or fine starts this far below and right of the top-left corner of the
// box that takes the pointer.
inline constexpr double kMarkerPadTop = 1.0;
inline constexpr double kMarkerPadLeft = 2.0;

// The segno, coda and fine a bar carries, in that order: the order their glyphs are drawn, met by
// the pointer and measured in.
class BarFlagMarkers {
public:
    explicit BarFlagMarkers(const Bar& bar)
    {
        if (bar.segnoMarker)
            kinds_[count_++] = MarkerKind::segno;
        if (bar.codaMarker)
            kinds_[count_++] = MarkerKind::coda;
        if (bar.fineMarker)
            kinds_[count_++] = MarkerKind::fine;
    }
    const MarkerKind* begin() const { return kinds_.data(); }
    const MarkerKind* end() const { return kinds_.data() + count_; }

private:
    std::array<MarkerKind, 3> kinds_{};
    size_t count_ = 0;
};

// The offset a bar keeps for its segno, coda or fine; none for other kinds and marks never moved.
std::optional<Offset> markerOffsetOf(const Bar& bar, MarkerKind kind);

// Where the box of a segno, coda or fine glyph begins, from its line's top, for the vertical offset
// stored with the mark: in print carried over from the screen by the line's (screen, print)
// reference lines when it has some, out of the volta strip over brackets, and in print clear above
// the chord names. Not yet held on the sheet: the caller keeps it from rising above the sheet's top.
double markerTopInLine(const LineGeometry& line, const std::optional<std::pair<BarRefLines, BarRefLines>>& refs,
                       MarkerKind kind, double dy, const TextMetrics& metrics, bool print);

// Where the box of a segno, coda or fine glyph of the bar in column `local` of its line begins, from
// the left of the line's bar area: the mark's default place in the bar moved by its stored offset,
// held on the line. None where the mark has no default place.
std::optional<double> markerLeftInLine(const LineGeometry& line, const Bar& bar, int local, MarkerKind kind, bool print);
// The same among a line's bar lefts (one more than its bars, from the bar area's left).
std::optional<double> markerLeftAmong(const std::vector<double>& barLefts, const Bar& bar, int local, MarkerKind kind,
                                      bool print);

// The ink of a bar's segno, coda or fine as its glyph prints or shows: x from the left of the line's
// bar area, y from the line's top. None where the mark has no default place.
std::optional<QRectF> markerInkInLine(const LineGeometry& line,
                                      const std::optional<std::pair<BarRefLines, BarRefLines>>& refs, const Bar& bar,
                                      int local, MarkerKind kind, const TextMetrics& metrics, bool print);

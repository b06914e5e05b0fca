#include "sheet/layout/layout_passes.h"

#include "sheet/engrave/display_list.h"
#include "sheet/engrave/note_row_layout.h"
#include "sheet/engrave/row_measures.h"
#include "sheet/engrave/sheet_common.h"
#include "sheet/engrave/staff_metrics.h"
#include "model/staff_pitch.h"
#include "sheet/layout/chord_row.h"
#include "sheet/layout/cross_bar_ties.h"
#include "widgets/glyphs/smufl_painters.h"

#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <array>
#include <limits>

using namespace sheet_geometry;

namespace layout_pass {

namespace {

// How far below the bar row of a line of mode-A bars that show their notes what they draw on their
// single line reaches, the line lying on the row's floor: the rests, heads, ties and slurs of each
// bar and the ties the line draws over its barlines. The rows under the bar row begin below it.
double modeALineDepth(bool print)
{
    // The same for every such line: worked out once, not for each line the sheet places.
    static const std::array<double, 2> depths = [] {
        std::array<double, 2> out{};
        for (const bool onPaper : {false, true}) {
            const double reach =
                std::max(modeALineReach(onPaper, onPaper ? 1.5 : 1.0), modeACrossBarBowReach(onPaper));
            out[onPaper ? 1 : 0] = std::max(0.0, modeALineInBarRow(onPaper, kBarRowA, false) + reach - kBarRowA);
        }
        return out;
    }();
    return depths[print ? 1 : 0];
}

// How high and how low a laid-out note row draws, from the row's top: glyphs as their faces draw them,
// the rest by their shapes; +infinity and -infinity for a row that draws nothing.
struct RowInk {
    double top = std::numeric_limits<double>::infinity();
    double bottom = -std::numeric_limits<double>::infinity();
};
RowInk rowInk(const DisplayList& items, const TextMetrics& metrics)
{
    RowInk ink;
    const auto take = [&](double top, double bottom) {
        ink.top = std::min(ink.top, top);
        ink.bottom = std::max(ink.bottom, bottom);
    };
    const auto takeRect = [&](const QRectF& r) { take(r.top(), r.bottom()); };
    for (const DisplayItem& item : items) {
        std::visit(
            [&](const auto& shape) {
                using T = std::decay_t<decltype(shape)>;
                if constexpr (std::is_same_v<T, GlyphItem>) {
                    QString text(QChar(shape.code));
                    if (shape.code2)
                        text.append(QChar(shape.code2));
                    const TextStyle style{musicFontFamily(shape.font), shape.size, 400, false, 1.0};
                    const QRectF glyph = metrics.ink(text, style);
                    if (!glyph.isEmpty())
                        takeRect(glyph.translated(0.0, shape.at.y() - metrics.baseline(style)));
                } else if constexpr (std::is_same_v<T, RectItem>) {
                    takeRect(shape.rect);
                } else if constexpr (std::is_same_v<T, OvalItem>) {
                    QPainterPath oval;
                    oval.addEllipse(QPointF(), shape.width / 2.0 + shape.stroke / 2.0,
                                    shape.height / 2.0 + shape.stroke / 2.0);
                    takeRect(QTransform().rotate(shape.rotation).map(oval).boundingRect().translated(0.0, shape.centre.y()));
                } else if constexpr (std::is_same_v<T, QuadItem>) {
                    for (const QPointF& point : shape.points)
                        take(point.y(), point.y());
                } else if constexpr (std::is_same_v<T, BowItem>) {
                    QPainterPath bow(shape.shape.from);
                    bow.quadTo(shape.shape.outer, shape.shape.to);
                    bow.quadTo(shape.shape.inner, shape.shape.from);
                    takeRect(bow.boundingRect());
                } else if constexpr (std::is_same_v<T, StrokeItem>) {
                    for (int k = 0; k < std::min(shape.count, int(shape.points.size())); ++k)
                        take(shape.points[size_t(k)].y() - shape.width / 2.0, shape.points[size_t(k)].y() + shape.width / 2.0);
                } else if constexpr (std::is_same_v<T, FrameItem>) {
                    takeRect(shape.rect);
                } else if constexpr (std::is_same_v<T, TextItem>) {
                    const double top = shape.at.y() - (shape.centred ? shape.size / 2.0 : 0.0);
                    take(top, top + shape.size);
                } else if constexpr (std::is_same_v<T, TimeSigItem>) {
                    take(shape.topLeft.y(), shape.topLeft.y() + 2.0 * SmuflTimeSignatureLook::kRowHeight * shape.size);
                } else if constexpr (std::is_same_v<T, DigitsItem>) {
                    take(shape.topLeft.y(), shape.topLeft.y() + SmuflTimeSignatureLook::kRowHeight * shape.size);
                } else if constexpr (std::is_same_v<T, MoveArrowsItem>) {
                    take(shape.topLeft.y(), shape.topLeft.y() + shape.size);
                } else if constexpr (std::is_same_v<T, MultiRestItem>) {
                    take(shape.lineY - kStaffSignHalfHeight * shape.scale, shape.lineY + kStaffSignHalfHeight * shape.scale);
                } else if constexpr (std::is_same_v<T, SpecialBarlineItem>) {
                    const double flag = RepeatFlagShape(kThickBarlineWidth * shape.scale, shape.scale).beyondLineEnd(shape.scale);
                    take(shape.row.top() + shape.top - flag, shape.row.top() + shape.bottom + flag);
                }
            },
            item.shape);
    }
    return ink;
}

// Where the lines of a bar's repeat signs end at the bottom, and the flags at their ends reach past
// them, on the sheet; none for a bar that draws no repeat sign. On a printed staff they span the
// staff's barlines, in a chart bar and on screen the bar's box (on screen mode B's, its staff's).
std::optional<double> repeatFlagsBottom(const BarGeometry& g, bool leadingRepeat, bool print)
{
    const bool start = !g.followsPrintHeader && (leadingRepeat || isRepeatStartSide(g.leadingBarline));
    if (g.hidden || g.rect.width() <= 0.0 || !(start || isRepeatEndSide(g.endBarline)))
        return std::nullopt;
    const bool onStaff = !g.chartBar && (print || g.modeB);
    const double scale = onStaff && print ? 1.5 : 1.0;
    double lineEnd = 0.0;
    if (onStaff)
        lineEnd = g.staff.top() + notesRowLineY({.print = print, .modeB = g.modeB}, g.staff.height()) +
                  kStaffSignHalfHeight * scale;
    else
        lineEnd = (g.chartBar ? g.rect.bottom() : g.inner.bottom()) - 1.0;
    return lineEnd + RepeatFlagShape(kThickBarlineWidth * scale, scale).beyondLineEnd(scale);
}

// How far the staves of a line's mode-B bars reach below its bar row, measured on the notes of the
// bars where what the song keeps of them does not keep them inside the row (`measured`), and with
// the bows the line draws over its barlines where a bar may draw one (`bowsOver`); the bar before
// the line is `barBeforeLength` beats long. The line's widths are laid out.
double staffDepth(const SheetLayout& layout, const LineGeometry& line, const BarGeometry* bars,
                  std::span<const bool> measured, bool bowsOver, double barBeforeLength, const TextMetrics& metrics)
{
    const size_t n = measured.size();
    const double floor = line.barRowTop + line.barHeight;
    double bottom = floor;
    std::vector<double> lengths(n);
    for (size_t k = 0; k < n; ++k)
        lengths[k] = bars[k].lengthBeats;
    const std::vector<std::optional<ChordContinuation>> reaching =
        continuationsInLine(layout.song(), line.firstBar, lengths, line.chordSourceBar, line.chordSourceOverhang);
    const NoteRowContext context = noteRowContext(layout);
    for (size_t i = 0; i < n; ++i) {
        if (!measured[i])
            continue;
        const BarGeometry& g = bars[i];
        const NoteRowLayout row = layoutNoteRow(notesRowInLine(layout, g, reaching[i]), context, g.staff.width(),
                                                g.staff.height());
        bottom = std::max(bottom, g.staff.top() + rowInk(row.items, metrics).bottom);
    }
    if (!bowsOver)
        return bottom - floor;
    // The ties the line draws over its barlines. One into the next line is drawn when the next line
    // begins with the same pitch: it counts here whatever the next line holds, which is laid out apart.
    CrossBarTieLine ties = crossBarTieLineOf(layout, line, bars, barBeforeLength);
    ties.spacingOf = {};
    ties.nextLineLeadingPreExtensionBeats = 0.0;
    ties.nextLineTiedIn.reset();
    ties.nextLineFirstNote.reset();
    if (n > 0)
        if (const Note* last = latestNote(ties.bars.back()->notes); last && last->bowToNext == BowToNext::tie)
            ties.nextLineFirstNote = last->copyWith({.startBeat = 0.0});
    const double scale = layout.print() ? 1.5 : 1.0;
    for (const CrossBarTie& tie : lineBows(ties, line.barWidths, line.barLefts, line.headerWidth))
        if (const std::optional<double> tieBottom = crossBarTieBottom(tie, scale, layout.print()))
            bottom = std::max(bottom, line.barRowTop + *tieBottom);
    return bottom - floor;
}

}  // namespace

double staffDropPass(const LineBars& in, const BarGeometry* bars, const LineGeometry& line, const TextMetrics& metrics)
{
    if (!line.hasModeB)
        return 0.0;
    const SheetLayout& layout = in.layout;
    const bool print = layout.print();
    const int clef = layout.song().clef == Clef::bass ? kBassClefStepOffset : 0;
    // Notes no higher than the second space above the staff (A5 in the treble clef) leave the names
    // room for all they draw, a triplet's bracket and "3" included: such bars are not laid out to be
    // measured, so a song that keeps to them opens as fast as before. A pitch may be written a step
    // above its own letter (B5 as C flat).
    constexpr int kOverTopLine = 7;
    const double clearance = kNotesClearOfChordNamesSpaces * 2.0 * kStaffStepPx * (print ? 1.5 : 1.0);
    const int n = in.count();
    std::vector<std::optional<ChordContinuation>> reaching;
    double drop = 0.0;
    for (int i = 0; i < n; ++i) {
        const BarGeometry& g = bars[i];
        const BarSheetFacts& facts = in.facts[size_t(i)];
        if (!g.modeB || !g.notation || g.hidden || g.slotSpan != 1 || facts.highestPitch < 0 ||
            staffStepFromMidi(facts.highestPitch, clef) + 1 <= kOverTopLine || (print && !facts.hasChords))
            continue;
        if (reaching.empty()) {
            std::vector<double> lengths(static_cast<size_t>(n));
            for (int k = 0; k < n; ++k)
                lengths[size_t(k)] = bars[k].lengthBeats;
            reaching = continuationsInLine(layout.song(), line.firstBar, lengths, line.chordSourceBar,
                                           line.chordSourceOverhang);
        }
        // Under the chord beam on screen; in print under the line the names stand on.
        const double names = print ? g.chordRow.top() + chord_zone::nameZoneHeight(true) : g.chordRow.bottom() - 1.0;
        NotesRow row = notesRowInLine(layout, g, reaching[size_t(i)]);
        row.chordInkBottom = names - g.staff.top();
        const NoteRowLayout laid = layoutNoteRow(row, noteRowContext(layout), g.staff.width(), g.staff.height());
        drop = std::max(drop, names + clearance - (g.staff.top() + rowInk(laid.items, metrics).top));
    }
    return drop;
}

void depthPass(const LineBars& in, const DepthIn& depthIn, const BarGeometry* bars, LineGeometry& line)
{
    const bool print = in.layout.print();
    const bool expanded = in.layout.settings().printRowDensity == PrintRowDensity::expanded;
    const int n = in.count();
    const std::span<const BarSheetFacts> facts = in.facts;
    // What the bars draw below the bar row: what stands on mode A's single line, a staff's low notes,
    // the flags of repeat signs. The rows under the bar row begin below it; in print a line with
    // neither jump texts nor lyrics keeps the room its bottom pad gives (on screen the line-break
    // buttons stand there).
    if (depthIn.placedDepth) {
        line.notationDepth = *depthIn.placedDepth;
    } else {
        double depth = line.modeAWithNotes ? modeALineDepth(print) : 0.0;
        for (int i = 0; i < n && depthIn.repeatSigns; ++i)
            if (const std::optional<double> flags = repeatFlagsBottom(bars[i], facts[i].leadingRepeat, print))
                depth = std::max(depth, *flags - (line.barRowTop + line.barHeight));
        if ((depthIn.plan.measuring || depthIn.plan.bowsOver) && depthIn.metrics) {
            const double before =
                engravedBarBeats(double(depthIn.numBefore) * 4.0 / double(depthIn.denBefore > 0 ? depthIn.denBefore : 4));
            depth = std::max(depth, staffDepth(in.layout, line, bars,
                                               std::span<const bool>(depthIn.plan.measured.data(), size_t(n)),
                                               depthIn.plan.bowsOver, before, *depthIn.metrics));
        }
        line.notationDepth = std::max(0.0, depth);
    }
    const bool rowsBelow = line.jumpHeight > 0.0 || line.lyricsHeight > 0.0 || !print;
    line.notationDrop = rowsBelow ? line.notationDepth : 0.0;
    const double below = line.notationDrop + line.jumpHeight + line.lyricsHeight;
    if (print) {
        line.bottomPad = line.chartMode ? (expanded ? 30.0 : 12.0)
                                        : (expanded ? 35.0 : (line.modeAWithNotes ? 30.0 : 4.0));
        line.systemHeight = line.barHeight + below + line.bottomPad;
    } else {
        line.breakPad = std::max(0.0, 17.0 - below);
        line.bottomPad = kScreenBottomPad;
        line.systemHeight = kBarNumberStrip + line.barHeight + below + line.breakPad + line.bottomPad;
    }
}

}  // namespace layout_pass

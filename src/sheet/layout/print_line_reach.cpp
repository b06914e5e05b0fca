/*
 * Measures how far up and down one printed line of the sheet reaches, from the ink of what is
 * drawn on it. printLineReach starts from the line's rows and hands one Reach to a helper for each
 * kind of drawing: barlines, header, marks and texts. The Reach can only widen, so the order of
 * these steps does not alter the extent. Places given from the line's or bar row's top are moved
 * by that top before they are counted, so that all of them share the sheet's y. Section labels,
 * marks and chord names are also handed back as boxes.
 */
#include "sheet/layout/print_line_reach.h"

#include "model/bar.h"
#include "model/linked_texts.h"
#include "model/song.h"
#include "sheet/engrave/row_measures.h"
#include "sheet/engrave/staff_metrics.h"
#include "sheet/layout/head_bar.h"
#include "sheet/layout/linked_text_place.h"
#include "sheet/layout/mark_place.h"
#include "sheet/layout/print_ref_lines.h"
#include "sheet/layout/section_labels.h"
#include "sheet/layout/sheet_geometry.h"
#include "sheet/layout/sheet_layout.h"
#include "widgets/glyphs/smufl_painters.h"

#include <QPointF>
#include <QRectF>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// The scale of the printed note rows and the thick line of their repeat signs.
constexpr double kPrintRowScale = 1.5;

TextStyle musicGlyphStyle(double size)
{
    return TextStyle{SmuflTextLook::family(), size, 400, false, 1.0};
}

// Gathers the extent and the boxes of marks. It begins with a real span, so there is a valid
// result even when nothing more is taken.
class Reach {
public:
    explicit Reach(double top, double bottom) : top_(top), bottom_(bottom) {}

    void take(double top, double bottom)
    {
        top_ = std::min(top_, top);
        bottom_ = std::max(bottom_, bottom);
    }
    // Ink measured from a glyph's or text's line box at `y`.
    void takeInk(double y, const QRectF& ink)
    {
        // Empty ink, as of a blank text, has to be left out: its zero rectangle would pull the
        // extent to y although nothing is drawn there.
        if (!ink.isEmpty())
            take(y + ink.top(), y + ink.bottom());
    }
    // A label or mark set above the rows: counted, and kept by its box.
    void takeMark(const QRectF& box)
    {
        take(box.top(), box.bottom());
        marks_.push_back(box);
    }
    // The names stay empty here; printLineReach fills them in at its end.
    PrintLineReach result() const { return PrintLineReach{top_, bottom_, marks_, {}}; }

private:
    double top_;
    double bottom_;
    std::vector<QRectF> marks_;
};

// The barlines of a bar and the flags of its repeat signs: on a printed staff they reach a sign's
// half height about its middle line, in a chart bar they run along its box.
void takeBarlines(Reach& reach, const BarGeometry& g)
{
    if (g.chartBar) {
        // A bar right after the print header leaves its starting repeat sign to the header, where
        // takeHeader measures it.
        const bool startRepeat = !g.followsPrintHeader && isRepeatStartSide(g.leadingBarline);
        // Without repeat flags the barlines stay inside the box, so there is nothing to add.
        if (!isRepeatEndSide(g.endBarline) && !startRepeat)
            return;
        // The chart's barline painter runs 1 px inside the box, at scale 1.
        const double beyond = RepeatFlagShape(kThickBarlineWidth, 1.0).beyondLineEnd(1.0);
        // With a box from 100 to 140 and flags reaching 5 beyond the line's ends, this takes 96 to
        // 144.
        reach.take(g.rect.top() + 1.0 - beyond, g.rect.bottom() - 1.0 + beyond);
        return;
    }
    if (!g.staffShown() || g.staff.isEmpty())
        return;
    const double s = kPrintRowScale;
    const double middle = g.staff.top() + notesRowLineY({.print = true, .modeB = g.modeB}, g.staff.height());
    const bool flags = isRepeatEndSide(g.endBarline) || (!g.followsPrintHeader && isRepeatStartSide(g.leadingBarline));
    // Plain barlines end at the sign's half height; flags add their own reach at both ends alike,
    // which keeps the span even about the middle line.
    const double half = kStaffSignHalfHeight * s + (flags ? RepeatFlagShape(kThickBarlineWidth * s, s).beyondLineEnd(s) : 0.0);
    reach.take(middle - half, middle + half);
}

void takeHeader(Reach& reach, const PrintHeaderLayout& h, const TextMetrics& metrics)
{
    // The header's places are counted from the top left of its box, so each y below needs this
    // origin added.
    const QPointF origin = h.box.topLeft();
    reach.takeInk(origin.y() + h.clefAt.y(), metrics.ink(QString(h.clef), musicGlyphStyle(PrintHeaderLayout::kClefSize)));
    // One glyph is repeated for the whole key signature, so its ink is measured once and set at
    // each place.
    const QRectF keyInk = metrics.ink(QString(h.keySigGlyph), musicGlyphStyle(PrintHeaderLayout::kKeySigSize));
    for (const QPointF& at : h.keySigAt)
        reach.takeInk(origin.y() + at.y(), keyInk);
    if (h.leadingRepeat) {
        // The header's repeat sign: 27 about the middle, thick line 3.75 at scale 1.5.
        const double s = kPrintRowScale;
        const double half = 27.0 + RepeatFlagShape(kThickBarlineWidth * s, s).beyondLineEnd(s);
        reach.take(origin.y() + h.middle - half, origin.y() + h.middle + half);
    }
}

void takeMarks(Reach& reach, const Song& song, const LineGeometry& line,
               const std::optional<std::pair<BarRefLines, BarRefLines>>& refs, const TextMetrics& metrics)
{
    for (int i = 0; i < line.barCount; ++i) {
        // i is the column in the line, which places the mark, while the song's bar is found from
        // firstBar on.
        const Bar& bar = *song.bars[size_t(line.firstBar + i)];
        if (bar.hidden)
            continue;
        for (const MarkerKind kind : BarFlagMarkers(bar))
            if (const std::optional<QRectF> ink = markerInkInLine(line, refs, bar, i, kind, metrics, true); ink && !ink->isEmpty())
                reach.takeMark(ink->translated(line.barAreaLeft(), line.top));
    }
}

void takeTexts(Reach& reach, const Song& song, const LineGeometry& line, PrintModeVariant look,
               const std::vector<const FreeTextAnnotation*>& texts,
               const std::optional<std::pair<BarRefLines, BarRefLines>>& refs, const TextMetrics& metrics)
{
    // Where the texts print across: their lines wrap by it.
    LineBarGeometry laid;
    // Filled from the line's own measures for linkedTextDefaultX; a line without bars gets a bar
    // width of 0.
    laid.barWidth = line.barCount > 0 ? line.nominalSlotWidth : 0.0;
    laid.outerHeaderW = line.barAreaLeft() - sheet_geometry::kPrintLeftPad;
    laid.barLefts = line.barLefts;
    for (const FreeTextAnnotation* text : texts) {
        const std::optional<TextAnchor> anchor = textAnchor(song, *text);
        // A text tied to a bar and beat starts from the default x there and is moved by its linked
        // offset; one without an anchor keeps its own x.
        const double x = anchor ? linkedTextDefaultX(song, &laid, true, anchor->barIdx, anchor->beat) +
                                      text->linkedOffset.value_or(Offset{}).dx
                                : text->position.dx;
        const double centre =
            line.barRowTop + linkedTextPrintCenterBelowRow(*text, refs, line.chordInkTop, metrics, x, look);
        const TextStyle style = freeTextPrintStyle(text->size, look);
        // centre is the middle of the first text line, not of the whole block. With line boxes 20
        // high and a centre at 300, the first line starts at 290 and the third at 330.
        const double textTop = centre - style.lineBoxHeight() / 2.0;
        const QStringList lines = freeTextPrintLines(metrics, *text, QPointF(x, centre), look);
        // A blank line adds no ink but still takes up its height, because the place is worked out
        // from k.
        for (int k = 0; k < lines.size(); ++k)
            if (!lines[k].isEmpty())
                reach.takeInk(textTop + k * style.lineBoxHeight(), metrics.ink(lines[k], style));
    }
}

}  // namespace

// `bars` must hold the line's barCount bars in column order: bars[i] is read together with the
// song's bar firstBar + i.
PrintLineReach printLineReach(const Song& song, const LineGeometry& line, const BarGeometry* bars,
                              const std::vector<const FreeTextAnnotation*>& texts, const TextStyle& lyrics,
                              const TextMetrics& metrics, PrintModeVariant look)
{
    // The rows themselves: the bar row and the jump row, and what the bars draw below the bar row.
    Reach reach(line.barRowTop, line.lyricsTop());
    // A line without bars gives its rows alone, with no marks or names.
    if (line.barCount <= 0)
        return reach.result();
    reach.take(line.barRowTop, line.barRowTop + line.barHeight + line.notationDepth);
    if (line.lyricsHeight > 0.0 && line.verseCount > 0) {
        // The last verse, as deep as the face's descenders go.
        const double lastVerse =
            line.lyricsTop() + sheet_geometry::kLyricsTextInset + (line.verseCount - 1) * lyrics.lineBoxHeight();
        // Letters with descenders stand in for the real words, so the depth does not change with
        // the lyrics typed.
        reach.takeInk(lastVerse, metrics.ink(QStringLiteral("gjpqy,;"), lyrics));
    }
    // Labels, marks and texts all get the same reference lines, so they are carried over from the
    // screen alike.
    const auto refs = printRefsOf(song, line, bars, true);
    if (line.chordInkTop)
        reach.take(line.barRowTop + *line.chordInkTop, line.barRowTop);
    std::vector<QRectF> names;
    // Names are boxed where their ink rises above the bar row, which is where chordInkTop is
    // negative. With the row at 200 and an ink top of -6, a bar with chords gives a box from 194
    // to 200 over its full width; hidden bars, bars without width and bars without chords give
    // none.
    if (line.chordInkTop && *line.chordInkTop < 0.0)
        for (int i = 0; i < line.barCount; ++i)
            if (!bars[i].hidden && bars[i].rect.width() > 0.0 && !song.bars[size_t(line.firstBar + i)]->chordBars.empty())
                names.push_back(QRectF(QPointF(bars[i].rect.left(), line.barRowTop + *line.chordInkTop),
                                       QPointF(bars[i].rect.right(), line.barRowTop)));
    for (int i = 0; i < line.barCount; ++i)
        if (!bars[i].hidden && bars[i].rect.width() > 0.0)
            takeBarlines(reach, bars[i]);
    if (line.printHeaderLayout)
        takeHeader(reach, *line.printHeaderLayout, metrics);
    if (line.hasVolta) {
        // An ending's number stands on the strip's top and rises above it.
        const TextStyle label{QString(), 13.0, 700, false, 1.0};
        const double labelTop = line.top + line.markerHeight - sheet_geometry::voltaLabelRise(true);
        // The bracket and digit stand in for the label of any ending, so the line is measured
        // alike whatever its numbers are.
        reach.takeInk(labelTop, metrics.ink(QStringLiteral("(1."), label));
    }
    if (line.hasSectionLabel)
        for (section_labels::Placement placed : section_labels::place(section_labels::lineInput(song, line, true, refs, metrics))) {
            // Moved from the line's bar area onto the sheet before the box is taken, as the box is
            // kept in sheet coordinates.
            placed.topLeft += QPointF(line.barAreaLeft(), line.top);
            reach.takeMark(section_labels::boxRect(metrics, placed, true));
        }
    if (line.hasMarker)
        takeMarks(reach, song, line, refs, metrics);
    const TextStyle jumpStyle = jumpTextStyle();
    for (const JumpTextLayout& jump : line.jumpTexts)
        reach.takeInk(jump.textAt.y(), metrics.ink(jump.text, jumpStyle));
    takeTexts(reach, song, line, look, texts, refs, metrics);
    PrintLineReach out = reach.result();
    // Added last, since result() hands out the marks but knows nothing of the names.
    out.names = std::move(names);
    return out;
}

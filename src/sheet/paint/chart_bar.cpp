/*
 * Lays out and paints a printed bar without a staff: chord symbols, rests, a simile sign, a time
 * signature, an early chord after "^" and a multi-bar rest. layoutChartBar sets aside fixed room
 * at both ends, cuts the bar's beats into weighted parts, shares the remaining width among them
 * and then fits the symbols. paintChartBar draws from the finished layout and decides no widths of
 * its own for chords, so measuring and painting must advance through a symbol's runs in the same
 * way.
 */
#include "sheet/paint/chart_bar.h"

#include "model/chord_syntax.h"
#include "sheet/engrave/note_glyph.h"
#include "sheet/layout/lyric_cells.h"
#include "sheet/paint/chord_row_view.h"
#include "sheet/paint/repeat_glyph.h"
#include "sheet/engrave/rhythm_spelling.h"
#include "sheet/engrave/row_measures.h"
#include "widgets/glyphs/smufl_painters.h"

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Gaps of up to a hundredth of a beat get no rest, so rounding in stored beats does not produce
// stray ones.
constexpr double kGapTolerance = 0.01;
// The room the content keeps to a repeat sign's dots and count.
constexpr double kClearOfSigns = 3.0;
const QColor kBlack = QColor::fromRgba(0xFF000000);

TextStyle smallStyle(double size, const QString& family)
{
    return TextStyle{family, size, 700, false, 1.0};
}

bool usable(double v)
{
    return std::isfinite(v);
}

// An empty part takes its share of the width but matches no branch in paintChartBar, so nothing is
// drawn there.
ChartPart emptyPart(int weight)
{
    ChartPart part;
    part.weight = weight;
    return part;
}

QString restFont(NoteStyle style)
{
    return simileMusicFont(style);
}

}  // namespace

TextStyle chartRootStyle(double size, const QString& family)
{
    return TextStyle{family, size, 700, false, 1.0};
}

// Builds the symbol run by run from left to right. The width adds up the runs' advances, while
// inkLeft and inkRight follow the glyphs themselves, offsets included, and serve the fitting
// against neighbouring symbols.
ChartSymbolLayout layoutChartSymbol(const QString& storedChord, const TextMetrics& metrics, const QString& family)
{
    const QString display = ChordSyntax::toDisplay(storedChord, true);
    ChartChordParts parts = splitChartChord(display);
    const double r = parts.suffix.contains(QLatin1Char('/')) ? 51.0 : kChartChordSize;
    QString quality;
    // The quality mark is taken off the front of the suffix because it is set raised and in its
    // own size, while the rest of the suffix is lowered.
    if (parts.suffix.startsWith(QChar(0x00F8)) || parts.suffix.startsWith(QChar(0x00B0))) {
        quality = parts.suffix.left(1);
        parts.suffix = parts.suffix.mid(1);
    }
    ChartSymbolLayout l;
    l.height = r;
    const auto add = [&](const QString& text, const TextStyle& style, QPointF offset) {
        if (text.isEmpty())
            return;
        const double w = metrics.width(text, style);
        l.runs.push_back({text, style, offset, w});
        l.inkRight = std::max(l.inkRight, l.width + offset.x() + metrics.ink(text, style).right());
        // The first run sets inkLeft outright, since a minimum with the initial 0 would hide a
        // symbol whose glyphs begin right of its place.
        l.inkLeft = l.runs.size() == 1 ? offset.x() + metrics.ink(text, style).left()
                                       : std::min(l.inkLeft, l.width + offset.x() + metrics.ink(text, style).left());
        l.width += w;
    };
    add(parts.root, chartRootStyle(r, family), QPointF());
    // Size and raise follow the root: 36 and 20.4 at root size 60, 30.6 and 17.34 at 51. The
    // quality mark and suffix below keep fixed sizes and offsets in both cases.
    add(parts.accidental, smallStyle(0.6 * r, family), QPointF(1.0, -0.34 * r));
    if (quality == QString(QChar(0x00B0))) {
        add(quality, smallStyle(33.96, family), QPointF(2.0, -27.78));
    } else if (!quality.isEmpty()) {
        // The half-diminished sign's slash reaches down to the left, under a raised accidental.
        const double halfDim = 37.2;
        if (!parts.accidental.isEmpty()) {
            // The last run is the accidental here, so this must come before the sign is added. The
            // run's width and the total change together, because painting advances by the former
            // and measuring by the latter.
            l.runs.back().width += kHalfDimAfterAccidental * halfDim;
            l.width += kHalfDimAfterAccidental * halfDim;
        }
        add(quality, smallStyle(halfDim, family), QPointF(2.0, -28.2));
    }
    add(parts.suffix, smallStyle(25.2, family), QPointF(2.0, 8.4));
    return l;
}

// Turns beats into a whole-number weight: 1.5 gives 150, while zero, negative or non-finite
// lengths give 1. The clamp to a million beats keeps the product at 100,000,000 or less, which
// fits a 32-bit int.
int chartFlexOf(double beats)
{
    if (!std::isfinite(beats))
        return 1;
    const double v = std::round(std::clamp(beats, -1e6, 1e6) * 100.0);
    return std::max(1, int(v));
}

ChartBarLayout layoutChartBar(const ChartBarInput& in, const QRectF& box, const QRectF& inner,
                              const TextMetrics& metrics)
{
    ChartBarLayout l;
    l.family = in.family;
    l.box = box;
    l.timeSig = in.timeSig;
    l.multiRestCount = in.multiRestCount;
    // Lengths from a damaged file reach the chart as a 4/4 bar: every clamp below needs a positive one.
    const double barLength = engravedBarBeats(in.barLength);
    // A time signature keeps clear of the barline before it: its slanted slash reaches left of its
    // digits.
    l.content = inner.adjusted(in.timeSig ? 8.0 : 12.0, 6.0, -12.0, -6.0);
    // A repeat sign inside a line stands a thick line's width in from the edge: its dots reach further
    // in than the padding.
    l.content.setLeft(std::max(l.content.left(), box.left() + in.startSigns + kClearOfSigns));
    // Large signs can leave the content with no width or a negative one; flexWidth below is then
    // held at 0.
    l.content.setRight(std::min(l.content.right(), box.right() - in.endSigns - kClearOfSigns));
    const double centreY = l.content.center().y();

    double fixedLeft = 0.0;
    if (in.timeSig) {
        const double w = SmuflTimeSignatureLook::stackWidth(in.timeSig->num, in.timeSig->den, ChartBarLayout::kTimeSigSize);
        const double h = 2.0 * SmuflTimeSignatureLook::kRowHeight * ChartBarLayout::kTimeSigSize;
        l.timeSigAt = QPointF(l.content.left(), centreY - h / 2.0 - 10.0);
        // The 14 is the gap between the time signature and the first part.
        fixedLeft = w + 14.0;
    }
    double fixedRight = 0.0;
    if (in.preExtensionChord && !in.preExtensionChord->chord.isEmpty()) {
        l.preExtension = layoutChartSymbol(in.preExtensionChord->chord, metrics, in.family);
        l.caretWidth = metrics.width(QStringLiteral("^"), chartRootStyle(kChartChordSize, in.family));
        // Room for the early chord is taken from the right in the order gap, caret, symbol. It is
        // kept at its natural width and takes no part in the squeezing below.
        fixedRight = 8.0 + l.caretWidth + l.preExtension->width;
    }

    const double flexLeft = l.content.left() + fixedLeft;
    const double flexWidth = std::max(0.0, l.content.width() - fixedLeft - fixedRight);
    if (l.preExtension)
        l.preExtensionAt = QPointF(flexLeft + flexWidth + 8.0, centreY - kChartChordSize / 2.0);
    if (l.multiRestCount) {
        l.multiRestBox = box;
        // The inner min stops the sign's least room from pushing the right edge out of a bar that
        // is narrower than that.
        if (l.preExtension)
            l.multiRestBox.setRight(std::max(l.preExtensionAt.x(),
                                             box.left() + std::min(box.width(), multiRestLeastWidth(kChartMultiRestInset, 1.5))));
    }

    // A simile bar returns without any parts, so a chord sounding on from an earlier bar is not
    // shown in it. The time signature, early chord and multi-bar rest are already set and still
    // get painted.
    if (in.bar && in.bar->repeatPrevBar) {
        l.simile = true;
        l.simileBox = QRectF(flexLeft, centreY - kChartChordSize / 2.0, flexWidth, kChartChordSize);
        return l;
    }

    const auto chordPart = [&](const ChordBar& c, double beats) {
        ChartPart part;
        part.kind = ChartPart::Kind::chord;
        part.weight = chartFlexOf(beats);
        // A chord without a symbol still gets its part, so the chords after it keep their places.
        if (!c.chord.isEmpty() && !c.hideInPrintMode)
            part.symbol = layoutChartSymbol(c.chord, metrics, in.family);
        l.parts.push_back(std::move(part));
    };
    // One gap may become several rests, each with its own weight. If the gap yields no pieces, an
    // empty part holds its room.
    const auto rests = [&](double start, double length) {
        const std::vector<NotePiece> pieces = decomposeRest(start, length, barLength, engravedBeatUnit(in.beatUnit));
        if (pieces.empty()) {
            l.parts.push_back(emptyPart(chartFlexOf(length)));
            return;
        }
        for (const NotePiece& piece : pieces) {
            ChartPart part;
            part.kind = ChartPart::Kind::rest;
            part.weight = chartFlexOf(piece.length);
            part.restGlyph = restGlyph(piece.length);
            part.dotted = isDottedRest(piece.length);
            l.parts.push_back(part);
        }
    };

    // The cursor is the beat up to which parts have been laid. In a 4-beat bar with 1 beat carried
    // over and a chord of 2 beats at beat 2, the weights come to 100 for the carried chord, 100
    // for the rests and 200 for the chord.
    double cursor = 0.0;
    if (in.continuationChord && !in.continuationChord->chord.isEmpty() && usable(in.continuationBeats)) {
        const double beats = std::clamp(in.continuationBeats, 0.0, barLength);
        chordPart(*in.continuationChord, beats);
        cursor = beats;
    }
    const std::vector<ChordBar> none;
    const std::vector<ChordBar>& chords = in.bar ? in.bar->chordBars : none;
    // A bar without chords gets one part of the least weight and no rests, so a carried-over chord
    // takes nearly all the width.
    if (chords.empty())
        l.parts.push_back(emptyPart(1));
    for (const ChordBar& c : chords) {
        // A chord whose place is no number cannot be drawn anywhere; an endless one ends with the bar.
        if (!usable(c.startBeat) || std::isnan(c.lengthBeats))
            continue;
        const double start = std::clamp(c.startBeat, 0.0, barLength);
        if (start > cursor + kGapTolerance)
            rests(cursor, start - cursor);
        const double end = std::min(start + std::max(c.lengthBeats, 0.0), barLength);
        // A chord that starts before the previous one ends gets just what is left: after a chord
        // over beats 0 to 3, one from 2 to 4 is given 1 beat. If nothing is left, chartFlexOf
        // still gives it a weight of 1.
        const double begin = std::max(start, cursor);
        chordPart(c, end - begin);
        cursor = end;
    }
    if (!chords.empty() && barLength - cursor > kGapTolerance)
        rests(cursor, barLength - cursor);

    double total = 0.0;
    for (const ChartPart& part : l.parts)
        total += part.weight;
    double x = flexLeft;
    for (ChartPart& part : l.parts) {
        // Each part gets its share of the total weight: 100 out of 400 in a width of 300 is 75.
        const double w = total > 0.0 ? flexWidth * part.weight / total : 0.0;
        part.rect = QRectF(x, l.content.top(), w, l.content.height());
        x += w;
    }

    // Each symbol stands on its part's left edge and may run on over the rests after it, up to a gap
    // before the next symbol or the end of the bar's row (the row keeps its padding to the barline).
    std::vector<ChartPart*> named;
    // Entries match the named parts index by index, and the fits are read back in that order. The
    // named pointers point into the parts vector, so no part may be added from here on.
    std::vector<lyric_cells::RowText> texts;
    for (ChartPart& part : l.parts)
        if (part.kind == ChartPart::Kind::chord && part.symbol) {
            named.push_back(&part);
            texts.push_back({part.rect.left() - lyric_cells::kInset, std::max(0.0, part.symbol->inkRight),
                             part.symbol->inkLeft});
        }
    // The count of an end repeat stands at the top, where the tall symbols reach: they end before it.
    double namesEnd = flexLeft + flexWidth;
    // The limit moves left just where the count begins before the end of the row.
    if (in.repeatCount)
        namesEnd = std::min(namesEnd, in.repeatCount->left() - kClearOfSigns);
    const std::vector<lyric_cells::RowFit> fits = lyric_cells::fitRow(
        texts, namesEnd + lyric_cells::kInset, kLeastPrintedNameSqueeze, kLeastPrintedNameScale);
    for (size_t i = 0; i < named.size(); ++i) {
        named[i]->squeeze = fits[i].squeeze;
        named[i]->scale = fits[i].scale;
    }
    return l;
}

// A symbol to be narrowed is drawn by a second call under a scaled painter. That call leaves
// squeeze and scale at 1, so it goes straight to the drawing.
void paintChartSymbol(QPainter& p, const ChartSymbolLayout& symbol, const QPointF& topLeft, const QColor& color,
                      double squeeze, double scale)
{
    if (symbol.runs.empty())
        return;
    // All runs stand on the root's baseline.
    const auto lineOf = [](const TextStyle& style) {
        QFont font = style.family.isEmpty() ? QGuiApplication::font() : QFont(style.family);
        font.setItalic(style.italic);
        return ScaledTextLine{ScaledTextLine::textFace(font, style.weight), style.size, style.lineHeight};
    };
    const ScaledTextLine root = lineOf(symbol.runs.front().style);
    if (squeeze < 1.0 || scale < 1.0) {
        // Set narrower about its left edge, smaller about its baseline.
        p.save();
        // The origin moves to the left end of the baseline, the point that scaling leaves in
        // place. A squeeze of 0.8 with a scale of 0.9 then gives 0.72 of the width and 0.9 of the
        // height.
        p.translate(topLeft + QPointF(0.0, root.baseline()));
        p.scale(squeeze * scale, scale);
        paintChartSymbol(p, symbol, QPointF(0.0, -root.baseline()), color);
        p.restore();
        return;
    }
    const double baseline = topLeft.y() + root.baseline();
    double x = topLeft.x();
    for (const ChartSymbolRun& run : symbol.runs) {
        const ScaledTextLine line = lineOf(run.style);
        // Each run has its own distance from line top to baseline, so that is subtracted before
        // the run's raise or drop is added. The offset does not move the next run.
        line.draw(p, QPointF(x + run.offset.x(), baseline - line.baseline() + run.offset.y()), run.text, color);
        x += run.width;
    }
}

void paintChartBar(QPainter& p, const ChartBarLayout& l, NoteStyle noteStyle)
{
    if (l.timeSig) {
        SmuflTimeSignatureLook time;
        time.numerator = l.timeSig->num;
        time.denominator = l.timeSig->den;
        time.size = ChartBarLayout::kTimeSigSize;
        time.color = kBlack;
        time.paint(p, l.timeSigAt);
    }
    if (l.simile)
        paintBarRepeatGlyph(p, l.simileBox, chartRootStyle(kChartChordSize, l.family), noteStyle, kBlack);
    // Without a resolved music font the rests are left out, while the chords are still drawn.
    const auto music = SmuflFont::resolve(restFont(noteStyle));
    for (const ChartPart& part : l.parts) {
        if (part.kind == ChartPart::Kind::chord && part.symbol) {
            paintChartSymbol(p, *part.symbol, QPointF(part.rect.left(), part.rect.center().y() - part.symbol->height / 2.0),
                             kBlack, part.squeeze, part.scale);
        } else if (part.kind == ChartPart::Kind::rest && music) {
            QString text(QChar(part.restGlyph));
            // The dot joins the rest's text before measuring, so both are centred as one.
            if (part.dotted)
                text.append(QChar(smufl::kAugmentationDot));
            const ScaledTextLine line{*music, ChartBarLayout::kRestSize, 1.0};
            const double w = line.width(text);
            line.draw(p, QPointF(part.rect.center().x() - w / 2.0, part.rect.center().y() - line.baseline()), text, kBlack);
        }
    }
    if (l.preExtension) {
        const ScaledTextLine caret{ScaledTextLine::textFace(QFont(l.family), 700),
                                   kChartChordSize, 1.0};
        caret.draw(p, l.preExtensionAt, QStringLiteral("^"), kBlack);
        // The symbol starts where the caret's measured width ends, the same width that the layout
        // reserved for it.
        paintChartSymbol(p, *l.preExtension, l.preExtensionAt + QPointF(l.caretWidth, 0.0), kBlack);
    }
    if (l.multiRestCount) {
        const QRectF local(QPointF(0.0, 0.0), l.multiRestBox.size());
        p.save();
        p.translate(l.multiRestBox.topLeft());
        // The inset and the 1.5 must match those given to multiRestLeastWidth in the layout, or
        // the reserved least room no longer fits the sign.
        paintMultiRestBar(p, local.size(), 1.5, kChartMultiRestInset, std::nullopt, kBlack);
        const SmuflDigitsLook digits{*l.multiRestCount, 21.068181818181817, kBlack};
        digits.paint(p, QPointF((local.width() - digits.measure().width()) / 2.0, 0.0));
        p.restore();
    }
}

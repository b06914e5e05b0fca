/*
 * Lays out one bar's chords and typesets their names, keeping nothing between calls.
 * chordRowSegments cuts the bar into an ordered list of continuation, chord and gap segments;
 * chordRowWidths shares the row among them, and chordBlockInputs reads a chord's neighbours from
 * the same list, so both depend on its order. For the names, chordGlyphRuns cuts a display text
 * into sized and shifted pieces, chordGlyphTextInk joins their ink into one box, and
 * printedChordNamesLeast turns such boxes into the least width of a printed bar.
 */
#include "sheet/layout/chord_row.h"
#include "sheet/engrave/sheet_common.h"

#include "model/chord_syntax.h"

#include <QLocale>
#include <QPointF>
#include <QRectF>

#include <algorithm>
#include <optional>
#include <utility>
#include <cmath>

namespace {

constexpr double kGapVanishes = 0.01;

// Keeps a NaN or infinite beat out of the running sums, where it would spoil the segments that
// follow.
double finiteOr(double v, double fallback)
{
    return std::isfinite(v) ? v : fallback;
}

// The fewest digits that still read back as the same number, so gaps that differ even slightly get
// different keys.
QString shortest(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

double segmentLength(const BarSegment& segment)
{
    if (const auto* c = std::get_if<ChordSegment>(&segment))
        return c->length;
    if (const auto* g = std::get_if<GapSegment>(&segment))
        return g->length;
    return std::get<ChordContinuationSegment>(segment).coveredBeats;
}

std::vector<BarSegment> chordRowSegments(const std::vector<ChordBar>& chords,
                                         const std::optional<ChordContinuation>& incoming, double barBeats,
                                         double trailingPreExtensionBeats)
{
    std::vector<BarSegment> out;
    double end = 0.0;
    if (incoming) {
        out.push_back(ChordContinuationSegment{incoming->chord, incoming->fitsGap, incoming->sourceBar,
                                               incoming->sourceChord, incoming->selected, incoming->beats});
        end = incoming->beats;
    }
    const double trailing = std::max(0.0, finiteOr(trailingPreExtensionBeats, 0.0));
    // Chords and slots fill the bar only up to `usable`. With 4 beats, a tail of 0.5 and one chord
    // from 1 lasting 4, the row is a slot 0 to 1, the chord cut to 2.5 beats, and the tail 3.5 to
    // 4.
    const double usable = barBeats - trailing;
    for (size_t i = 0; i < chords.size(); ++i) {
        const ChordBar& c = chords[i];
        const double s = finiteOr(c.startBeat, 0.0);
        if (s - end > kGapVanishes)
            out.push_back(GapSegment{end, s - end, true});
        // The running end comes from the latest chord alone, so the list is expected in order of
        // start.
        end = std::min(s + finiteOr(c.lengthBeats, 0.0), usable);
        out.push_back(ChordSegment{c, int(i), end - s});
    }
    if (usable - end > kGapVanishes)
        out.push_back(GapSegment{end, usable - end, true});
    // The tail has a finer limit than the slots: one of 0.005 beat is kept, where a slot that
    // short vanishes.
    if (trailing > 0.001)
        out.push_back(GapSegment{usable, trailing, false});
    return out;
}

double chordGridStep(double subdivisionsPerBeat)
{
    // Without a usable subdivision the coarsest step is taken. Otherwise 3 per beat gives 0.333,
    // while 8 would give 0.125 and is held at 0.25.
    if (!std::isfinite(subdivisionsPerBeat) || subdivisionsPerBeat <= 0.0)
        return 2.0;
    return std::clamp(1.0 / subdivisionsPerBeat, 0.25, 2.0);
}

bool hasOutgoingContinuation(const std::vector<ChordBar>& chords, double barBeats)
{
    if (chords.empty())
        return false;
    const ChordBar& last = chords.back();
    // The tolerance keeps a chord that ends on the bar line, but for rounding, from counting as
    // one that sounds on.
    return last.startBeat + last.lengthBeats > barBeats + kEps;
}

ChordRowWidths chordRowWidths(const std::vector<BarSegment>& segments, const BeatSpacing& spacing, double barBeats,
                              double width)
{
    ChordRowWidths out;
    const size_t n = segments.size();
    const double spacers = kChordSegmentSpacer * double(n > 0 ? n - 1 : 0);
    // At least 1 px, so a row narrower than its spacers still has a positive scale; the segments
    // themselves then get no width from `free` below.
    const double usable = std::max(1.0, width - spacers);
    out.pixelsPerBeat = barBeats > 0.0 ? usable / barBeats : 0.0;
    const auto x = [&](double b) { return spacing.effBeat(b) * out.pixelsPerBeat; };
    double a = 0.0;
    long long total = 0;
    for (const BarSegment& s : segments) {
        const double l = segmentLength(s);
        // The weight is the segment's width in hundredths of a pixel, taken between its two ends
        // after spacing. The beat `a` is summed from the segment lengths, not read from the
        // chords' starts, so the segments adjoin even where a gap vanished.
        const double w = std::round(100.0 * (x(a + l) - x(a)));
        // The clamp comes before the cast, as a value outside int's range must not be converted.
        // The lower bound of 1 leaves even a segment of no length a small share, and the sum is
        // kept in a wider type.
        const int weight = std::isfinite(w) ? int(std::clamp(w, 1.0, 1e9)) : 1;
        out.weights.push_back(weight);
        total += weight;
        a += l;
    }
    // Flexible children share what the spacers leave, in proportion to their weights.
    const double free = std::max(0.0, width - spacers);
    // With 204 px, segments of 1, 2 and 1 beats and effBeat leaving beats as they are, the spacers
    // take 4 and the weights are 5000, 10000 and 5000. The widths become 50, 100 and 50 and the
    // left edges 0, 52 and 154, so the last segment ends at 204.
    double left = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double w = total > 0 ? free * double(out.weights[i]) / double(total) : 0.0;
        out.left.push_back(left);
        out.width.push_back(w);
        left += w + kChordSegmentSpacer;
    }
    return out;
}

ChordBlockInputs chordBlockInputs(const std::vector<BarSegment>& segments, size_t index, double barBeats,
                                  bool outgoingContinuation)
{
    ChordBlockInputs in;
    // `index` must point at a chord segment; std::get throws on the other kinds.
    const auto& seg = std::get<ChordSegment>(segments[index]);
    in.prevEndBeat = 0.0;
    // A gap next to the chord is free room, so the limit is its far side: between slots 0 to 1 and
    // 3 to 4, a chord gets the limits 0 and 4. A continuation directly before it matches neither
    // case and leaves the limit at 0.
    if (index > 0) {
        if (const auto* g = std::get_if<GapSegment>(&segments[index - 1]))
            in.prevEndBeat = g->start;
        else if (const auto* c = std::get_if<ChordSegment>(&segments[index - 1]))
            in.prevEndBeat = c->chord.startBeat + c->chord.lengthBeats;
    }
    in.nextStartBeat = barBeats;
    if (index + 1 < segments.size()) {
        if (const auto* g = std::get_if<GapSegment>(&segments[index + 1]))
            in.nextStartBeat = g->start + g->length;
        else if (const auto* c = std::get_if<ChordSegment>(&segments[index + 1]))
            in.nextStartBeat = c->chord.startBeat;
    }
    in.resizeLimitBeats = 64.0 * barBeats;
    bool onlyGapsAfter = true;
    // Slots and the tail may follow, but another chord may not: the outgoing continuation belongs
    // to the bar's last chord, so an earlier one must not be drawn open.
    for (size_t j = index + 1; j < segments.size(); ++j)
        onlyGapsAfter = onlyGapsAfter && std::holds_alternative<GapSegment>(segments[j]);
    in.openRight = outgoingContinuation && onlyGapsAfter;
    in.openLeft = seg.chord.preExtension > 0.0 && std::abs(seg.chord.startBeat) <= kEps;
    in.startsEmpty = seg.chord.chord.isEmpty();
    return in;
}

// A chord is known by its index, so its key outlives a change of its name, start or length, but
// shifts when a chord is inserted before it. A gap is known by its place and size and gets a new
// key when either changes.
QString segmentKey(const BarSegment& segment)
{
    if (const auto* c = std::get_if<ChordSegment>(&segment))
        return QStringLiteral("chord-") + QString::number(c->chordIndex);
    if (const auto* g = std::get_if<GapSegment>(&segment))
        return QStringLiteral("gap-") + shortest(g->start) + QLatin1Char('-') + shortest(g->length);
    const auto& k = std::get<ChordContinuationSegment>(segment);
    return QStringLiteral("chord-cont-") + QString::number(k.sourceBar) + QLatin1Char('-') +
           QString::number(k.sourceChord);
}

namespace chord_zone {
double chordBoxHeight(bool print) { return print ? 18.0 : 35.0; }
double textZoneHeight(bool print) { return print ? 14.0 : 0.0; }
bool insideChordBox(bool print) { return !print; }
double nameZoneHeight(bool print) { return print ? textZoneHeight(true) : chordBoxHeight(false); }
double rowHeight(bool print) { return textZoneHeight(print) + chordBoxHeight(print); }
QColor nameColor(bool print) { return QColor::fromRgba(print ? 0xFF1A1A1A : 0xFF3D3D3D); }
}  // namespace chord_zone

QString printChordFamily(PrintModeVariant variant)
{
    return variant == PrintModeVariant::formal ? QStringLiteral("Norfolk PlainChords Std")
                                               : QStringLiteral("PetalumaScript");
}

TextStyle printModeChordTextStyle(PrintModeVariant variant, double smallSize, double largeSize)
{
    if (variant == PrintModeVariant::off)
        return TextStyle{QString(), smallSize, 500, false, 1.0};
    return TextStyle{printChordFamily(variant), largeSize, 400, false, 1.0};
}

TextStyle chordNameStyle(PrintModeVariant variant, const ChordBar& chord)
{
    return chord.isNoChord() ? printModeChordTextStyle(variant, 15.0, 28.6)
                             : printModeChordTextStyle(variant, 18.0, 33.8);
}

int chordSlashCount(double beats)
{
    if (!std::isfinite(beats))
        return 1;
    // The cap is applied before the cast so that a huge length still fits an int. 2.5 beats show 3
    // marks; 0.4 or a negative length shows 1.
    return int(std::max(1.0, std::round(std::min(beats, 4096.0))));
}

ChartChordParts splitChartChord(const QString& s)
{
    if (s.isEmpty())
        return {};
    // Text that does not begin with a capital from A to H, such as "N.C." or "^Bb7", goes whole
    // into the root, so no part of it is raised or lowered.
    const QChar first = s.front();
    // H is the display form of B natural under German note names.
    if (first < QLatin1Char('A') || first > QLatin1Char('H'))
        return {QString(), s, QString()};
    const QString root(first);
    const QString rest = s.mid(1);
    if (rest.isEmpty())
        return {QString(), root, QString()};
    // The typed and the real sign give the same accidental: "Bb7" becomes ♭, B and 7. Root and
    // accidental are one character each in the text, which chordGlyphRuns counts on when it skips
    // them.
    if (rest.front() == QLatin1Char('#') || rest.front() == QChar(0x266F))
        return {QString(QChar(0x266F)), root, rest.mid(1)};
    if (rest.front() == QLatin1Char('b') || rest.front() == QChar(0x266D))
        return {QString(QChar(0x266D)), root, rest.mid(1)};
    return {QString(), root, rest};
}

namespace {

const QChar kDim(0x00B0);      // °
const QChar kHalfDim(0x00F8);  // ø

void appendPlain(std::vector<ChordGlyphRun>& runs, QChar c, double z)
{
    // Only an unshifted run of the same size takes more letters. The size alone would not do: a
    // printed half-diminished sign has the full size, and just its shift keeps the next letter
    // from joining it.
    if (!runs.empty() && runs.back().size == z && runs.back().dx == 0.0 && runs.back().dy == 0.0 &&
        runs.back().lead == 0.0) {
        runs.back().text += c;
        return;
    }
    runs.push_back(ChordGlyphRun{QString(c), z, 0.0, 0.0});
}

// In print a root's accidental rides small and high after it.
ChordGlyphRun raisedAccidentalRun(const QString& accidental, double z)
{
    return ChordGlyphRun{accidental, 0.6 * z, 1.0, -0.34 * z};
}

}  // namespace

std::vector<ChordGlyphRun> chordGlyphRuns(const QString& text, double size, bool printMode)
{
    const double z = size > 0.0 ? size : 13.0;
    std::vector<ChordGlyphRun> runs;
    if (text.isEmpty())
        return runs;
    if (!text.contains(kDim) && !text.contains(kHalfDim)) {
        const ChartChordParts parts = splitChartChord(text);
        // "Bb7" printed at 33.8 gives B at 33.8, ♭ at 20.28 raised by 11.49, and 7 at 20.28
        // lowered by 4.73. A bare root, or any such text on screen, stays one run.
        if (printMode && (!parts.accidental.isEmpty() || !parts.suffix.isEmpty())) {
            runs.push_back(ChordGlyphRun{parts.root, z, 0.0, 0.0});
            if (!parts.accidental.isEmpty())
                runs.push_back(raisedAccidentalRun(parts.accidental, z));
            if (!parts.suffix.isEmpty())
                runs.push_back(ChordGlyphRun{parts.suffix, 0.6 * z, 2.0, 0.14 * z});
            return runs;
        }
        runs.push_back(ChordGlyphRun{text, z, 0.0, 0.0});
        return runs;
    }
    qsizetype from = 0;
    if (printMode) {
        // Before a diminished sign too, as in every other printed chord symbol.
        const ChartChordParts parts = splitChartChord(text);
        if (!parts.accidental.isEmpty()) {
            runs.push_back(ChordGlyphRun{parts.root, z, 0.0, 0.0});
            runs.push_back(raisedAccidentalRun(parts.accidental, z));
            // The root and its accidental already have their runs, so the loop starts behind these
            // two characters.
            from = 2;
        }
    }
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != kDim && c != kHalfDim) {
            appendPlain(runs, c, z);
            continue;
        }
        const bool dim = c == kDim;
        const double scale = printMode ? (dim ? 1.35 : 1.0) : 1.05;
        // `up` is a raise in parts of the font size; it is negated below because dy grows
        // downwards.
        const double up = printMode ? (dim ? 0.16 : 0.46) : (dim ? 0.08 : 0.34);
        // The half-diminished sign's slash reaches down to the left, as low as a raised accidental
        // right before it: it keeps clear of it.
        const double lead = !dim && i == from && from > 0 ? kHalfDimAfterAccidental * z : 0.0;
        runs.push_back(ChordGlyphRun{QString(c), scale * z, dim ? 0.0 : 2.0, -up * z, lead});
        QString digits;
        // Digits right after the sign belong to it and become one small raised run; `i` moves past
        // them here so that the loop does not add them again as plain text. isDigit also accepts
        // digits of other scripts, which the check against 128 leaves out.
        while (i + 1 < text.size() && text[i + 1].isDigit() && text[i + 1].unicode() < 128) {
            digits += text[i + 1];
            ++i;
        }
        if (!digits.isEmpty())
            runs.push_back(ChordGlyphRun{digits, 0.74 * z, 0.0, -0.26 * z});
    }
    return runs;
}

namespace {

// The symbol's ink: x from where it begins, y from its line box's top.
QRectF chordGlyphTextInk(const TextMetrics& metrics, const QString& text, const TextStyle& style, bool printMode)
{
    TextStyle main = style;
    // The same fallback as in chordGlyphRuns; the two must agree, or the runs would be set against
    // the baseline of another size.
    main.size = style.size > 0.0 ? style.size : 13.0;
    const double baseY = metrics.baseline(main);
    std::optional<QRectF> span;
    double pen = 0.0;
    for (const ChordGlyphRun& r : chordGlyphRuns(text, style.size, printMode)) {
        TextStyle run = style;
        run.size = r.size;
        pen += r.lead;
        // Each run's ink is measured from its own line box, so it is moved by the difference of
        // the baselines. With baselines 20 for the symbol and 12 for the run, ink at 3 comes to
        // 11, and a dy of −6 takes it to 5.
        const QRectF ink = metrics.ink(r.text, run).translated(pen + r.dx, baseY - metrics.baseline(run) + r.dy);
        // Every run counts, an empty one too (by its place), so the sides are taken one by one.
        span = span ? QRectF(QPointF(std::min(span->left(), ink.left()), std::min(span->top(), ink.top())),
                             QPointF(std::max(span->right(), ink.right()), std::max(span->bottom(), ink.bottom())))
                    : ink;
        pen += metrics.width(r.text, run);
    }
    // An empty text has no runs, so its four edges are all 0.
    return span.value_or(QRectF());
}

}  // namespace

double chordGlyphTextInkTop(const TextMetrics& metrics, const QString& text, const TextStyle& style, bool printMode)
{
    return chordGlyphTextInk(metrics, text, style, printMode).top();
}

double chordGlyphTextInkBottom(const TextMetrics& metrics, const QString& text, const TextStyle& style,
                               bool printMode)
{
    return chordGlyphTextInk(metrics, text, style, printMode).bottom();
}

double chordGlyphTextInkLeft(const TextMetrics& metrics, const QString& text, const TextStyle& style, bool printMode)
{
    return chordGlyphTextInk(metrics, text, style, printMode).left();
}

double chordGlyphTextInkRight(const TextMetrics& metrics, const QString& text, const TextStyle& style, bool printMode)
{
    return chordGlyphTextInk(metrics, text, style, printMode).right();
}

double printedChordNamesLeast(const TextMetrics& metrics, const std::vector<ChordBar>& chords, double beats,
                              PrintModeVariant variant, const ChordBar* early)
{
    // Each name stands 4 into its place and ends a least gap before the next name's place, 4 into it.
    constexpr double kAround = 4.0 + 3.0 + 4.0;
    constexpr double kLeastSqueeze = 0.5;
    const ChordBar* before = nullptr;
    double least = 0.0;
    // Each pair of neighbouring printed names asks for a width between their two starts, scaled up
    // to the whole bar, and the largest demand wins. A name with 40 px of ink at beat 0, the next
    // at 2 of 4 beats, asks for (20 + 11) · 4 / 2 = 62.
    for (const ChordBar& chord : chords) {
        if (chord.hideInPrintMode || chord.chord.isEmpty())
            continue;
        // Hidden and empty chords never become `before`, so a name may use their room. Starts that
        // coincide are left out, as the distance between them divides below.
        if (before && chord.startBeat > before->startBeat + 1e-9 && beats > 0.0) {
            const QString shown = ChordSyntax::toDisplay(before->chord, true);
            const double ink = chordGlyphTextInkRight(metrics, shown, chordNameStyle(variant, *before), true);
            least = std::max(least, (ink * kLeastSqueeze + kAround) * beats / (chord.startBeat - before->startBeat));
        }
        before = &chord;
    }
    // The early chord's name reaches left from the bar's end (the tail's style); the last name, set
    // at half its width, ends a least gap before it.
    if (early && !early->hideInPrintMode && !early->chord.isEmpty() && before && beats > 0.0 &&
        before->startBeat < beats - 1e-9) {
        // `before` is now the last printed name. The early name counts at its full width: with 30
        // px for it and a last name of 40 px at beat 2 of 4, the bar needs (20 + 11 + 30) · 4 / 2
        // = 122.
        const QString tail = QStringLiteral("^") + ChordSyntax::toDisplay(early->chord, true);
        const double tailInk = chordGlyphTextInkRight(metrics, tail, printModeChordTextStyle(variant, 18.0, 33.8), true);
        const QString shown = ChordSyntax::toDisplay(before->chord, true);
        const double ink = chordGlyphTextInkRight(metrics, shown, chordNameStyle(variant, *before), true);
        least = std::max(least, (ink * kLeastSqueeze + kAround + tailInk) * beats / (beats - before->startBeat));
    }
    return least;
}

/*
 * Turns a bar's chords into placed segments, fits their names into the room they have, and paints
 * the row with its hover, selection and glow marks. layoutChordRowView comes first; then
 * fitPrintedChordNames or fitScreenChordNames writes the squeeze, scale or cut name into the
 * segments, and paintChordRow reads them from there. The print fit also reads the row's variant
 * and printedTailNameLeft, which the layout does not set, so they have to be in place before it
 * runs. Block outlines come from chordBlockPath, so fills, borders and tints follow the same
 * corners. The hover, edit and glow painters set no render hints and draw with those of the
 * painter they are given.
 */
#include "sheet/paint/chord_row_view.h"
#include "sheet/engrave/sheet_common.h"

#include "model/chord_syntax.h"
#include "sheet/paint/chord_box_sprites.h"
#include "sheet/layout/lyric_cells.h"
#include "sheet/paint/chord_glyph_text.h"
#include "sheet/paint/repeat_glyph.h"
#include "theme/qv_colors.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

const QColor kSlotBorder = QColor::fromRgba(0xFFCCCCCC);
const QColor kEditBorder = QColor::fromRgba(0xFF5680C0);
const QColor kEditFill = QColor::fromRgba(0xFFEEF2FF);

// Fills the box of a chord going on from the bar before; a chord's own box goes through
// paintChordBox. The clip is intersected, so a clip set by the caller still holds, and the restore
// takes it off again before the borders are drawn.
void fillChordBox(QPainter& p, const QPainterPath& path, const QRectF& r, const ChordRowPaintState& state)
{
    if (const auto g = QvColors::sheetChordGradient(
            state.chordColorPreset, {.withGradient = state.chordColorWithGradient, .printing = false})) {
        QLinearGradient grad = *g;
        p.save();
        p.setClipPath(path, Qt::IntersectClip);
        p.fillRect(r, grad);
        p.restore();
    } else {
        p.fillPath(path, QvColors::sheetChord());
    }
}

// The chord row's text at a chord name's full size: a chord going on from the bar before and the bar repeat
// sign take it whatever the chord is (a "no chord" name alone is smaller).
TextStyle fullSizeNameStyle(PrintModeVariant variant)
{
    return printModeChordTextStyle(variant, 18.0, 33.8);
}

// In print a name stands in the zone above the chord's beam; on screen it fills the box.
QRectF nameZone(const QRectF& segment, bool print)
{
    return print ? QRectF(segment.left(), segment.top(), segment.width(), chord_zone::nameZoneHeight(true)) : segment;
}

// In print the name's line box stands on the bottom of its zone; on screen it is centred in it.
double nameLineTop(const QRectF& zone, const TextStyle& style, bool print)
{
    return print ? zone.bottom() - style.lineBoxHeight() : zone.center().y() - style.lineBoxHeight() / 2.0;
}

// A printed name stands this far into its segment.
constexpr double kPrintedNameInset = lyric_cells::kInset;
// On screen a name stands this far into its block and ends at least this far before its right edge.
constexpr double kScreenNameInset = 6.0;
constexpr double kScreenNameRightRoom = 4.0;

// How narrow (and how small as a whole) a printed name is set.
struct NameFit {
    // The squeeze narrows the name only, while the scale shrinks both its width and its height. A
    // squeeze of 0.8 with a scale of 0.9 gives 0.72 of the width and 0.9 of the height.
    double squeeze = 1.0;
    double scale = 1.0;
};

void paintName(QPainter& p, const QRectF& zone, const QString& text, const TextStyle& style, bool print,
               const QColor& color, bool clip, NameFit fit)
{
    if (text.isEmpty())
        return;
    p.save();
    if (clip)
        p.setClipRect(zone, Qt::IntersectClip);
    const QPointF at(zone.left() + (print ? kPrintedNameInset : kScreenNameInset), nameLineTop(zone, style, print));
    if (fit.squeeze < 1.0 || fit.scale < 1.0) {
        // Set narrower, or smaller about its baseline, to keep clear of the next name, or inside its block.
        const double baseline = chordGlyphTextBaseline(style);
        // With the origin on the baseline, scaling leaves the baseline where it was. For a
        // baseline 14 below the line's top and a scale of 0.5, the top comes down to 7 above the
        // baseline, and the name still stands level with its unscaled neighbours.
        p.translate(at + QPointF(0.0, baseline));
        p.scale(fit.squeeze * fit.scale, fit.scale);
        paintChordGlyphText(p, QPointF(0.0, -baseline), text, style, print, color);
    } else {
        paintChordGlyphText(p, at, text, style, print, color);
    }
    p.restore();
}

NameFit nameFitOf(const ChordRowSegmentView& v, bool print)
{
    // On screen a name is only set narrower, to fit its block; what still does not fit is cut.
    return NameFit{v.nameSqueeze, print ? v.nameScale : 1.0};
}

// The name a segment prints and the style it is set in; none for a gap, an empty chord and a chord
// hidden in print. A chord going on from the bar before shows its text as stored, at full size.
struct PrintedName {
    QString text;
    TextStyle style;
};
// The ink bottom, the names' start and the print fit all ask here, so they agree on which segments
// count as named. paintChordRow picks its texts and styles itself, from the variant in its paint
// state: a change to either choice has to be made in both places, or names are fitted for a text
// or size other than the painted one.
std::optional<PrintedName> printedNameOf(const BarSegment& segment, PrintModeVariant variant)
{
    // A row laid out for print before its look is known prints in the handwritten one.
    if (variant == PrintModeVariant::off)
        variant = PrintModeVariant::handwritten;
    std::optional<PrintedName> name;
    if (const auto* k = std::get_if<ChordContinuationSegment>(&segment)) {
        if (!k->chord.hideInPrintMode)
            name = PrintedName{k->chord.chord, fullSizeNameStyle(variant)};
    } else if (const auto* c = std::get_if<ChordSegment>(&segment)) {
        if (!c->chord.hideInPrintMode)
            name = PrintedName{ChordSyntax::toDisplay(c->chord.chord, true), chordNameStyle(variant, c->chord)};
    }
    // An empty text counts as no name, so callers need to test only the optional.
    if (name && name->text.isEmpty())
        name.reset();
    return name;
}

// The name a segment shows on screen and its style; none for a gap and an empty chord. A chord going
// on from the bar before shows its text as stored, at full size.
std::optional<PrintedName> screenNameOf(const BarSegment& segment)
{
    std::optional<PrintedName> name;
    if (const auto* k = std::get_if<ChordContinuationSegment>(&segment))
        name = PrintedName{k->chord.chord, fullSizeNameStyle(PrintModeVariant::off)};
    else if (const auto* c = std::get_if<ChordSegment>(&segment))
        name = PrintedName{ChordSyntax::toDisplay(c->chord.chord, true), chordNameStyle(PrintModeVariant::off, c->chord)};
    if (name && name->text.isEmpty())
        name.reset();
    return name;
}

}  // namespace

// Traces the outline clockwise from the top left. A closed side has both its corners rounded, each
// by a quadratic curve with the square corner as its control point; an open side runs straight and
// square, so that it can meet the block across the barline.
QPainterPath chordBlockPath(const QRectF& r, OpenSides open, double radius)
{
    // The radius is held to half the width, so the curves of the two sides cannot cross: a block 8
    // wide asked for a radius of 6 gets 4. The height puts no limit on it.
    const double held = std::min(radius, r.width() / 2.0);
    QPainterPath path;
    const double rl = open.left ? 0.0 : held;
    const double rr = open.right ? 0.0 : held;
    path.moveTo(r.left() + rl, r.top());
    path.lineTo(r.right() - rr, r.top());
    if (rr > 0.0)
        path.quadTo(r.topRight(), QPointF(r.right(), r.top() + rr));
    path.lineTo(r.right(), r.bottom() - rr);
    if (rr > 0.0)
        path.quadTo(r.bottomRight(), QPointF(r.right() - rr, r.bottom()));
    path.lineTo(r.left() + rl, r.bottom());
    if (rl > 0.0)
        path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - rl));
    path.lineTo(r.left(), r.top() + rl);
    if (rl > 0.0)
        path.quadTo(r.topLeft(), QPointF(r.left() + rl, r.top()));
    path.closeSubpath();
    return path;
}

// QRectF counts its edges as inside, so a point on the edge two segments share goes to the one
// earlier in the list. The pointer leads into `segments` and holds only until that vector changes;
// it is null where no segment is hit.
const ChordRowSegmentView* ChordRowView::segmentAt(QPointF point) const
{
    for (const ChordRowSegmentView& s : segments)
        if (s.rect.contains(point))
            return &s;
    return nullptr;
}

// The index is the chord's own chordIndex, not a place in `segments`, since gaps and chords held
// on from the bar before stand in the same list.
const ChordRowSegmentView* ChordRowView::chordView(int index) const
{
    for (const ChordRowSegmentView& s : segments)
        if (const auto* c = std::get_if<ChordSegment>(&s.segment); c && c->chordIndex == index)
            return &s;
    return nullptr;
}

// Each stored sheet position has to move here, including the two optional x values, or the names'
// bounds part from the segments they were measured for. Sizes, pixelsPerBeat and the name fits do
// not depend on place and stay.
void ChordRowView::translate(QPointF by)
{
    rect.translate(by);
    if (printedNamesRight)
        *printedNamesRight += by.x();
    if (printedTailNameLeft)
        *printedTailNameLeft += by.x();
    for (ChordRowSegmentView& s : segments)
        s.rect.translate(by);
}

// Places the row within the bar, then its segments within the row. The names keep their natural
// size until one of the fit functions has run.
ChordRowView layoutChordRowView(const BarKey& key, const BarGeometry& g, const BeatSpacing& spacing,
                                double subdivisionsPerBeat, bool print, bool globalSlashes, ChordRowClear clear)
{
    ChordRowView row;
    const BarKey::Felder& f = key.felder;
    const Bar& bar = *f.bar;
    // A bar length that is zero, negative or not finite is taken as four beats, so the widths
    // below always get a positive, finite length.
    row.barBeats = f.barLength > 0.0 && std::isfinite(f.barLength) ? f.barLength : 4.0;
    // A chord block that runs across a barline runs straight on: no padding on the side where a
    // chord comes in from the bar before (held on, or sounding early) or goes on into the next.
    const bool chordComesIn =
        key.incomingContinuation ||
        (!f.isFirstInLine && !bar.chordBars.empty() && std::isfinite(bar.chordBars.front().preExtension) &&
         bar.chordBars.front().preExtension > 0.0 && std::abs(bar.chordBars.front().startBeat) <= kEps);
    // A bar that repeats the one before shows a sign in place of its own chords, so none of them
    // runs on across its right barline.
    const bool chordGoesOn = !bar.repeatPrevBar && hasOutgoingContinuation(bar.chordBars, row.barBeats);
    row.rect = g.chordRow.adjusted(chordComesIn ? 0.0 : 4.0, 1.0, chordGoesOn ? 0.0 : -4.0, -1.0);
    row.rect.setLeft(std::max(row.rect.left(), g.chordRow.left() + clear.start));
    // The clear room and the padding do not add up; the larger one counts. For a chord row from 0
    // to 100 with 10 to keep clear at the start and 8 at the end, the row runs from 10 to 92.
    // Where the two leave nothing between them, the right edge stops at the left one and the width
    // is zero, never negative.
    row.rect.setRight(std::max(row.rect.left(), std::min(row.rect.right(), g.chordRow.right() - clear.end)));
    row.barIndex = f.barIndex;
    row.gridStep = chordGridStep(subdivisionsPerBeat);
    row.print = print;
    row.cutMode = f.cutMode;
    row.slashesHier = bar.effectiveSlashes(globalSlashes);
    row.slashesModeB = g.modeB && row.slashesHier;
    // The repeat sign stands alone: the row goes back without segments and without pixelsPerBeat,
    // which is why the name functions test repeatSign first.
    if (bar.repeatPrevBar) {
        row.repeatSign = true;
        return row;
    }
    const auto segments =
        chordRowSegments(bar.chordBars, key.incomingContinuation, row.barBeats, f.trailingPreExtensionBeats);
    const ChordRowWidths widths = chordRowWidths(segments, spacing, row.barBeats, row.rect.width());
    row.pixelsPerBeat = widths.pixelsPerBeat;
    const bool outgoing = chordGoesOn;
    for (size_t i = 0; i < segments.size(); ++i) {
        ChordRowSegmentView v;
        // The segment is copied, not moved: chordBlockInputs gets the whole list for each chord,
        // so earlier entries have to stay intact.
        v.segment = segments[i];
        v.rect = QRectF(row.rect.left() + widths.left[i], row.rect.top(), widths.width[i], row.rect.height());
        v.key = segmentKey(segments[i]);
        // paintChordRow dereferences `block` for each chord segment without a test, so it must be
        // filled for every one of them. Gaps and continuations go without.
        if (std::holds_alternative<ChordSegment>(segments[i]))
            v.block = chordBlockInputs(segments, i, row.barBeats, outgoing);
        row.segments.push_back(std::move(v));
    }
    return row;
}

// Gives the lowest y that the ink of the row's printed names reaches, or none where no name is
// printed. The names are taken at full size, without the nameScale that a fit may have set.
std::optional<double> printedChordNamesInkBottom(const ChordRowView& row, const TextMetrics& metrics)
{
    if (!row.print || row.repeatSign)
        return std::nullopt;
    std::optional<double> bottom;
    for (const ChordRowSegmentView& v : row.segments)
        if (const std::optional<PrintedName> name = printedNameOf(v.segment, row.variant)) {
            const double ink = nameLineTop(nameZone(v.rect, true), name->style, true) +
                               chordGlyphTextInkBottom(metrics, name->text, name->style, true);
            // value_or(ink) lets the first name set the bound, so no starting value can win over a
            // real one.
            bottom = std::max(bottom.value_or(ink), ink);
        }
    return bottom;
}

// Gives the left edge of the first segment with a printed name, not of the name itself. The tail's
// position is that of its name, so the inset is taken off to make the two comparable.
std::optional<double> printedNamesStart(const ChordRowView& row)
{
    if (!row.print)
        return std::nullopt;
    if (row.repeatSign)
        return row.rect.left();
    for (const ChordRowSegmentView& v : row.segments)
        if (printedNameOf(v.segment, row.variant))
            return v.rect.left();
    // The tail's name stands at the row's end, after every name of the bar's own.
    if (row.printedTailNameLeft)
        return *row.printedTailNameLeft - kPrintedNameInset;
    return std::nullopt;
}

void fitPrintedChordNames(ChordRowView& row, double namesEnd, const TextMetrics& metrics)
{
    // Cleared before the early return, so a screen row or a repeat sign keeps no bound from an
    // earlier fit. The squeeze and scale below are reset in the same way, which lets the fit be
    // run again with another namesEnd.
    row.printedNamesRight.reset();
    if (!row.print || row.repeatSign)
        return;
    // `named`, `texts` and the fits run in step, one entry for each printed name, as segments
    // without a name are left out. The pointers stay good because `segments` does not grow or
    // shrink in here.
    std::vector<ChordRowSegmentView*> named;
    std::vector<lyric_cells::RowText> texts;
    for (ChordRowSegmentView& v : row.segments) {
        v.nameSqueeze = 1.0;
        v.nameScale = 1.0;
        if (const std::optional<PrintedName> name = printedNameOf(v.segment, row.variant)) {
            named.push_back(&v);
            texts.push_back(lyric_cells::RowText{
                v.rect.left(), std::max(0.0, chordGlyphTextInkRight(metrics, name->text, name->style, true)),
                chordGlyphTextInkLeft(metrics, name->text, name->style, true)});
        }
    }
    // The name in the tail at the bar's end comes before any later bar's.
    const std::vector<lyric_cells::RowFit> fits = lyric_cells::fitRow(
        texts, row.printedTailNameLeft ? std::min(namesEnd, *row.printedTailNameLeft - kPrintedNameInset) : namesEnd,
        kLeastPrintedNameSqueeze, kLeastPrintedNameScale);
    for (size_t i = 0; i < named.size(); ++i) {
        named[i]->nameSqueeze = fits[i].squeeze;
        named[i]->nameScale = fits[i].scale;
        const double right = fits[i].x + fits[i].width;
        // The farthest right edge of all fitted names is kept, not just that of the last one.
        row.printedNamesRight = std::max(row.printedNamesRight.value_or(right), right);
    }
}

// Tries the longest beginning first and stops at the first that fits with the ellipsis. The whole
// text is not tried, so callers must already know that it is too wide. For "Cmaj7" it measures
// "Cmaj…", "Cma…" and "Cm…", and then takes "C…" unmeasured: one character is kept however narrow
// the room, and the result can be wider than `width`.
QString cutWithEllipsis(const QString& text, double width, const std::function<double(const QString&)>& widthOf)
{
    const QString ellipsis(QChar(0x2026));
    qsizetype keep = text.size() - 1;
    for (; keep > 1; --keep) {
        // A cut behind a high surrogate would leave half a character, so that length is passed
        // over.
        if (text.at(keep - 1).isHighSurrogate())
            continue;
        if (widthOf(text.left(keep) + ellipsis) <= width)
            break;
    }
    // The shortest cut must not split a pair either: where the first character takes two code
    // units, both are kept.
    if (keep == 1 && text.at(0).isHighSurrogate() && text.size() > 1)
        keep = 2;
    return text.left(std::max<qsizetype>(keep, 1)) + ellipsis;
}

// Fits each name to its own block, regardless of its neighbours: first by narrowing it, and by
// cutting it only where the least squeeze is not enough. The results of an earlier fit are reset
// first, so a block that has grown gets its whole name back.
void fitScreenChordNames(ChordRowView& row, const TextMetrics& metrics)
{
    if (row.print || row.repeatSign)
        return;
    for (ChordRowSegmentView& v : row.segments) {
        v.nameSqueeze = 1.0;
        v.cutName.reset();
        const std::optional<PrintedName> name = screenNameOf(v.segment);
        if (!name)
            continue;
        const auto widthOf = [&metrics, &name](const QString& text) {
            return std::max(0.0, chordGlyphTextInkRight(metrics, text, name->style, false));
        };
        // A block 50 wide leaves 50 - 6 - 4 = 40 for the name. A name 50 wide is then squeezed to
        // 0.8, and kept whole if that is not below the least squeeze.
        const double room = std::max(0.0, v.rect.width() - kScreenNameInset - kScreenNameRightRoom);
        const double natural = widthOf(name->text);
        if (natural <= room || !(natural > 0.0))
            continue;
        v.nameSqueeze = room / natural;
        if (v.nameSqueeze >= kLeastPrintedNameSqueeze)
            continue;
        // Even at its narrowest the whole name does not fit: it shows where it is cut.
        v.cutName = cutWithEllipsis(name->text, room / kLeastPrintedNameSqueeze, widthOf);
        const double cut = widthOf(*v.cutName);
        // The cut was measured against the room at the least squeeze, so it may still need some
        // narrowing, but only as much as its own width asks for. A single character with its
        // ellipsis can be too wide even so; the squeeze then stays at its least value and
        // paintName clips the rest.
        v.nameSqueeze = cut > room ? std::max(kLeastPrintedNameSqueeze, room / cut) : 1.0;
    }
}

// Paints the segments in list order, on screen with their boxes and in print with names and
// slashes only. A chord's box comes first, then its slashes, then its name, as each is laid over
// the one before.
void paintChordRow(QPainter& p, const ChordRowView& row, const BarKey& key, const ChordRowPaintState& state)
{
    const bool print = row.print;
    const TextStyle repeatStyle = fullSizeNameStyle(state.variant);
    if (row.repeatSign) {
        const double zone = chord_zone::nameZoneHeight(print);
        // In print the sign's box stands on the bottom of the name zone, as printed names do; on
        // screen it is centred in the row.
        const double top = print ? row.rect.top() + zone - repeatStyle.size : row.rect.center().y() - repeatStyle.size / 2.0;
        paintBarRepeatGlyph(p, QRectF(row.rect.left(), top, row.rect.width(), repeatStyle.size), repeatStyle,
                            state.noteStyle, chord_zone::nameColor(print));
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const bool barSelected = key.felder.selected;
    for (const ChordRowSegmentView& v : row.segments) {
        const QRectF r = v.rect;
        if (const auto* gap = std::get_if<GapSegment>(&v.segment)) {
            if (!gap->isSlot || print)
                continue;
            QPen pen(kSlotBorder, 1.5);
            // Qt counts dashes in pen widths, so dividing by the 1.5 pen gives dashes of 4 px and
            // gaps of 3 px. A change of the pen width has to be made in these divisors too.
            pen.setDashPattern({4.0 / 1.5, 3.0 / 1.5});
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(0.75, 1.75, -0.75, -1.75), 3.0, 3.0);
            continue;
        }
        if (const auto* k = std::get_if<ChordContinuationSegment>(&v.segment)) {
            const bool selected = k->selected || barSelected;
            const QRectF beam = print ? QRectF(r.left(), r.bottom() - chord_zone::chordBoxHeight(true), r.width(),
                                               chord_zone::chordBoxHeight(true))
                                      : r;
            if (!print) {
                // The left side is open because the chord comes from the bar before, and the right
                // side closes only where the chord ends in this bar. The border is drawn as single
                // lines to match: a stroke round the whole path would put an edge on the barline.
                const QPainterPath path = chordBlockPath(beam, {.left = true, .right = !k->endsHere}, 6.0);
                fillChordBox(p, path, beam, state);
                p.setPen(QPen(selected ? QvColors::accent() : QvColors::sheetChordBorder(), selected ? 1.5 : 1.0));
                p.drawLine(beam.topLeft(), beam.topRight());
                p.drawLine(beam.bottomLeft(), beam.bottomRight());
                if (k->endsHere)
                    p.drawLine(beam.topRight(), beam.bottomRight());
            }
            const QRectF zone = nameZone(r, print);
            const TextStyle style = fullSizeNameStyle(state.variant);
            QColor color = chord_zone::nameColor(print);
            // In print a hidden name is still laid out but drawn transparent; on screen it is only
            // dimmed.
            if (k->chord.hideInPrintMode)
                color = print ? Qt::transparent : withAlpha(QColor::fromRgba(0xFF1A1A1A), 0.45);
            // On screen the name keeps inside its box, as a chord's own name does.
            paintName(p, zone, print ? k->chord.chord : v.cutName.value_or(k->chord.chord), style, print, color,
                      !print, nameFitOf(v, print));
            continue;
        }
        // Gaps and continuations have gone on to the next segment above. A further kind of segment
        // would make std::get throw here.
        const auto& c = std::get<ChordSegment>(v.segment);
        const ChordBlockInputs& in = *v.block;
        const bool editing = state.editingChord == c.chordIndex;
        const bool selected = !editing && (barSelected || key.selectedChordIdx.count(c.chordIndex) > 0);
        if (!print) {
            ChordBoxLook look;
            // Half a pixel in from each side puts the 1 px border, which is stroked along the
            // box's edge, wholly inside the segment.
            look.box = r.adjusted(0.5, 0.5, -0.5, -0.5);
            look.openLeft = in.openLeft;
            look.openRight = in.openRight;
            // The chord being edited gets an empty box, without slashes or name, and in print
            // nothing at all. Its selection is ignored too.
            if (editing) {
                look.fill = kEditFill;
                look.border = kEditBorder;
                paintChordBox(p, look);
                continue;
            }
            look.gradient = QvColors::sheetChordGradient(
                state.chordColorPreset, {.withGradient = state.chordColorWithGradient, .printing = false});
            // The plain colour counts only where there is no gradient, since paintChordBox lets
            // the gradient win.
            look.fill = QvColors::sheetChord();
            look.border = selected ? QvColors::accent() : QvColors::sheetChordBorder();
            if (selected)
                look.innerBorder = QvColors::accent();
            paintChordBox(p, look);
        } else if (editing) {
            continue;
        }
        if (row.slashesHier && !row.slashesModeB)
            paintChordSlashOverlay(p, print ? QRectF(r.left(), r.bottom() - chord_zone::chordBoxHeight(true), r.width(),
                                                     chord_zone::chordBoxHeight(true))
                                            : r,
                                   c.chord.lengthBeats, print);
        // A chord hidden in print gets an empty text, which paintName skips. On screen a cut name
        // takes the place of the full one, and its squeeze was worked out for that cut text.
        const QString display = (print && c.chord.hideInPrintMode) ? QString()
                                : !print && v.cutName                 ? *v.cutName
                                                                      : ChordSyntax::toDisplay(c.chord.chord, true);
        const TextStyle style = chordNameStyle(state.variant, c.chord);
        QColor color;
        // This test comes first and reads the stored text, so the accent colour also wins over the
        // dimming of a hidden chord.
        if (c.chord.chord == QStringLiteral("Varnel"))
            color = QvColors::accent();
        else if (print || !c.chord.hideInPrintMode)
            color = c.chord.isNoChord() ? QColor::fromRgba(0xFF999999) : chord_zone::nameColor(print);
        else
            color = withAlpha(QColor::fromRgba(0xFF1A1A1A), 0.45);
        const QRectF zone = nameZone(r, print);
        paintName(p, zone, display, style, print, color, !print, nameFitOf(v, print));
        if (!print && c.chord.hideInPrintMode) {
            // The strike through a hidden name covers the name as painted, so its advance is
            // narrowed by the same squeeze: 50 at 0.8 gives a line of 40. It ends at the block's
            // right edge at the latest, as the name is clipped there.
            const double w = chordGlyphTextWidth(display, style, false) * v.nameSqueeze;
            const double y = r.center().y();
            p.setPen(QPen(color, 1.0));
            p.drawLine(QPointF(r.left() + kScreenNameInset, y),
                       QPointF(std::min(r.right(), r.left() + kScreenNameInset + w), y));
        }
    }
    p.restore();
}

namespace {

constexpr double kHandleTintHover = 0.25;
constexpr double kHandleTintActive = 0.55;

// A segment without block inputs, such as a gap or a chord held on from the bar before, counts as
// closed on both sides.
QPainterPath blockPathOf(const ChordRowSegmentView& view, const QRectF& box, double radius)
{
    const bool openLeft = view.block && view.block->openLeft;
    const bool openRight = view.block && view.block->openRight;
    return chordBlockPath(box, {.left = openLeft, .right = openRight}, radius);
}

// A handle's tint: its outer corners rounded like the block.
void paintHandleTint(QPainter& p, const QRectF& block, bool left, double opacity)
{
    const double w = chord_block_zone::kHandle;
    const QRectF r = left ? QRectF(block.left(), block.top(), w, block.height())
                          : QRectF(block.right() - w, block.top(), w, block.height());
    // Intersecting the strip with the block's outline keeps the tint from sticking out at the
    // rounded corners.
    QPainterPath clip = chordBlockPath(block, {.left = false, .right = false}, 6.0);
    QPainterPath strip;
    strip.addRect(r);
    p.fillPath(clip.intersected(strip), withAlpha(QvColors::accent(), opacity));
}

}  // namespace

// Uses the same inset, radius and border width as the box paintChordRow paints for the chord being
// edited, so it covers that box exactly and can turn it to the danger colours.
void paintChordEditBox(QPainter& p, const ChordRowSegmentView& view, bool refused)
{
    const QRectF box = view.rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath path = blockPathOf(view, box, 6.0);
    p.fillPath(path, refused ? QvColors::dangerLight() : kEditFill);
    p.strokePath(path, QPen(refused ? QvColors::danger() : kEditBorder, 1.0));
}

void paintChordBlockHover(QPainter& p, const ChordRowSegmentView& view, const ChordBlockHover& hover)
{
    const QRectF box = view.rect.adjusted(0.5, 0.5, -0.5, -0.5);
    // A selected chord already has these two accent borders from paintChordRow; stroking them
    // again would thicken their antialiased edges.
    if (hover.zone && !hover.selected) {
        p.strokePath(blockPathOf(view, box, 6.0), QPen(QvColors::accent(), 1.0));
        p.strokePath(blockPathOf(view, box.adjusted(1.5, 1.5, -1.5, -1.5), 5.0), QPen(QvColors::accent(), 1.5));
    }
    // A running resize keeps its handle tinted even when the pointer has left the zone, and its
    // stronger tint wins over the hover tint.
    if (hover.resizingLeft || hover.zone == ChordBlockZone::leftHandle)
        paintHandleTint(p, view.rect, true, hover.resizingLeft ? kHandleTintActive : kHandleTintHover);
    if (hover.resizingRight || hover.zone == ChordBlockZone::rightHandle)
        paintHandleTint(p, view.rect, false, hover.resizingRight ? kHandleTintActive : kHandleTintHover);
}

// Leaves its pen and brush set on the painter, so a caller that goes on painting has to save and
// restore around it. The frame has the insets and dashes of the slot in paintChordRow and so
// covers the grey one.
void paintSlotHover(QPainter& p, const QRectF& rect, bool dragging)
{
    const QRectF frame = rect.adjusted(0.75, 1.75, -0.75, -1.75);
    if (!dragging) {
        QPainterPath fill;
        fill.addRoundedRect(frame, 3.0, 3.0);
        p.fillPath(fill, QColor::fromRgba(0x3D64A2FF));
    }
    QPen pen(QvColors::accent(), 1.5);
    pen.setDashPattern({4.0 / 1.5, 3.0 / 1.5});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame, 3.0, 3.0);
    if (dragging)
        return;
    // The "+" is 16 px, drawn as two strokes so it does not depend on a font.
    const QPointF c = rect.center();
    QPen plus(QvColors::accent(), 1.8);
    plus.setCapStyle(Qt::RoundCap);
    p.setPen(plus);
    p.drawLine(QPointF(c.x() - 6.0, c.y()), QPointF(c.x() + 6.0, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - 6.0), QPointF(c.x(), c.y() + 6.0));
}

// Marks the right 5 px of a continuation, cut to an outline that is open on the left and rounded
// on the right, as its box is where the chord ends.
void paintContinuationStrip(QPainter& p, const QRectF& rect, bool resizing)
{
    const QRectF strip(rect.right() - 5.0, rect.top(), 5.0, rect.height());
    QPainterPath shape = chordBlockPath(rect, {.left = true, .right = false}, 6.0);
    QPainterPath s;
    s.addRect(strip);
    p.fillPath(shape.intersected(s), withAlpha(QvColors::accent(), resizing ? kHandleTintActive : kHandleTintHover));
}

// Tints a band 2 px wide outside the selected block and leaves the block itself untouched. The
// outer radius grows by the same 2 px, from 6 to 8, so the band keeps about its width round the
// corners.
void paintChordSelectedShadow(QPainter& p, const ChordRowSegmentView& view)
{
    const QRectF box = view.rect.adjusted(0.5, 0.5, -0.5, -0.5);
    // The ring between the two outlines by the path's odd-even rule: cutting one outline out of the
    // other as a path operation took most of the selected chord's repaint.
    QPainterPath ring = blockPathOf(view, box.adjusted(-2.0, -2.0, 2.0, 2.0), 8.0);
    ring.addPath(blockPathOf(view, box, 6.0));
    // Both outlines run the same way round, so the winding rule would fill the inside of the block
    // as well.
    ring.setFillRule(Qt::OddEvenFill);
    p.fillPath(ring, QvColors::accentLight());
}

// Paints only outside the box, so the block under the glow keeps its colours.
void paintChordGlow(QPainter& p, const QRectF& rect, const GlowLook& look)
{
    if (look.opacity <= 0.001)
        return;
    const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const auto grown = [&box](double d) {
        QPainterPath path;
        path.addRoundedRect(box.adjusted(-d, -d, d, d), 6.0 + d, 6.0 + d);
        return path;
    };
    // The spread at full strength, then the blur as rings fading outwards.
    QPainterPath previous = grown(look.spread);
    p.fillPath(previous.subtracted(grown(0.0)), withAlpha(QvColors::accent(), look.opacity));
    // One ring for each 1.5 px of blur, rounded up. A spread of 4 and a blur of 3 give two rings,
    // reaching out to 5.5 and 7 at two thirds and one third of the opacity. Without blur there are
    // no rings, and the division by their number is not reached.
    const int rings = int(std::ceil(look.blur / 1.5));
    for (int i = 1; i <= rings; ++i) {
        const QPainterPath ring = grown(look.spread + look.blur * double(i) / double(rings));
        p.fillPath(ring.subtracted(previous),
                   withAlpha(QvColors::accent(), look.opacity * (1.0 - double(i) / double(rings + 1))));
        // Each ring leaves out all that lies within the one before, so the translucent layers do
        // not add up.
        previous = ring;
    }
}

GlowLook leuchtWelle(double v)
{
    // One smooth wave for each whole step of v: g is 0 at v = 0, 1 at 0.5 and 0 again at 1, so a
    // repeating run has no jump. At v = 0.25, g is 0.5 and the three values are 0.175, 4 and 3.
    const double g = (1.0 - std::cos(2.0 * std::numbers::pi * v)) / 2.0;
    return GlowLook{0.35 * g, 2.0 + 4.0 * g, 6.0 * g};
}

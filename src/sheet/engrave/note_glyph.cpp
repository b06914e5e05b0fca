#include "sheet/engrave/note_glyph.h"
#include "sheet/engrave/sheet_common.h"

#include "sheet/engrave/accidental_columns.h"
#include "sheet/engrave/note_values.h"
#include "sheet/engrave/rhythm_spelling.h"

#include "model/staff_pitch.h"
#include "sheet/engrave/staff_metrics.h"
#include "sheet/engrave/staff_steps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {


template <typename Shape>
void push(DisplayList& out, NoteRowLayer layer, int noteIndex, Shape&& shape)
{
    out.emplace_back(layer, noteIndex, std::forward<Shape>(shape));
}

const QColor& ink()
{
    static const QColor color = QColor::fromRgba(kNotationInk);
    return color;
}

}  // namespace

QString musicFontFamily(MusicFont font)
{
    switch (font) {
    case MusicFont::bravura: return QStringLiteral("Bravura");
    case MusicFont::petaluma: return QStringLiteral("Petaluma");
    case MusicFont::sebastian: return QStringLiteral("Sebastian");
    }
    return QStringLiteral("Bravura");
}

MusicFont musicFontFor(NoteStyle style)
{
    switch (style) {
    case NoteStyle::petaluma: return MusicFont::petaluma;
    case NoteStyle::sebastian: return MusicFont::sebastian;
    case NoteStyle::ovals:
    case NoteStyle::bravura: return MusicFont::bravura;
    }
    return MusicFont::bravura;
}

char16_t noteHeadGlyph(double value)
{
    if (isWholeNoteOrLonger(value))
        return smufl::kWholeHead;
    return value >= 1.9999 ? smufl::kHalfHead : smufl::kBlackHead;
}

char16_t flagGlyph(double value, bool stemDown)
{
    if (value >= 0.4999)
        return stemDown ? 0xE241 : 0xE240;
    if (value >= 0.2499)
        return stemDown ? 0xE243 : 0xE242;
    return stemDown ? 0xE245 : 0xE244;
}

char16_t restGlyph(double value)
{
    if (isWholeNoteOrLonger(value))
        return smufl::kWholeRest;
    if (value >= 1.9999)
        return smufl::kHalfRest;
    if (value >= 0.9999)
        return smufl::kQuarterRest;
    if (value >= 0.4999)
        return smufl::kEighthRest;
    return smufl::kSixteenthRest;
}

double shortRestDrop(double value, NoteStyle style)
{
    // Measured from the outlines of the bundled faces: quarter, eighth and sixteenth rest.
    struct Drops {
        double quarter;
        double eighth;
        double sixteenth;
    };
    const Drops drops = [&] {
        switch (musicFontFor(style)) {
        case MusicFont::petaluma: return Drops{14.94, 9.36, 11.82};
        case MusicFont::sebastian: return Drops{12.81, 9.14, 18.22};
        case MusicFont::bravura: break;
        }
        return Drops{13.5, 9.03, 18.0};
    }();
    switch (restGlyph(value)) {
    case smufl::kQuarterRest: return drops.quarter;
    case smufl::kEighthRest: return drops.eighth;
    case smufl::kSixteenthRest: return drops.sixteenth;
    default: return 0.0;
    }
}

double restInkHalfWidth(double value, NoteStyle style)
{
    // Measured from the outlines of the bundled faces at 36 px, the wider side of the glyph's
    // middle: whole, half, quarter, eighth and sixteenth rest, then the dotted ones (a whole rest
    // has no dot).
    struct Reach {
        double plain[5];
        double dotted[5];
    };
    const Reach reach = [&] {
        switch (musicFontFor(style)) {
        case MusicFont::petaluma: return Reach{{10.8, 9.4, 4.8, 5.3, 6.0}, {10.8, 11.1, 6.5, 7.0, 7.8}};
        case MusicFont::sebastian: return Reach{{6.9, 6.4, 4.7, 5.1, 6.3}, {6.9, 8.7, 7.0, 7.3, 8.5}};
        case MusicFont::bravura: break;
        }
        return Reach{{5.1, 5.1, 4.9, 4.5, 5.8}, {5.1, 6.9, 6.7, 6.3, 7.6}};
    }();
    const size_t kind = [&]() -> size_t {
        switch (restGlyph(value)) {
        case smufl::kWholeRest: return 0;
        case smufl::kHalfRest: return 1;
        case smufl::kQuarterRest: return 2;
        case smufl::kEighthRest: return 3;
        default: return 4;
        }
    }();
    return isDottedRest(value) ? reach.dotted[kind] : reach.plain[kind];
}

double flagInkWidth(NoteStyle style)
{
    // The widest of the flags set at 26 px, up or down, from the stem's middle.
    switch (musicFontFor(style)) {
    case MusicFont::petaluma: return 8.6;
    case MusicFont::sebastian: return 7.6;
    case MusicFont::bravura: break;
    }
    return 8.0;
}

bool isDottedNoteValue(double value)
{
    return same(value, kDottedWhole) || same(value, 3.0) || same(value, 1.5) || same(value, 0.75) ||
           same(value, 0.375);
}

QColor withOpacity(QColor color, double factor)
{
    color.setAlphaF(float(color.alphaF() * factor));
    return color;
}

namespace {

struct HeadPainter {
    DisplayList& out;
    const GlyphStyle& style;
    NoteRowLayer layer;
    int noteIndex;
    double value;
    QColor color;
    double h;

    void head(QPointF at) const
    {
        if (style.noteStyle != NoteStyle::ovals) {
            push(out, layer, noteIndex,
                 GlyphItem{noteHeadGlyph(value), 0, musicFontFor(style.noteStyle), 36.0 * h, at, GlyphAnchor::centre,
                           color});
            return;
        }
        if (isWholeNoteOrLonger(value))
            push(out, layer, noteIndex, OvalItem{at, 7.6 * h, 13.0 * h, -8.0, 1.6 * h, color});
        else if (value >= 1.9999)
            push(out, layer, noteIndex, OvalItem{at, 7.0 * h, 10.4 * h, -25.0, 1.5 * h, color});
        else
            push(out, layer, noteIndex, OvalItem{at, 7.0 * h, 10.4 * h, -25.0, 0.0, color});
    }

    // Right edge of the sign clear of the head's left edge (a whole note's wider head too), `left`
    // further left for a sign set apart.
    void accidental(QChar sign, QPointF at, double left) const
    {
        const double s = style.scale;
        push(out, layer, noteIndex,
             GlyphItem{sign.unicode(), 0, musicFontFor(style.noteStyle), 24.0 * s,
                       QPointF(at.x() - headInkHalfWidth(style.noteStyle, s, value) - 2.0 * s - left, at.y()),
                       GlyphAnchor::rightEdge, color});
    }
};

}  // namespace

void appendNoteGlyph(DisplayList& out, const NoteGlyph& glyph, QPointF origin, double boxHeight,
                     const GlyphStyle& style, NoteRowLayer layer, int noteIndex)
{
    const double s = style.scale;
    const double midY = origin.y() + boxHeight / 2.0;
    const MusicFont font = musicFontFor(style.noteStyle);

    if (glyph.isRest) {
        const QColor restInk = glyph.faded ? withOpacity(ink(), 0.35) : ink();
        // A whole-bar rest of 12/8 is a whole rest without a dot, though its note would have one.
        const char16_t dot = isDottedRest(glyph.value) ? smufl::kAugmentationDot : char16_t(0);
        push(out, layer, noteIndex,
             GlyphItem{restGlyph(glyph.value), dot, font, 36.0 * s, QPointF(origin.x() + kNoteBoxMiddle, midY),
                       GlyphAnchor::centre, restInk});
        if (glyph.selected)
            push(out, layer, noteIndex,
                 FrameItem{QRectF(origin.x(), origin.y(), kNoteBoxWidth, boxHeight), 3.0, 1.5, style.accent});
        return;
    }

    QColor color = glyph.color.value_or(ink());
    if (glyph.faded && !glyph.color)
        color = withOpacity(color, 0.35);
    const double h = printHeadScale(style.noteStyle, s);
    const double e = headEdgeHalfW(style.noteStyle, s);
    const double t = printStemScale(s);
    const double stepPx = kStaffStepPx * s;
    const HeadPainter heads{out, style, layer, noteIndex, glyph.value, color, h};

    const QPointF centre(origin.x() + kHeadCentreOffset, midY);
    const double aside = headAsideShift(style.noteStyle, s, glyph.value);
    const double sideShift = glyph.stemDown ? -aside : aside;
    const int movedAside = headsMovedAside(glyph.headDisplaced, glyph.chordDisplaced);
    const QPointF headAt(centre.x() + glyph.headDisplaced * sideShift, midY);
    // The signs stand left of every head, a head moved to the stem's left side included, and those
    // that would touch go into columns further left, each clear of the widest sign beside it.
    const std::vector<ChordSign> signs = chordSignsOf(glyph.accidental, glyph.chordOffsets, glyph.chordAccidentals);
    const std::vector<int> columns = accidentalColumns(signs, style.noteStyle);
    const std::vector<double> lefts = accidentalColumnLefts(signs, columns, style.noteStyle);
    const double besideHeads = glyph.stemDown ? movedAside * aside : 0.0;
    size_t sign = 0;
    const auto signLeft = [&] { return besideHeads + lefts[sign++] * s; };
    heads.head(headAt);
    if (glyph.selected)
        push(out, layer, noteIndex, OvalItem{headAt, 13.0, 16.0, 0.0, 1.5, style.accent});
    if (glyph.accidental)
        heads.accidental(*glyph.accidental, centre, signLeft());

    for (size_t i = 0; i < glyph.chordOffsets.size(); ++i) {
        const double y = midY - glyph.chordOffsets[i] * stepPx;
        const int displaced =
            glyph.chordDisplaced && i < glyph.chordDisplaced->size() ? (*glyph.chordDisplaced)[i] : 0;
        heads.head(QPointF(centre.x() + displaced * sideShift, y));
        if (i < glyph.chordAccidentals.size() && glyph.chordAccidentals[i])
            heads.accidental(*glyph.chordAccidentals[i], QPointF(centre.x(), y), signLeft());
    }

    if (isShorterThanWholeNote(glyph.value)) {
        const double stemX = glyph.stemDown ? kHeadCentreOffset - e + 0.5 : kHeadCentreOffset + e - 0.5;
        int highest = 0;
        int lowest = 0;
        for (int o : glyph.chordOffsets) {
            highest = std::max(highest, o);
            lowest = std::min(lowest, o);
        }
        // In the box's own coordinates, so the limit below is measured from its top edge.
        const double top = boxHeight / 2.0 - highest * stepPx;
        const double bottom = boxHeight / 2.0 - lowest * stepPx;
        double length = std::max(glyph.stemLength.value_or(31.5 * t), 22.5 * t);
        // An upward stem is held within 15 px above its box, but not one that carries a flag: the
        // flag hangs from its end and would reach down onto its own head.
        const bool flagged = glyph.value < 0.9999 && !glyph.beamed;
        if (!glyph.stemDown && !glyph.stemLength && glyph.chordOffsets.empty() && !flagged)
            length = std::min(length, top + 15.0);
        // A stem of notes beyond the staff reaches its middle line, so that a flag hangs inside the
        // staff rather than over the ledger lines.
        if (!glyph.stemLength && glyph.step)
            length = std::max(length, (glyph.stemDown ? *glyph.step + lowest : -(*glyph.step + highest)) * stepPx);
        const double width = 1.2 * s;
        const double x = origin.x() + stemX;
        const double y0 = origin.y() + (glyph.stemDown ? top : top - length);
        const double y1 = origin.y() + (glyph.stemDown ? bottom + length : bottom);
        push(out, layer, noteIndex, RectItem{QRectF(x - width / 2.0, y0, width, y1 - y0), color});
        if (glyph.value < 0.9999 && !glyph.beamed) {
            const double tipY = glyph.stemDown ? y1 : y0;
            push(out, layer, noteIndex,
                 GlyphItem{flagGlyph(glyph.value, glyph.stemDown), 0, font, 26.0 * s, QPointF(x, tipY),
                           GlyphAnchor::leftEdge, color});
        }
    }

    if (isDottedNoteValue(glyph.value)) {
        // Every head of a chord has its dot, right of the heads moved to the stem's right side too,
        // and in a space: a head on a line gives its dot the space above, or below where that one
        // is taken.
        const double x = origin.x() + kHeadCentreOffset + dotCentreFromHead(style.noteStyle, s, glyph.value) +
                         (glyph.stemDown ? 0.0 : movedAside * aside);
        const auto paintDot = [&](double y) {
            const QPointF dot(x, y);
            if (style.noteStyle == NoteStyle::ovals)
                push(out, layer, noteIndex,
                     OvalItem{dot, 2.0 * dotInkHalfWidth(style.noteStyle, s), 2.0 * dotInkHalfWidth(style.noteStyle, s),
                              0.0, 0.0, color});
            else
                push(out, layer, noteIndex,
                     GlyphItem{smufl::kAugmentationDot, 0, font, 36.0 * s, dot, GlyphAnchor::centre, color});
        };
        std::vector<int> offsets{0};
        offsets.insert(offsets.end(), glyph.chordOffsets.begin(), glyph.chordOffsets.end());
        if (!glyph.step) {
            for (const int o : offsets)
                paintDot(midY - o * stepPx);
        } else {
            const auto onLine = [&](int o) { return (*glyph.step + o) % 2 == 0; };
            std::vector<int> taken;
            const auto take = [&](int o) {
                if (std::find(taken.begin(), taken.end(), o) != taken.end())
                    return false;
                taken.push_back(o);
                return true;
            };
            for (const int o : offsets)
                if (!onLine(o))
                    take(o);
            for (const int o : offsets)
                if (onLine(o) && !take(o + 1))
                    take(o - 1);
            for (const int o : taken)
                paintDot(midY - o * stepPx);
        }
    }
}

void appendLedgerLines(DisplayList& out, const LedgerLines& lines, NoteRowLayer layer)
{
    const auto& notes = *lines.notes;
    const double s = lines.scale;
    const double stepPx = kStaffStepPx * s;
    const BeatSpacing linear;
    const BeatSpacing& spacing = lines.spacing ? *lines.spacing : linear;
    struct Key {
        int step;
        double x;
    };
    std::vector<Key> drawn;
    drawn.reserve(16);
    const auto xOf = [&](size_t i) {
        return lines.fixedX ? *lines.fixedX
                            : spacing.effBeat(notes[i].note.startBeat) * lines.pxPerBeat + lines.leftInset +
                                  kHeadCentreOffset + (lines.xShift ? (*lines.xShift)[i] : 0.0);
    };
    const auto headOf = [&](size_t i) {
        return lines.heads && i < lines.heads->size() ? (*lines.heads)[i] : LedgerHead{};
    };
    const auto stepOf = [&](size_t i) {
        const Note& n = notes[i].note;
        const std::optional<int> mapped = lines.steps && i < lines.steps->size() ? (*lines.steps)[i] : std::nullopt;
        return mapped ? *mapped : staffStepOf(*n.pitchMidi, lines.clefStepOffset);
    };
    const auto sounding = [&](size_t i) { return !notes[i].note.isRest && notes[i].note.pitchMidi; };
    std::vector<double> heads;
    heads.reserve(notes.size());
    for (size_t i = 0; i < notes.size(); ++i)
        if (sounding(i))
            heads.push_back(xOf(i));
    for (size_t i = 0; i < notes.size(); ++i) {
        if (!sounding(i) || (lines.include && !lines.include(int(i))))
            continue;
        const int step = stepOf(i);
        if (step >= -4 && step <= 4)
            continue;
        const double x = xOf(i);
        // Ledger lines reach a little beyond their head, but between notes that stand close they end
        // short of the middle, so that two notes' lines stay apart and clear of the next stem, and
        // short of the signs, dots and flags of the notes beside them and of the signs at the bar's
        // edges. They never end closer to their head than 7 × s, nor than a little past its ink (a
        // whole note's is wider): the room the notes get holds that.
        const double least = ledgerLeastReach(headOf(i).ink, s);
        const double air = 2.0 * s;
        double left = 10.0 * s;
        double right = 10.0 * s;
        for (const double other : heads)
            if (std::abs(other - x) > 0.5) {
                const double half = std::abs(other - x) / 2.0 - 1.5 * s;
                left = std::min(left, half);
                right = std::min(right, half);
            }
        if (lines.inkReach && !lines.fixedX)
            for (size_t k = 0; k < notes.size() && k < lines.inkReach->size(); ++k) {
                if (k == i || notes[k].note.isRest)
                    continue;
                const double other = xOf(k);
                if (other > x + 0.5)
                    right = std::min(right, other - (*lines.inkReach)[k].first - air - x);
                else if (other < x - 0.5)
                    left = std::min(left, x - (other + (*lines.inkReach)[k].second) - air);
            }
        if (lines.otherInk && !lines.fixedX)
            for (const auto& [from, to] : *lines.otherInk) {
                if (from > x + 0.5)
                    right = std::min(right, from - air - x);
                else if (to < x - 0.5)
                    left = std::min(left, x - to - air);
            }
        if (lines.frontEdge)
            left = std::min(left, x - *lines.frontEdge - air);
        if (lines.tailEdge)
            right = std::min(right, *lines.tailEdge - air - x);
        left = std::max(left, least);
        right = std::max(right, least);
        const int direction = step < 0 ? -1 : 1;
        const int last = step < 0 ? (step % 2 == 0 ? step : step + 1) : (step % 2 == 0 ? step : step - 1);
        for (int line = 6 * direction; direction < 0 ? line >= last : line <= last; line += 2 * direction) {
            const bool already = std::any_of(drawn.begin(), drawn.end(), [&](const Key& k) {
                return k.step == line && std::abs(k.x - x) < 0.5;
            });
            if (already)
                continue;
            drawn.push_back({line, x});
            // A line carries every head of the chord at or beyond it, those moved across the stem
            // too, and stops short of the ink of the chord's signs.
            double from = x - left;
            double to = x + right;
            std::optional<double> signs;
            for (size_t k = 0; k < notes.size(); ++k) {
                if (!sounding(k) || std::abs(xOf(k) - x) >= 0.5)
                    continue;
                const LedgerHead head = headOf(k);
                if (head.signs)
                    signs = signs ? std::max(*signs, x - *head.signs) : x - *head.signs;
                const int other = stepOf(k);
                if (head.dx == 0.0 || (direction < 0 ? other > line : other < line))
                    continue;
                from = std::min(from, x + head.dx - head.reach);
                to = std::max(to, x + head.dx + head.reach);
            }
            if (signs)
                from = std::max(from, *signs + kSignClearOfLedgerSpaces * 2.0 * stepPx);
            const double top = lines.lineY - line * stepPx - lines.thickness / 2.0;
            push(out, layer, int(i), RectItem{QRectF(from, top, to - from, lines.thickness), lines.color});
        }
    }
}

void appendStaffSlashes(DisplayList& out, const StaffSlashes& slashes, NoteRowLayer layer)
{
    if (!(slashes.pxPerBeat > 0.0))
        return;
    const BeatSpacing linear;
    const BeatSpacing& spacing = slashes.spacing ? *slashes.spacing : linear;
    const QColor slashInk = ink();
    const double width = slashes.isPrint ? 4.0 : 3.0;
    const double barBeats = engravedBarBeats(slashes.barBeats);
    const auto slashAt = [&](double x) {
        StrokeItem stroke;
        stroke.points = {QPointF(x - 7.0, slashes.lineY + 13.5), QPointF(x + 7.0, slashes.lineY - 13.5), QPointF()};
        stroke.count = 2;
        stroke.width = width;
        stroke.cap = StrokeCap::round;
        stroke.color = slashInk;
        push(out, layer, -1, stroke);
    };
    // The slashes of a chord from `start` (beats of this bar, may lie before it) over `length`
    // whose middles lie between `from` and `to` of this bar. Only those are counted out, so a
    // chord that runs on for many bars, or that a damaged file starts long before the bar, costs
    // no more than the bar shows.
    const auto chordSlashes = [&](double start, double length, double from, double to) {
        const double n = std::max(1.0, std::round(length));
        const double step = length / n;
        if (!(step > 0.0) || !std::isfinite(step) || !(to > from))
            return;
        if (start >= 0.0 && start + length <= barBeats + kEps) {
            // Wholly inside the bar: evenly over the chord's span as the bar spaces it.
            const double left = spacing.effBeat(start) * slashes.pxPerBeat;
            const double span = spacing.effBeat(start + length) * slashes.pxPerBeat - left;
            if (!(span > 0.0))
                return;
            for (int k = 0; k < int(n); ++k)
                slashAt(left + slashes.leftInset + (k + 0.5) * span / n);
            return;
        }
        const double first = std::max(0.0, std::ceil((from - start) / step - 0.5 - kEps));
        for (double k = first; k < n; k += 1.0) {
            const double middle = start + (k + 0.5) * step;
            if (middle >= to - kEps)
                break;
            slashAt(spacing.effBeat(middle) * slashes.pxPerBeat + slashes.leftInset);
        }
    };
    if (slashes.incomingLength && std::isfinite(*slashes.incomingLength) && std::isfinite(slashes.incomingEnd)) {
        const double end = std::min(slashes.incomingEnd, barBeats);
        chordSlashes(slashes.incomingEnd - *slashes.incomingLength, *slashes.incomingLength, 0.0, end);
    }
    for (const ChordBar& chord : *slashes.chords) {
        if (!std::isfinite(chord.startBeat) || !std::isfinite(chord.lengthBeats))
            continue;
        chordSlashes(chord.startBeat, chord.lengthBeats, std::max(chord.startBeat, 0.0),
                     std::min(chord.startBeat + chord.lengthBeats, barBeats));
    }
}

DisplayList gridDots(const DotsRow& row, double width, double height)
{
    DisplayList out;
    const double left = (row.sectionStart ? 8.0 : 0.0) + (row.leadingRepeat ? 16.0 : 0.0) +
                        timeSigInsetFor(row.timeSig, 1.0) + 4.0;
    const double usable = width - left - ((row.endRepeat ? 18.0 : 0.0) + 4.0);
    const double barBeats = row.barBeats;
    const double pxPerBeat = usable > 0.0 && barBeats > 0.0 && std::isfinite(barBeats) ? usable / barBeats : 0.0;
    const double subdivisions = std::isfinite(row.subdivisionsPerBeat) ? std::clamp(row.subdivisionsPerBeat, 0.25, 4.0) : 2.0;
    if (!(pxPerBeat > 0.0))
        return out;
    const long n = std::lround(std::min(barBeats, 128.0) * subdivisions);
    for (long k = 0; k <= n; ++k) {
        const double b = k / subdivisions;
        if (b >= barBeats - kEps)
            break;
        const double x = row.spacing.effBeat(b) * pxPerBeat + left + (row.chordResizing ? 0.0 : 12.5);
        const bool whole = std::abs(b - std::round(b)) < kEps;
        const double r = whole ? 1.5 : 1.0;
        push(out, NoteRowLayer::staff, -1,
             OvalItem{QPointF(x, height / 2.0), 2 * r, 2 * r, 0.0, 0.0, QColor::fromRgba(whole ? 0xFFAAAAAA : 0xFFD0D0D0)});
    }
    return out;
}

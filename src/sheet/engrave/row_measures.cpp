#include "sheet/engrave/row_measures.h"

#include "sheet/engrave/staff_metrics.h"
#include "sheet/engrave/ties_slurs.h"

#include <QString>

#include <algorithm>
#include <cmath>

RowMeasures rowMeasures(const NotesRow& row, const NoteRowContext& context, double width, double height)
{
    RowMeasures m;
    m.width = std::isfinite(width) ? width : 0.0;
    m.height = std::isfinite(height) ? height : 0.0;
    m.scale = row.scale;
    m.barBeats = engravedBarBeats(row.barBeats);
    m.beatUnit = engravedBeatUnit(row.beatUnit);
    m.insets = noteRowInsets(row, context);
    const double usable = m.width - m.insets.left - m.insets.right;
    m.pxPerBeat = usable > 0.0 ? usable / m.barBeats : 0.0;
    m.lineY = notesRowLineY({.print = context.print, .modeB = row.modeB}, m.height);
    m.modeAShift = row.modeB ? 0.0 : (context.print ? 20.0 : 14.0);
    m.spacing = row.spacing;
    return m;
}

double notesRowLineY(RowLook look, double height)
{
    return height / 2.0 + (look.modeB ? 0.0 : (look.print ? 20.0 : 14.0));
}

double modeALineReach(bool isPrint, double scale)
{
    const double signs = isPrint ? kStaffSignHalfHeight * scale : 2.0 * kStaffStepPx * scale;
    return std::max(signs, modeAInBarBowReach(scale));
}

bool drawsLeadingRepeat(const NotesRow& row)
{
    const bool repeatStart = row.incomingBarline == Barline::repeatStart || row.incomingBarline == Barline::repeatBoth;
    return (row.bar->leadingRepeat || repeatStart) && !row.afterPrintHeader;
}

RowInsets noteRowInsets(const NotesRow& row, const NoteRowContext& context)
{
    return noteRowInsets(context.print, row.scale, row.sectionStartAtLineStart, drawsLeadingRepeat(row), row.timeSig,
                         row.endBarline);
}

RowInsets noteRowInsets(bool print, double s, bool sectionStartAtLineStart, bool ownLeadingRepeat,
                        std::optional<TimeSigDisplay> timeSig, std::optional<Barline> endBarline)
{
    const double base = print ? 6.0 : 4.0;
    RowInsets insets;
    insets.left = ((sectionStartAtLineStart ? 8.0 : 0.0) + (ownLeadingRepeat ? 16.0 : 0.0)) * s +
                  timeSigInsetFor(timeSig, s) + base;
    insets.right = base + repeatEndRoom(endBarline, s);
    return insets;
}

double repeatEndRoom(std::optional<Barline> endBarline, double scale)
{
    return endBarline == Barline::repeatEnd || endBarline == Barline::repeatBoth ? 18.0 * scale : 0.0;
}

RowEdges rowEdges(const NotesRow& row, bool print, const RowMeasures& m)
{
    const double s = m.scale;
    // On screen the bar's barlines stand in its frame, that far outside its staff.
    const double pad = print ? 0.0 : 4.0;
    const double thick = kThickBarlineWidth * s;
    const double thinToThick = 3.5 * s;
    // From a repeat sign's thick line's centre to the far side of its dots.
    const double toDots = thick / 2.0 + thinToThick + 4.5 * s + 1.5 * s;
    RowEdges e;
    // The bar's own barlines: in print the row draws them, 1.5 × s wide, flush with its edges; on
    // screen the frame draws them.
    const double barline = print ? 1.5 * s : -pad;
    e.front = barline;
    e.tail = barline;
    // A time signature's digits end where the room after them begins (see timeSigInsetFor).
    if (row.timeSig)
        e.front = m.insets.left - 6.0 * s;
    if (drawsLeadingRepeat(row)) {
        const bool besideAnEnd = row.incomingBarline == Barline::repeatBoth && !row.firstInLine;
        e.frontThick = -pad + (besideAnEnd ? thick : 0.0) + thick / 2.0;
        e.front = std::max(e.front, *e.frontThick + toDots);
    } else if (row.sectionStartAtLineStart) {
        e.front = std::max(e.front, -pad + s / 2.0 + thinToThick + s / 2.0);
    }
    switch (row.endBarline) {
    case Barline::repeatEnd:
    case Barline::repeatBoth: {
        const bool besideAStart = row.endBarline == Barline::repeatBoth && !row.lastInLine;
        e.tailThick = -pad + (besideAStart ? thick : 0.0) + thick / 2.0;
        e.tail = *e.tailThick + toDots;
        break;
    }
    case Barline::finalDouble: e.tail = -pad + thick + thinToThick + s / 2.0; break;
    case Barline::doubleBarline: e.tail = -pad + thinToThick + s / 2.0; break;
    default: break;
    }
    // The count stands 14 px from the sign's box's right edge and 5 px above its lines, in a bold
    // face 16 × s large whose letters are no wider than 0.7 of that; on screen the sign's box is the
    // bar's frame around the staff, and in mode A the count stands at the frame's top, far above
    // the row.
    if (e.tailThick && row.repeatCount > 2 && (print || row.modeB)) {
        const double size = 16.0 * s;
        const double chars = double(QString::number(row.repeatCount).size() + 1);
        e.countLeft = chars * 0.7 * size + 14.0 - pad;
        e.countBottom = std::max(m.lineY - kStaffSignHalfHeight * s - 5.0, print ? 1.3 * size : -pad);
    }
    if (e.frontThick || e.tailThick) {
        // The flags leave the thick line 2 × s inside its ends, their inner edges half a flag's root
        // further in, and those curve a little further towards the staff halfway along (see
        // paintRepeatFlags); on a printed row the line spans the staff sign's height about the
        // middle line, on screen the bar's frame, whose floor is the row's (its top lies far above
        // the row).
        const RepeatFlagShape flag(thick, s);
        const double curve = 0.6 * 0.277 * flag.length / 2.0;
        const double root = 2.0 * s + flag.b / flag.cs + curve + 0.5 * s;
        e.flagReach = flag.reach();
        if (print || row.modeB) {
            e.flagsTop = m.lineY - kStaffSignHalfHeight * s + root;
            e.flagsBottom = m.lineY + kStaffSignHalfHeight * s - root;
        } else if (m.height > 0.0) {
            e.flagsBottom = m.height - 1.0 - root;
        }
    }
    return e;
}

double RowEdges::flagClearance(double top, double bottom) const
{
    // The flags' inner edges rise (and fall) at 40° from the thick line.
    const double slope = std::tan(40.0 * 3.14159265358979323846 / 180.0);
    double d = 0.0;
    if (top < flagsTop)
        d = std::max(d, (flagsTop - top) / slope);
    if (bottom > flagsBottom)
        d = std::max(d, (bottom - flagsBottom) / slope);
    return std::min(d, flagReach);
}

double multiRestLeastWidth(double inset, double scale)
{
    // The painter's bar is 9 × s thick and its ends stand 0.8 of that inside the insets.
    const double thick = 9.0 * scale;
    return 2.0 * inset + 2.0 * 0.8 * thick + 3.0 * thick;
}

double barNoteHeadX(bool isPrint, RowInsets insets, const BeatSpacing& spacing, double width, double beat,
                    double barBeats)
{
    const double inset = isPrint ? 0.0 : 4.0;
    const double usable = width - 2.0 * inset - insets.left - insets.right;
    const double pxPerBeat = usable > 0.0 && barBeats > 0.0 ? usable / barBeats : 0.0;
    return inset + insets.left + spacing.effBeat(beat) * pxPerBeat + kHeadCentreOffset;
}

#include "sheet/engrave/row_measures.h"

#include "sheet/engrave/staff_metrics.h"
#include "sheet/engrave/ties_slurs.h"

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

double barNoteHeadX(bool isPrint, RowInsets insets, const BeatSpacing& spacing, double width, double beat,
                    double barBeats)
{
    const double inset = isPrint ? 0.0 : 4.0;
    const double usable = width - 2.0 * inset - insets.left - insets.right;
    const double pxPerBeat = usable > 0.0 && barBeats > 0.0 ? usable / barBeats : 0.0;
    return inset + insets.left + spacing.effBeat(beat) * pxPerBeat + kHeadCentreOffset;
}

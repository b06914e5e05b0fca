#include "sheet/engrave/beams.h"
#include "sheet/engrave/sheet_common.h"

#include "model/staff_pitch.h"
#include "sheet/engrave/row_measures.h"
#include "sheet/engrave/staff_metrics.h"
#include "sheet/engrave/staff_positions.h"
#include "sheet/engrave/staff_steps.h"

#include <algorithm>
#include <limits>
#include <cmath>
#include <cstddef>
#include <cstdlib>

namespace {


}  // namespace

void assignStemDirections(StaffPositions& positions, const std::vector<std::vector<int>>& beamGroups, size_t noteCount,
                          bool modeB)
{
    for (size_t i = 0; i < noteCount; ++i)
        positions.notes[i].stemDown = false;
    if (!modeB)
        return;
    for (size_t i = 0; i < noteCount; ++i)
        positions.notes[i].stemDown = positions.renderedSteps[i] >= 0;
    const auto rendered = [&positions](int i) { return positions.renderedSteps[size_t(i)]; };
    for (const auto& group : beamGroups) {
        const bool down = stemDownForGroup(group, rendered);
        for (int i : group)
            positions.notes[size_t(i)].stemDown = down;
    }
    // A chord's notes share its stem, and its seconds stand aside by the stem's way.
    for (size_t i = 0; i < noteCount; ++i) {
        NoteOnStaff& note = positions.notes[i];
        if (note.headOf >= 0 && size_t(note.headOf) < noteCount)
            note.stemDown = positions.notes[size_t(note.headOf)].stemDown;
        else if (!note.chordOffsets.empty())
            placeSecondsAside(note, note.stemDown);
    }
}

std::vector<BeamGroup> balkenGruppen(const std::vector<ResolvedNote>& notes, double beatUnit, double barBeats)
{
    std::vector<BeamGroup> result;
    result.reserve(notes.size() / 2);
    const double limit = std::min(beatUnit, 1.0);
    const bool halfBarBeams = same(barBeats, 4.0) && same(beatUnit, 1.0);
    const double d = halfBarBeams ? 2.0 : beatUnit;
    BeamGroup group;
    group.reserve(notes.size());
    // The previous note's step and beat group, when it continues a possible group.
    bool hasPrevStep = false;
    int prevStep = 0;
    bool hasPrevBeat = false;
    double prevBeat = 0.0;
    const auto close = [&] {
        if (group.size() >= 2)
            result.push_back(group);
        group.clear();
    };
    for (size_t i = 0; i < notes.size(); ++i) {
        const Note& n = notes[i].note;
        // A chord note: only the first takes part. A chord cut into tied pieces lists each of its
        // notes' pieces in turn, so the first note of a chord need not be the one just before.
        const auto sameChord = [&n](const ResolvedNote& p) {
            return !p.note.isRest && same(n.startBeat, p.note.startBeat) && same(n.lengthBeats, p.note.lengthBeats);
        };
        if (!n.isRest && std::any_of(notes.begin(), notes.begin() + std::ptrdiff_t(i), sameChord))
            continue;
        if (n.isRest || comparisonValue(n) >= limit - kEps) {
            close();
            hasPrevStep = hasPrevBeat = false;
            continue;
        }
        const double beatGroup = std::floor(n.startBeat / d + kEps);
        bool sixteenthSplit = false;
        if (halfBarBeams && !group.empty()) {
            const Note& last = notes[size_t(group.back())].note;
            if (std::floor(n.startBeat) != std::floor(last.startBeat)) {
                sixteenthSplit = comparisonValue(n) < 0.4999 ||
                                 std::any_of(group.begin(), group.end(), [&](int m) {
                                     return comparisonValue(notes[size_t(m)].note) < 0.4999;
                                 });
            }
        }
        if (!group.empty()) {
            const Note& last = notes[size_t(group.back())].note;
            const bool startsTuplet = tupletRatioOf(n) != 0 && n.tupletIndex.value_or(0) == 0;
            if (tupletRatioOf(last) != tupletRatioOf(n) || startsTuplet) {
                close();
                hasPrevStep = hasPrevBeat = false;
            }
        }
        // A triplet is beamed whole, also where it runs over the metre's beat (a triplet of eighths
        // from the second quarter of 12/8): split, its last note would stand alone with a flag.
        const bool inTuplet = !group.empty() && tupletRatioOf(n) != 0 && n.tupletIndex.value_or(0) > 0 &&
                              tupletRatioOf(notes[size_t(group.back())].note) == tupletRatioOf(n);
        if (hasPrevBeat && !inTuplet && (beatGroup != prevBeat || sixteenthSplit)) {
            close();
            hasPrevStep = false;
        }
        const int step = n.pitchMidi ? staffStepOf(*n.pitchMidi, 0) : 0;
        if (!group.empty() && hasPrevStep && n.pitchMidi && std::abs(step - prevStep) > 10)
            close();
        group.push_back(int(i));
        hasPrevBeat = true;
        prevBeat = beatGroup;
        hasPrevStep = n.pitchMidi.has_value();
        prevStep = step;
    }
    close();
    return result;
}

int staffStepOfNote(const Note& note, int clefStepOffset)
{
    return note.pitchMidi ? staffStepOf(*note.pitchMidi, clefStepOffset) : -1;
}

double slantInPxForStepDiff(int stepDiff, bool twoNotes, double span)
{
    const int d = std::abs(stepDiff);
    double rise = 0.0;
    if (d == 0)
        rise = 0.0;
    else if (d <= 3)
        rise = d * 2.25;
    else if (d <= 5)
        rise = 9.0;
    else if (d == 6)
        rise = 11.25;
    else
        rise = 13.5;
    if (twoNotes || span < 30.0)
        rise = std::min(rise, 4.5);
    return rise;
}

std::vector<BeamLayout> computeBeamLayouts(const BeamLayoutInput& in, const std::vector<BeamGroup>& groups)
{
    const auto& notes = *in.notes;
    const auto& steps = *in.steps;
    const double s = in.scale;
    const double stepPx = kStaffStepPx * s;
    const double stemScale = printStemScale(s);
    const double h = headEdgeHalfW(in.noteStyle, s);
    const BeatSpacing linear;
    const BeatSpacing& spacing = in.spacing ? *in.spacing : linear;

    const auto stepOf = [&](int i) {
        return steps[size_t(i)] ? *steps[size_t(i)] : staffStepOfNote(notes[size_t(i)].note, in.clefStepOffset);
    };

    const bool inOrder = std::is_sorted(notes.begin(), notes.end(), [](const ResolvedNote& a, const ResolvedNote& b) {
        return a.note.startBeat < b.note.startBeat;
    });
    std::vector<BeamLayout> layouts;
    layouts.reserve(groups.size());
    for (const BeamGroup& group : groups) {
        if (group.size() < 2)
            continue;
        BeamLayout layout;
        layout.members = group;
        if (in.modeB)
            layout.stemDown = stemDownForGroup(group, stepOf);
        const bool down = layout.stemDown;

        // Heads go into stemLengths and the natural stem tips into beamPoints until the beam is known.
        const size_t count = group.size();
        layout.stemLengths.resize(count);
        layout.beamPoints.resize(count);
        // How long each stem must be at least: a head beyond the staff on the side away from the
        // beam has its ledger lines along its stem, and the beams keep clear of the one nearest the
        // staff (the staff's own lines may run under them).
        std::vector<double> clearOfLedgers(count, 0.0);
        const bool twoBeams = std::any_of(group.begin(), group.end(), [&](int m) {
            return comparisonValue(notes[size_t(m)].note) < 0.4999;
        });
        // The beams' depth from the stem's end towards the heads: a second beam lies on the notes' side.
        const double beamsDepth = (twoBeams ? 6.75 + 4.5 : 4.5) * s;
        for (size_t j = 0; j < count; ++j) {
            const int m = group[j];
            const Note& n = notes[size_t(m)].note;
            double y = in.lineY;
            if (in.modeB && !n.pitchMidi) {
                y = in.lineY + stepPx;
            } else if (in.modeB) {
                int step = staffStepOfNote(n, in.clefStepOffset);
                bool chord = false;
                // Chord notes start together: in a list in time order they are neighbours.
                size_t from = 0;
                size_t to = notes.size();
                if (inOrder) {
                    from = size_t(m);
                    while (from > 0 && notes[from - 1].note.startBeat > n.startBeat - kEps)
                        --from;
                    to = size_t(m) + 1;
                    while (to < notes.size() && notes[to].note.startBeat < n.startBeat + kEps)
                        ++to;
                }
                for (size_t k = from; k < to; ++k) {
                    const Note& o = notes[k].note;
                    if (int(k) == m || o.isRest || !o.pitchMidi || !same(o.startBeat, n.startBeat) ||
                        !same(o.lengthBeats, n.lengthBeats))
                        continue;
                    // The chord note nearest the beam decides.
                    const int os = staffStepOfNote(o, in.clefStepOffset);
                    step = down ? std::min(step, os) : std::max(step, os);
                    chord = true;
                }
                if (!chord && steps[size_t(m)])
                    step = *steps[size_t(m)];
                y = in.lineY - step * stepPx;
                if (down ? step >= 6 : step <= -6) {
                    const double ledger = in.lineY + (down ? -6.0 : 6.0) * stepPx;
                    clearOfLedgers[j] = std::abs(y - ledger) + beamsDepth + 2.0 * s;
                }
            }
            const double shift = in.xShift ? (*in.xShift)[size_t(m)] : 0.0;
            const double x = spacing.effBeat(n.startBeat) * in.pxPerBeat + in.left + kHeadCentreOffset + shift +
                             (down ? 0.5 - h : h - 0.5);
            layout.stemLengths[j] = y;
            layout.beamPoints[j] = QPointF(x, down ? y + 31.5 * stemScale : y - 31.5 * stemScale);
        }
        const QPointF first = layout.beamPoints.front();
        const QPointF last = layout.beamPoints.back();

        const int stepDiff = std::abs(stepOf(group.back()) - stepOf(group.front()));
        const double span = std::abs(last.x() - first.x());
        const double maxRise = slantInPxForStepDiff(stepDiff, count == 2, span);
        const double natural = last.y() - first.y();
        const double rise = std::abs(natural) >= 0.001 && maxRise >= 0.001
                                ? std::copysign(std::min(std::abs(natural), maxRise), natural)
                                : 0.0;
        double y1 = 0.0;
        double y2 = 0.0;
        // The end whose tip lies farther in the stem direction keeps it.
        if (down ? first.y() >= last.y() : first.y() <= last.y()) {
            y1 = first.y();
            y2 = y1 + rise;
        } else {
            y2 = last.y();
            y1 = y2 - rise;
        }

        double shortest = 0.0;
        for (size_t j = 0; j < count; ++j) {
            const double x = layout.beamPoints[j].x();
            const double t = span < 0.001 ? 0.0 : (x - first.x()) / (last.x() - first.x());
            const double beamY = y1 + t * (y2 - y1);
            const double headY = layout.stemLengths[j];
            layout.stemLengths[j] = down ? beamY - headY : headY - beamY;
            layout.beamPoints[j] = QPointF(x, beamY);
            shortest = j == 0 ? layout.stemLengths[j] : std::min(shortest, layout.stemLengths[j]);
        }
        // A second beam lengthens the shortest stem by its own room, so that the beam nearest the
        // heads keeps the distance a single beam keeps.
        const double minStem = 22.5 * stemScale + (twoBeams ? 6.75 * s : 0.0);
        double grow = minStem - shortest;
        for (size_t j = 0; j < count; ++j)
            grow = std::max(grow, clearOfLedgers[j] - layout.stemLengths[j]);
        if (grow > 0.0) {
            const double dy = down ? grow : -grow;
            for (size_t j = 0; j < count; ++j) {
                layout.stemLengths[j] += grow;
                layout.beamPoints[j].ry() += dy;
            }
            y1 += dy;
            y2 += dy;
        }
        // A beam over high notes that would reach the chord row above comes down, its stems no shorter
        // than the shortest stem of one beam (a second beam gives up its extra room first) and still
        // clear of their ledger lines.
        if (!down && in.ceiling && std::min(y1, y2) < *in.ceiling) {
            double room = std::numeric_limits<double>::infinity();
            for (size_t j = 0; j < count; ++j)
                room = std::min(room, layout.stemLengths[j] - std::max(22.5 * stemScale, clearOfLedgers[j]));
            const double lower = std::min(*in.ceiling - std::min(y1, y2), std::max(0.0, room));
            for (size_t j = 0; j < count; ++j) {
                layout.stemLengths[j] -= lower;
                layout.beamPoints[j].ry() += lower;
            }
            y1 += lower;
            y2 += lower;
        }
        layout.beamStart = QPointF(first.x(), y1);
        layout.beamEnd = QPointF(last.x(), y2);
        layouts.push_back(std::move(layout));
    }
    return layouts;
}

std::vector<BeamSegment> buildBeamSegments(const std::vector<BeamLayout>& layouts,
                                           const std::vector<ResolvedNote>& notes, double scale)
{
    std::vector<BeamSegment> segments;
    segments.reserve(layouts.size() * 3);
    const double halfStem = 0.6 * scale;
    for (const BeamLayout& l : layouts) {
        segments.push_back({QPointF(l.beamStart.x() - halfStem, l.beamStart.y()),
                            QPointF(l.beamEnd.x() + halfStem, l.beamEnd.y())});
        const double offset = l.stemDown ? -6.75 * scale : 6.75 * scale;
        const auto shifted = [offset](QPointF p) { return QPointF(p.x(), p.y() + offset); };
        const size_t count = l.members.size();
        size_t j = 0;
        while (j < count) {
            if (comparisonValue(notes[size_t(l.members[j])].note) >= 0.4999) {
                ++j;
                continue;
            }
            size_t end = j;
            while (end + 1 < count && comparisonValue(notes[size_t(l.members[end + 1])].note) < 0.4999)
                ++end;
            if (end > j) {
                segments.push_back({shifted(l.beamPoints[j]), shifted(l.beamPoints[end])});
            } else {
                const size_t neighbour = j + 1 < count ? j + 1 : j - 1;
                const QPointF from = shifted(l.beamPoints[j]);
                const QPointF to = shifted(l.beamPoints[neighbour]);
                segments.push_back({from, from + (to - from) * 0.4});
            }
            j = end + 1;
        }
    }
    return segments;
}

namespace {
// The room a beam keeps below the chord row's ink (a little more than 2: a face measures its ink to
// whole pixels).
constexpr double kClearOfChordRow = 3.0;
}  // namespace

std::optional<double> modeATripletStemCap(const NotesRow& row, const RowMeasures& m)
{
    if (row.modeB || !row.chordInkBottom)
        return std::nullopt;
    return std::max(m.lineY - (*row.chordInkBottom + kTupletRoomAboveStems * m.scale + 2.0),
                    22.5 * printStemScale(m.scale));
}

double loneTripletStem(double cap, double written, double scale)
{
    // A sixteenth's longer flag needs a longer stem, or it comes down onto its own head.
    const double stemScale = printStemScale(scale);
    const double least = written > 0.4999 ? 0.0 : 27.0 * stemScale;
    return std::min(31.5 * stemScale, std::max(cap, least));
}

RowBeams beamRow(const NotesRow& row, const NoteRowContext& ctx, const RowMeasures& m,
                 const std::vector<ResolvedNote>& notes, RowStaff& staff)
{
    const size_t n = notes.size();
    const std::vector<BeamGroup> groups = balkenGruppen(notes, m.beatUnit, m.barBeats);
    assignStemDirections(staff.positions, groups, n, row.modeB);
    RowBeams beams;
    beams.beamed.assign(n, false);
    for (const BeamGroup& g : groups)
        for (int i : g)
            beams.beamed[size_t(i)] = true;

    BeamLayoutInput in;
    in.notes = &notes;
    in.steps = &staff.positions.steps;
    in.xShift = &staff.xShift;
    in.noteStyle = ctx.noteStyle;
    in.modeB = row.modeB;
    in.scale = m.scale;
    in.clefStepOffset = row.clefStepOffset;
    in.left = m.insets.left;
    in.pxPerBeat = m.pxPerBeat;
    in.lineY = m.lineY;
    in.spacing = &m.spacing;
    if (row.chordInkBottom)
        in.ceiling = *row.chordInkBottom + kClearOfChordRow;
    std::vector<BeamLayout> layouts = computeBeamLayouts(in, groups);
    beams.stemLengths.resize(n);
    if (const std::optional<double> capped = modeATripletStemCap(row, m)) {
        const double cap = *capped;
        const auto tuplet = [&](int i) { return notes[size_t(i)].note.tupletRatio == 3; };
        for (BeamLayout& l : layouts) {
            if (l.stemDown || !std::all_of(l.members.begin(), l.members.end(), tuplet))
                continue;
            for (size_t j = 0; j < l.members.size(); ++j) {
                const double shorter = std::max(0.0, l.stemLengths[j] - cap);
                l.stemLengths[j] -= shorter;
                l.beamPoints[j].ry() += shorter;
                if (j == 0)
                    l.beamStart.ry() += shorter;
                if (j + 1 == l.members.size())
                    l.beamEnd.ry() += shorter;
            }
        }
        for (size_t i = 0; i < n; ++i) {
            const Note& note = notes[i].note;
            const bool stemmed = !note.isRest && note.lengthBeats > 0.2499 && note.lengthBeats < 3.999;
            if (!beams.beamed[i] && tuplet(int(i)) && stemmed)
                beams.stemLengths[i] = loneTripletStem(cap, note.lengthBeats, m.scale);
        }
    }
    for (const BeamLayout& l : layouts)
        for (size_t j = 0; j < l.members.size(); ++j)
            beams.stemLengths[size_t(l.members[j])] = l.stemLengths[j];
    beams.segments = buildBeamSegments(layouts, notes, m.scale);
    return beams;
}

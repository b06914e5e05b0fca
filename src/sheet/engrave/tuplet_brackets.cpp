/*
 * Works out where the triplet brackets of one bar go, without drawing them. Notes that sit on a
 * triplet slot are gathered by the beat their triplet starts on, and each gathering becomes a
 * group of three members, empty slots borrowing the height of a neighbour. The triplet being
 * entered is held out of that pass and appended last from the build-up state, so it never gets two
 * brackets. tupletRow only fills the input from the row's measures and hands it to tupletGroups.
 */
#include "sheet/engrave/tuplet_brackets.h"
#include "sheet/engrave/sheet_common.h"

#include "model/staff_pitch.h"
#include "sheet/engrave/row_measures.h"
#include "sheet/engrave/staff_metrics.h"
#include "sheet/engrave/staff_positions.h"
#include "sheet/engrave/staff_steps.h"

#include <cmath>
#include <cstdlib>

namespace {


// Of the three slots, the note on slot j, else the one on the nearest filled slot (the lower on
// equal distance).
int noteForSlot(const std::array<int, 3>& bySlot, int j)
{
    if (bySlot[size_t(j)] >= 0)
        return bySlot[size_t(j)];
    // For {4, -1, 7} and slot 1 both neighbours are one away and the lower gives 4; for {-1, -1,
    // 7} and slot 0 the search reaches 7 at distance 2. The result is -1 only when all three slots
    // are empty, and callers index notes with it unchecked, so at least one slot must be filled.
    for (int d = 1; d <= 2; ++d) {
        if (j - d >= 0 && bySlot[size_t(j - d)] >= 0)
            return bySlot[size_t(j - d)];
        if (j + d <= 2 && bySlot[size_t(j + d)] >= 0)
            return bySlot[size_t(j + d)];
    }
    return -1;
}

}  // namespace

std::vector<TupletGroup> tupletGroups(const TupletBracketInput& in)
{
    const auto& notes = *in.notes;
    const auto& steps = *in.steps;
    const double stepPx = kStaffStepPx * in.scale;
    const double headRight = printHeadScale(in.noteStyle, in.scale) * 6.0 - 0.5;
    const BeatSpacing linear;
    const BeatSpacing& spacing = in.spacing ? *in.spacing : linear;

    const bool provisionalActive = in.buildup && in.buildup->isActive() && in.buildup->barIdx == in.barIndex;
    // Claims a note for the triplet being entered when its start matches its own slot there. With
    // a base value of 1 starting at beat 2 the slots lie at 2, 2.667 and 3.333, so a note with
    // index 1 at 2.667 is left to the provisional group.
    const auto inProvisional = [&](const Note& n) {
        if (!provisionalActive || tupletRatioOf(n) != 3 || !n.tupletIndex)
            return false;
        const double slotLen = in.buildup->baseValue * 2.0 / 3.0;
        return std::abs(n.startBeat - (in.buildup->startBeat + *n.tupletIndex * slotLen)) < kEps;
    };
    // Offsets grow downwards, so a step above the middle line gives a negative one. A note with
    // neither mapped step nor pitch is put one step below the line; on mode A's single line every
    // head stays at 0.
    const auto staffOffset = [&](const Note& n, int index, bool useStepMap) {
        if (!in.modeB)
            return 0.0;
        if (useStepMap && steps[size_t(index)])
            return -*steps[size_t(index)] * stepPx;
        if (!n.pitchMidi)
            return stepPx;
        return -staffStepOf(*n.pitchMidi, in.clefStepOffset) * stepPx;
    };

    std::vector<int> listed;
    for (size_t i = 0; i < notes.size(); ++i)
        if (tripletSlotOf(notes[i].note) && !inProvisional(notes[i].note))
            listed.push_back(int(i));

    std::vector<TupletGroup> groups;
    std::vector<double> builtStarts;
    for (int i : listed) {
        const Note& n = notes[size_t(i)].note;
        const double slotLen = n.lengthBeats * 2.0 / 3.0;
        // Counts back from the note to its triplet's first beat: length 1 and index 1 at beat
        // 2.667 give a slot of 0.667 and a start of 2. The other notes of that triplet arrive at
        // the same start and are skipped through builtStarts.
        const double groupStart = n.startBeat - *n.tupletIndex * slotLen;
        bool built = false;
        for (double s : builtStarts)
            built = built || std::abs(s - groupStart) < kEps;
        if (built)
            continue;
        builtStarts.push_back(groupStart);

        std::array<int, 3> bySlot{-1, -1, -1};
        for (int m : listed) {
            const Note& o = notes[size_t(m)].note;
            if (std::abs(o.startBeat - *o.tupletIndex * slotLen - groupStart) < kEps)
                bySlot[size_t(*o.tupletIndex)] = m;  // the later of two on one slot wins
        }
        TupletGroup group;
        group.allBeamed = true;
        // Empty slots don't count here; one filled slot of a quarter or longer is enough to clear
        // the flag.
        for (int m : bySlot)
            if (m >= 0 && comparisonValue(notes[size_t(m)].note) >= 0.9999)
                group.allBeamed = false;

        std::optional<int> extreme;
        for (int j = 0; j < 3; ++j) {
            const int m = noteForSlot(bySlot, j);
            const Note& slotNote = notes[size_t(m)].note;
            TupletMember& member = group.members[size_t(j)];
            // x comes from the slot's own beat, not from the note found for it, so an empty slot
            // keeps its place and borrows only the height.
            member.x = spacing.effBeat(groupStart + j * slotLen) * in.pxPerBeat + in.left + kHeadCentreOffset;
            member.y = in.lineY + staffOffset(slotNote, m, true);
            member.xRight = member.x + headRight;
            std::optional<int> step = steps[size_t(m)];
            if (!step && slotNote.pitchMidi)
                step = staffStepOf(*slotNote.pitchMidi, in.clefStepOffset);
            // The comparison is strict, so on equal distance the earlier slot decides: steps 3 and
            // -3 in that order leave 3, and the stems point down.
            if (step && (!extreme || std::abs(*step) > std::abs(*extreme)))
                extreme = step;
        }
        group.stemDown = in.modeB && extreme.value_or(0) >= 0;
        groups.push_back(group);
    }

    if (provisionalActive) {
        const TupletBuildupState& b = *in.buildup;
        std::array<int, 3> bySlot{-1, -1, -1};
        bool any = false;
        for (int slot = 0; slot < 3; ++slot) {
            if (!b.filled[size_t(slot)])
                continue;
            // Here the first note on a slot's beat wins, unlike in the regular groups.
            for (size_t i = 0; i < notes.size(); ++i) {
                if (tupletRatioOf(notes[i].note) == 3 && std::abs(notes[i].note.startBeat - b.slotBeat(slot)) < kEps) {
                    bySlot[size_t(slot)] = int(i);
                    any = true;
                    break;
                }
            }
        }
        if (any) {
            TupletGroup group;
            group.provisional = true;
            group.allBeamed = true;
            for (int m : bySlot)
                if (m >= 0 && comparisonValue(notes[size_t(m)].note) >= 0.9999)
                    group.allBeamed = false;
            for (int j = 0; j < 3; ++j) {
                const int m = noteForSlot(bySlot, j);
                TupletMember& member = group.members[size_t(j)];
                member.x = spacing.x(b.slotBeat(j), in.pxPerBeat) + in.left + kHeadCentreOffset;
                // Heights follow the pitch alone here, not the step map, and stemDown keeps its
                // default of false.
                member.y = in.lineY + staffOffset(notes[size_t(m)].note, m, false);
                member.xRight = member.x + headRight;
            }
            groups.push_back(group);
        }
    }
    return groups;
}

std::vector<TupletGroup> tupletRow(const NotesRow& row, const NoteRowContext& ctx, const RowMeasures& m,
                                   const std::vector<ResolvedNote>& notes, const StaffPositions& positions)
{
    // The input points into the arguments, so it must not outlive this call; the groups returned
    // hold plain values.
    TupletBracketInput in;
    in.notes = &notes;
    in.steps = &positions.steps;
    in.modeB = row.modeB;
    in.scale = m.scale;
    in.noteStyle = ctx.noteStyle;
    in.clefStepOffset = row.clefStepOffset;
    in.left = m.insets.left;
    in.pxPerBeat = m.pxPerBeat;
    in.lineY = m.lineY;
    in.spacing = &m.spacing;
    in.barIndex = row.barIndex;
    in.buildup = ctx.tupletBuildup;
    return tupletGroups(in);
}

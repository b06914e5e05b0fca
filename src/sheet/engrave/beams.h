#pragma once

#include "settings/app_settings.h"
#include "sheet/engrave/beat_spacing.h"
#include "sheet/engrave/resolved_notes.h"
#include "sheet/engrave/staff_metrics.h"

#include <QPointF>

#include <optional>
#include <vector>

struct RowMeasures;
struct RowStaff;
struct StaffPositions;

// Beams and stems of one bar: which notes the metre joins, which way their stems point, and where
// the beams run.

using BeamGroup = std::vector<int>;  // indices of resolved notes, in order

// Groups of two or more notes shorter than a quarter (an eighth in x/8 metres counted in eighths)
// that the metre joins: half bars of 4/4 for eighths and beats for sixteenths, beats otherwise,
// each tuplet on its own. Rests, longer notes and leaps of more than ten steps break a beam.
std::vector<BeamGroup> balkenGruppen(const std::vector<ResolvedNote>& notes, double beatUnit, double barBeats);

// Stems point down when the note farthest from the middle line (the higher on a tie) is on it or
// above. stepOf gives the step of a note index.
template <typename StepOf>
bool stemDownForGroup(const BeamGroup& group, StepOf stepOf)
{
    if (group.empty())
        return false;
    int chosen = stepOf(group.front());
    for (size_t k = 1; k < group.size(); ++k) {
        const int s = stepOf(group[k]);
        const int a = s < 0 ? -s : s;
        const int b = chosen < 0 ? -chosen : chosen;
        if (a > b || (a == b && s > chosen))
            chosen = s;
    }
    return stemDownForStep(chosen);
}
// Stem directions: a beam group's members share its direction, other notes point down from the
// middle line up. Mode B only.
void assignStemDirections(StaffPositions& positions, const std::vector<std::vector<int>>& beamGroups,
                          size_t noteCount, bool modeB);

// The white-key step of the pitch with the clef offset; −1 without pitch.
int staffStepOfNote(const Note& note, int clefStepOffset);
// The largest rise of a beam in px, whatever the print scale.
double slantInPxForStepDiff(int stepDiff, bool twoNotes, double span);

struct BeamLayout {
    BeamGroup members;
    bool stemDown = false;
    QPointF beamStart;  // x of the first stem, y of the primary beam's upper edge there
    QPointF beamEnd;
    std::vector<double> stemLengths;  // by member, head to beam
    std::vector<QPointF> beamPoints;  // by member: stem x and the beam's y there
};

struct BeamLayoutInput {
    const std::vector<ResolvedNote>* notes = nullptr;
    const std::vector<std::optional<int>>* steps = nullptr;  // the step map of the staff positions
    const std::vector<double>* xShift = nullptr;             // extra x by note index, or none
    NoteStyle noteStyle = NoteStyle::sebastian;
    bool modeB = true;
    double scale = 1.0;
    int clefStepOffset = 0;
    double left = 0.0;
    double pxPerBeat = 0.0;
    double lineY = 0.0;
    const BeatSpacing* spacing = nullptr;
    // The highest a beam over up-stems may stand (its upper edge): the chord row's ink, and room
    // below it. None: no limit.
    std::optional<double> ceiling;
};

std::vector<BeamLayout> computeBeamLayouts(const BeamLayoutInput& in, const std::vector<BeamGroup>& groups);

// A band drawn from the line through a and b down by 4.5 × scale.
struct BeamSegment {
    QPointF a;
    QPointF b;

    friend bool operator==(const BeamSegment&, const BeamSegment&) = default;
};

// Primary beams, then one secondary level for sixteenths with partial beams for single ones.
std::vector<BeamSegment> buildBeamSegments(const std::vector<BeamLayout>& layouts,
                                           const std::vector<ResolvedNote>& notes, double scale);

// Mode A's single line has the chord row close above it: a triplet's up-stems stop short of it by
// the room its bracket and "3" take over them, down to the shortest stem. None where nothing limits
// them (on a staff, or without a chord row's ink known).
std::optional<double> modeATripletStemCap(const NotesRow& row, const RowMeasures& measures);
// The stem of a note of such a triplet that stands alone and carries a flag (`written` its value as
// the staff writes it): as the cap allows, but long enough for the flag a sixteenth carries.
double loneTripletStem(double cap, double written, double scale);

// The fourth stage's beams: every stem's direction, set in the staff positions it stands on, and
// the beams over the notes the metre joins.
struct RowBeams {
    std::vector<bool> beamed;                        // by note
    std::vector<std::optional<double>> stemLengths;  // by note: a beamed note's stem, head to beam
    std::vector<BeamSegment> segments;
};
RowBeams beamRow(const NotesRow& row, const NoteRowContext& context, const RowMeasures& measures,
                 const std::vector<ResolvedNote>& notes, RowStaff& staff);

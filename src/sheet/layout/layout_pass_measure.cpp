#include "sheet/layout/layout_passes.h"

#include "model/staff_pitch.h"
#include "sheet/engrave/row_measures.h"
#include "sheet/engrave/sheet_common.h"
#include "sheet/engrave/staff_metrics.h"

#include <array>
#include <bitset>
#include <limits>

using namespace sheet_geometry;

namespace layout_pass {

namespace {

// How low a mode-B bar's staff may draw at most, from the top of its bar row, by what the song keeps
// of the bar (see BarSheetFacts): its lowest note with what hangs from it (signs, ties and slurs, none
// deeper than 16 half spaces below its head), the chord notes it may write (a bar without notes, a
// note without pitch, a chord held into the bar before its first note: none below the stack's base
// or the lowest key the sheet voices the bar's chords to, with no bow under them but between chords
// of the bar), stems pointing down from the middle line up and the beams of its short notes, whose
// stems point down only from a note at least as far above the middle line as any of its group lies
// below it. The bows over its barlines are not counted here.
// The bound is the lowest of these pieces, each the lower the lower its pitch.
class StaffInkBound {
public:
    // `middle` is the staff's middle line.
    StaffInkBound(double middle, bool print, int clefStepOffset)
        : middle_(middle),
          s_(print ? 1.5 : 1.0),
          step_(kStaffStepPx * s_),
          clef_(clefStepOffset),
          stem_(31.5 * printStemScale(s_)),
          // A beam below a group whose stems point down: as far below its lowest head as a stem
          // reaches, or its shortest stem and the beam's steepest rise, and a beam's thickness.
          beam_(std::max(stem_, 22.5 * printStemScale(s_) + 13.5) + step_ + 1.0)
    {
    }
    // A stem pointing down from a note on the middle line or above, with its flag.
    double stems() const { return middle_ + stem_ + step_; }
    double lowest(int pitch) const { return headY(lowStep(pitch)) + 16.0 * s_ + 1.0; }
    // The beam under short notes whose stems point down, below their lowest: where their highest
    // lies as far above the middle line as the head below it, under that head; none (−infinity)
    // where their highest lies below the middle line's step, whose stems all point up.
    double beamUnderLowest(int lowestShort) const { return headY(lowStep(lowestShort)) + beam_; }
    double beamUnderMirror(int highestShort) const
    {
        const int high = staffStepFromMidi(highestShort, clef_) + 1;
        return high >= 0 ? headY(-high) + beam_ : -std::numeric_limits<double>::infinity();
    }
    double chordBase() const { return headY(base()) + 13.5 * s_ + 1.0; }
    double chordBaseBeamed() const { return headY(base()) + beam_; }
    // The same for chord notes voiced down to `pitch`, below the stack's base.
    double chordFrom(int pitch) const { return headY(lowStep(pitch)) + 13.5 * s_ + 1.0; }
    double chordFromBeamed(int pitch) const { return headY(lowStep(pitch)) + beam_; }

private:
    // A pitch may be written on the letter below its own (B sharp for C) or above it: a step either way.
    int lowStep(int pitch) const { return staffStepFromMidi(pitch, clef_) - 1; }
    double headY(int lowest) const { return middle_ - lowest * step_; }
    int base() const { return lowStep(clef_ != 0 ? 48 : 60); }

    double middle_;
    double s_;
    double step_;
    int clef_;
    double stem_;
    double beam_;
};

// Whether that bound reaches below a mode-B bar row, kept per pitch for each of the four staves (on
// screen or in print, in either clef): every line the sheet places asks it of each of its bars, and
// a pitch's step on the staff costs more than the rest of what a bar adds to its line. The bound
// reaches below the row where one of its pieces does, the lower of the two beams' where both do.
class StaffBelowRow {
public:
    StaffBelowRow(bool print, int clefStepOffset)
        : row_(print ? kBarRowBPrint : kBarRowBScreen), bound_(make(print, row_, clefStepOffset))
    {
        stems_ = bound_.stems() > row_;
        chordBase_ = bound_.chordBase() > row_;
        chordBaseBeamed_ = bound_.chordBaseBeamed() > row_;
        for (int pitch = 0; pitch < kPitches; ++pitch) {
            lowest_[size_t(pitch)] = bound_.lowest(pitch) > row_;
            beamUnderLowest_[size_t(pitch)] = bound_.beamUnderLowest(pitch) > row_;
            beamUnderMirror_[size_t(pitch)] = bound_.beamUnderMirror(pitch) > row_;
        }
    }
    static const StaffBelowRow& of(bool print, bool bassClef)
    {
        static const std::array<StaffBelowRow, 4> staves = {
            StaffBelowRow(false, 0), StaffBelowRow(false, kBassClefStepOffset), StaffBelowRow(true, 0),
            StaffBelowRow(true, kBassClefStepOffset)};
        return staves[(print ? 2 : 0) + (bassClef ? 1 : 0)];
    }
    // The bar's staff may reach below its row, as high as the rows of a line holding a mode-B bar.
    // `lowestVoiced`: the lowest key of the chords' notes where the sheet voices them below the
    // stack's base.
    bool reachedBy(const BarSheetFacts& facts, std::optional<int> lowestVoiced) const
    {
        using Piece = double (StaffInkBound::*)(int) const;
        const auto below = [this](const std::bitset<kPitches>& kept, int pitch, Piece piece) {
            return pitch >= 0 && pitch < kPitches ? kept[size_t(pitch)] : (bound_.*piece)(pitch) > row_;
        };
        if (stems_)
            return true;
        if (facts.lowestPitch >= 0 && below(lowest_, facts.lowestPitch, &StaffInkBound::lowest))
            return true;
        if (facts.lowestShortPitch >= 0 &&
            below(beamUnderMirror_, facts.highestShortPitch, &StaffInkBound::beamUnderMirror) &&
            below(beamUnderLowest_, facts.lowestShortPitch, &StaffInkBound::beamUnderLowest))
            return true;
        if (!(facts.lowestPitch < 0 || facts.pitchlessNotes || !facts.soundsFromStart))
            return false;
        if (lowestVoiced)
            return bound_.chordFrom(*lowestVoiced) > row_ ||
                   (facts.shortChords && bound_.chordFromBeamed(*lowestVoiced) > row_);
        return chordBase_ || (facts.shortChords && chordBaseBeamed_);
    }

private:
    static constexpr int kPitches = 128;
    static StaffInkBound make(bool print, double row, int clefStepOffset)
    {
        const StaffBand band = staffBand(print, true, print ? 0.0 : 1.0, row);
        return StaffInkBound(band.top + notesRowLineY({.print = print, .modeB = true}, band.height), print,
                             clefStepOffset);
    }

    double row_;
    StaffInkBound bound_;
    bool stems_ = false;
    bool chordBase_ = false;
    bool chordBaseBeamed_ = false;
    std::bitset<kPitches> lowest_;
    std::bitset<kPitches> beamUnderLowest_;
    std::bitset<kPitches> beamUnderMirror_;
};

// The lowest key of the bar's chords as the sheet voices them on the staff of its clef, where that
// lies below the base their stacks start from; none otherwise.
std::optional<int> voicedBelowBase(const SheetLayout& layout, int bar, int line, bool bassClef)
{
    if (chordNotesModeIn(layout, bar, line) != AutoChordNotesMode::triad)
        return std::nullopt;
    // A stack starts from middle C, an octave lower in the bass clef, and so do its voiced keys.
    std::optional<int> lowest;
    for (const ChordVoicing& voicing : layout.voicings(bar))
        if (voicing)
            for (const int key : *voicing)
                if (key < 60 && (!lowest || key < *lowest))
                    lowest = key;
    return lowest ? std::optional(*lowest - (bassClef ? 12 : 0)) : std::nullopt;
}

}  // namespace

MeasurePlan measurePass(const LineBars& in, std::span<const BarWidthBar> widthBars, const LineGeometry& line,
                        const BarGeometry* bars, bool placed)
{
    const Song& song = in.layout.song();
    const int n = in.count();
    const std::span<const BarSheetFacts> facts = in.facts;
    MeasurePlan plan;
    QVarLengthArray<bool, 16>& measured = plan.measured;
    measured.resize(n);
    bool& measuring = plan.measuring;
    bool& bowsOver = plan.bowsOver;
    if (line.hasModeB && !placed) {
        // The rows of a line holding a mode-B bar are those StaffBelowRow knows.
        const StaffBelowRow& staff = StaffBelowRow::of(in.layout.print(), song.clef == Clef::bass);
        bool chordBows = false;
        for (int i = 0; i < n; ++i) {
            const BarSheetFacts& bar = facts[i];
            const BarGeometry& g = bars[i];
            if (!chordBows && bar.lowestPitch < 0 && !bar.pitchlessNotes) {
                const bool held = bar.hasChords && bar.lastChordStart + bar.lastChordLength > g.lengthBeats + kEps;
                chordBows = bar.bowOverBarline || bar.firstChordEarly || held;
            }
            measured[i] = g.modeB && g.notation && !g.hidden && widthBars[i].slotSpan == 1 &&
                          staff.reachedBy(bar, voicedBelowBase(in.layout, in.first + i, in.line, song.clef == Clef::bass));
            measuring = measuring || measured[i];
        }
        bowsOver = measuring || chordBows;
    }
    return plan;
}

}  // namespace layout_pass

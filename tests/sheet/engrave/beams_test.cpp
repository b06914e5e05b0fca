#include "sheet/engrave/beams.h"

#include "engraving_fixtures.h"

#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace beams_test {

namespace {

using fx::note;
using fx::rest;
using fx::resolved;
using fx::triplet;
using List = std::vector<ResolvedNote>;
using Groups = std::vector<BeamGroup>;

constexpr double kThird = 1.0 / 3.0;

// `count` notes of `value` beats from `start`, at one pitch unless pitches are given.
List run(double start, double value, int count, std::vector<int> pitches = {})
{
    List out;
    for (int i = 0; i < count; ++i)
        out.push_back(resolved(note(start + i * value, value, pitches.empty() ? 72 : pitches[size_t(i)])));
    return out;
}

List operator+(List a, const List& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(BalkenGruppen, GroupsByMetre)
{
    struct Case {
        const char* name;
        List notes;
        double barBeats, beatUnit;
        Groups expected;
    };
    List eighthsWithRest = run(0, 0.5, 8);
    eighthsWithRest[4] = resolved(rest(2, 0.5));
    const Case cases[] = {
        {"4/4 eight eighths: half bars", run(0, 0.5, 8), 4, 1, {{0, 1, 2, 3}, {4, 5, 6, 7}}},
        {"4/4 a rest in fifth place", eighthsWithRest, 4, 1, {{0, 1, 2, 3}, {5, 6, 7}}},
        {"4/4 four eighths", run(0, 0.5, 4), 4, 1, {{0, 1, 2, 3}}},
        {"4/4 sixteenths by quarter beat", run(0, 0.25, 8), 4, 1, {{0, 1, 2, 3}, {4, 5, 6, 7}}},
        {"4/4 two eighths then four sixteenths", run(0, 0.5, 2) + run(1, 0.25, 4), 4, 1, {{0, 1}, {2, 3, 4, 5}}},
        {"2/2 eighths by half bar", run(0, 0.5, 8), 4, 2, {{0, 1, 2, 3}, {4, 5, 6, 7}}},
        {"2/2 sixteenths are not split by beat", run(0, 0.25, 8), 4, 2, {{0, 1, 2, 3, 4, 5, 6, 7}}},
        {"6/8 eighths in threes", run(0, 0.5, 6), 3, 1.5, {{0, 1, 2}, {3, 4, 5}}},
        {"3/8 eighths are not beamed", run(0, 0.5, 3), 1.5, 0.5, {}},
        {"3/8 sixteenths per eighth", run(0, 0.25, 6), 1.5, 0.5, {{0, 1}, {2, 3}, {4, 5}}},
        {"an eighth between quarters has a flag", run(0, 1, 1) + run(1, 0.5, 1) + run(1.5, 1, 1), 4, 1, {}},
        {"an eighth before a dotted quarter", run(0, 0.5, 1) + run(0.5, 1.5, 1), 4, 1, {}},
        {"a leap of 11 steps breaks the beam", run(0, 0.5, 2, {71, 89}), 4, 1, {}},
        {"a leap of 10 steps does not", run(0, 0.5, 2, {71, 88}), 4, 1, {{0, 1}}},
        {"only the first note of a chord takes part", {resolved(note(0, 0.5, 60)), resolved(note(0, 0.5, 64)),
                                                        resolved(note(0.5, 0.5, 62))}, 4, 1, {{0, 2}}},
        // 5/4 chords C–E from 0 and G–B from 2.5, each note's pieces in turn: C's half and eighth, E's
        // half and eighth, then G's and B's eighth and quarters. C's eighth beams to G's.
        {"a chord cut into pieces: its first note's eighth beams to the next chord's",
         {resolved(note(0, 2, 60), true), resolved(note(2, 0.5, 60)), resolved(note(0, 2, 64), true),
          resolved(note(2, 0.5, 64)), resolved(note(2.5, 0.5, 67), true), resolved(note(3, 1, 67), true),
          resolved(note(4, 1, 67)), resolved(note(2.5, 0.5, 71), true), resolved(note(3, 1, 71), true),
          resolved(note(4, 1, 71))},
         5, 1, {{1, 4}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(balkenGruppen(c.notes, c.beatUnit, c.barBeats), c.expected) << c.name;
}

TEST(BalkenGruppen, EachTripletIsAGroupOfItsOwn)
{
    const List eighthTriplet = {resolved(triplet(note(1, 0.5), 0)), resolved(triplet(note(1 + kThird, 0.5), 1)),
                                resolved(triplet(note(1 + 2 * kThird, 0.5), 2))};
    EXPECT_EQ(balkenGruppen(run(0, 0.5, 2) + eighthTriplet + run(2, 0.5, 2), 1, 4),
              (Groups{{0, 1}, {2, 3, 4}, {5, 6}}));
    // Two triplets in a row are two groups.
    const List second = {resolved(triplet(note(2, 0.5), 0)), resolved(triplet(note(2 + kThird, 0.5), 1)),
                         resolved(triplet(note(2 + 2 * kThird, 0.5), 2))};
    EXPECT_EQ(balkenGruppen(eighthTriplet + second, 1, 4), (Groups{{0, 1, 2}, {3, 4, 5}}));
    // In 12/8 a triplet of eighths from the second quarter runs over the dotted quarter's beat: it is
    // still one group, and the triplet after it (from beat 2, the next dotted quarter's middle) too.
    EXPECT_EQ(balkenGruppen(eighthTriplet + second, 1.5, 6), (Groups{{0, 1, 2}, {3, 4, 5}}));
    // Triplet quarters (written quarters) are not beamed.
    const List quarters = {resolved(triplet(note(0, 1), 0)), resolved(triplet(note(2 * kThird, 1), 1)),
                           resolved(triplet(note(4 * kThird, 1), 2))};
    EXPECT_EQ(balkenGruppen(quarters, 1, 4), Groups{});
}

TEST(BeamSlant, LargestRiseByStepDifference)
{
    const std::pair<int, double> table[] = {{0, 0},    {1, 2.25}, {2, 4.5},   {3, 6.75}, {4, 9},
                                            {5, 9},    {6, 11.25}, {7, 13.5}, {12, 13.5}, {-7, 13.5}};
    for (const auto& [diff, rise] : table)
        EXPECT_EQ(slantInPxForStepDiff(diff, false, 100), rise) << diff;
    EXPECT_EQ(slantInPxForStepDiff(7, true, 100), 4.5);
    EXPECT_EQ(slantInPxForStepDiff(7, false, 29.9), 4.5);
    EXPECT_EQ(slantInPxForStepDiff(7, false, 30), 13.5);
    EXPECT_EQ(slantInPxForStepDiff(1, true, 10), 2.25);
}

struct LayoutFixture {
    List notes;
    std::vector<std::optional<int>> steps;
    BeatSpacing spacing;

    BeamLayoutInput input(bool modeB = true)
    {
        BeamLayoutInput in;
        in.notes = &notes;
        in.steps = &steps;
        in.modeB = modeB;
        in.left = 10;
        in.pxPerBeat = 40;
        in.lineY = 50;
        in.spacing = &spacing;
        return in;
    }
};

TEST(BeamLayouts, TwoEighthsRiseAtMostHalfAStaffSpace)
{
    // E4 and G4, stems up at the right edge of the heads (6 px from their centres).
    LayoutFixture f{run(0, 0.5, 2, {64, 67}), {-4, -2}, {}};
    auto layouts = computeBeamLayouts(f.input(), {{0, 1}});
    ASSERT_EQ(layouts.size(), 1u);
    EXPECT_FALSE(layouts[0].stemDown);
    EXPECT_EQ(layouts[0].beamStart, QPointF(22.5, 32));
    EXPECT_EQ(layouts[0].beamEnd, QPointF(42.5, 27.5));
    EXPECT_EQ(layouts[0].stemLengths, (std::vector<double>{36, 31.5}));

    // B4 and D5: stems down at the left edge; the lower tip keeps its place.
    f = LayoutFixture{run(0, 0.5, 2, {71, 74}), {0, 2}, {}};
    layouts = computeBeamLayouts(f.input(), {{0, 1}});
    EXPECT_TRUE(layouts[0].stemDown);
    EXPECT_EQ(layouts[0].beamStart, QPointF(11.5, 81.5));
    EXPECT_EQ(layouts[0].beamEnd, QPointF(31.5, 77));
    EXPECT_EQ(layouts[0].stemLengths, (std::vector<double>{31.5, 36}));

    // Print scale: stems 31.5 × 1.325, heads 6 × 1.25 from their centres, rise still 4.5 px.
    f = LayoutFixture{run(0, 0.5, 2, {64, 67}), {-4, -2}, {}};
    BeamLayoutInput print = f.input();
    print.scale = 1.5;
    layouts = computeBeamLayouts(print, {{0, 1}});
    EXPECT_DOUBLE_EQ(layouts[0].beamEnd.y(), 50 + 2 * 6.75 - 31.5 * 1.325);
    EXPECT_DOUBLE_EQ(layouts[0].beamStart.y(), layouts[0].beamEnd.y() + 4.5);
    EXPECT_DOUBLE_EQ(layouts[0].beamStart.x(), 17 + 7.5 - 0.5);
}

// Under the chord row: a beam over up-stems that would reach above the ceiling comes down to it, its
// stems no shorter than the shortest stem (22.5); a beam below the ceiling and one under down-stems
// stay where they are.
TEST(BeamLayouts, ABeamComesDownBelowTheCeiling)
{
    struct Case {
        const char* name;
        double ceiling;
        double startY, endY;
        std::vector<double> stems;
    };
    // E4 and G4 as above: the beam from y 32 to 27.5, stems 36 and 31.5.
    const Case cases[] = {
        {"below the ceiling", 20.0, 32.0, 27.5, {36.0, 31.5}},
        {"at the ceiling", 27.5, 32.0, 27.5, {36.0, 31.5}},
        {"down to the ceiling", 30.0, 34.5, 30.0, {33.5, 29.0}},
        {"down to the shortest stem", 50.0, 41.0, 36.5, {27.0, 22.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutFixture f{run(0, 0.5, 2, {64, 67}), {-4, -2}, {}};
        BeamLayoutInput in = f.input();
        in.ceiling = c.ceiling;
        const auto layouts = computeBeamLayouts(in, {{0, 1}});
        ASSERT_EQ(layouts.size(), 1u);
        EXPECT_DOUBLE_EQ(layouts[0].beamStart.y(), c.startY);
        EXPECT_DOUBLE_EQ(layouts[0].beamEnd.y(), c.endY);
        EXPECT_DOUBLE_EQ(layouts[0].beamPoints[1].y(), c.endY);
        EXPECT_EQ(layouts[0].stemLengths, c.stems);
    }
    // B4 and D5, stems down: the beam hangs below the heads, whatever the ceiling.
    LayoutFixture f{run(0, 0.5, 2, {71, 74}), {0, 2}, {}};
    BeamLayoutInput in = f.input();
    in.ceiling = 100.0;
    const auto layouts = computeBeamLayouts(in, {{0, 1}});
    EXPECT_EQ(layouts[0].beamStart, QPointF(11.5, 81.5));
    EXPECT_EQ(layouts[0].stemLengths, (std::vector<double>{31.5, 36}));
}

TEST(BeamLayouts, ShortStemsPushTheBeamAway)
{
    // C4, E5, C4 under one beam, stems up: the middle stem would be negative.
    LayoutFixture f{run(0, 0.5, 3, {60, 76, 60}), {-6, 3, -6}, {}};
    const auto layouts = computeBeamLayouts(f.input(), {{0, 1, 2}});
    EXPECT_FALSE(layouts[0].stemDown);
    EXPECT_EQ(layouts[0].stemLengths, (std::vector<double>{63, 22.5, 63}));
    EXPECT_EQ(layouts[0].beamStart, QPointF(22.5, 14));
    EXPECT_EQ(layouts[0].beamEnd, QPointF(62.5, 14));
    EXPECT_EQ(layouts[0].beamPoints[1], QPointF(42.5, 14));
}

TEST(BeamLayouts, ChordsUseTheNoteNearestTheBeamAndModeAIsFlat)
{
    // A C-G chord and an E: stems up, so the chord's G decides its stem.
    LayoutFixture f{{resolved(note(0, 0.5, 60)), resolved(note(0, 0.5, 67)), resolved(note(0.5, 0.5, 64))},
                    {-6, std::nullopt, -4},
                    {}};
    auto layouts = computeBeamLayouts(f.input(), {{0, 2}});
    EXPECT_FALSE(layouts[0].stemDown);
    EXPECT_EQ(layouts[0].stemLengths[0], 59 - layouts[0].beamPoints[0].y());

    f = LayoutFixture{run(0, 0.5, 2, {60, 84}), {}, {}};
    f.steps.resize(2);
    layouts = computeBeamLayouts(f.input(false), {{0, 1}});
    EXPECT_FALSE(layouts[0].stemDown);
    EXPECT_EQ(layouts[0].beamStart.y(), 50 - 31.5);
    EXPECT_EQ(layouts[0].beamEnd.y(), 50 - 31.5);
}

TEST(BeamSegments, PrimaryThenSecondaryAndPartialBeams)
{
    BeamLayout l;
    l.members = {0, 1, 2};
    l.beamStart = {0, 10};
    l.beamEnd = {20, 10};
    l.beamPoints = {{0, 10}, {10, 10}, {20, 10}};
    l.stemLengths = {30, 30, 30};
    const BeamSegment primary{{-0.6, 10}, {20.6, 10}};

    // Eighth, sixteenth, eighth: the sixteenth points to the following eighth.
    List notes = {resolved(note(0, 0.5)), resolved(note(0.5, 0.25)), resolved(note(0.75, 0.5))};
    EXPECT_EQ(buildBeamSegments({l}, notes, 1), (std::vector<BeamSegment>{primary, {{10, 16.75}, {14, 16.75}}}));
    // Eighth, eighth, sixteenth: it points back.
    notes = {resolved(note(0, 0.5)), resolved(note(0.5, 0.5)), resolved(note(1, 0.25))};
    EXPECT_EQ(buildBeamSegments({l}, notes, 1), (std::vector<BeamSegment>{primary, {{20, 16.75}, {16, 16.75}}}));
    // Sixteenth first: it points forward.
    notes = {resolved(note(0, 0.25)), resolved(note(0.25, 0.5)), resolved(note(0.75, 0.5))};
    EXPECT_EQ(buildBeamSegments({l}, notes, 1), (std::vector<BeamSegment>{primary, {{0, 16.75}, {4, 16.75}}}));
    // A run of sixteenths shares one second beam; with stems down it lies above.
    notes = {resolved(note(0, 0.25)), resolved(note(0.25, 0.25)), resolved(note(0.5, 0.25))};
    l.stemDown = true;
    EXPECT_EQ(buildBeamSegments({l}, notes, 1), (std::vector<BeamSegment>{primary, {{0, 3.25}, {20, 3.25}}}));
    // Triplet sixteenths (written 0.25) get the second beam too.
    notes = {resolved(triplet(note(0, 0.25), 0)), resolved(triplet(note(1.0 / 6, 0.25), 1)),
             resolved(triplet(note(2.0 / 6, 0.25), 2))};
    EXPECT_EQ(buildBeamSegments({l}, notes, 1).size(), 2u);
}

}  // namespace

}  // namespace beams_test

#include "sheet/engrave/ties_slurs.h"

#include "engraving_fixtures.h"

#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace ties_slurs_test {

namespace {

using fx::chord;
using fx::note;
using fx::rest;
using fx::resolved;
using List = std::vector<ResolvedNote>;

struct Fixture {
    List notes;
    std::vector<int> steps;
    std::vector<double> shift;
    BeatSpacing spacing;
    std::vector<bool> stemsDown;

    BowInput input(bool modeB = true)
    {
        BowInput in;
        in.notes = &notes;
        in.renderedSteps = &steps;
        in.xShift = shift.empty() ? nullptr : &shift;
        in.stemsDown = stemsDown.empty() ? nullptr : &stemsDown;
        in.modeB = modeB;
        in.left = 10;
        in.lineY = 50;
        in.pxPerBeat = 40;
        in.spacing = &spacing;
        return in;
    }
};

TEST(IntraBarTies, HeightAndDirectionByTheFirstNote)
{
    // Two E4 below the middle line: their stems rise from the heads' right, so the tie runs 4.5 px
    // below them, bulging down.
    Fixture f{{resolved(note(0, 1, 64), true), resolved(note(1, 1, 64))}, {-4, -4}, {}, {}, {}};
    EXPECT_EQ(computeIntraBarTies(f.input()), (std::vector<Tie>{{17, false, 57, 72.5}}));
    // Where a beam turns their stems down, above them, bulging up.
    f.stemsDown = {true, true};
    EXPECT_EQ(computeIntraBarTies(f.input()), (std::vector<Tie>{{17, true, 57, 63.5}}));
    // Where a beam turns only the second one's stem down, the tie under the heads ends clear of that
    // stem at the left edge of its head: 57 − 6 (the head's half width) + 0.5 − 0.6 (half the stem)
    // − 1.5 of room, and the 2 the crescent keeps in from its end.
    f.stemsDown = {false, true};
    const std::vector<Tie> mixed = computeIntraBarTies(f.input());
    ASSERT_EQ(mixed.size(), 1u);
    EXPECT_FALSE(mixed[0].stemDown);
    EXPECT_NEAR(mixed[0].targetX, 51.4, 1e-9);
    EXPECT_EQ(mixed[0].y, 72.5);
    // From D5 down to G4: 4.5 px above the higher head, bulging up.
    f = Fixture{{resolved(note(0, 1, 74), true), resolved(note(1, 1, 67))}, {2, -2}, {}, {}, {}};
    EXPECT_EQ(computeIntraBarTies(f.input()), (std::vector<Tie>{{17, true, 57, 36.5}}));
    // Mode A: on the line plus 4.5, bulging down.
    EXPECT_EQ(computeIntraBarTies(f.input(false)), (std::vector<Tie>{{17, false, 57, 54.5}}));
    // A note pushed right for its accidental takes its tie along.
    f.shift = {12, 0};
    EXPECT_EQ(computeIntraBarTies(f.input())[0].sourceX, 29);
}

TEST(IntraBarTies, OnlyBetweenNeighbouringSoundingNotes)
{
    // The bar's last note ties into the next bar: not drawn here. A note before a rest: nothing.
    Fixture f{{resolved(note(0, 1, 64), true), resolved(rest(1, 1)), resolved(note(2, 2, 64), true)}, {-4, -1, -4}, {}, {}, {}};
    EXPECT_TRUE(computeIntraBarTies(f.input()).empty());
    f.notes[0].note.bowToNext = BowToNext::slur;
    EXPECT_TRUE(computeIntraBarSlurs(f.input()).empty());
}

TEST(IntraBarSlurs, EndsBesideTheHeads)
{
    Fixture f{{resolved(note(0, 1, 64, BowToNext::slur)), resolved(note(1, 1, 67))}, {-4, -2}, {}, {}, {}};
    EXPECT_EQ(computeIntraBarSlurs(f.input()), (std::vector<Slur>{{17, 72.5, 57, 63.5, false}}));
    f = Fixture{{resolved(note(0, 1, 74, BowToNext::slur)), resolved(note(1, 1, 67))}, {2, -2}, {}, {}, {}};
    EXPECT_EQ(computeIntraBarSlurs(f.input()), (std::vector<Slur>{{17, 36.5, 57, 54.5, true}}));
    EXPECT_EQ(computeIntraBarSlurs(f.input(false)), (std::vector<Slur>{{17, 54.5, 57, 54.5, false}}));
}

TEST(BowShapes, CrescentsBetweenTheHeads)
{
    EXPECT_EQ(tieShape({17, false, 57, 63.5}, 1), (BowShape{{19, 66.5}, {55, 66.5}, {37, 82.5}, {37, 79.3}}));
    EXPECT_EQ(tieShape({17, true, 57, 36.5}, 1), (BowShape{{19, 33.5}, {55, 33.5}, {37, 17.5}, {37, 20.7}}));
    const auto print = tieShape({17, false, 57, 63.5}, 1.5);
    ASSERT_TRUE(print);
    EXPECT_DOUBLE_EQ(print->outer.y() - print->from.y(), 24);
    // Heads 4 px apart (× scale) or closer get no curve.
    EXPECT_EQ(tieShape({17, false, 21, 63.5}, 1), std::nullopt);
    EXPECT_TRUE(tieShape({17, false, 21.01, 63.5}, 1));
    EXPECT_EQ(tieShape({17, false, 22, 63.5}, 1.5), std::nullopt);
    // The left end is the one with the smaller x.
    EXPECT_EQ(slurShape({57, 63.5, 17, 72.5, false}, 1), (BowShape{{19, 75.5}, {55, 66.5}, {37, 87}, {37, 83.8}}));
    EXPECT_EQ(slurShape({17, 63.5, 20, 72.5, false}, 1), std::nullopt);
}

TEST(AutoChordBows, TiesPerStackPositionAndOneSlurBetweenTheLowestNotes)
{
    NotesRow row = fx::row(fx::bar({}, {chord(0, 2, "G", BowToNext::tie), chord(2, 2, "D")}));
    row.modeB = true;
    row.autoChordNotesMode = AutoChordNotesMode::triad;
    // G stacks D5 G4 B4, D stacks D4 F#4 A4 (by pitch class order).
    AutoChordBows bows = computeAutoChordBows(row, 10, 50, 40);
    ASSERT_EQ(bows.ties.size(), 3u);
    EXPECT_TRUE(bows.slurs.empty());
    EXPECT_EQ(bows.ties[0].sourceX, 17);
    EXPECT_EQ(bows.ties[0].targetX, 97);
    EXPECT_FALSE(bows.ties[0].stemDown);
    EXPECT_DOUBLE_EQ(bows.ties[0].y, 72.5 - 8.5 + 2.34);
    EXPECT_DOUBLE_EQ(bows.ties[1].y, 63.5 - 8.5 - 2.34);
    EXPECT_DOUBLE_EQ(bows.ties[2].y, 54.5 - 8.5);

    row.bar = fx::bar({}, {chord(0, 2, "G", BowToNext::slur), chord(2, 2, "D")});
    bows = computeAutoChordBows(row, 10, 50, 40);
    EXPECT_TRUE(bows.ties.empty());
    ASSERT_EQ(bows.slurs.size(), 1u);
    EXPECT_DOUBLE_EQ(bows.slurs[0].aY, 59 - 8.5 - 2.34);
    EXPECT_DOUBLE_EQ(bows.slurs[0].bY, 72.5 - 8.5 - 5.85);

    for (const char* next : {"N.C.", "/", ""}) {
        row.bar = fx::bar({}, {chord(0, 2, "G", BowToNext::tie), chord(2, 2, next)});
        bows = computeAutoChordBows(row, 10, 50, 40);
        EXPECT_TRUE(bows.ties.empty() && bows.slurs.empty()) << next;
    }
    row.bar = fx::bar({}, {chord(0, 4, "G", BowToNext::tie)});
    EXPECT_TRUE(computeAutoChordBows(row, 10, 50, 40).ties.empty());
}

}  // namespace

}  // namespace ties_slurs_test

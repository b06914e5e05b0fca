#include "sheet/layout/print_ref_lines.h"

#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace print_ref_lines_test {

namespace {

const BarRefLines kEditB{.chordY = 4.0, .hasChords = true, .staffTop = 76.0, .staffBottom = 112.0, .height = 140.0};
const BarRefLines kPrintB{.chordY = 10.0, .hasChords = true, .staffTop = 90.0, .staffBottom = 130.0, .height = 160.0};

}  // namespace

TEST(PrintRefLines, MapsBetweenReferencesAndShiftsOutsideThem)
{
    struct Row {
        double y;
        double expected;
    };
    // Above the chord line and below the bottom the distance is kept; between two references the
    // position is interpolated: 40 lies halfway from 4 to 76, so halfway from 10 to 90.
    for (const Row row : {Row{-20.0, -14.0}, Row{4.0, 10.0}, Row{40.0, 50.0}, Row{94.0, 110.0}, Row{140.0, 160.0},
                          Row{150.0, 170.0}})
        EXPECT_DOUBLE_EQ(mapEditYToPrint(kEditB, kPrintB, row.y), row.expected) << row.y;
}

TEST(PrintRefLines, StaffInOnlyOneRecordMapsThroughChordLineAndHeight)
{
    const BarRefLines printChart{.chordY = 10.0, .hasChords = true, .height = 110.0};
    // 72 lies halfway between 4 and 140 of the edit record: halfway between 10 and 110.
    EXPECT_DOUBLE_EQ(mapEditYToPrint(kEditB, printChart, 72.0), 60.0);
}

TEST(PrintRefLines, ModeAStaffPointIsAnEmptySegmentTheWalkPassesOver)
{
    const BarRefLines editA = builtInScreenRefLines(false);  // 7, 80.5, 80.5, 82
    const BarRefLines printA{.chordY = 9.0, .hasChords = true, .staffTop = 100.0, .staffBottom = 100.0, .height = 120.0};
    EXPECT_DOUBLE_EQ(mapEditYToPrint(editA, printA, 80.5), 100.0);
    // 81.25 lies halfway from the staff point 80.5 to the bottom 82: halfway from 100 to 120.
    EXPECT_DOUBLE_EQ(mapEditYToPrint(editA, printA, 81.25), 110.0);
}

TEST(PrintRefLines, NearlyEqualComparesWithinHalfAPixelAndTheStaffsPresence)
{
    BarRefLines near = kEditB;
    near.chordY += 0.49;
    near.height -= 0.49;
    near.hasChords = false;
    EXPECT_TRUE(kEditB.nahGleich(near));
    near.staffTop = 76.5;
    EXPECT_FALSE(kEditB.nahGleich(near));
    BarRefLines noStaff = kEditB;
    noStaff.staffTop.reset();
    noStaff.staffBottom.reset();
    EXPECT_FALSE(kEditB.nahGleich(noStaff));
    EXPECT_FALSE(noStaff.nahGleich(kEditB));
    EXPECT_EQ(kEditB.toString(), QStringLiteral("BarRefLines(chord 4, staff 76..112, h 140)"));
}

TEST(PrintRefLines, DashedLineOfSixPixelsIsOneFullAndOneShortDash)
{
    const auto dashes = dashedLineSegments(QPointF(0.0, 0.0), QPointF(6.0, 0.0));
    ASSERT_EQ(dashes.size(), 2u);
    EXPECT_EQ(dashes[0], QLineF(0.0, 0.0, 2.5, 0.0));
    EXPECT_EQ(dashes[1], QLineF(5.0, 0.0, 6.0, 0.0));
    EXPECT_TRUE(dashedLineSegments(QPointF(1.0, 1.0), QPointF(1.0, 1.5)).empty());
    // Along a slant the dashes follow the direction: 3-4-5 triangle, 10 px long.
    const auto slanted = dashedLineSegments(QPointF(0.0, 0.0), QPointF(6.0, 8.0));
    ASSERT_EQ(slanted.size(), 2u);
    EXPECT_NEAR(slanted[1].p1().x(), 3.0, 1e-9);
    EXPECT_NEAR(slanted[1].p2().y(), 6.0, 1e-9);
}

TEST(MarkerLayout, ClampAndDefaultPlaces)
{
    EXPECT_DOUBLE_EQ(clampMarkerLeft(-5.0, 100.0), 0.0);
    EXPECT_DOUBLE_EQ(clampMarkerLeft(95.0, 100.0), 80.0);
    EXPECT_DOUBLE_EQ(clampMarkerLeft(10.0, 12.0), 0.0);

    const std::vector<double> lefts{0.0, 100.0, 200.0};
    EXPECT_EQ(markerBaseLeftFor(MarkerKind::segno, lefts, 1, {.hasSegno = false, .print = false}), 104.0);
    EXPECT_EQ(markerBaseLeftFor(MarkerKind::coda, lefts, 1, {.hasSegno = true, .print = false}), 144.0);
    EXPECT_EQ(markerBaseLeftFor(MarkerKind::coda, lefts, 1, {.hasSegno = true, .print = true}), 164.0);
    EXPECT_EQ(markerBaseLeftFor(MarkerKind::fine, lefts, 0, {.hasSegno = false, .print = false}), 56.0);
    EXPECT_EQ(markerBaseLeftFor(MarkerKind::dalSegno, lefts, 0, {.hasSegno = false, .print = false}), std::nullopt);
    // The last bar of a line whose lefts miss its right edge, and a negative index.
    EXPECT_EQ(markerBaseLeftFor(MarkerKind::segno, lefts, 2, {.hasSegno = false, .print = false}), std::nullopt);
    EXPECT_EQ(markerBaseLeftFor(MarkerKind::segno, lefts, -1, {.hasSegno = false, .print = false}), std::nullopt);
}

TEST(MarkerLayout, BarIndexAtX)
{
    const std::vector<double> lefts{0.0, 100.0, 200.0, 300.0};
    EXPECT_EQ(barIndexAtX(lefts, 3, -50.0), 0);
    EXPECT_EQ(barIndexAtX(lefts, 3, 99.9), 0);
    EXPECT_EQ(barIndexAtX(lefts, 3, 100.0), 1);
    EXPECT_EQ(barIndexAtX(lefts, 3, 500.0), 2);
    EXPECT_EQ(barIndexAtX({}, 0, 10.0), 0);
}

}  // namespace print_ref_lines_test

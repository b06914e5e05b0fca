#include "sheet/layout/head_bar.h"

#include "base/fake_text_metrics.h"
#include "sheet/engrave/notes_row.h"
#include "support/qstring_printer.h"

#include <gtest/gtest.h>

#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace head_bar_test {

namespace {

PrintHeaderInput printHeader(int sharps, int flats, bool modeB)
{
    PrintHeaderInput in;
    in.height = modeB ? 160.0 : 82.0;
    in.modeB = modeB;
    in.keySigSharps = sharps;
    in.keySigFlats = flats;
    in.showTimeSignature = true;
    return in;
}

TEST(PrintHeaderLayout, TimeSignatureFollowsTheKeySignature)
{
    const QRectF box(36.0, 32.0, 145.0, 82.0);
    // No key signature: the time signature stands at 40 + 9.
    const PrintHeaderLayout plain = layoutPrintHeader(printHeader(0, 0, false), box);
    ASSERT_TRUE(plain.timeSigAt);
    EXPECT_EQ(plain.timeSigAt->x(), 49.0);
    EXPECT_TRUE(plain.keySigAt.empty());
    // Without a staff the staff area starts 5 + 34 down; its middle is halfway down the rest.
    EXPECT_EQ(plain.middle, 39.0 + (82.0 - 39.0) / 2.0);
    EXPECT_NEAR(plain.timeSigAt->y(), plain.middle - 1.5 * 21.068181818181817, 1e-9);

    // Seven sharps on a staff end at 40 + 7 × 12 = 124; the time signature 9 further.
    const PrintHeaderLayout sharps = layoutPrintHeader(printHeader(7, 0, true), box);
    EXPECT_EQ(sharps.keySigEnd, 124.0);
    EXPECT_EQ(sharps.timeSigAt->x(), 133.0);
    ASSERT_EQ(sharps.keySigAt.size(), 7u);
    // F sharp on the top line (step 4): a − 6.75 × 4 − 19.5.
    EXPECT_EQ(sharps.keySigAt[0], QPointF(40.0, sharps.middle - 27.0 - 19.5));
    EXPECT_EQ(sharps.staffLines.size(), 5u);
}

TEST(PrintHeaderLayout, KeySignatureColumnsWithoutAStaff)
{
    EXPECT_EQ(keySigColumns(1), (std::vector<int>{1}));
    EXPECT_EQ(keySigColumns(2), (std::vector<int>{2}));
    EXPECT_EQ(keySigColumns(5), (std::vector<int>{3, 2}));
    EXPECT_EQ(keySigColumns(6), (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(keySigColumns(7), (std::vector<int>{3, 2, 2}));
    // A damaged file asking for 40 flats draws seven.
    EXPECT_EQ(keySigCount(0, 40), 7);
    EXPECT_EQ(keySigCount(-3, 2), 2);

    const PrintHeaderLayout seven = layoutPrintHeader(printHeader(7, 0, false), QRectF(0, 0, 145, 82));
    ASSERT_EQ(seven.keySigAt.size(), 7u);
    // Columns at 40, 71.5 and 103: the signature ends at 40 + 3 × 31.5.
    EXPECT_EQ(seven.keySigAt[0].x(), 40.0);
    EXPECT_EQ(seven.keySigAt[3].x(), 71.5);
    EXPECT_EQ(seven.keySigAt[6].x(), 103.0);
    EXPECT_EQ(seven.keySigEnd, 134.5);
    // Three glyphs stacked 38.25 apart around the middle.
    EXPECT_EQ(seven.keySigAt[1].y() - seven.keySigAt[0].y(), 38.25);
    EXPECT_EQ(seven.keySigAt[1].y(), seven.middle - 19.5);
}

TEST(PrintHeaderLayout, BassClefStepsOfFlats)
{
    EXPECT_EQ(keySigStep({.sharps = false, .bassClef = true}, 0), -2);
    EXPECT_EQ(keySigStep({.sharps = false, .bassClef = true}, 6), -5);
    EXPECT_EQ(keySigStep({.sharps = true, .bassClef = false}, 2), 5);
    EXPECT_EQ(keySigStep({.sharps = true, .bassClef = true}, 4), -3);
}

TEST(TimeSignatureInset, TwelveEightAtScaleOne)
{
    EXPECT_DOUBLE_EQ(timeSigInsetFor(TimeSigDisplay{8, 12}, 1.0), 20.045454545454545);
    EXPECT_EQ(timeSigInsetFor(std::nullopt, 1.0), 0.0);
}

HeadBarInput screenHeader(int sharps, int flats, int transpose = 0)
{
    HeadBarInput in;
    in.keySigSharps = sharps;
    in.keySigFlats = flats;
    in.keyName = sharps > 0 ? QStringLiteral("G-Dur") : QStringLiteral("C-Dur");
    in.language = AppLanguage::en;
    in.transpose = transpose;
    return in;
}

TEST(ScreenHeader, KeyNameWithSignatureAndTransposition)
{
    EXPECT_EQ(headBarKeyName(screenHeader(1, 0)), QStringLiteral("G major (1\u266F)"));
    EXPECT_EQ(headBarKeyName(screenHeader(0, 0)), QStringLiteral("C major"));
    EXPECT_EQ(headBarKeyName(screenHeader(0, 0, 2)), QStringLiteral("C major \u00B7 B\u266D"));
    EXPECT_EQ(headBarKeyName(screenHeader(0, 0, -1)), QStringLiteral("C major \u00B7 -1"));
}

TEST(ScreenHeader, ColumnWithoutKeySignature)
{
    // With the fake's half-em glyphs: clef 18 + 8 + time 7.02 = 33.02 wide, 42.14 high; the key
    // name "C major" 7 × 7.5 = 52.5 wide sits 10 px below the first row.
    const FakeTextMetrics metrics;
    const HeadBarLayout l = layoutHeadBar(screenHeader(0, 0), QRectF(0, 49, 88, 82), metrics);
    const double row1 = 2.0 * 1.5 * 14.045454545454545;
    EXPECT_TRUE(l.keySigAt.empty());
    EXPECT_NEAR(l.keyNameAt.y(), row1 + 10.0, 1e-9);
    EXPECT_NEAR(l.content.height(), row1 + 10.0 + 15.0, 1e-9);
    EXPECT_EQ(l.content.width(), 52.5);
    EXPECT_EQ(l.scale, 1.0);
    // Centred in its box.
    EXPECT_NEAR(l.origin.x(), (88.0 - 52.5) / 2.0, 1e-9);

    // A key signature row 6 px below the first row, the name 2 px below it.
    const HeadBarLayout sharp = layoutHeadBar(screenHeader(1, 0), QRectF(0, 49, 88, 82), metrics);
    ASSERT_EQ(sharp.keySigAt.size(), 1u);
    EXPECT_NEAR(sharp.keySigAt[0].y(), row1 + 6.0, 1e-9);
    EXPECT_NEAR(sharp.keyNameAt.y(), row1 + 6.0 + 26.0 + 2.0, 1e-9);
}

TEST(ScreenHeader, ScaledDownToFitNeverUp)
{
    const FakeTextMetrics metrics;
    HeadBarInput wide = screenHeader(0, 0, 5);
    wide.keyName = QStringLiteral("a-Moll");
    const HeadBarLayout l = layoutHeadBar(wide, QRectF(0, 0, 88, 82), metrics);
    // "A minor · +5" is 12 characters: 90 px, wider than the 88 px box less 6 px on either side.
    EXPECT_EQ(l.content.width(), 90.0);
    EXPECT_NEAR(l.scale, 76.0 / 90.0, 1e-12);
}

// A long key name stays inside the sheet and clear of the first bar, in every language.
TEST(ScreenHeader, ALongKeyNameKeepsClearOfBothEdges)
{
    const FakeTextMetrics metrics;
    for (const AppLanguage language : {AppLanguage::de, AppLanguage::en, AppLanguage::es, AppLanguage::it}) {
        HeadBarInput in = screenHeader(1, 0);
        in.language = language;
        const QRectF box(0, 49, 88, 82);
        const HeadBarLayout l = layoutHeadBar(in, box, metrics);
        const double left = l.origin.x() + l.keyNameAt.x() * l.scale;
        const double right = left + metrics.width(l.keyName, TextStyle{QString(), HeadBarLayout::kKeyNameSize, 500}) * l.scale;
        EXPECT_GE(left, box.left() + 6.0 - 1e-9) << l.keyName.toStdString();
        EXPECT_LE(right, box.right() - 6.0 + 1e-9) << l.keyName.toStdString();
    }
}

}  // namespace

}  // namespace head_bar_test

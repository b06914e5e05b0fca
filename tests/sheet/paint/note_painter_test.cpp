#include "sheet/paint/note_painter.h"

#include "base/assets.h"
#include "sheet/engrave/engraving_fixtures.h"
#include "sheet/engrave/note_row_layout.h"
#include "widgets/glyphs/smufl_painters.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace note_painter_test {

namespace {

using fx::note;
using fx::triplet;

constexpr double kThird = 1.0 / 3.0;

class NotePainterRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() { loadBundledFonts(); }

    void SetUp() override
    {
        if (!SmuflFont::resolve(QStringLiteral("Bravura")))
            GTEST_SKIP() << "the bundled music fonts are missing: run scripts/setup.sh";
    }
};

QImage render(const NoteRowLayout& layout, QSize size)
{
    // Set VARNEL_SAVE_RENDERS to a folder to look at what the tests check.
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    paintNoteRowBelowClickLayer(p, layout);
    paintNoteRowAboveClickLayer(p, layout);
    p.end();
    if (const QString dir = qEnvironmentVariable("VARNEL_SAVE_RENDERS"); !dir.isEmpty())
        img.save(dir + QStringLiteral("/note_row_%1.png").arg(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    return img;
}

bool dark(const QImage& img, int x, int y)
{
    return qGray(img.pixel(x, y)) < 110;
}

int darkPixelsIn(const QImage& img, QRect box)
{
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            count += dark(img, x, y) ? 1 : 0;
    return count;
}

// 4/4 in mode B, 300 × 140 on screen: insets 4 and 4, so 73 px a beat and the middle line at 70.
// Two beamed eighths E4 G4, a triplet of eighths E4 F4 G4 on beat 1, then F sharp and F natural.
NoteRowLayout bar(NoteStyle style = NoteStyle::bravura)
{
    NotesRow row = fx::row(fx::bar({note(0, 0.5, 64), note(0.5, 0.5, 67), triplet(note(1, kThird, 64), 0),
                                    triplet(note(1 + kThird, kThird, 65), 1), triplet(note(1 + 2 * kThird, kThird, 67), 2),
                                    note(2, 1, 66), note(3, 1, 65)}));
    row.modeB = true;
    NoteRowContext context;
    context.noteStyle = style;
    context.accidentalDisplayMode = AccidentalDisplayMode::keyBased;
    return layoutNoteRow(row, context, 300, 140);
}

TEST_F(NotePainterRender, HeadsStemsAndTheBeamOfTwoEighths)
{
    const QImage img = render(bar(), QSize(300, 140));
    // E4 on the bottom line at x 11, G4 a step lower than the middle's second line at x 47.5.
    EXPECT_TRUE(dark(img, 11, 88));
    EXPECT_TRUE(dark(img, 47, 79));
    EXPECT_FALSE(dark(img, 11, 97));
    // Stems up from the heads' right edges (x 16.5 and 52.5).
    EXPECT_TRUE(dark(img, 16, 66));
    EXPECT_TRUE(dark(img, 52, 60));
    EXPECT_FALSE(dark(img, 20, 66));
    // The beam rises 4.5 px from 52 to 47.5; halfway it covers 49.75 to 54.25.
    EXPECT_TRUE(dark(img, 34, 51));
    EXPECT_TRUE(dark(img, 34, 53));
    EXPECT_FALSE(dark(img, 34, 46));
    EXPECT_FALSE(dark(img, 34, 57));
}

TEST_F(NotePainterRender, TripletBracketAboveItsBeam)
{
    const QImage img = render(bar(), QSize(300, 140));
    // The triplet's own beam at the same heights as the eighths', between its stems at 89.5 and 138.2.
    EXPECT_TRUE(dark(img, 100, 52));
    EXPECT_FALSE(dark(img, 100, 44));
    // Bracket 46 px above the highest head (79): y 33, from x 84 to 138.2 with hooks 4 px down.
    EXPECT_TRUE(dark(img, 95, 33));
    EXPECT_TRUE(dark(img, 130, 33));
    EXPECT_FALSE(dark(img, 95, 29));
    EXPECT_FALSE(dark(img, 95, 38));
    EXPECT_TRUE(dark(img, 84, 36));
    EXPECT_TRUE(dark(img, 138, 36));
    EXPECT_FALSE(dark(img, 84, 41));
    // The numeral sits in the gap around x 111.
    EXPECT_GT(darkPixelsIn(img, QRect(106, 26, 10, 14)), 5);
}

TEST_F(NotePainterRender, AccidentalsLeftOfTheirHeads)
{
    const QImage img = render(bar(), QSize(300, 140));
    // F sharp at beat 2 (head x 157): the sharp ends 8 px left of the head's centre.
    EXPECT_GT(darkPixelsIn(img, QRect(141, 74, 8, 20)), 10);
    EXPECT_EQ(darkPixelsIn(img, QRect(126, 90, 14, 6)), 0);
    // F at beat 3 (head x 230) cancels it with a natural.
    EXPECT_GT(darkPixelsIn(img, QRect(214, 74, 8, 20)), 10);
    // The middle staff line (69.5 to 70.5) in grey, not ink, and nothing between lines.
    EXPECT_LT(qGray(img.pixel(200, 69)), 230);
    EXPECT_LT(qGray(img.pixel(200, 70)), 230);
    EXPECT_FALSE(dark(img, 200, 70));
    EXPECT_EQ(qGray(img.pixel(200, 74)), 255);
}

TEST_F(NotePainterRender, TiesJoinThePiecesOfANoteAcrossTheBarMiddle)
{
    // A quarter E4 at 1.5 crosses the middle of the bar: two eighths at 1.5 and 2 (heads at x 120.5
    // and 157, y 88), tied. A quarter at 3 (head x 230) ties into the next bar.
    NotesRow row = fx::row(fx::bar({note(1.5, 1, 64), note(3, 1, 64, BowToNext::tie)}));
    row.modeB = true;
    const QImage img = render(layoutNoteRow(row, NoteRowContext{}, 300, 140), QSize(300, 140));
    // Below the heads, clear of the stems that rise from them: the tie's ends 4.5 + 3 px below
    // their centres at x 122.5 and 155; halfway (x 138.75) it is the band from 101.9 to 103.5.
    EXPECT_TRUE(dark(img, 138, 102));
    EXPECT_FALSE(dark(img, 138, 99));
    EXPECT_FALSE(dark(img, 138, 106));
    EXPECT_FALSE(dark(img, 138, 84));  // not above the heads
    // The tie out of the bar is the line's to draw: nothing after the last head.
    EXPECT_EQ(darkPixelsIn(img, QRect(240, 80, 50, 25)), 0);
}

TEST_F(NotePainterRender, OvalHeadsNeedNoFont)
{
    const QImage img = render(bar(NoteStyle::ovals), QSize(300, 140));
    EXPECT_TRUE(dark(img, 11, 88));
    EXPECT_FALSE(dark(img, 11, 96));
    // Oval heads are 4.7 px to the stem, not 6.
    EXPECT_TRUE(dark(img, 15, 66));
}

}  // namespace

}  // namespace note_painter_test

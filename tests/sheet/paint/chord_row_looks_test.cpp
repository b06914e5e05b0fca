/*
 * Checks the pointer and editing looks of a chord row by their pixels: the edit box, a hovered
 * slot, the handles of a chord block and the glow around a box. Each test hands a paint call to a
 * helper that runs it on an empty transparent picture, then probes single pixels inside or outside
 * one shared box. Colours are compared within a tolerance, while presence, absence and strength of
 * a tint are read from the alpha alone.
 */
#include "sheet/paint/chord_row_view.h"

#include "theme/qv_colors.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace chord_row_looks_test {

namespace {

// What the pointer looks of a chord row leave on a transparent 200 × 80 picture; the box under
// test is (50, 20, 100, 35).
QImage paintedLook(const std::function<void(QPainter&)>& paint)
{
    QImage image(200, 80, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; cleared first, an alpha of 0 means that nothing was
    // painted there.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return image;
}

// Spans x 50 to 150 and y 20 to 55. The probe points in the tests are fixed numbers measured from
// these edges, so they have to move with the box.
const QRectF kBox(50.0, 20.0, 100.0, 35.0);

// Equal within the rounding of premultiplied, antialiased pixels (8-bit channels).
::testing::AssertionResult near(const QColor& actual, const QColor& expected, int tolerance = 3)
{
    // The worst channel decides, alpha included, so a right colour at the wrong opacity fails too.
    const int d = std::max({std::abs(actual.red() - expected.red()), std::abs(actual.green() - expected.green()),
                            std::abs(actual.blue() - expected.blue()), std::abs(actual.alpha() - expected.alpha())});
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.name(QColor::HexArgb).toStdString() << " is not "
                                         << expected.name(QColor::HexArgb).toStdString();
}

ChordRowSegmentView chordView()
{
    ChordRowSegmentView v;
    v.segment = ChordSegment{ChordBar{.startBeat = 0.0, .lengthBeats = 4.0, .chord = QStringLiteral("C")}, 0, 4.0};
    v.rect = kBox;
    v.block = ChordBlockInputs{};
    return v;
}

TEST(ChordRowLooks, TheEditBoxShowsTheEditingColoursOrWhileRefusedTheRefusalColours)
{
    const QPointF inside(100.0, 37.0);
    EXPECT_TRUE(near(paintedLook([](QPainter& p) { paintChordEditBox(p, chordView(), false); }).pixelColor(inside.toPoint()),
                     QColor::fromRgba(0xFFEEF2FF)));
    EXPECT_TRUE(near(paintedLook([](QPainter& p) { paintChordEditBox(p, chordView(), true); }).pixelColor(inside.toPoint()),
                     QvColors::dangerLight()));
}

TEST(ChordRowLooks, AHoveredSlotShowsItsPlusWhichADragHides)
{
    // The centre (100, 37.5) rounds to the pixel (100, 38). The other probe, (60, 30), lies 10 px
    // in from the left and top edges, away from the plus.
    const QPoint centre = kBox.center().toPoint();
    const QImage hovered = paintedLook([](QPainter& p) { paintSlotHover(p, kBox, false); });
    EXPECT_TRUE(near(hovered.pixelColor(centre), QvColors::accent(), 16)) << "the plus";
    EXPECT_GT(hovered.pixelColor(QPoint(60, 30)).alpha(), 0) << "the light fill";
    const QImage dragging = paintedLook([](QPainter& p) { paintSlotHover(p, kBox, true); });
    EXPECT_EQ(dragging.pixelColor(centre).alpha(), 0);
    EXPECT_EQ(dragging.pixelColor(QPoint(60, 30)).alpha(), 0) << "no fill while dragging";
}

TEST(ChordRowLooks, AHandleIsTintedOnlyWhereItLies)
{
    // The left handle covers x 50 to 58: 54 is its middle, 62 is 4 px past it, and 146 is the
    // mirrored point, 4 px inside the right edge.
    const QImage left = paintedLook([](QPainter& p) {
        paintChordBlockHover(p, chordView(), {.zone = ChordBlockZone::leftHandle, .selected = true});
    });
    EXPECT_GT(left.pixelColor(QPoint(54, 37)).alpha(), 0) << "within the 8 px handle";
    EXPECT_EQ(left.pixelColor(QPoint(62, 37)).alpha(), 0);
    EXPECT_EQ(left.pixelColor(QPoint(146, 37)).alpha(), 0) << "the right handle is not hovered";
    // A running resize shows the stronger tint than a hover.
    const QImage resizing = paintedLook(
        [](QPainter& p) { paintChordBlockHover(p, chordView(), {.selected = true, .resizingLeft = true}); });
    // Both tints lie on transparent ground, so the higher alpha at the same pixel is the stronger
    // tint.
    EXPECT_GT(resizing.pixelColor(QPoint(54, 37)).alpha(), left.pixelColor(QPoint(54, 37)).alpha());
}

TEST(ChordRowLooks, TheGlowSwellsAroundTheBoxAndIsGoneAtBothEnds)
{
    // Both points are above the top edge at y 20. Spread and blur reach 12 px up to y 8, so y 16
    // is within the glow and y 6 is 2 px beyond it.
    const QPoint outside4(100, 20 - 4);
    const QPoint outside14(100, 20 - 14);
    for (const double v : {0.0, 1.0})
        EXPECT_EQ(paintedLook([v](QPainter& p) { paintChordGlow(p, kBox, leuchtWelle(v)); }).pixelColor(outside4).alpha(), 0)
            << v;
    const QImage middle = paintedLook([](QPainter& p) { paintChordGlow(p, kBox, leuchtWelle(0.5)); });
    EXPECT_GT(middle.pixelColor(outside4).alpha(), 0) << "inside the spread of 6 px";
    EXPECT_EQ(middle.pixelColor(outside14).alpha(), 0) << "beyond spread and blur (6 + 6 px)";
    EXPECT_EQ(middle.pixelColor(kBox.center().toPoint()).alpha(), 0) << "the box itself stays clear";
}

}  // namespace

}  // namespace chord_row_looks_test

#include "sheet/paint/chord_box_sprites.h"

#include "settings/app_settings.h"
#include "theme/qv_colors.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QTransform>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace chord_box_sprites_test {

namespace {

// A target whose every pixel differs from its neighbours, so that a box laid over the wrong ground,
// or a pixel of the ground lost, shows.
QImage noisyGround(QSize size, QImage::Format format, unsigned seed)
{
    QImage image(size, format);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> channel(0, 255);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int a = format == QImage::Format_RGB32 ? 255 : channel(rng);
            // Premultiplied: no channel above the alpha.
            row[x] = qRgba(channel(rng) * a / 255, channel(rng) * a / 255, channel(rng) * a / 255, a);
        }
    }
    return image;
}

// The largest difference of a channel between the two images.
int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const std::uint32_t*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const std::uint32_t*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            for (int shift = 0; shift < 32; shift += 8)
                largest = std::max(largest, std::abs(int((ra[x] >> shift) & 0xffu) - int((rb[x] >> shift) & 0xffu)));
    }
    return largest;
}

int differingPixels(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const std::uint32_t*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const std::uint32_t*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            n += ra[x] != rb[x] ? 1 : 0;
    }
    return n;
}

struct Scene {
    QTransform transform;
    std::vector<ChordBoxLook> boxes;  // painted in order, as a chord row paints them
    std::optional<QRect> clip;        // in device pixels
    QRegion systemClip;               // what a repaint lets through, in device pixels
};

QImage painted(const Scene& scene, QImage ground, void (*paint)(QPainter&, const ChordBoxLook&))
{
    ground.paintEngine()->setSystemClip(scene.systemClip);
    QPainter p(&ground);
    if (scene.clip)
        p.setClipRect(*scene.clip);
    p.setTransform(scene.transform);
    p.setRenderHint(QPainter::Antialiasing);
    for (const ChordBoxLook& look : scene.boxes)
        paint(p, look);
    p.end();
    return ground;
}

ChordBoxLook lookOf(int kind, const QRectF& box)
{
    ChordBoxLook look;
    look.box = box;
    look.border = QvColors::sheetChordBorderFor(ChordColorPreset::blaugrau, false);
    look.fill = QvColors::sheetChord();
    switch (kind) {
    case 0:  // as shown: the preset's gradient
        look.gradient =
            QvColors::sheetChordGradient(ChordColorPreset::blaugrau, {.withGradient = true, .printing = false});
        break;
    case 1:  // selected
        look.gradient =
            QvColors::sheetChordGradient(ChordColorPreset::blaugrau, {.withGradient = true, .printing = false});
        look.border = QvColors::accent();
        look.innerBorder = QvColors::accent();
        break;
    case 2:  // open to the right, where the chord goes on into the next bar
        look.gradient =
            QvColors::sheetChordGradient(ChordColorPreset::blaugrau, {.withGradient = false, .printing = false});
        look.openRight = true;
        break;
    case 3:  // open to the left, where a chord comes in
        look.gradient =
            QvColors::sheetChordGradient(ChordColorPreset::blaugrau, {.withGradient = true, .printing = false});
        look.openLeft = true;
        break;
    default:  // the editing box: one colour
        look.fill = QColor::fromRgba(0xFFEEF2FF);
        look.border = QColor::fromRgba(0xFF5680C0);
        break;
    }
    return look;
}

}  // namespace

// The chord boxes of a row laid from their images leave the pixels that painting them leaves: the
// fills exactly, the borders within the engine's own rounding of a thin line (it lays a border's
// antialiased pixels in other steps than one image laid over them, and other ones again under a
// clip rectangle: a few of 255 in a channel, where a border laid wrong would differ by its colour).
// Over a ground of any colours, with the next box over the last one's edge, at the scales a sheet is
// zoomed to, for every look, narrow and wide, again from the images kept (a box as wide plus or
// minus whole pixels shares them), unclipped, or clipped to a rectangle or a repaint's region that
// passes near the row or through it.
TEST(ChordBoxSprites, LaidFromTheirImagesTheBoxesLeaveThePixelsPaintingLeaves)
{
    std::mt19937 rng(20261216);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double scales[] = {1.0, 0.9497, 0.75, 1.25, 1.5, 2.0};
    const QImage::Format formats[] = {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32};
    int scenes = 0;
    for (const double scale : scales) {
        for (int round = 0; round < 24; ++round) {
            Scene scene;
            scene.transform = QTransform::fromTranslate(3.0 + 10.0 * unit(rng), 2.0 + 10.0 * unit(rng)).scale(scale, scale);
            // A row of two to four boxes side by side, each 0.5 in from its segment, of widths from a
            // narrow slot to most of a wide bar; then the same row again with whole pixels added to
            // every width, and the first box once more.
            const double top = 10.0 + unit(rng);
            const double height = 31.0 + 4.0 * unit(rng);
            double x = 5.0 + 3.0 * unit(rng);
            const int count = 2 + round % 3;
            for (int i = 0; i < count; ++i) {
                const double width = (round % 4 == 0 ? 8.0 + 30.0 * unit(rng) : 40.0 + 180.0 * unit(rng));
                scene.boxes.push_back(lookOf((round + i) % 5, QRectF(x + 0.5, top + 0.5, width - 1.0, height - 1.0)));
                x += width;
            }
            const size_t row = scene.boxes.size();
            for (size_t i = 0; i < row; ++i) {
                ChordBoxLook wider = scene.boxes[i];
                wider.box.translate(0.0, height + 6.0);
                wider.box.setWidth(wider.box.width() + (3.0 + double(i)) / scale);
                scene.boxes.push_back(wider);
            }
            scene.boxes.push_back(scene.boxes.front());
            // A clip rectangle or a repaint's region, cutting through the row or passing near it.
            const QPointF first = scene.transform.map(scene.boxes.front().box.topLeft());
            const QRect nearFirst(int(first.x() - 20.0 + 24.0 * unit(rng)), int(first.y() - 12.0 + 10.0 * unit(rng)), 260, 90);
            if (round % 3 == 1)
                scene.clip = nearFirst;
            else if (round % 3 == 2)
                scene.systemClip = QRegion(nearFirst).united(QRegion(nearFirst.right() + 30, 0, 40, 40));
            const QImage::Format format = formats[size_t(round) % 2];
            const QImage ground = noisyGround(QSize(int(std::ceil(x * scale)) + 40, int(std::ceil(2.5 * height * scale)) + 40),
                                              format, unsigned(round));
            const QImage straight = painted(scene, ground, paintChordBoxStraight);
            const long long laidBefore = chordBoxFillsLaid();
            const long long bordersBefore = chordBoxBordersLaid();
            const QImage laid = painted(scene, ground, paintChordBox);
            if (!scene.clip && scene.systemClip.isEmpty()) {
                EXPECT_EQ(chordBoxFillsLaid() - laidBefore, (long long)scene.boxes.size()) << "filled from the images";
                EXPECT_EQ(chordBoxBordersLaid() - bordersBefore, (long long)scene.boxes.size()) << "borders from the images";
            }
            ASSERT_LE(largestDifference(straight, laid), 4)
                << "scale " << scale << ", round " << round << ", format " << int(format);
            // The fills alone, exactly.
            Scene fills = scene;
            for (ChordBoxLook& look : fills.boxes) {
                look.border = Qt::transparent;
                look.innerBorder.reset();
            }
            ASSERT_EQ(differingPixels(painted(fills, ground, paintChordBoxStraight), painted(fills, ground, paintChordBox)), 0)
                << "scale " << scale << ", round " << round << ", format " << int(format);
            ++scenes;
        }
    }
    EXPECT_EQ(scenes, 144);
}

// Where images could not give the same pixels the box is painted straight: a clip that cuts pixels,
// a rotation, a painter drawing half-transparent.
TEST(ChordBoxSprites, WhereImagesWouldDifferTheBoxIsPaintedStraight)
{
    const ChordBoxLook look = lookOf(1, QRectF(20.5, 10.5, 150.0, 34.0));
    const QImage ground = noisyGround(QSize(240, 90), QImage::Format_ARGB32_Premultiplied, 7);
    struct Case {
        const char* name;
        void (*setUp)(QPainter&);
    };
    const Case cases[] = {
        {"a clip through pixels", [](QPainter& p) { p.setClipRect(QRectF(30.3, 5.0, 100.25, 50.0)); }},
        {"a rotation", [](QPainter& p) { p.setTransform(QTransform().rotate(3.0)); }},
        {"half transparent", [](QPainter& p) { p.setOpacity(0.5); }},
        {"another composition", [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Multiply); }},
    };
    for (const Case& c : cases) {
        const auto paintWith = [&](void (*paint)(QPainter&, const ChordBoxLook&)) {
            QImage image = ground;
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            c.setUp(p);
            paint(p, look);
            p.end();
            return image;
        };
        EXPECT_EQ(differingPixels(paintWith(paintChordBoxStraight), paintWith(paintChordBox)), 0) << c.name;
    }
}

}  // namespace chord_box_sprites_test

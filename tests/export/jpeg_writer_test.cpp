#include "export/jpeg_writer.h"

#include <QPainter>
#include <QStringList>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace jpeg_writer_test {

namespace {

// White paper with a red, a green and a blue block and a grey ramp, each at the given rows; the rest
// stays white, so that some bands are white through and through.
QImage sheetLike(int width, int height, const std::vector<int>& inkRows)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    for (int y : inkRows) {
        p.fillRect(QRect(0, y, width / 4, 12), QColor(220, 20, 20));
        p.fillRect(QRect(width / 4, y, width / 4, 12), QColor(20, 200, 20));
        p.fillRect(QRect(width / 2, y, width / 4, 12), QColor(20, 20, 220));
        for (int x = 3 * width / 4; x < width; ++x)
            p.fillRect(QRect(x, y, 1, 12), QColor::fromHsv(0, 0, 255 * (x - 3 * width / 4) / (width / 4 + 1)));
    }
    return image;
}

QStringList& decoderWarnings()
{
    static QStringList warnings;
    return warnings;
}

// The picture as Qt's reader decodes it; what the decoder found amiss (a restart marker out of
// turn, data left over in a band) lands in decoderWarnings().
QImage decoded(const QByteArray& jpeg)
{
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { decoderWarnings() << text; });
    QImage image;
    image.loadFromData(jpeg, "JPG");
    qInstallMessageHandler(previous);
    return image.convertToFormat(QImage::Format_RGB32);
}

// The numbers of the restart markers in the file, in order (a 0xFF byte inside the coded data is
// always followed by 0x00, so 0xFF 0xD0 … 0xD7 are markers).
std::vector<int> restartMarkers(const QByteArray& jpeg)
{
    std::vector<int> out;
    for (qsizetype i = 0; i + 1 < jpeg.size(); ++i) {
        const auto next = static_cast<unsigned char>(jpeg[i + 1]);
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && next >= 0xD0 && next <= 0xD7)
            out.push_back(next - 0xD0);
    }
    return out;
}

int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

}  // namespace

TEST(JpegWriter, BandsJoinedWithRestartMarkersDecodeToThePixelsOfOnePiece)
{
    struct Case {
        const char* name;
        int width;
        int height;
        int bandRows;
        std::vector<int> inkRows;
    };
    // Widths and heights off the 16-pixel blocks, a last band shorter than the others, white bands
    // between inked ones, and ink across a band's edge (rows 60 … 71 with bands of 64).
    const Case cases[] = {
        {"many bands, ragged edges", 333, 1000, 64, {5, 60, 400, 977}},
        {"band rows rounded up to 16", 150, 200, 20, {0, 40, 120}},
        {"two bands, the last one row", 40, 65, 64, {30}},
        {"one band only", 64, 64, 64, {10}},
        {"white paper, the last band short", 48, 100, 32, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage source = sheetLike(c.width, c.height, c.inkRows);
        QThreadPool helpers;
        const QByteArray whole = jpeg_writer::encode(source, 85, 0);
        const QByteArray banded = jpeg_writer::encode(source, 85, c.bandRows, &helpers);
        ASSERT_FALSE(whole.isEmpty());
        ASSERT_FALSE(banded.isEmpty());
        EXPECT_EQ(banded, jpeg_writer::encode(source, 85, c.bandRows, &helpers)) << "the same bytes every time";
        EXPECT_EQ(banded, jpeg_writer::encode(source, 85, c.bandRows)) << "the same bytes on one thread";
        const int rows = (c.bandRows + 15) / 16 * 16;
        const int bands = (c.height + rows - 1) / rows;
        EXPECT_EQ(banded.contains(QByteArray("\xFF\xDD", 2)), bands > 1) << "restart interval";
        std::vector<int> turns;
        for (int b = 1; b < bands; ++b)
            turns.push_back((b - 1) % 8);
        EXPECT_EQ(restartMarkers(banded), turns);

        decoderWarnings().clear();
        const QImage one = decoded(whole);
        const QImage joined = decoded(banded);
        EXPECT_EQ(decoderWarnings(), QStringList());
        ASSERT_EQ(one.size(), QSize(c.width, c.height));
        ASSERT_EQ(joined.size(), QSize(c.width, c.height));
        for (int y = 0; y < c.height; ++y) {
            ASSERT_EQ(std::memcmp(one.constScanLine(y), joined.constScanLine(y), size_t(c.width) * 4), 0)
                << "row " << y;
        }
        EXPECT_LE(channelDistance(joined.pixel(c.width / 2, c.height - 1), qRgb(255, 255, 255)), 2);
        if (c.inkRows.empty())
            continue;
        // The colours are where they were drawn, not swapped between red and blue.
        const int y = c.inkRows.front() + 6;
        EXPECT_LE(channelDistance(joined.pixel(c.width / 8, y), qRgb(220, 20, 20)), 12);
        EXPECT_LE(channelDistance(joined.pixel(3 * c.width / 8, y), qRgb(20, 200, 20)), 12);
        EXPECT_LE(channelDistance(joined.pixel(5 * c.width / 8, y), qRgb(20, 20, 220)), 12);
    }
}

// A page painted only down to its content: the rows below are white in the file whatever the
// picture's memory holds there, byte for byte the file of the picture filled with white.
TEST(JpegWriter, RowsBelowThePaintedOnesAreWhite)
{
    const QImage painted = sheetLike(200, 300, {20, 100});
    QImage dirty = painted;
    QPainter(&dirty).fillRect(QRect(0, 130, 200, 170), Qt::black);
    QThreadPool helpers;
    for (const int bandRows : {0, 64}) {
        SCOPED_TRACE(bandRows);
        const QByteArray expected = jpeg_writer::encode(painted, 85, bandRows, &helpers);
        EXPECT_EQ(jpeg_writer::encode(dirty, 85, bandRows, &helpers, 130), expected);
        // Rows past the image count as painted where it has them all.
        EXPECT_EQ(jpeg_writer::encode(painted, 85, bandRows, &helpers, 1000), expected);
    }
    EXPECT_NE(jpeg_writer::encode(dirty, 85, 64, &helpers, 131), jpeg_writer::encode(painted, 85, 64, &helpers))
        << "one black row left in";
}

// A picture encoded while it is painted from the top: a band goes to the helpers only once all its
// rows are final. The rows not yet painted hold black here, so a band encoded too early shows in the
// file; the helpers finish their bands after every step, so a band taken too early is taken at once.
TEST(JpegWriter, ABandIsEncodedOnlyOnceAllItsRowsAreFinal)
{
    struct Case {
        const char* name;
        int step;     // rows painted between two calls
        int painted;  // rows painted at all; those below are white in the file
    };
    const Case cases[] = {
        {"steps ending inside bands", 150, 600},
        {"steps on band edges", 128, 600},
        {"painted down to the middle of a band", 100, 500},
        {"nothing painted", 100, 0},
    };
    const QImage finished = sheetLike(200, 600, {5, 60, 130, 300, 470, 590});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage expected = finished.copy();
        if (c.painted < expected.height())
            QPainter(&expected).fillRect(QRect(0, c.painted, 200, 600 - c.painted), Qt::white);
        QImage picture(200, 600, QImage::Format_RGB32);
        picture.fill(Qt::black);
        QThreadPool helpers;
        jpeg_writer::PictureEncoder encoder(picture, 85, 64, &helpers, c.painted);
        for (int top = 0; top < c.painted; top += c.step) {
            const int bottom = std::min(c.painted, top + c.step);
            for (int y = top; y < bottom; ++y)
                std::memcpy(picture.scanLine(y), finished.constScanLine(y), size_t(picture.bytesPerLine()));
            encoder.rowsFinal(bottom);
            helpers.waitForDone();
        }
        encoder.rowsFinal(c.painted);
        EXPECT_EQ(encoder.finish(), jpeg_writer::encode(expected, 85, 64));
        EXPECT_TRUE(encoder.finish().isEmpty()) << "once only";
    }
}

TEST(JpegWriter, EveryPixelFormatGivesTheSamePicture)
{
    const QImage rgb32 = sheetLike(90, 70, {10, 50});
    const QImage reference = decoded(jpeg_writer::encode(rgb32, 85));
    ASSERT_EQ(reference.size(), QSize(90, 70));
    // 32-bit formats are read as they are, 24-bit RGB as well, anything else after a conversion.
    for (const QImage::Format format : {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied,
                                        QImage::Format_RGB888, QImage::Format_RGBX8888, QImage::Format_BGR888}) {
        SCOPED_TRACE(int(format));
        const QImage picture = decoded(jpeg_writer::encode(rgb32.convertToFormat(format), 85));
        ASSERT_EQ(picture.size(), reference.size());
        EXPECT_EQ(picture, reference);
    }
    EXPECT_TRUE(jpeg_writer::encode(QImage(), 85).isEmpty());
    // Painted while it encodes, a picture is read where it lies: formats that need a conversion are
    // refused.
    EXPECT_TRUE(jpeg_writer::PictureEncoder(rgb32.convertToFormat(QImage::Format_RGBX8888), 85).finish().isEmpty());
    EXPECT_EQ(jpeg_writer::PictureEncoder(rgb32, 85).finish(), jpeg_writer::encode(rgb32, 85));
}

}  // namespace jpeg_writer_test

/*
 * Compares text painted from stored glyph shapes with the same text painted by QPainter::drawText,
 * picture against picture. A Look holds the font, the text and the transform, and drawn() paints
 * it one way or the other through render(), so two pictures of one Look differ at most by the text
 * call. The order inside the test counts: the mono face is drawn and measured before it is
 * registered, then registered, then drawn and measured again. Registered fonts stay for the whole
 * process, so if the face was there before, the test skips in the middle and does not reach the
 * looks further down.
 */
#include "base/assets.h"
#include "widgets/glyphs/smufl_painters.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "support/bundled_fonts.h"
#include "support/qstring_printer.h"

#include <functional>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace shaped_text_test {

namespace {

QImage render(const std::function<void(QPainter&)>& paint)
{
    QImage image(420, 110, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paint(p);
    return image;
}

struct Look {
    QFont font;
    QString text;
    double scale = 1.0;
    QPointF at;
    Qt::LayoutDirection direction = Qt::LeftToRight;
};

// Moves to the position first and scales after, so look.at is in image pixels whatever the scale:
// at 0.17 a face of 100 pixels shows as one of 17, and its baseline still starts at (10.3, 60.4).
QImage drawn(const Look& look, bool shaped)
{
    return render([&](QPainter& p) {
        p.translate(look.at);
        p.scale(look.scale, look.scale);
        p.setLayoutDirection(look.direction);
        p.setFont(look.font);
        p.setPen(QColor(30, 30, 30));
        if (shaped)
            drawShapedText(p, QPointF(0.0, 0.0), look.text);
        else
            p.drawText(QPointF(0.0, 0.0), look.text);
    });
}

QFont face(const QString& family, int pixels)
{
    QFont f(family);
    f.setPixelSize(pixels);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

}  // namespace

// A text drawn from its shaped glyphs is the text drawText draws, to the pixel, the first time and
// from the store; a face registered after a text was shaped or a line's baseline was found draws
// that text and places that baseline from then on.
TEST(ShapedText, DrawsWhatDrawTextDrawsAlsoAfterTheFontDatabaseChanged)
{
    SKIP_WITHOUT_BUNDLED_FONTS();
    const QDir fonts(QDir(assetDir()).filePath(QStringLiteral("fonts")));
    const QString mono = QStringLiteral("IBM Plex Mono");
    const Look late{face(mono, 40), QStringLiteral("Am7 la la"), 1.0, {10.0, 70.0}};
    // A line's baseline divides its height as the face's ascent and descent do.
    const ScaledTextLine line{late.font, 30.0, 1.25};
    // The metrics are built anew at each call, so after the registration this answers for the new
    // face.
    const auto baselineMeasured = [&line] {
        const QFontMetricsF fm(line.font);
        return line.height() * fm.ascent() / (fm.ascent() + fm.descent());
    };
    const QImage before = drawn(late, true);
    EXPECT_EQ(before, drawn(late, false));
    EXPECT_EQ(line.baseline(), baselineMeasured());
    const double baselineBefore = line.baseline();
    // addApplicationFont returns -1 when it cannot load the file.
    ASSERT_GE(QFontDatabase::addApplicationFont(fonts.filePath(QStringLiteral("IBMPlexMono-Regular.ttf"))), 0);
    // drawText gives the reference: if its picture did not change, a shape kept from before could
    // not be told from a new one.
    const QImage after = drawn(late, false);
    if (after == before)
        GTEST_SKIP() << mono.toStdString() << " was installed on this system before the test registered it";
    EXPECT_EQ(drawn(late, true), after) << "drawn with the face it was shaped with before";
    EXPECT_EQ(line.baseline(), baselineMeasured()) << "the baseline of the face measured before, " << baselineBefore;

    for (const char* file : {"bravura.otf", "IBMPlexSans-Regular.ttf"})
        QFontDatabase::addApplicationFont(fonts.filePath(QString::fromLatin1(file)));
    QFont underlined = face(QStringLiteral("IBM Plex Sans"), 20);
    underlined.setUnderline(true);
    // Between them the looks cover small and large scales, positions at fractions of a pixel, an
    // underline, a size in points and right-to-left layout.
    const Look looks[] = {
        {face(QStringLiteral("IBM Plex Sans"), 20), QStringLiteral("Dm7b5 C-Dur la"), 1.0, {10.0, 60.0}},
        {face(QStringLiteral("IBM Plex Sans"), 100), QStringLiteral("Fmaj7"), 0.17, {10.3, 60.4}},
        {face(QStringLiteral("Bravura"), 100), QString(QChar(0xE0A4)) + QChar(0xE262), 0.3, {20.77, 80.25}},
        {face(QStringLiteral("Bravura"), 100), QString(QChar(0xE050)), 0.36, {5.5, 90.0}},
        {underlined, QStringLiteral("la la"), 1.5, {10.0, 50.0}},
        {QFont(QStringLiteral("IBM Plex Sans"), 14), QStringLiteral("in points"), 1.25, {10.0, 50.0}},
        {face(QStringLiteral("IBM Plex Sans"), 20), QStringLiteral("abc \u05E9\u05DC\u05D5\u05DD"), 1.0, {10.0, 60.0},
         Qt::RightToLeft},
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(look.text.toStdString());
        const QImage expected = drawn(look, false);
        EXPECT_EQ(drawn(look, true), expected) << "shaped now";
        // The same font and text a second time, so this call can be answered with what the one
        // before it stored.
        EXPECT_EQ(drawn(look, true), expected) << "from the store";
        EXPECT_EQ(shapedTextAdvance(look.font, look.text), QFontMetricsF(look.font).horizontalAdvance(look.text));
    }
}

}  // namespace shaped_text_test

#include "sheet/paint/chord_glyph_text.h"

#include "base/text_metrics.h"
#include "sheet/paint/chart_bar.h"
#include "sheet/paint/music_fonts_fixture.h"
#include "support/ink_boxes.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <functional>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace chord_glyph_text_test {

namespace {

TEST(ChordGlyphText, HalfDiminishedInPrintRaisesTheSignAndSetsItsDigitsSmall)
{
    const auto runs = chordGlyphRuns(QStringLiteral("C\u00F87"), 33.8, true);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0], (ChordGlyphRun{QStringLiteral("C"), 33.8, 0.0, 0.0}));
    EXPECT_EQ(runs[1].text, QStringLiteral("\u00F8"));
    EXPECT_DOUBLE_EQ(runs[1].size, 33.8);
    EXPECT_DOUBLE_EQ(runs[1].dx, 2.0);
    EXPECT_DOUBLE_EQ(runs[1].dy, -0.46 * 33.8);
    EXPECT_EQ(runs[2].text, QStringLiteral("7"));
    EXPECT_DOUBLE_EQ(runs[2].size, 25.012);
    EXPECT_DOUBLE_EQ(runs[2].dy, -8.788);
}

TEST(ChordGlyphText, DiminishedSignOnScreenAndTextAfterItsDigits)
{
    const auto runs = chordGlyphRuns(QStringLiteral("B\u00B07/F"), 18.0, false);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].text, QStringLiteral("B"));
    EXPECT_DOUBLE_EQ(runs[1].size, 18.9) << "1.05 on screen";
    EXPECT_DOUBLE_EQ(runs[1].dy, -1.44);
    EXPECT_DOUBLE_EQ(runs[1].dx, 0.0);
    EXPECT_EQ(runs[2].text, QStringLiteral("7"));
    EXPECT_EQ(runs[3], (ChordGlyphRun{QStringLiteral("/F"), 18.0, 0.0, 0.0}));
}

TEST(ChordGlyphText, AccidentalAndRestInPrintPlainOnScreen)
{
    const auto print = chordGlyphRuns(QStringLiteral("F#m7"), 20.0, true);
    ASSERT_EQ(print.size(), 3u);
    EXPECT_EQ(print[0], (ChordGlyphRun{QStringLiteral("F"), 20.0, 0.0, 0.0}));
    EXPECT_EQ(print[1].text, QStringLiteral("\u266F"));
    EXPECT_DOUBLE_EQ(print[1].size, 12.0);
    EXPECT_DOUBLE_EQ(print[1].dx, 1.0);
    EXPECT_DOUBLE_EQ(print[1].dy, -6.8);
    EXPECT_EQ(print[2].text, QStringLiteral("m7"));
    EXPECT_DOUBLE_EQ(print[2].dx, 2.0);
    EXPECT_DOUBLE_EQ(print[2].dy, 2.8);

    EXPECT_EQ(chordGlyphRuns(QStringLiteral("F#m7"), 20.0, false),
              (std::vector<ChordGlyphRun>{{QStringLiteral("F#m7"), 20.0, 0.0, 0.0}}));
    EXPECT_EQ(chordGlyphRuns(QStringLiteral("G"), 20.0, true),
              (std::vector<ChordGlyphRun>{{QStringLiteral("G"), 20.0, 0.0, 0.0}}))
        << "a bare root stays plain";
    EXPECT_DOUBLE_EQ(chordGlyphRuns(QStringLiteral("G"), 0.0, true)[0].size, 13.0) << "a style without a size";
}

// A diminished or half-diminished chord's root accidental rides small and high in print, as in every
// other printed chord symbol; the sign after it stays raised and its digits small.
TEST(ChordGlyphText, RootAccidentalOfDiminishedChordsIsRaisedInPrint)
{
    struct Case {
        const char16_t* text;
        const char16_t* root;
        const char16_t* accidental;
        const char16_t* sign;
        const char16_t* after;  // the run after the sign: its digits, or the plain rest
    };
    const Case cases[] = {
        {u"Eb\u00B07", u"E", u"\u266D", u"\u00B0", u"7"},
        {u"A\u266D\u00B07", u"A", u"\u266D", u"\u00B0", u"7"},
        {u"F#\u00F8/E", u"F", u"\u266F", u"\u00F8", u"/E"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        const auto runs = chordGlyphRuns(text, 20.0, true);
        ASSERT_EQ(runs.size(), 4u);
        EXPECT_EQ(runs[0], (ChordGlyphRun{QString::fromUtf16(c.root), 20.0, 0.0, 0.0}));
        EXPECT_EQ(runs[1].text, QString::fromUtf16(c.accidental));
        EXPECT_DOUBLE_EQ(runs[1].size, 12.0);
        EXPECT_DOUBLE_EQ(runs[1].dx, 1.0);
        EXPECT_DOUBLE_EQ(runs[1].dy, -6.8);
        EXPECT_EQ(runs[2].text, QString::fromUtf16(c.sign));
        EXPECT_LT(runs[2].dy, 0.0);
        EXPECT_EQ(runs[3].text, QString::fromUtf16(c.after));
        // On screen every chord symbol keeps its root and accidental plain.
        EXPECT_EQ(chordGlyphRuns(text, 20.0, false).front().text, text.left(2));
    }
}

// The ink of a symbol's pieces as it is printed, piece by piece from the left: the root, the raised
// accidental, the sign, its digits.
std::vector<QRectF> printedPieces(const std::function<void(QPainter&)>& paint)
{
    ink_boxes::InkPieces device;
    QPainter p(&device);
    device.setItem(0);
    paint(p);
    p.end();
    std::vector<QRectF> boxes;
    for (const ink_boxes::InkPieces::Piece& piece : device.pieces())
        boxes.push_back(piece.box);
    return boxes;
}

class PrintedDiminishedSign : public music_fonts::MusicFontsTest {};

// The slash of a half-diminished sign reaches down to the left, under a raised accidental before it:
// the sign keeps clear of the accidental, in the chord row and in a chart bar, as the diminished
// circle does.
TEST_F(PrintedDiminishedSign, ClearOfTheRootsAccidental)
{
    const QFontTextMetrics metrics;
    for (const char16_t* name : {u"G#\u00F87", u"Bb\u00F87", u"F#\u00F8", u"Eb\u00F8/A", u"C#\u00B07"}) {
        const QString text = QString::fromUtf16(name);
        SCOPED_TRACE(text.toStdString());
        const std::vector<QRectF> row = printedPieces([&](QPainter& p) {
            paintChordGlyphText(p, QPointF(0.0, 0.0), text, printModeChordTextStyle(PrintModeVariant::handwritten, 18.0, 33.8),
                                true, Qt::black);
        });
        ASSERT_GE(row.size(), 3u);
        EXPECT_GE(row[2].left() - row[1].right(), 1.0) << "chord row: " << ink_boxes::boxText(row[1]) << " and "
                                                        << ink_boxes::boxText(row[2]);
        const ChartSymbolLayout symbol = layoutChartSymbol(text, metrics);
        const std::vector<QRectF> chart =
            printedPieces([&](QPainter& p) { paintChartSymbol(p, symbol, QPointF(0.0, 0.0), Qt::black); });
        ASSERT_GE(chart.size(), 3u);
        EXPECT_GE(chart[2].left() - chart[1].right(), 1.0) << "chart bar: " << ink_boxes::boxText(chart[1]) << " and "
                                                           << ink_boxes::boxText(chart[2]);
    }
}

TEST(ChordSlashOverlay, EqualRoomBeforeBetweenAndAfter)
{
    // 108 px less 8 px padding leaves 100; three slashes of 10 px share 70 px in four parts.
    const auto lefts = chordSlashLefts(108.0, 3, 10.0);
    ASSERT_EQ(lefts.size(), 3u);
    EXPECT_DOUBLE_EQ(lefts[0], 4.0 + 17.5);
    EXPECT_DOUBLE_EQ(lefts[1], 4.0 + 35.0 + 10.0);
    EXPECT_DOUBLE_EQ(lefts[2], 4.0 + 52.5 + 20.0);
}

}  // namespace

}  // namespace chord_glyph_text_test

#include "sheet/paint/free_text_boxes.h"

#include "base/fake_text_metrics.h"
#include "base/text_metrics.h"
#include "sheet/paint/page_element.h"
#include "sheet/state/page_sheet_fixture.h"
#include "support/bundled_fonts.h"
#include "theme/qv_colors.h"

#include <QImage>
#include <QPainter>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace free_text_boxes_test {

namespace {

using namespace sheet_test;
using free_text_boxes::PlacedBox;

// Eight 4/4 bars of two chords each, four to a line (bars of equal content are equally wide). Bar 2
// holds C on beats 0-2 and Am7 on beats 2-4, the Am7 hidden in print for its text block "blk".
Song songWithBlock()
{
    Song s = *songWithChords(8, 2);
    ChordBar am7 = chordAt(2.0, 2.0, QStringLiteral("Am7"));
    am7.hideInPrintMode = true;
    am7.ctId = QStringLiteral("blk");
    s.bars[2] = barOf({chordAt(0.0, 2.0, QStringLiteral("C")), am7});
    s.freeTexts.push_back(FreeTextAnnotation{.id = QStringLiteral("blk"),
                                             .position = Offset{5.0, 5.0},
                                             .text = QStringLiteral("Am7"),
                                             .linkedBarIdx = 2,
                                             .linkedBeatPos = 2.0,
                                             .isChordTextblock = true});
    // A plain text is no chord text block: the free-text view draws those.
    s.freeTexts.push_back(FreeTextAnnotation{.id = QStringLiteral("plain"), .text = QStringLiteral("rit.")});
    return s;
}

std::shared_ptr<const SheetLayout> layoutOf(const Song& song, bool print, const TextMetrics& metrics)
{
    return std::make_shared<const SheetLayout>(std::make_shared<const Song>(song), AppSettings::defaults(), print,
                                               metrics);
}

// The point at a beat of a 4-beat bar, on the top edge of its bar row, as the layout placed the bar.
QPointF beatOnRowTop(const SheetLayout& layout, int bar, double beat)
{
    const QRectF r = layout.bar(bar)->rect;
    return QPointF(r.left() + beat / 4.0 * r.width(), r.top());
}

TEST(FreeTextBoxes, ABlockStandsAboveItsChordOnScreenAndBelowTheRowTopInPrint)
{
    const FakeTextMetrics metrics;
    struct Case {
        const char* name;
        bool print;
        std::function<void(Song&)> change;
        int bar;
        double beat;
        QPointF shift;  // from the beat on the bar row's top edge
    };
    const std::vector<Case> cases = {
        {"on screen 28 px above the row, at the chord's beat", false, [](Song&) {}, 2, 2.0, {0.0, -28.0}},
        {"in print 7 px below the row's top", true, [](Song&) {}, 2, 2.0, {0.0, 7.0}},
        {"moved by its offset",
         false,
         [](Song& s) { s.freeTexts[0].linkedOffset = Offset{15.0, -4.0}; },
         2,
         2.0,
         {15.0, -32.0}},
        {"following its chord to another bar",
         false,
         [](Song& s) {
             ChordBar moved = s.bars[2]->chordBars[1];
             moved.startBeat = 1.0;
             moved.lengthBeats = 3.0;
             s.bars[5] = barOf({chordAt(0.0, 1.0, QStringLiteral("D")), moved});
             s.bars[2] = barOf({chordAt(0.0, 2.0, QStringLiteral("C")), chordAt(2.0, 2.0, QStringLiteral("E"))});
         },
         5,
         1.0,
         {0.0, -28.0}},
        {"at its linked place once its chord is gone",
         false,
         [](Song& s) { s.bars[2] = barOf({chordAt(0.0, 2.0, QStringLiteral("C")), chordAt(2.0, 2.0, QStringLiteral("E"))}); },
         2,
         2.0,
         {0.0, -28.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Song song = songWithBlock();
        c.change(song);
        const auto layout = layoutOf(song, c.print, metrics);
        const std::vector<PlacedBox> boxes = free_text_boxes::placeChordTextblocks(layout, metrics, std::nullopt);
        ASSERT_EQ(boxes.size(), 1u) << "only the chord text block";
        EXPECT_EQ(boxes[0].id, QStringLiteral("blk"));
        const QPointF expected = beatOnRowTop(*layout, c.bar, c.beat) + c.shift;
        EXPECT_NEAR(boxes[0].anchor.x(), expected.x(), 1e-9);
        EXPECT_NEAR(boxes[0].anchor.y(), expected.y(), 1e-9);
    }
}

TEST(FreeTextBoxes, TheBoxIsTheCompactTaggedOneOnScreenAndTheLargerBareTextInPrint)
{
    // Every character is half its size wide: "Am7" at 12 px is 18 wide, at 14 × 1.8 = 25.2 px 37.8.
    const FakeTextMetrics metrics;
    const Song song = songWithBlock();
    struct Case {
        const char* name;
        bool print;
        bool selected;
        free_text_boxes::Form form;
        QRectF box;        // relative to the anchor
        QPointF text;      // the first line's top-left, relative to the anchor
        QRectF questionBadge;
        QRectF tbBadge;
    };
    const std::vector<Case> cases = {
        // Stack top 14 × 1.2 / 2 + 9 = 17.4 above the anchor, the text box 12 below it: 18 + 2 × (5 + 1)
        // wide, 13.2 + 2 × (1 + 1) high. Badges 11.6 high at the stack's top right, 3 apart: "?" is
        // 4 + 0.3 + 6 + 1.6 wide, "TB" 8 + 0.6 + 6 + 1.6.
        {"screen", false, false, free_text_boxes::Form::chordBlockScreen, {0, -5.4, 30, 17.2}, {6, -3.4},
         {18.1, -17.4, 11.9, 11.6}, {-1.1, -17.4, 16.2, 11.6}},
        // The selected border is 1.4 wide, and the box grows with it.
        {"screen, selected", false, true, free_text_boxes::Form::chordBlockScreen, {0, -5.4, 30.8, 18}, {6.4, -3.0},
         {18.9, -17.4, 11.9, 11.6}, {-0.3, -17.4, 16.2, 11.6}},
        // Print: 25.2 × 1.2 / 2 + 7 = 22.12 from the top to the first line's centre; 2 + 10 on each side,
        // 2 + 5 above and below a 30.24 line.
        {"print", true, false, free_text_boxes::Form::bareText, {0, -22.12, 61.8, 44.24}, {12, -15.12}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<PlacedBox> boxes = free_text_boxes::placeChordTextblocks(
            layoutOf(song, c.print, metrics), metrics, c.selected ? std::optional<QString>(QStringLiteral("blk")) : std::nullopt);
        ASSERT_EQ(boxes.size(), 1u);
        const PlacedBox& b = boxes[0];
        const QPointF a = b.anchor;
        EXPECT_EQ(b.form, c.form);
        EXPECT_EQ(b.selected, c.selected);
        const auto near = [](const QRectF& got, const QRectF& want) {
            return std::abs(got.left() - want.left()) < 1e-9 && std::abs(got.top() - want.top()) < 1e-9 &&
                   std::abs(got.width() - want.width()) < 1e-9 && std::abs(got.height() - want.height()) < 1e-9;
        };
        EXPECT_TRUE(near(b.box.translated(-a), c.box)) << b.box.translated(-a).left() << " " << b.box.translated(-a).top()
                                                        << " " << b.box.width() << " " << b.box.height();
        EXPECT_NEAR(b.textTopLeft.x() - a.x(), c.text.x(), 1e-9);
        EXPECT_NEAR(b.textTopLeft.y() - a.y(), c.text.y(), 1e-9);
        if (c.print) {
            EXPECT_TRUE(b.badges.empty());
            continue;
        }
        ASSERT_EQ(b.badges.size(), 2u);
        EXPECT_EQ(b.badges[0].text, QStringLiteral("TB"));
        EXPECT_EQ(b.badges[1].text, QStringLiteral("?"));
        EXPECT_TRUE(near(b.badges[1].box.translated(-a), c.questionBadge));
        EXPECT_TRUE(near(b.badges[0].box.translated(-a), c.tbBadge));
    }
}

TEST(FreeTextBoxes, APointHitsTheTopmostBoxOrBadge)
{
    PlacedBox lower;
    lower.id = QStringLiteral("lower");
    lower.box = QRectF(0, 0, 50, 20);
    PlacedBox upper;
    upper.id = QStringLiteral("upper");
    upper.box = QRectF(40, 10, 50, 20);
    upper.badges = {free_text_boxes::Badge{QStringLiteral("TB"), QRectF(80, 0, 10, 10)}};
    const std::vector<PlacedBox> boxes = {lower, upper};
    EXPECT_EQ(free_text_boxes::boxAt(boxes, QPointF(45, 15)), QStringLiteral("upper")) << "drawn later, on top";
    EXPECT_EQ(free_text_boxes::boxAt(boxes, QPointF(5, 5)), QStringLiteral("lower"));
    EXPECT_EQ(free_text_boxes::boxAt(boxes, QPointF(85, 5)), QStringLiteral("upper")) << "a badge belongs to its box";
    EXPECT_EQ(free_text_boxes::boxAt(boxes, QPointF(95, 5)), std::nullopt);
}

// The sheet as painted on screen and for print: the block's box is drawn over the lines, and in
// print its text stands where the chord's own name would have been hidden.
TEST(FreeTextBoxes, ThePageDrawsTheBlockOnScreenAndInPrint)
{
    SKIP_WITHOUT_BUNDLED_FONTS();
    QFontTextMetrics metrics;
    for (const bool print : {false, true}) {
        SCOPED_TRACE(print ? "print" : "screen");
        PageElement sheet(metrics);
        PageElement::Update u;
        u.song = std::make_shared<const Song>(songWithBlock());
        u.settings = AppSettings::defaults();
        u.print = print;
        sheet.update(u);
        ASSERT_EQ(sheet.freeTexts().size(), 1u);
        const PlacedBox& b = sheet.freeTexts()[0];
        QImage image(int(sheet.rect().width()), int(sheet.rect().height()), QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            sheet.paint(p, sheet.rect());
        }
        // Ink of the text in its first line's box.
        const QRectF textLine(b.textTopLeft, QSizeF(b.box.right() - b.textTopLeft.x(), b.style.lineBoxHeight()));
        int ink = 0;
        for (int y = int(textLine.top()); y < int(textLine.bottom()); ++y)
            for (int x = int(textLine.left()); x < int(textLine.right()); ++x)
                ink += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
        EXPECT_GT(ink, 10) << "the block's text is drawn";
        // Between the frame and the text: the chord box's fill on screen, the bare paper in print.
        const QColor inside = image.pixelColor(int(b.textTopLeft.x()) - 3, int(b.textTopLeft.y()) + 4);
        const QColor expected = print ? QColor(Qt::white) : QvColors::sheetChord();
        EXPECT_LE(std::abs(inside.red() - expected.red()) + std::abs(inside.green() - expected.green())
                      + std::abs(inside.blue() - expected.blue()),
                  12)
            << inside.name().toStdString();
    }
}

}  // namespace

}  // namespace free_text_boxes_test

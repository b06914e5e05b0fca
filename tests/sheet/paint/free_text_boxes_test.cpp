#include "sheet/paint/free_text_boxes.h"

#include "base/fake_text_metrics.h"
#include "base/text_metrics.h"
#include "sheet/paint/page_element.h"
#include "sheet/state/page_sheet_fixture.h"
#include "support/bundled_fonts.h"
#include "theme/qv_colors.h"

#include <QImage>
#include <QPainter>

#include <tuple>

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
    s.bars.set(2, barOf({chordAt(0.0, 2.0, QStringLiteral("C")), am7}));
    s.freeTexts.push_back(FreeTextAnnotation{.id = QStringLiteral("blk"),
                                             .position = Offset{5.0, 5.0},
                                             .text = QStringLiteral("Am7"),
                                             .linkedBarIdx = 2,
                                             .linkedBeatPos = 2.0,
                                             .isChordTextblock = true});
    // A plain text is no chord text block.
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
             s.bars.set(5, barOf({chordAt(0.0, 1.0, QStringLiteral("D")), moved}));
             s.bars.set(2, barOf({chordAt(0.0, 2.0, QStringLiteral("C")), chordAt(2.0, 2.0, QStringLiteral("E"))}));
         },
         5,
         1.0,
         {0.0, -28.0}},
        {"at its linked place once its chord is gone",
         false,
         [](Song& s) { s.bars.set(2, barOf({chordAt(0.0, 2.0, QStringLiteral("C")), chordAt(2.0, 2.0, QStringLiteral("E"))})); },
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
        ASSERT_EQ(sheet.freeTexts().size(), 2u) << "the block and the plain text";
        const PlacedBox& b = sheet.freeTexts()[0];
        ASSERT_EQ(b.id, QStringLiteral("blk"));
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


// Eight empty bars, four to a line (no chords, so a printed line has no reference lines and a
// linked text keeps its height above the row): "l" follows bar 5, "u" stands on its own.
Song songWithPlainTexts()
{
    Song s;
    for (int i = 0; i < 8; ++i)
        s.bars.push_back(std::make_shared<const Bar>());
    s.freeTexts = {FreeTextAnnotation{.id = QStringLiteral("l"),
                                      .position = Offset{1.0, 1.0},
                                      .text = QStringLiteral("abcd"),
                                      .linkedBarIdx = 5,
                                      .linkedBeatPos = 0.0,
                                      .linkedOffset = Offset{10.0, -5.0}},
                   FreeTextAnnotation{.id = QStringLiteral("u"),
                                      .position = Offset{300.0, 700.0},
                                      .text = QStringLiteral("ab\ncd"),
                                      .size = FreeTextSize::large}};
    return s;
}

TEST(FreeTextBoxes, APlainTextIsFramedOnScreenAndBareInPrint)
{
    // Every character is half its size wide: "abcd" is 28 wide at 14 px and 50.4 at 14 × 1.8; "ab"
    // is 20 wide at 20 px and 36 at 36 px. A screen line is 1.2 × the size high.
    const FakeTextMetrics metrics;
    const Song song = songWithPlainTexts();
    for (const bool print : {false, true}) {
        SCOPED_TRACE(print ? "print" : "screen");
        const auto layout = layoutOf(song, print, metrics);
        const std::vector<PlacedBox> boxes = free_text_boxes::placeFreeTexts(layout, metrics, {}, nullptr);
        ASSERT_EQ(boxes.size(), 2u);
        // "l": 10 right of bar 5's left edge, 28 + 5 above its row, on screen and in print alike
        // (no reference lines to carry it over).
        const QPointF row = beatOnRowTop(*layout, 5, 0.0);
        const PlacedBox& l = boxes[0];
        EXPECT_NEAR(l.anchor.x(), row.x() + 10.0, 1e-9);
        EXPECT_NEAR(l.anchor.y(), row.y() - 33.0, 1e-9);
        const PlacedBox& u = boxes[1];
        EXPECT_EQ(u.anchor, QPointF(300.0, 700.0));
        for (const PlacedBox* b : {&l, &u}) {
            SCOPED_TRACE(b->id.toStdString());
            // The text starts 14 right of the anchor either way.
            EXPECT_NEAR(b->textTopLeft.x(), b->anchor.x() + 14.0, 1e-9);
            EXPECT_EQ(b->form, print ? free_text_boxes::Form::bareText : free_text_boxes::Form::framedText);
        }
        if (!print) {
            // The frame: 14 beside the text, 9 above and below; the first line centred on the anchor.
            EXPECT_EQ(l.box, QRectF(l.anchor.x(), l.anchor.y() - 17.4, 56.0, 34.8));
            EXPECT_NEAR(l.textTopLeft.y(), l.anchor.y() - 8.4, 1e-9);
            EXPECT_EQ(u.box, QRectF(300.0, 700.0 - 21.0, 48.0, 9.0 + 48.0 + 9.0));
        } else {
            // Set at 1.8 times the size, the first line centred on the anchor: 25.2 × 1.2 / 2 above.
            EXPECT_NEAR(l.textTopLeft.y(), l.anchor.y() - 15.12, 1e-9);
            EXPECT_EQ(l.style.size, 25.2);
            EXPECT_NEAR(u.textTopLeft.y(), 700.0 - 21.6, 1e-9);
        }
    }
}

TEST(FreeTextBoxes, LooksFollowTheSelectionTheHoverAndTheEditor)
{
    const FakeTextMetrics metrics;
    const Song song = songWithPlainTexts();
    const auto screen = layoutOf(song, false, metrics);
    const auto boxes = free_text_boxes::placeFreeTexts(
        screen, metrics, {.selected = QStringLiteral("l"), .hovered = QStringLiteral("u"), .editing = {}}, nullptr);
    EXPECT_TRUE(boxes[0].selected);
    EXPECT_EQ(boxes[0].borderWidth, 1.4);
    EXPECT_TRUE(boxes[1].hovered);
    EXPECT_EQ(boxes[1].borderWidth, 1.0);
    // The text in the editor is not drawn: the editor stands there.
    const auto editing = free_text_boxes::placeFreeTexts(
        screen, metrics, {.selected = {}, .hovered = {}, .editing = QStringLiteral("u")}, nullptr);
    ASSERT_EQ(editing.size(), 1u);
    EXPECT_EQ(editing[0].id, QStringLiteral("l"));
    // Print shows neither selection nor hover.
    const auto printed = free_text_boxes::placeFreeTexts(
        layoutOf(song, true, metrics), metrics,
        {.selected = QStringLiteral("l"), .hovered = QStringLiteral("u"), .editing = {}}, nullptr);
    EXPECT_FALSE(printed[0].selected);
    EXPECT_FALSE(printed[1].hovered);
}

TEST(FreeTextBoxes, TheEditorStandsSoThatItsFirstLineIsCentredOnTheAnchor)
{
    const FakeTextMetrics metrics;
    const FreeTextAnnotation text{.id = QStringLiteral("t"), .text = QStringLiteral("x")};
    // Medium: the display box's top is 8.4 + 9 above the anchor, the editor's 28 higher still.
    const free_text_boxes::EditorHint shortHint{QStringLiteral("x  "), QStringLiteral("y")};
    const auto place =
        free_text_boxes::editorPlace(metrics, text, QPointF(100.0, 300.0), QStringLiteral("ab"), shortHint);
    EXPECT_NEAR(place.hintRow.top(), 300.0 - 17.4 - 28.0, 1e-9);
    EXPECT_NEAR(place.box.top(), 300.0 - 17.4, 1e-9);
    EXPECT_NEAR(place.textTopLeft.y() + 14.0 * 1.2 / 2.0, 300.0, 1e-9);
    EXPECT_EQ(place.box.width(), 160.0) << "at least 160 wide";
    EXPECT_EQ(place.hintRow.width(), 154.0) << "6 px in from the box's left edge";
    const QString longLine(40, QLatin1Char('w'));  // 280 wide
    EXPECT_EQ(free_text_boxes::editorPlace(metrics, text, QPointF(100.0, 300.0), longLine, shortHint).box.width(),
              314.0);
}

// The hint row is what the editor repaints: it holds the whole hint in every language, also where
// that is wider than the editor's box (with the fake's half-size advance: 12 px labels take 6 px a
// character, the 22 px key label 11 px).
TEST(FreeTextBoxes, TheEditorsHintRowHoldsTheWholeHint)
{
    const FakeTextMetrics metrics;
    const FreeTextAnnotation text{.id = QStringLiteral("t"), .text = QStringLiteral("x")};
    const struct {
        const char* label;
        const char* key;
        double width;
    } rows[] = {
        {"Line break  ", "Shift+Enter", 12 * 6.0 + 11 * 11.0},
        {"Zeilenumbruch  ", "Umschalt+Enter", 15 * 6.0 + 14 * 11.0},
    };
    for (const auto& row : rows) {
        const free_text_boxes::EditorHint hint{QString::fromUtf8(row.label), QString::fromUtf8(row.key)};
        const auto place = free_text_boxes::editorPlace(metrics, text, QPointF(100.0, 300.0), QStringLiteral("ab"), hint);
        EXPECT_EQ(place.hintRow.width(), row.width) << row.key;
        EXPECT_EQ(place.hintRow.left(), 106.0);
        EXPECT_EQ(place.box.width(), 160.0) << "the editor keeps its own width";
    }
}

TEST(FreeTextBoxes, AnchorLinesAreDrawnOnScreenOnly)
{
    const FakeTextMetrics metrics;
    for (const bool print : {false, true}) {
        SCOPED_TRACE(print ? "print" : "screen");
        PageElement sheet(metrics);
        PageElement::Update u;
        u.song = std::make_shared<const Song>(songWithPlainTexts());
        u.settings = AppSettings::defaults();
        u.print = print;
        u.view.freeTextAnchors = {{QPointF(382.0, 185.0), QPointF(392.0, 152.0)}};
        sheet.update(u);
        EXPECT_EQ(sheet.freeTextAnchors().size(), print ? 0u : 1u);
    }
}

TEST(FreeTextBoxes, AnAnchorWithinHalfAPixelOfItsBarDrawsOnlyTheDot)
{
    for (const auto& [name, box, inkAway] :
         {std::tuple{"far", QPointF(60.0, 10.0), true}, std::tuple{"within half a pixel", QPointF(20.3, 20.3), false}}) {
        SCOPED_TRACE(name);
        QImage image(80, 40, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            free_text_boxes::paintAnchor(p, QPointF(20.0, 20.0), box);
        }
        const auto inked = [&image](int x, int y) { return image.pixelColor(x, y) != QColor(Qt::white); };
        EXPECT_TRUE(inked(20, 20)) << "the dot";
        // Past the dot's radius along the line towards the box.
        bool away = false;
        for (int x = 26; x < 60; ++x)
            for (int y = 8; y < 20; ++y)
                away = away || inked(x, y);
        EXPECT_EQ(away, inkAway);
    }
}

}  // namespace

}  // namespace free_text_boxes_test

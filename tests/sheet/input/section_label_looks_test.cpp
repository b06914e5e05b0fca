#include "sheet/state/page_sheet_fixture.h"

#include "base/fake_text_metrics.h"
#include "sheet/input/form_canvas.h"
#include "sheet/layout/layout_geometry.h"
#include "sheet/input/section_label_edit.h"
#include "sheet/layout/sheet_layout.h"
#include "sheet/paint/marker_glyphs.h"
#include "sheet/paint/sheet_overlays.h"
#include "theme/qv_colors.h"

#include <QImage>
#include <QPainter>

#include <cmath>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace section_label_looks_test {

namespace {

using namespace sheet_test;

// A colour, which may be translucent, laid over white; each channel within 1 of it counts.
bool looksLike(QRgb pixel, const QColor& colour)
{
    const double a = colour.alphaF();
    const auto near = [&](int got, int c) { return std::abs(got - (a * c + (1.0 - a) * 255.0)) <= 1.0; };
    return near(qRed(pixel), colour.red()) && near(qGreen(pixel), colour.green()) && near(qBlue(pixel), colour.blue());
}

// Each channel within 1 of the value (worked out to a fraction).
bool nearRgb(QRgb got, double r, double g, double b)
{
    return std::abs(qRed(got) - r) <= 1.0 && std::abs(qGreen(got) - g) <= 1.0 && std::abs(qBlue(got) - b) <= 1.0;
}

// Eight bars in two lines of four, each with a chord; bar 0 carries "Verse", bar 5 "Chorus". Laid
// out with characters 0.5 × the font size wide, every line has a 20 px marker row above its bars.
//   Screen: line 0 at y 32, bar area from x 88, bars 294 wide; line 1 at y 188.
//   Print: line 0 at y 32, bar area from x 36 + 145 (the print header), bars 270.75 wide; line 1
//   at y 188.85, bar area from x 36, bars 307 wide. Both print lines measure chord y 6, staff 80.5,
//   height 82 against the screen's built-in 7, 80.5, 82. Line 1's label rises 24.6 above it, and
//   line 0's barlines reach 27.75 below its single note line at 32 + 20 + 5 + 34 + 43 / 2 + 20 =
//   132.5: line 1 begins 4 below them plus 24.6, not at 32 + 20 + 82 + 35 = 169.
class SectionLabelLooksTest : public PageSheetFixture {
protected:
    SectionLabelLooksTest()
    {
        Song song = *songWithChords(8);
        song.bars.set(0, song.bars[0]->copyShared({.sectionLabel = QStringLiteral("Verse")}));
        song.bars.set(5, song.bars[5]->copyShared({.sectionLabel = QStringLiteral("Chorus")}));
        startWith(std::make_shared<const Song>(std::move(song)));
        form.emplace(*page, metrics, &scheduler);
        useLayout(false);
    }

    std::shared_ptr<const SheetLayout> layoutOf(bool print) const
    {
        return std::make_shared<const SheetLayout>(page->songPtr(), AppSettings::defaults(), print, metrics);
    }
    // The canvas and the page's hit tests read the same layout, as on the sheet page.
    void useLayout(bool print)
    {
        layout = layoutOf(print);
        layoutGeometry = std::make_unique<LayoutSheetGeometry>(layout);
        page->setGeometry(layoutGeometry.get());
        form->setLayout(layout);
    }
    const Bar& bar(int i) const { return *page->song().bars[size_t(i)]; }
    // One pixel of the canvas's looks painted over white.
    QRgb paintedAt(int x, int y) const
    {
        QImage image(700, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        form->paint(p, QRectF(0.0, 0.0, 700.0, 300.0));
        return image.pixel(x, y);
    }

    FakeTextMetrics metrics{0.5};
    std::optional<FormCanvas> form;
    std::shared_ptr<const SheetLayout> layout;
    std::unique_ptr<LayoutSheetGeometry> layoutGeometry;
};

// Screen boxes: the text ("Verse" 5 × 6 = 30, "Chorus" 36) + 10 padding + 2 border wide, 12 × 1.1 +
// 2 + 2 = 17.2 high, 1 px below the line's top; bar 0 opens its line (14 px in), bar 5 does not (4).
// Print boxes: 18 px text, 1.5 px border: 24.8 high. Neither label has a stored offset, so the
// default screen y 1 − (20 + 17) = −36 is carried over: the screen box ends at −36 + 17.2 = −18.8,
// 25.8 above the chord line 7, and the print box ends as far above the print chord line 6: at −19.8,
// so its top is −19.8 − 24.8 + 20 = −24.6 below the line's top.
TEST_F(SectionLabelLooksTest, PainterHitTestAndEditorShareOneBoxOnScreenAndInPrint)
{
    struct Case {
        bool print;
        int bar;
        QRectF box;
        QPointF anchorFrom;
        QPointF anchorTo;
    };
    const Case cases[] = {
        {false, 0, QRectF(102.0, 33.0, 42.0, 17.2), QPointF(102.0, 49.0), QPointF(88.0, 69.0)},
        {false, 5, QRectF(386.0, 189.0, 48.0, 17.2), QPointF(386.0, 205.0), QPointF(382.0, 225.0)},
        // In print the line starts 24 px below the label's top, as the label is drawn 1.5 times larger.
        {true, 0, QRectF(195.0, 7.4, 58.0, 24.8), QPointF(195.0, 31.4), QPointF(181.0, 52.0)},
        {true, 5, QRectF(347.0, 164.25, 67.0, 24.8), QPointF(347.0, 188.25), QPointF(343.0, 208.85)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.print ? "print" : "screen") << " bar " << c.bar);
        useLayout(c.print);
        const auto placed = sheet_overlays::sectionLabelOf(*layout, metrics, c.bar);
        ASSERT_TRUE(placed.has_value());
        EXPECT_NEAR(placed->box.left(), c.box.left(), 1e-9);
        EXPECT_NEAR(placed->box.top(), c.box.top(), 1e-9);
        EXPECT_NEAR(placed->box.width(), c.box.width(), 1e-9);
        EXPECT_NEAR(placed->box.height(), c.box.height(), 1e-9);
        const auto anchor = sheet_overlays::sectionAnchorOf(*layout, metrics, c.bar);
        ASSERT_TRUE(anchor.has_value());
        EXPECT_NEAR(anchor->from.x(), c.anchorFrom.x(), 1e-9);
        EXPECT_NEAR(anchor->from.y(), c.anchorFrom.y(), 1e-9);
        EXPECT_EQ(anchor->to, c.anchorTo);

        // The inline editor covers exactly the label as drawn.
        SectionLabelEdit edit(*page, metrics);
        page->setEditingSection(c.bar);
        const auto boxes = edit.boxes(*layout, bar(c.bar).sectionLabel.value_or(QString()));
        page->setEditingSection(std::nullopt);
        ASSERT_TRUE(boxes.has_value());
        EXPECT_EQ(boxes->label, placed->box);
    }
    EXPECT_FALSE(sheet_overlays::sectionLabelOf(*layout, metrics, 1).has_value());
    EXPECT_FALSE(sheet_overlays::sectionAnchorOf(*layout, metrics, 1).has_value());
}

TEST_F(SectionLabelLooksTest, ALabelIsHitWhereItIsDrawn)
{
    struct Case {
        bool print;
        QPointF at;
        std::optional<int> bar;
    };
    const Case cases[] = {
        {false, {103.0, 34.0}, 0},
        {false, {143.5, 50.0}, 0},
        {false, {145.0, 40.0}, std::nullopt},  // right of "Verse"
        {false, {101.0, 40.0}, std::nullopt},
        {false, {400.0, 200.0}, 5},
        {false, {400.0, 207.0}, std::nullopt},  // below "Chorus", whose box ends at 206.2
        {true, {196.0, 12.0}, 0},
        {true, {252.0, 31.5}, 0},
        // Where the labels would stand in print without the reference lines (top 37 − 21 = 16 below
        // the line's top): nothing is drawn there, so nothing is hit.
        {true, {200.0, 50.0}, std::nullopt},
        {true, {350.0, 165.0}, 5},
        {true, {350.0, 190.0}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.print ? "print " : "screen ") << c.at.x() << ", " << c.at.y());
        useLayout(c.print);
        EXPECT_EQ(form->sectionLabelAt(c.at), c.bar);
        EXPECT_EQ(sheet_overlays::sectionLabelAt(*layout, metrics, c.at), c.bar);
    }
}

TEST_F(SectionLabelLooksTest, HoverFollowsThePointerAndLeavesWithIt)
{
    form->hover({110.0, 40.0});
    EXPECT_EQ(page->placing().hoveredSection, 0);
    EXPECT_EQ(form->sectionCursor(), Qt::PointingHandCursor);
    form->hover({400.0, 200.0});
    EXPECT_EQ(page->placing().hoveredSection, 5);
    form->hover({600.0, 100.0});
    EXPECT_FALSE(page->placing().hoveredSection.has_value());
    EXPECT_FALSE(form->sectionCursor().has_value());

    form->hover({400.0, 200.0});
    form->leave();
    EXPECT_FALSE(page->placing().hoveredSection.has_value());

    // Over the label in edit the pointer is a text cursor, and a press there does nothing.
    form->hover({110.0, 40.0});
    page->setEditingSection(0);
    EXPECT_EQ(form->sectionCursor(), Qt::IBeamCursor);
    EXPECT_TRUE(form->press(false, {110.0, 40.0}, {}));
    EXPECT_TRUE(form->release());
    EXPECT_FALSE(page->selection().selectedSection.has_value());
}

TEST_F(SectionLabelLooksTest, AHeldLabelIsDraggedAndFollowsIntoAnotherBar)
{
    const size_t undoBefore = page->history().undoStack().size();
    ASSERT_TRUE(form->press(false, {110.0, 40.0}, {}));
    EXPECT_EQ(page->selection().selectedSection, 0);
    // Before the long press a move only waits.
    EXPECT_TRUE(form->move({112.0, 40.0}, {}));
    EXPECT_FALSE(bar(0).sectionLabelOffset.has_value());
    scheduler.advance(FormCanvas::kLongPress);
    ASSERT_TRUE(form->draggingSection());
    EXPECT_EQ(form->sectionCursor(), Qt::ClosedHandCursor);
    // Held, not yet moved: no undo step until the label really moves.
    EXPECT_EQ(page->history().undoStack().size(), undoBefore);

    // From the default place (14, 1 − 37): 30 right and 10 down since the press.
    form->move({140.0, 50.0}, {});
    EXPECT_EQ(bar(0).sectionLabelOffset, (Offset{44.0, -26.0}));
    // 300 further: x 344 lies in bar 1 (294 to 588), which takes the label, 50 from its left edge.
    form->move({440.0, 50.0}, {});
    EXPECT_FALSE(bar(0).sectionLabel.has_value());
    EXPECT_EQ(bar(1).sectionLabel, QStringLiteral("Verse"));
    EXPECT_EQ(bar(1).sectionLabelOffset, (Offset{50.0, -26.0}));
    EXPECT_EQ(page->selection().selectedSection, 1);
    // The drag goes on with the label's new bar.
    form->move({450.0, 45.0}, {});
    EXPECT_EQ(bar(1).sectionLabelOffset, (Offset{60.0, -31.0}));
    EXPECT_TRUE(form->release());
    EXPECT_FALSE(form->draggingSection());
    EXPECT_EQ(page->history().undoStack().size(), undoBefore + 1);
}

// Bar 5 carries a segno and a coda: its label stands 3 clear right of the coda's ink on screen, 4 +
// 40 + 2 + 16 (the glyph, 32 × 0.5) + 3 = 65 from the bar's left edge (382), and a drag takes it on
// from there, as far as the pointer moves.
TEST_F(SectionLabelLooksTest, ALabelBesideASegnoAndACodaStandsClearOfThemAndIsDraggedFromThere)
{
    page->songForm().setTextMetrics(&metrics);
    Song song = page->song();
    song.bars.set(5, song.bars[5]->copyShared({.segnoMarker = true, .codaMarker = true}));
    page->setSong(std::make_shared<const Song>(std::move(song)));
    useLayout(false);
    const auto before = sheet_overlays::sectionLabelOf(*layout, metrics, 5);
    ASSERT_TRUE(before.has_value());
    EXPECT_DOUBLE_EQ(before->box.left(), 382.0 + 65.0);
    const auto coda = marker_glyphs::find(*layout, metrics, 5, MarkerKind::coda);
    ASSERT_TRUE(coda.has_value());
    EXPECT_LE(coda->glyphAt.x() + 16.0, before->box.left() - 3.0) << "the coda reaches the label";

    const QPointF at = before->box.center();
    ASSERT_TRUE(form->press(false, at, {}));
    scheduler.advance(FormCanvas::kLongPress);
    ASSERT_TRUE(form->draggingSection());
    form->move(at + QPointF(10.0, 0.0), {});
    EXPECT_EQ(bar(5).sectionLabelOffset, (Offset{75.0, -36.0}));
    EXPECT_TRUE(form->release());
    useLayout(false);
    const auto after = sheet_overlays::sectionLabelOf(*layout, metrics, 5);
    ASSERT_TRUE(after.has_value());
    EXPECT_DOUBLE_EQ(after->box.left(), before->box.left() + 10.0) << "the label jumped";
    EXPECT_DOUBLE_EQ(after->box.top(), before->box.top());
}

TEST_F(SectionLabelLooksTest, APressThatMovesOrEndsBeforeTheLongPressOnlySelects)
{
    struct Case {
        const char* what;
        QPointF moveTo;
        bool releaseFirst;
    };
    const Case cases[] = {
        {"moved 19 px away", {110.0, 59.0}, false},
        {"released", {110.0, 40.0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(form->press(false, {110.0, 40.0}, {}));
        form->move(c.moveTo, {});
        if (c.releaseFirst)
            form->release();
        scheduler.advance(FormCanvas::kLongPress);
        EXPECT_FALSE(form->draggingSection());
        form->move({300.0, 60.0}, {});
        form->release();
        EXPECT_FALSE(bar(0).sectionLabelOffset.has_value());
        EXPECT_EQ(page->selection().selectedSection, 0);
    }
}

TEST_F(SectionLabelLooksTest, SelectedAndHoveredLabelsAreDrawnInTheirLooksWithTheLineToOneBar)
{
    const QRgb white = qRgb(255, 255, 255);
    const auto paint = [&] {
        QImage image(700, 300, QImage::Format_RGB32);
        image.fill(white);
        QPainter p(&image);
        form->paint(p, QRectF(0.0, 0.0, 700.0, 300.0));
        return image;
    };
    // Frames at the boxes' left edges, fills in their left padding; the dots at the bar rows'
    // top-left corners (88, 69) and (382, 225).
    page->setSelectedSection(0);
    form->hover({400.0, 200.0});
    QImage image = paint();
    EXPECT_TRUE(looksLike(image.pixel(102, 41), QvColors::accent()));
    EXPECT_TRUE(looksLike(image.pixel(104, 41), QvColors::accentLight()));
    EXPECT_TRUE(looksLike(image.pixel(386, 197), QvColors::accent()));
    EXPECT_TRUE(looksLike(image.pixel(388, 197), QvColors::sheetChord()));
    // The selected label's line wins over the hovered one's.
    EXPECT_TRUE(looksLike(image.pixel(88, 69), QvColors::accent()));
    EXPECT_EQ(image.pixel(382, 225), white);
    EXPECT_EQ(form->sectionLookAreas().size(), 3u);

    // Without a selection the hovered label shows its line; a plain label is left to the sheet.
    page->setSelectedSection(std::nullopt);
    image = paint();
    EXPECT_EQ(image.pixel(102, 41), white);
    EXPECT_EQ(image.pixel(88, 69), white);
    EXPECT_TRUE(looksLike(image.pixel(382, 225), QvColors::accent()));

    // In print every label looks alike: only the line to the bar is added.
    useLayout(true);
    page->setSelectedSection(0);
    image = paint();
    EXPECT_EQ(image.pixel(195, 23), white);
    EXPECT_TRUE(looksLike(image.pixel(181, 52), QvColors::accent()));
}

// The frame of "Chorus" (bar 5) runs from the plain border 0x6E7689 to the accent 0x2F6FD0 as the
// pointer comes over it, and back when it leaves; halfway that is (78.5, 114.5, 172.5). A change
// during a run starts from what is shown, so coming back halfway through the way out runs from there:
// halfway again, (62.75, 112.75, 190.25). Only the label's box (2 px around it) is repainted on the way,
// and the ticks stop once the look has arrived.
TEST_F(SectionLabelLooksTest, HoverChangesTheFrameOverAHundredMillisecondsFromWhatIsShown)
{
    using namespace std::chrono_literals;
    ASSERT_EQ(QvColors::sheetChordBorder(), QColor(0x6E, 0x76, 0x89));
    ASSERT_EQ(QvColors::accent(), QColor(0x2F, 0x6F, 0xD0));
    std::vector<QRectF> repainted;
    form->onRepaint = [&](const QRectF& r) { repainted.push_back(r); };
    form->followSectionLooks();
    const int idle = scheduler.pendingCount();
    const auto frame = [&] { return paintedAt(386, 197); };

    form->hover({400.0, 200.0});
    form->followSectionLooks();
    EXPECT_TRUE(nearRgb(frame(), 110, 118, 137));
    scheduler.advance(50ms);
    EXPECT_TRUE(nearRgb(frame(), 78.5, 114.5, 172.5));
    ASSERT_FALSE(repainted.empty());
    for (const QRectF& r : repainted)
        EXPECT_EQ(r, QRectF(384.0, 187.0, 52.0, 21.2));
    scheduler.advance(70ms);
    EXPECT_TRUE(nearRgb(frame(), 47, 111, 208));
    EXPECT_EQ(scheduler.pendingCount(), idle);
    const size_t ticks = repainted.size();
    scheduler.advance(100ms);
    EXPECT_EQ(repainted.size(), ticks);

    // Off the label it is still drawn, on its way back to plain.
    form->leave();
    form->followSectionLooks();
    scheduler.advance(50ms);
    EXPECT_TRUE(nearRgb(frame(), 78.5, 114.5, 172.5));
    form->hover({400.0, 200.0});
    form->followSectionLooks();
    EXPECT_TRUE(nearRgb(frame(), 78.5, 114.5, 172.5));
    scheduler.advance(50ms);
    EXPECT_TRUE(nearRgb(frame(), 62.75, 112.75, 190.25));
    scheduler.advance(70ms);
    EXPECT_TRUE(nearRgb(frame(), 47, 111, 208));
    EXPECT_EQ(scheduler.pendingCount(), idle);
}

// Selecting "Verse" (bar 0) turns its fill from the chord colour 0xFFCFD8E5 to the translucent accent
// 0x1F2F6FD0, channel by channel: halfway (127, 163.5, 218.5) at alpha 143, which over white gives
// 255 − 143 / 255 × (255 − c) per channel: (183.2, 203.7, 234.5).
TEST_F(SectionLabelLooksTest, SelectingChangesTheFillOverAHundredMilliseconds)
{
    using namespace std::chrono_literals;
    ASSERT_EQ(QvColors::sheetChord(), QColor(0xCF, 0xD8, 0xE5));
    ASSERT_EQ(QvColors::accentLight(), QColor::fromRgba(0x1F2F6FD0));
    form->followSectionLooks();
    const auto fill = [&] { return paintedAt(104, 41); };
    page->setSelectedSection(0);
    form->followSectionLooks();
    EXPECT_TRUE(nearRgb(fill(), 207, 216, 229));
    scheduler.advance(50ms);
    EXPECT_TRUE(nearRgb(fill(), 183.2, 203.7, 234.5));
    // Done: 0x1F / 255 of the accent over white.
    scheduler.advance(70ms);
    EXPECT_TRUE(nearRgb(fill(), 229.7, 237.5, 249.3));
}

}  // namespace

}  // namespace section_label_looks_test

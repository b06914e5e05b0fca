#include "sheet/state/page_sheet_fixture.h"

#include "base/fake_text_metrics.h"
#include "sheet/input/form_canvas.h"
#include "sheet/layout/layout_geometry.h"
#include "sheet/layout/sheet_layout.h"
#include "sheet/paint/page_bar_host.h"
#include "sheet/paint/page_element.h"
#include "sheet/paint/volta_strip.h"
#include "sheet/state/song_form_ops.h"
#include "theme/qv_colors.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <cmath>
#include <functional>
#include <tuple>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace volta_looks_test {

namespace {

using namespace sheet_test;

// Each channel within 40 of the colour: the bracket's 1.8 px line covers nine tenths of a pixel row.
bool near(QRgb pixel, const QColor& colour)
{
    return std::abs(qRed(pixel) - colour.red()) <= 40 && std::abs(qGreen(pixel) - colour.green()) <= 40 &&
           std::abs(qBlue(pixel) - colour.blue()) <= 40;
}

const QColor kInk = QColor::fromRgba(0xFF1A1A1A);

// Eight bars in two lines of four; a group in the first line with its first ending on bar 1 and its
// second on bars 2 and 3. The page element is handed the view the page hands the sheet.
class VoltaLooksTest : public PageSheetFixture {
protected:
    VoltaLooksTest()
    {
        Song song = *songWithChords(8);
        song.voltaPairs = {VoltaPair(1, 1, 2, 3)};
        startWith(std::make_shared<const Song>(std::move(song)));
        layout = std::make_shared<const SheetLayout>(page->songPtr(), AppSettings::defaults(), false, metrics);
        layoutGeometry = std::make_unique<LayoutSheetGeometry>(layout);
        page->setGeometry(layoutGeometry.get());
        form.emplace(*page, metrics, &scheduler);
        form->setLayout(layout);
        show();
    }

    SongFormOps& songForm() { return page->songForm(); }
    const VoltaPair& group() const { return page->song().voltaPairs.front(); }

    void show()
    {
        PageElement::Update u;
        u.song = page->songPtr();
        u.settings = AppSettings::defaults();
        u.view = sheetViewStateOf(*page, {});
        element.update(u);
    }
    QImage painted() const
    {
        QImage image(1400, 600, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        element.paint(p, QRectF(0.0, 0.0, 1400.0, 600.0));
        return image;
    }
    // The middle of bar b's column at the height of a bracket's line, in sheet coordinates.
    QPoint onBracket(int bar) const
    {
        const LineGeometry& g = element.layout().line(element.layout().bar(bar)->line);
        const size_t k = size_t(bar - g.firstBar);
        return QPointF(g.barAreaLeft() + (g.barLefts[k] + g.barLefts[k + 1]) / 2.0, g.top + g.markerHeight + 13.0)
            .toPoint();
    }
    // The top edge of the strip over the right half of bar b, where only a hover frame is drawn.
    QRect stripTopOver(int bar) const
    {
        const QPoint at = onBracket(bar);
        return QRect(at.x() + 10, at.y() - 14, 30, 2);
    }
    QRegion repainted() const
    {
        QRegion region;
        for (const QRectF& r : element.changedAreas())
            region += r.toAlignedRect();
        return region;
    }
    QRect lineRect(int line) const { return element.layout().line(line).rect().toAlignedRect(); }

    FakeTextMetrics metrics{0.5};
    PageElement element{metrics};
    std::optional<FormCanvas> form;
    std::shared_ptr<const SheetLayout> layout;
    std::unique_ptr<LayoutSheetGeometry> layoutGeometry;
};

// A selected group shows the accent, the group under the pointer the accent with a dashed frame, a
// group whose resize the page refused the danger colour over all else; each change paints the
// strip of its line again, and no other line.
TEST_F(VoltaLooksTest, SelectedHoveredAndRefusedGroupsShowTheirLooks)
{
    ASSERT_GE(element.layout().lineCount(), 2);
    ASSERT_EQ(element.layout().bar(4)->line, 1);
    const QImage plain = painted();
    EXPECT_TRUE(near(plain.pixel(onBracket(1)), kInk));
    EXPECT_TRUE(near(plain.pixel(onBracket(2)), kInk));

    const QPointF overBar2 = QPointF(onBracket(2)) - QPointF(0.0, 6.0);
    struct Case {
        const char* name;
        std::function<void()> set;
        std::function<void()> reset;
        QColor colour;
        bool framed;
    };
    const Case cases[] = {
        {"selected", [&] { page->setSelectedVolta(group()); }, [&] { page->setSelectedVolta(std::nullopt); },
         QvColors::accent(), false},
        {"hovered", [&] { form->hover(overBar2); }, [&] { form->leave(); }, QvColors::accent(), true},
        {"refused while selected",
         [&] {
             page->setSelectedVolta(group());
             songForm().handleVoltaResizeBegin();
             ASSERT_FALSE(songForm().handleVoltaChanged(group(), VoltaPair(1, 1, 2, 20)).has_value());
         },
         [&] {
             songForm().handleVoltaResizeEnd();
             page->setSelectedVolta(std::nullopt);
         },
         QvColors::danger(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        show();
        ASSERT_FALSE(element.changedAll());
        const QRegion region = repainted();
        EXPECT_TRUE(region.contains(QRect(onBracket(1), onBracket(2)).adjusted(0, -14, 0, 3)));
        EXPECT_FALSE(region.intersects(lineRect(1)));
        const QImage image = painted();
        EXPECT_TRUE(near(image.pixel(onBracket(1)), c.colour));
        EXPECT_TRUE(near(image.pixel(onBracket(2)), c.colour));
        EXPECT_EQ(image.copy(stripTopOver(2)) != plain.copy(stripTopOver(2)), c.framed);

        c.reset();
        show();
        EXPECT_TRUE(repainted().contains(QRect(onBracket(1), onBracket(2)).adjusted(0, -14, 0, 3)));
        const QImage after = painted();
        EXPECT_TRUE(near(after.pixel(onBracket(1)), kInk));
        EXPECT_TRUE(near(after.pixel(onBracket(2)), kInk));
        EXPECT_EQ(after.copy(stripTopOver(2)), plain.copy(stripTopOver(2)));
    }
}

// The group under the pointer is the page's; the placing tool takes the pointer for itself.
TEST_F(VoltaLooksTest, TheHoveredGroupFollowsThePointer)
{
    const QPointF overBar1 = QPointF(onBracket(1)) - QPointF(0.0, 6.0);
    form->hover(overBar1);
    EXPECT_EQ(page->placing().hoveredVolta, std::optional<VoltaPair>(group()));
    EXPECT_EQ(sheetViewStateOf(*page, {}).hoveredVolta, std::optional<VoltaPair>(group()));
    form->hover(overBar1 + QPointF(0.0, 60.0));
    EXPECT_EQ(page->placing().hoveredVolta, std::nullopt);
    form->hover(overBar1);
    form->leave();
    EXPECT_EQ(page->placing().hoveredVolta, std::nullopt);

    tab.voltaModeController.activate();
    form->hover(overBar1);
    EXPECT_EQ(page->placing().hoveredVolta, std::nullopt);
}

// A resize drag that leaves the strip leaves the group's hover behind: the frame marks where the
// pointer is, not where the press was.
TEST_F(VoltaLooksTest, ADragOutOfTheStripEndsTheHover)
{
    const LineGeometry& g = element.layout().line(0);
    // The closing end of the second ending, at the end of the first line: its resize zone.
    const QPointF end(g.barAreaLeft() + g.barLefts[4] - 5.0, g.top + g.markerHeight + 8.0);
    form->hover(end);
    ASSERT_EQ(page->placing().hoveredVolta, std::optional<VoltaPair>(group()));
    ASSERT_TRUE(form->press(false, end, end));
    const QPointF nearby = end - QPointF(3.0, 0.0);
    form->move(nearby, nearby);
    EXPECT_EQ(page->placing().hoveredVolta, std::optional<VoltaPair>(group()));
    const QPointF below = QPointF(onBracket(5)) + QPointF(0.0, 60.0);
    form->move(below, below);
    EXPECT_EQ(page->placing().hoveredVolta, std::nullopt);
    form->release();
}

// While a group is placed, the bracket being dragged out shows in the accent with its ending's
// number, and the first ending placed shows as a bracket until the second one is: the line they lie
// in has a strip although the song has no volta there yet.
TEST_F(VoltaLooksTest, PlacingShowsTheDraggedBracketAndTheFirstEnding)
{
    ASSERT_FALSE(element.layout().line(1).hasVolta);
    tab.voltaModeController.activate();
    songForm().voltaPressOnBar(4);
    songForm().voltaDragToBar(5);
    show();
    EXPECT_EQ(sheetViewStateOf(*page, {}).voltaPreview, std::optional<VoltaPreviewSpan>({4, 5, 1}));
    ASSERT_TRUE(element.layout().line(1).hasVolta);
    QImage image = painted();
    EXPECT_TRUE(near(image.pixel(onBracket(4)), QvColors::accent()));
    EXPECT_TRUE(near(image.pixel(onBracket(5)), QvColors::accent()));
    EXPECT_FALSE(near(image.pixel(onBracket(6)), QvColors::accent()));

    // Growing the bracket paints its strip again, not the other line.
    songForm().voltaDragToBar(6);
    show();
    ASSERT_FALSE(element.changedAll());
    EXPECT_TRUE(repainted().contains(QRect(onBracket(4), onBracket(6)).adjusted(0, -14, 0, 3)));
    EXPECT_FALSE(repainted().intersects(lineRect(0).adjusted(0, 0, 0, -10)));
    EXPECT_TRUE(near(painted().pixel(onBracket(6)), QvColors::accent()));

    songForm().voltaDragToBar(5);
    songForm().onVoltaPointerUp();
    show();
    ASSERT_EQ(tab.voltaModeController.state(), VoltaModeState::settingVolta2);
    ASSERT_EQ(page->song().voltaPairs.size(), 1u);
    EXPECT_EQ(sheetViewStateOf(*page, {}).voltaPreview, std::nullopt);
    EXPECT_TRUE(element.layout().line(1).hasVolta);
    image = painted();
    EXPECT_TRUE(near(image.pixel(onBracket(4)), kInk));
    EXPECT_TRUE(near(image.pixel(onBracket(5)), kInk));

    songForm().voltaPressOnBar(6);
    show();
    image = painted();
    EXPECT_TRUE(near(image.pixel(onBracket(5)), kInk));
    EXPECT_TRUE(near(image.pixel(onBracket(6)), QvColors::accent()));

    // The second ending placed: the group is the song's, nothing is provisional any more.
    songForm().onVoltaPointerUp();
    show();
    ASSERT_EQ(page->song().voltaPairs.size(), 2u);
    const SheetViewState view = sheetViewStateOf(*page, {});
    EXPECT_EQ(view.provisionalVolta, std::nullopt);
    EXPECT_EQ(view.voltaPreview, std::nullopt);
    EXPECT_TRUE(near(painted().pixel(onBracket(6)), kInk));
}

// Undo and redo change the song's endings and leave their looks and bars alone: the strips are painted
// again where the endings were and where they are (and the number of the line's first bar, which
// gives way to an ending that begins there), and the next line is left alone.
TEST_F(VoltaLooksTest, UndoAndRedoOfAResizePaintTheStripAgain)
{
    struct Case {
        const char* name;
        VoltaPair group;
        VoltaPair resized;  // its first ending drawn out to the left over `bar`
        int bar;
    };
    const Case cases[] = {
        {"over bar 1", VoltaPair(2, 2, 3, 3), VoltaPair(1, 2, 3, 3), 1},
        {"over the line's first bar", VoltaPair(1, 1, 2, 3), VoltaPair(0, 1, 2, 3), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Song song = page->song();
        song.voltaPairs = {c.group};
        page->setSong(std::make_shared<const Song>(std::move(song)));
        show();
        songForm().handleVoltaResizeBegin();
        ASSERT_EQ(songForm().handleVoltaChanged(group(), c.resized), std::optional(c.resized));
        songForm().handleVoltaResizeEnd();
        page->setSelectedVolta(std::nullopt);
        show();
        ASSERT_TRUE(near(painted().pixel(onBracket(c.bar)), kInk));
        const LineGeometry& line = element.layout().line(0);
        const QRect endings = QRect(onBracket(c.bar), onBracket(3)).adjusted(0, -14, 0, 3);
        const QRect number = QRectF(line.left, line.top + line.aboveRow(), 24.0, sheet_geometry::kBarNumberStrip)
                                 .toAlignedRect();
        for (const auto& [step, run, drawnOut] :
             {std::tuple{"undo", std::function<void()>([&] { page->undo(); }), false},
              std::tuple{"redo", std::function<void()>([&] { page->redo(); }), true}}) {
            SCOPED_TRACE(step);
            run();
            show();
            ASSERT_EQ(group(), drawnOut ? c.resized : c.group);
            ASSERT_FALSE(element.changedAll());
            // All of it: QRegion::contains asks only for an overlap.
            EXPECT_TRUE(QRegion(endings).subtracted(repainted()).isEmpty());
            if (c.bar == 0)
                EXPECT_TRUE(QRegion(number).subtracted(repainted()).isEmpty());
            EXPECT_FALSE(repainted().intersects(lineRect(1)));
            EXPECT_EQ(near(painted().pixel(onBracket(c.bar)), kInk), drawnOut);
        }
    }
}

}  // namespace

}  // namespace volta_looks_test

#include "app/help/help_mode_view.h"
#include "app/help/help_region.h"
#include "base/fake_scheduler.h"

#include "support/qstring_printer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace help_regions_test {

using namespace Qt::StringLiterals;

// A window with a tool bar group and a sheet holding a chord zone, as help mode sees them.
struct HelpWindowFixture : ::testing::Test {
    HelpWindowFixture()
    {
        window.resize(800, 600);
        toolbar->setGeometry(0, 0, 800, 60);
        zoom->setGeometry(300, 10, 80, 40);
        sheet->setGeometry(100, 80, 700, 520);
        chords->setGeometry(50, 40, 200, 30);
        new HelpRegion(&help, u"tt.zoom"_s, zoom);
        new HelpRegion(&help, u"sheet"_s, sheet);
        new HelpRegion(&help, u"sheet.balken"_s, chords);
        window.show();
    }

    // A mouse event as the window delivers it to the widget.
    void mouse(QWidget* w, QEvent::Type type, QPoint windowPos, Qt::MouseButtons held)
    {
        const QPointF local = w->mapFrom(&window, windowPos);
        QMouseEvent e(type, local, w->mapToGlobal(local), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }

    FakeScheduler clock;
    HelpController help;
    QWidget window;
    QWidget* toolbar = new QWidget(&window);
    QWidget* zoom = new QWidget(toolbar);
    QWidget* sheet = new QWidget(&window);
    QWidget* chords = new QWidget(sheet);
};

TEST_F(HelpWindowFixture, ARegionIsWhereItsWidgetIsInTheWindowWhileShown)
{
    const std::vector<HelpArea*> areas = help.areasFor(u"sheet.balken"_s);
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0]->visibleRects(), std::vector<QRectF>{QRectF(150, 120, 200, 30)});
    // A hidden parent hides it.
    sheet->hide();
    EXPECT_TRUE(areas[0]->visibleRects().empty());
    sheet->show();
    // A region that goes takes its registration along.
    delete chords;
    chords = nullptr;
    EXPECT_TRUE(help.areasFor(u"sheet.balken"_s).empty());
}

TEST_F(HelpWindowFixture, ARegionMovesToItsNewIdAndAMarkTakesNoDrop)
{
    auto* region = zoom->findChild<HelpRegion*>();
    ASSERT_NE(region, nullptr);
    auto* other = new HelpRegion(&help, u"tt.tempo"_s, toolbar);
    region->setId(u"tt.tempo"_s);
    EXPECT_TRUE(help.areasFor(u"tt.zoom"_s).empty());
    EXPECT_EQ(help.areasFor(u"tt.tempo"_s), (std::vector<HelpArea*>{other, region}));

    auto* mark = new TutorialMark(&help, u"menu.bar"_s, toolbar, [](QWidget* parent) { return new QWidget(parent); });
    EXPECT_FALSE(mark->takesHelpDrops());
    QWidget parent;
    EXPECT_NE(mark->tutorialMenu(&parent), nullptr);
    EXPECT_EQ(TutorialMark(&help, u"menu.tools"_s, toolbar).tutorialMenu(&parent), nullptr);

    // Without a controller nothing is registered.
    HelpRegion lonely(nullptr, u"tt.pdf"_s, toolbar);
    EXPECT_TRUE(help.areasFor(u"tt.pdf"_s).empty());
}

TEST_F(HelpWindowFixture, FramesAndTheMarkerShowOnlyInHelpMode)
{
    HelpFrameLayer frames(help, clock, &window);
    frames.setGeometry(window.rect());
    HelpMarker marker(help, frames, u"Drag me…"_s, {}, sheet);
    EXPECT_FALSE(frames.isVisible());
    EXPECT_FALSE(marker.isVisible());
    help.toggle();
    EXPECT_TRUE(frames.isVisible());
    EXPECT_TRUE(marker.isVisible());
    // The resting marker carries its hint under the "?", and is as big as its glyph.
    EXPECT_GT(marker.sizeHint().height(), MarkerGlyph{}.size(QString()).height());
    EXPECT_EQ(marker.size(), marker.sizeHint());
    help.cancel();
    EXPECT_FALSE(frames.isVisible());
    EXPECT_FALSE(marker.isVisible());
    // A hint changed while the marker is hidden (a new interface language) sizes it when it shows
    // again: a longer hint, a wider marker.
    const int shortWidth = marker.sizeHint().width();
    marker.setHint(u"Drag me onto whatever you want explained…"_s);
    help.toggle();
    EXPECT_TRUE(marker.isVisible());
    EXPECT_GT(marker.width(), shortWidth);
    EXPECT_EQ(marker.size(), marker.sizeHint());
}

TEST_F(HelpWindowFixture, TheMarkerDroppedOnAChordZoneOpensItsPageAndEndsHelpMode)
{
    HelpFrameLayer frames(help, clock, &window);
    frames.setGeometry(window.rect());
    QStringList dropped;
    HelpMarker marker(help, frames, u"Drag me…"_s, [&](const QString& id) { dropped << id; }, sheet);
    marker.move(4, 4);
    help.toggle();

    const QPoint start = marker.mapTo(&window, QPoint(5, 5));
    mouse(&marker, QEvent::MouseButtonPress, start, Qt::LeftButton);
    EXPECT_TRUE(marker.dragging());
    // Over the chord zone inside the sheet: the zone is the one hovered, not the sheet.
    mouse(&marker, QEvent::MouseMove, QPoint(200, 130), Qt::LeftButton);
    ASSERT_TRUE(frames.hovered());
    EXPECT_EQ(frames.hovered()->id, u"sheet.balken"_s);
    mouse(&marker, QEvent::MouseMove, QPoint(700, 500), Qt::LeftButton);
    EXPECT_EQ(frames.hovered()->id, u"sheet"_s);
    mouse(&marker, QEvent::MouseMove, QPoint(200, 130), Qt::LeftButton);
    mouse(&marker, QEvent::MouseButtonRelease, QPoint(200, 130), Qt::NoButton);
    EXPECT_EQ(dropped, QStringList{u"sheet.balken"_s});
    EXPECT_FALSE(help.active());
    EXPECT_FALSE(marker.dragging());
    EXPECT_FALSE(frames.hovered());
}

TEST_F(HelpWindowFixture, TheMarkerDroppedOutsideEveryRegionGoesBackAndHelpModeStays)
{
    HelpFrameLayer frames(help, clock, &window);
    QStringList dropped;
    HelpMarker marker(help, frames, u"Drag me…"_s, [&](const QString& id) { dropped << id; }, sheet);
    help.toggle();
    mouse(&marker, QEvent::MouseButtonPress, marker.mapTo(&window, QPoint(5, 5)), Qt::LeftButton);
    mouse(&marker, QEvent::MouseMove, QPoint(20, 300), Qt::LeftButton);
    EXPECT_FALSE(frames.hovered());
    mouse(&marker, QEvent::MouseButtonRelease, QPoint(20, 300), Qt::NoButton);
    EXPECT_TRUE(dropped.isEmpty());
    EXPECT_TRUE(help.active());
    EXPECT_FALSE(marker.dragging());
}

} // namespace help_regions_test

/*
 * Runs the guided tour over a window of empty widgets that stand in for the real tool bars and
 * sheet. Each widget is registered with the help controller under an id; the tour layer looks up
 * the ids of its current step, joins the areas found into one hole in the veil and places its
 * card. Tests start the tour, move it by key or index, and compare the hole with sums worked out
 * from the fixture's geometry. The clock is a fake one, so it has to be flushed after a change
 * before the layer is checked.
 */
#include "app/help/help_region.h"
#include "app/help/tutorial_view.h"
#include "base/fake_scheduler.h"
#include "settings/app_settings_controller.h"

#include "support/qstring_printer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace tutorial_view_test {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// A window of 1200 × 800 with the top tool bar's groups, the song tool bar, the sheet with one bar's
// zones, and the Bar menu's trigger.
struct TourFixture : ::testing::Test {
    // Positions are relative to the parent widget: the zones placed in the sheet at (70, 100) lie
    // that much further right and down in the window. The chord zone at (50, 60) is thus at (120,
    // 160) there.
    TourFixture()
    {
        window.resize(1200, 800);
        const auto place = [this](const char16_t* id, QRect r, QWidget* parent = nullptr) {
            auto* w = new QWidget(parent ? parent : &window);
            w->setGeometry(r);
            new HelpRegion(&help, QString::fromUtf16(id), w);
            return w;
        };
        place(u"tt.play", QRect(20, 30, 90, 40));
        place(u"tt.loop", QRect(120, 30, 40, 40));
        place(u"tt.repeat", QRect(170, 28, 40, 44));
        place(u"st", QRect(0, 100, 70, 700));
        QWidget* sheet = place(u"sheet", QRect(70, 100, 1130, 700));
        place(u"sheet.balken", QRect(50, 60, 250, 30), sheet);
        place(u"sheet.notensystem", QRect(50, 90, 250, 90), sheet);
        auto* trigger = new QWidget(&window);
        trigger->setGeometry(300, 0, 60, 24);
        // Only the Bar menu gets a trigger. The function builds a new menu for whichever parent it
        // is given, with a fixed size the test can calculate with.
        new TutorialMark(&help, u"menu.bar"_s, trigger, [](QWidget* parent) {
            auto* menu = new QWidget(parent);
            menu->resize(180, 140);
            return menu;
        });
        window.show();
    }
    // The running tour is found through a free function, not through the fixture, so one left over
    // could be answered to the next test. Deleting it here happens while the clock, settings and
    // controller it was given still exist.
    ~TourFixture() override
    {
        if (TutorialLayer* layer = runningTutorial())
            delete layer;
    }

    // Passing null runs the tour without any help areas. The clock is advanced and flushed so that
    // the first step is laid out before the test looks at it.
    TutorialLayer* start(HelpController* controller)
    {
        done = showTutorial(&window, clock, settings, controller);
        clock.advance(1ms);
        clock.flush();
        return runningTutorial();
    }
    // Tells whether the key was accepted. The answer comes from the event, since the key may have
    // closed the layer by the time the clock is flushed.
    bool key(TutorialLayer* layer, int k)
    {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(layer, &e);
        clock.flush();
        return e.isAccepted();
    }
    void goTo(TutorialLayer* layer, int index)
    {
        layer->go(index);
        clock.flush();
    }

    FakeScheduler clock;
    AppSettingsController settings{AppSettings::defaults(), [](const AppSettings&) {}};
    // Declared before window so that it is destroyed after it: the regions go with their widgets
    // and take back their registration from this controller.
    HelpController help;
    QWidget window;
    Pending<Done> done;
};

// Rectangles that merely share an edge do not overlap: a card starting at x 214 would be clear of
// a hole ending there.
bool overlaps(const QRectF& a, const QRectF& b)
{
    return a.intersects(b) && !a.intersected(b).isEmpty();
}

TEST_F(TourFixture, TheWelcomeCardSitsInTheMiddleOverAWholeVeil)
{
    // The first step points at nothing, so there is no hole, and with no step before it there is
    // no back button either.
    TutorialLayer* tour = start(&help);
    ASSERT_NE(tour, nullptr);
    EXPECT_FALSE(tour->hole());
    TutorialCard* card = tour->card();
    EXPECT_EQ(card->width(), 340);
    EXPECT_EQ(card->geometry().center().x(), tour->rect().center().x());
    EXPECT_TRUE(card->showsLogo());
    EXPECT_EQ(card->backButton(), nullptr);
    EXPECT_EQ(card->nextButton()->label(), u"Weiter"_s);
    EXPECT_EQ(card->paragraphs().size(), 4);
}

TEST_F(TourFixture, TheTransportStepFramesItsThreeGroupsAndTheCardKeepsClear)
{
    TutorialLayer* tour = start(&help);
    EXPECT_TRUE(key(tour, Qt::Key_Right));
    EXPECT_EQ(tour->index(), 1);
    // Transport, loop and repeat: x 20..210, y 28..72, grown by 4.
    ASSERT_TRUE(tour->hole());
    // The repeat group is the tallest and sets the height: 28 − 4 = 24 at the top and 72 + 4 = 76
    // at the bottom, so 52. The gaps between the groups are part of the hole.
    EXPECT_EQ(*tour->hole(), QRectF(16, 24, 198, 52));
    EXPECT_FALSE(overlaps(QRectF(tour->card()->geometry()), *tour->hole()));
    EXPECT_TRUE(tour->card()->backButton());
}

TEST_F(TourFixture, TheBarStepFramesBothZonesOfTheFirstBar)
{
    TutorialLayer* tour = start(&help);
    goTo(tour, 8);
    // Chord zone (120, 160, 250, 30) and note zone (120, 190, 250, 90), grown by 4.
    ASSERT_TRUE(tour->hole());
    EXPECT_EQ(*tour->hole(), QRectF(116, 156, 258, 128));
}

TEST_F(TourFixture, TheBarMenuStepShowsTheMenuUnderItsTriggerInsideTheHole)
{
    TutorialLayer* tour = start(&help);
    goTo(tour, 10);
    EXPECT_EQ(tour->menuCount(), 1);
    ASSERT_TRUE(tour->menusArea());
    // The trigger (300, 0, 60, 24) and the 180 × 140 menu below it.
    EXPECT_EQ(*tour->menusArea(), QRectF(300, 24, 180, 140));
    // Trigger and menu together are (300, 0, 180, 164), then grown by 4 on each side. The top
    // becomes −4, as the hole is not cut off at the window's edge.
    EXPECT_EQ(*tour->hole(), QRectF(296, -4, 188, 172));
    // The other menu steps find no trigger: the hole is gone, the card in the middle.
    goTo(tour, 11);
    EXPECT_EQ(tour->menuCount(), 0);
    EXPECT_FALSE(tour->hole());
}

TEST_F(TourFixture, KeysMoveWithinTheStepsAndDoneOnTheLastCloses)
{
    TutorialLayer* tour = start(&help);
    // On the first step Left is still accepted but does not move, whereas Space is not a key of
    // the tour and is left unaccepted.
    EXPECT_TRUE(key(tour, Qt::Key_Left));
    EXPECT_EQ(tour->index(), 0);
    EXPECT_FALSE(key(tour, Qt::Key_Space));
    goTo(tour, 11);
    EXPECT_EQ(tour->card()->nextButton()->label(), u"Fertig"_s);
    EXPECT_TRUE(key(tour, Qt::Key_Return));
    EXPECT_TRUE(done.isComplete());
    clock.flush();
    EXPECT_EQ(runningTutorial(), nullptr);
}

TEST_F(TourFixture, EscapeEndsTheTourFromAnyStep)
{
    TutorialLayer* tour = start(&help);
    goTo(tour, 5);
    EXPECT_TRUE(key(tour, Qt::Key_Escape));
    EXPECT_TRUE(done.isComplete());
}

TEST_F(TourFixture, ASecondStartAnswersTheRunningTour)
{
    TutorialLayer* tour = start(&help);
    // The null controller of the second call changes nothing: the caller gets the pending result
    // of the running tour, and no second layer is made.
    const Pending<Done> second = showTutorial(&window, clock, settings, nullptr);
    EXPECT_TRUE(second.sameAs(done));
    EXPECT_EQ(runningTutorial(), tour);
    EXPECT_EQ(window.findChildren<TutorialLayer*>().size(), 1);
}

TEST_F(TourFixture, WithoutAControllerEveryStepIsCentredOverAWholeVeil)
{
    TutorialLayer* tour = start(nullptr);
    goTo(tour, 1);
    EXPECT_FALSE(tour->hole());
    const QPoint off = tour->card()->geometry().center() - tour->rect().center();
    // The centre of a QRect is rounded to whole pixels, so a card of odd height can be one pixel
    // off.
    EXPECT_LE(std::abs(off.x()), 1);
    EXPECT_LE(std::abs(off.y()), 1);
}

TEST_F(TourFixture, TheStartupSwitchWritesTheSettingAtOnce)
{
    TutorialLayer* tour = start(&help);
    ASSERT_TRUE(settings.settings().tutorialAtStart);
    QTest::mouseClick(tour->card()->atStartToggle(), Qt::LeftButton);
    // Checked before the clock is flushed: the setting must not wait for scheduled work.
    EXPECT_FALSE(settings.settings().tutorialAtStart);
    clock.flush();
    QTest::mouseClick(tour->card()->atStartToggle(), Qt::LeftButton);
    EXPECT_TRUE(settings.settings().tutorialAtStart);
}

TEST_F(TourFixture, ResizingTheWindowMeasuresTheStepAgain)
{
    TutorialLayer* tour = start(&help);
    goTo(tour, 6);
    // The song tool bar (0, 100, 70, 700) grown by 4.
    EXPECT_EQ(*tour->hole(), QRectF(-4, 96, 78, 708));
    for (HelpArea* a : help.areasFor(u"st"_s))
        static_cast<HelpRegion*>(a)->widget()->setGeometry(0, 100, 70, 400);
    window.resize(1000, 600);
    // The resize event has to reach the layer first; the flush then runs the new measuring. The
    // bar is now 400 high, which gives 400 + 8 = 408.
    QApplication::processEvents();
    clock.flush();
    EXPECT_EQ(*tour->hole(), QRectF(-4, 96, 78, 408));
    EXPECT_EQ(tour->size(), QSize(1000, 600));
}

TEST(VeilPainter, AHoleStaysClearAndIsRinged)
{
    QImage image(100, 80, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    VeilPainter{QRectF(20, 20, 40, 30), QColor(0, 0, 0, 200), QColor(Qt::red)}.paint(p, QRectF(0, 0, 100, 80));
    p.end();
    EXPECT_EQ(image.pixelColor(40, 35), QColor(Qt::white));
    // Black at alpha 200 over white leaves about 255 − 200 = 55 in each channel, well below 100.
    EXPECT_LT(image.pixelColor(5, 5).red(), 100);
    // The pixel lies on the hole's left edge, where the ring may blend with what is under it, so
    // only red against green is compared.
    EXPECT_GT(image.pixelColor(20, 35).red(), image.pixelColor(20, 35).green());

    QImage all(100, 80, QImage::Format_ARGB32);
    all.fill(Qt::white);
    QPainter q(&all);
    VeilPainter{std::nullopt, QColor(0, 0, 0, 200), QColor(Qt::red)}.paint(q, QRectF(0, 0, 100, 80));
    q.end();
    EXPECT_LT(all.pixelColor(40, 35).red(), 100);
}

} // namespace tutorial_view_test

/*
 * Drives a strip of document tab buttons and checks its sizes, repaints, clicks and scrolling.
 * Each test but the first builds a rig that owns a fake clock, the tabs and the strip, and logs
 * the strip's callbacks as text in call order. Time moves when a test settles the rig, so a test
 * changes a tab or the strip's width, settles, then reads widths, positions or paint counts.
 */
#include "base/fake_scheduler.h"
#include "base/status_overlay_controller.h"
#include "settings/app_settings_controller.h"
#include "shell/dokument_tab.h"
#include "app/window/dokument_tab_leiste.h"
#include "widgets/small_controls.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "support/qstring_printer.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace dokument_tab_leiste_test {

using namespace std::chrono_literals;

namespace {

struct TabLeisteRig {
    explicit TabLeisteRig(int count)
        : status(clock), settings(AppSettings{}, [](const AppSettings&) {}), context{settings, status, clock}
    {
        // The label checks need a fixed language: a tab without a title is expected to read
        // "Untitled".
        settings.setLanguage(AppLanguage::en);
        for (int i = 0; i < count; ++i) {
            tabs.push_back(std::make_shared<DokumentTab>(clock));
            tabs.back()->songInfoBus.setInfo(QStringLiteral("Song %1").arg(i), {}, 100);
        }
        leiste = std::make_unique<DokumentTabLeiste>(
            context, DokumentTabLeiste::Callbacks{[this](int i) { calls << QStringLiteral("activate %1").arg(i); },
                                                  [this](int i) { calls << QStringLiteral("close %1").arg(i); },
                                                  [this](int i, QPoint) { calls << QStringLiteral("menu %1").arg(i); },
                                                  [this](QPoint) { calls << QStringLiteral("bar menu"); }});
        leiste->setTabs(tabs, 0);
        // 2000 px leaves room to spare for the few short titles, so a test that wants arrows has
        // to narrow the strip itself.
        leiste->resize(2000, leiste->sizeHint().height());
        leiste->show();
        settle();
    }
    // Work due on the fake clock runs first, then Qt delivers the layout and paint events it
    // caused, and the second advance runs what those events scheduled. Events posted by that last
    // advance wait for the next call.
    void settle()
    {
        clock.advance(1s);
        QApplication::processEvents();
        clock.advance(1s);
    }

    // Members are built in this order: the status controller takes the clock, and the context
    // takes settings, status and clock, so all three must stay above it.
    FakeScheduler clock;
    StatusOverlayController status;
    AppSettingsController settings;
    AppContext context;
    std::vector<std::shared_ptr<DokumentTab>> tabs;
    std::unique_ptr<DokumentTabLeiste> leiste;
    QStringList calls;
};

// Counts the paint events a widget gets.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint ? 1 : 0;
        // False passes the event on, so the watched widget still paints itself while it is
        // counted.
        return false;
    }
};

} // namespace

TEST(DokumentTabLeiste, ArrowBoxWidthsFollowTheHiddenCount)
{
    EXPECT_EQ(DokumentTabLeiste::arrowWidth(false, 0), 0);
    EXPECT_EQ(DokumentTabLeiste::arrowWidth(false, 5), 0);
    // A shown arrow is 22 wide with a count of 0, 24 with one digit and 30 with two, so the step
    // lies between 9 and 10. Above, a first argument of false gives 0 whatever the count.
    EXPECT_EQ(DokumentTabLeiste::arrowWidth(true, 0), 22);
    EXPECT_EQ(DokumentTabLeiste::arrowWidth(true, 1), 24);
    EXPECT_EQ(DokumentTabLeiste::arrowWidth(true, 9), 24);
    EXPECT_EQ(DokumentTabLeiste::arrowWidth(true, 10), 30);
    EXPECT_EQ(DokumentTabLeiste::arrowWidth(true, 11), 30);
}

TEST(DokumentTabLeiste, ButtonsShowNameDotAndCrossOnlyWhenThereIsMoreThanOneTab)
{
    TabLeisteRig rig(1);
    // A title of spaces alone counts as no title.
    rig.tabs[0]->songInfoBus.setInfo(QStringLiteral("  "), {}, 100);
    DokumentTabKnopf* only = rig.leiste->knopf(0);
    EXPECT_EQ(only->label(), QStringLiteral("Untitled"));
    EXPECT_FALSE(only->closable());
    EXPECT_TRUE(only->isActive());
    const int clean = only->sizeHint().width();
    rig.tabs[0]->songInfoBus.setDirty(true);
    EXPECT_TRUE(only->showsDot());
    // The 12 px are the 6 px gap and the 6 px dot.
    EXPECT_EQ(only->sizeHint().width(), clean + 12);

    rig.tabs.push_back(std::make_shared<DokumentTab>(rig.clock));
    rig.leiste->setTabs(rig.tabs, 1);
    // The tab that stays keeps its button object, so the pointer taken before the call may still
    // be used below.
    EXPECT_EQ(rig.leiste->knopf(0), only);
    EXPECT_TRUE(only->closable());
    EXPECT_FALSE(only->isActive());
    EXPECT_TRUE(rig.leiste->knopf(1)->closable());
    // Both arrows are 0 wide while the strip fits.
    rig.settle();
    EXPECT_EQ(rig.leiste->leftWidth(), 0);
    EXPECT_EQ(rig.leiste->rightWidth(), 0);
}

TEST(DokumentTabLeiste, AButtonIsRepaintedOnlyWhenWhatItShowsChanges)
{
    TabLeisteRig rig(2);
    DokumentTabKnopf* first = rig.leiste->knopf(0);
    rig.settle();  // the strip measures itself once more after it is shown
    const PaintCount paints(first);
    SongInfoBus& info = rig.tabs[0]->songInfoBus;
    // What the button does not show: the composer, the tempo, the file's path.
    info.setInfo(QStringLiteral("Song 0"), QStringLiteral("Someone"), 132);
    info.setFilePath(QStringLiteral("/songs/a.vrn"));
    rig.settle();
    EXPECT_EQ(paints.count, 0);
    info.setDirty(true);
    rig.settle();
    EXPECT_EQ(paints.count, 1) << "the dot";
    info.setInfo(QStringLiteral("Song zero"), QStringLiteral("Someone"), 132);
    rig.settle();
    // The count runs on from the dot's repaint, so 2 means exactly one more paint for the title.
    EXPECT_EQ(paints.count, 2) << "the title";
    EXPECT_EQ(first->label(), QStringLiteral("Song zero"));
}

TEST(DokumentTabLeiste, AButtonGrowsWithItsLabelUpTo220PxThenCutsIt)
{
    // Label, 6 px and the 6 px dot, 8 px and the cross: nothing overlaps, however the title changes.
    TabLeisteRig rig(2);
    DokumentTabKnopf* first = rig.leiste->knopf(0);
    const auto check = [&](const QString& title, bool dirty) {
        SCOPED_TRACE(title.toStdString());
        rig.tabs[0]->songInfoBus.setInfo(title, {}, 100);
        rig.tabs[0]->songInfoBus.setDirty(dirty);
        rig.settle();
        // This has to match the font the button draws with, or the widths measured here say
        // nothing about its layout.
        QFont font = QApplication::font();
        font.setPointSizeF(12.0);
        font.setWeight(QFont::DemiBold);
        const QFontMetricsF fm(font);
        const QString shown = first->shownLabel();
        EXPECT_LE(fm.horizontalAdvance(shown), 220.0);
        EXPECT_EQ(first->width(), first->sizeHint().width());
        const double textEnd = 14.0 + fm.horizontalAdvance(shown);
        // With a label 100 px wide the text ends at 114, so the cross may start no earlier than
        // 121, or 133 with the dot. The last 1 px allows for rounding.
        EXPECT_GE(first->closeCross()->x(), textEnd + (dirty ? 6.0 + 6.0 : 0.0) + 8.0 - 1.0);
        // QRect's right() is x + width - 1, hence the first + 1; the second is rounding room
        // beside the 14 px margin.
        EXPECT_LE(first->closeCross()->geometry().right() + 1, first->width() - 14 + 1);
        // The next button starts where this one ends.
        EXPECT_EQ(rig.leiste->knopf(1)->x(), first->x() + first->width());
        return shown;
    };
    EXPECT_EQ(check(QStringLiteral("Amazing Grace"), false), QStringLiteral("Amazing Grace"));
    EXPECT_EQ(check(QStringLiteral("Amazing Grace"), true), QStringLiteral("Amazing Grace"));
    const QString longTitle = QStringLiteral("Amazing Grace, how sweet the sound that saved a wretch like me");
    const QString cut = check(longTitle, true);
    EXPECT_TRUE(cut.endsWith(QChar(0x2026)));
    EXPECT_GT(cut.size(), 15);
    // Without its ellipsis the cut label must be an unchanged beginning of the title.
    EXPECT_TRUE(longTitle.startsWith(cut.chopped(1)));
    // Back to a short title: the button shrinks again.
    check(QStringLiteral("Blues"), false);
    EXPECT_LT(first->width(), 120);
}

TEST(DokumentTabLeiste, TapsReachTheWindowAndTheCrossDoesNotActivate)
{
    TabLeisteRig rig(3);
    DokumentTabKnopf* second = rig.leiste->knopf(1);
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(5, 5));
    // The exact list below has no second "activate 1", which shows that a click on the cross does
    // not also reach the button.
    QTest::mouseClick(second->closeCross(), Qt::LeftButton, {}, QPoint(8, 8));
    QTest::mouseClick(rig.leiste->knopf(2), Qt::RightButton, {}, QPoint(5, 5));
    // Three short tabs end far left of this point, so the click lands on the bare bar.
    QTest::mouseClick(rig.leiste.get(), Qt::RightButton, {}, QPoint(rig.leiste->width() - 5, 5));
    EXPECT_EQ(rig.calls, (QStringList{QStringLiteral("activate 1"), QStringLiteral("close 1"), QStringLiteral("menu 2"),
                                      QStringLiteral("bar menu")}));
}

TEST(DokumentTabLeiste, CountsTabsHiddenBeyondTheRightEdgeAndPagesToTheEnd)
{
    TabLeisteRig rig(6);
    // Narrow the bar so that the last three tabs lie beyond the strip (which loses the 24 px arrow)
    // and the third is cut.
    const int third = rig.leiste->knopf(3)->x();
    // If the fourth button starts at 300, the bar becomes 314 wide and the strip 290 after the
    // arrow. The third button then loses 10 px but is not counted as hidden; the three after it
    // are.
    rig.leiste->resize(third - 10 + 24, rig.leiste->height());
    rig.settle();
    EXPECT_EQ(rig.leiste->stand(), (TabStripState{false, true, 0, 3}));
    EXPECT_EQ(rig.leiste->leftWidth(), 0);
    EXPECT_EQ(rig.leiste->rightWidth(), 24);
    EXPECT_TRUE(rig.leiste->rightArrow()->showsBadge());

    QScrollBar* bar = rig.leiste->strip()->horizontalScrollBar();
    // Pages left over once the end is reached must leave the scroll bar at its maximum.
    for (int i = 0; i < 4; ++i) {
        rig.leiste->blaettern(true);
        rig.settle();
    }
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(rig.leiste->stand().canScrollLeft);
    EXPECT_FALSE(rig.leiste->stand().canScrollRight);
    EXPECT_EQ(rig.leiste->rightWidth(), 0);
    EXPECT_GT(rig.leiste->leftWidth(), 0);
}

TEST(DokumentTabLeiste, ANewActiveTabAtTheEndIsScrolledIntoView)
{
    TabLeisteRig rig(6);
    // Room for the first two buttons and a 24 px arrow, so the tab added at index 6 starts well
    // outside the view.
    rig.leiste->resize(rig.leiste->knopf(2)->x() + 24, rig.leiste->height());
    rig.settle();
    rig.tabs.push_back(std::make_shared<DokumentTab>(rig.clock));
    rig.leiste->setTabs(rig.tabs, 6);
    rig.settle();
    DokumentTabKnopf* last = rig.leiste->knopf(6);
    // Viewport coordinates include the scroll offset, so the two bounds together mean the whole
    // button is visible.
    const QPoint left = last->mapTo(rig.leiste->strip()->viewport(), QPoint(0, 0));
    EXPECT_GE(left.x(), 0);
    EXPECT_LE(left.x() + last->width(), rig.leiste->strip()->viewport()->width());
}

}  // namespace dokument_tab_leiste_test

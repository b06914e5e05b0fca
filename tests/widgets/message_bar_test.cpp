#include "base/fake_scheduler.h"
#include "widgets/message_bar.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

#include "support/qstring_printer.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace message_bar_test {

using namespace std::chrono_literals;

namespace {

struct MessageBarFixture : ::testing::Test {
    MessageBarFixture()
    {
        window.resize(800, 600);
        window.show();
    }

    FakeScheduler clock;
    QWidget window;
    QvMessageBar bar{clock, &window};
};

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints[watched];
        return false;
    }
    std::map<QObject*, int> paints;
};

} // namespace

// A message stands for its own time and not a moment longer; a persistent one stands until it is
// replaced or clicked away.
TEST_F(MessageBarFixture, HidesWhenItsTimeIsUpUnlessPersistent)
{
    struct Row {
        std::chrono::milliseconds duration;
        bool persistent;
        bool showingLongAfter;
    };
    for (const Row row : {Row{4000ms, false, false}, Row{2000ms, false, false}, Row{8000ms, false, false},
                          Row{4000ms, true, true}}) {
        bar.showMessage(QStringLiteral("Error while saving: disk full"), row.duration, row.persistent);
        EXPECT_TRUE(bar.isVisible());
        clock.advance(row.duration - 1ms);
        EXPECT_TRUE(bar.showing()) << row.duration.count();
        clock.advance(1ms);
        EXPECT_EQ(bar.showing(), row.persistent) << row.duration.count();
        clock.advance(1h);
        EXPECT_EQ(bar.showing(), row.showingLongAfter);
        EXPECT_EQ(bar.isVisible(), row.showingLongAfter);
        bar.hideMessage();
    }
}

// The second message takes the bar over with its own time: the first one's timer must not cut it
// short, and a persistent message must not be hidden by the timer of the message before it.
TEST_F(MessageBarFixture, ANewMessageReplacesTheOneShowingAndItsTime)
{
    bar.showMessage(QStringLiteral("File not found: a.vrn"), 4000ms, false);
    clock.advance(3000ms);
    bar.showMessage(QStringLiteral("Invalid file: b"), 2000ms, false);
    EXPECT_EQ(bar.text(), QStringLiteral("Invalid file: b"));
    clock.advance(1500ms); // past the first message's end
    EXPECT_TRUE(bar.showing());
    clock.advance(500ms);
    EXPECT_FALSE(bar.showing());

    bar.showMessage(QStringLiteral("short"), 1000ms, false);
    bar.showMessage(QStringLiteral("stays"), 1000ms, true);
    clock.advance(10s);
    EXPECT_TRUE(bar.showing());
    EXPECT_EQ(bar.text(), QStringLiteral("stays"));
}

// A message of the start (a broken file on the command line) comes while the splash still covers
// the window: it waits, then shows for its whole time once the window is seen. Of several, the last
// one shows, as it would have replaced the others.
TEST_F(MessageBarFixture, AMessageBeforeTheWindowIsSeenWaitsAndThenShowsItsWholeTime)
{
    Pending<Done> seen;
    int asked = 0;
    bar.waitUntilSeen([&] {
        ++asked;
        return seen;
    });
    bar.showMessage(QStringLiteral("“a.vrn” is not a song file."), 4000ms, false);
    bar.showMessage(QStringLiteral("“b.vrn” is damaged: it ends early."), 4000ms, false);
    EXPECT_FALSE(bar.showing());
    EXPECT_FALSE(bar.isVisible());
    EXPECT_TRUE(bar.waiting());
    clock.advance(3450ms);  // the splash's time and its fade
    EXPECT_FALSE(bar.showing());

    fulfil(seen);
    EXPECT_TRUE(bar.showing());
    EXPECT_TRUE(bar.isVisible());
    EXPECT_EQ(bar.text(), QStringLiteral("“b.vrn” is damaged: it ends early."));
    clock.advance(3999ms);
    EXPECT_TRUE(bar.showing());
    clock.advance(1ms);
    EXPECT_FALSE(bar.showing());

    // Once the window is seen, messages show at once.
    bar.showMessage(QStringLiteral("Opened: c.vrn"), 2000ms, false);
    EXPECT_TRUE(bar.showing());
    EXPECT_GE(asked, 3);
}

// Files refused among files handed over together: each refusal keeps its line, above the messages
// that come after it, for its own time; the same refusal twice is one line. Before the window is
// seen they wait together and count their time from then.
TEST_F(MessageBarFixture, ARefusalStaysAboveLaterMessagesForItsOwnTime)
{
    Pending<Done> seen;
    bar.waitUntilSeen([&] { return seen; });
    bar.showMessage(QStringLiteral("Opened: a.vrn"), 2000ms, false);
    bar.showRefusal(QStringLiteral("“b.vrn” is damaged: it ends early."), 4000ms);
    bar.showMessage(QStringLiteral("Opened: c.vrn"), 2000ms, false);
    bar.showRefusal(QStringLiteral("File not found: d.vrn"), 4000ms);
    bar.showRefusal(QStringLiteral("File not found: d.vrn"), 4000ms);
    bar.showMessage(QStringLiteral("Opened: e.vrn"), 2000ms, false);
    clock.advance(3450ms);
    EXPECT_FALSE(bar.showing());

    fulfil(seen);
    EXPECT_EQ(bar.text(), QStringLiteral("“b.vrn” is damaged: it ends early.\nFile not found: d.vrn\nOpened: e.vrn"));
    clock.advance(3000ms);
    bar.showMessage(QStringLiteral("Opened: f.vrn"), 500ms, false);
    EXPECT_EQ(bar.text(), QStringLiteral("“b.vrn” is damaged: it ends early.\nFile not found: d.vrn\nOpened: f.vrn"));
    clock.advance(999ms);
    EXPECT_TRUE(bar.showing()) << "the refusals' time is not up";
    clock.advance(1ms);
    EXPECT_FALSE(bar.showing());

    // Their time up, a refusal goes with the next message even while a longer one held the bar up.
    bar.showRefusal(QStringLiteral("File not found: g.vrn"), 4000ms);
    bar.showMessage(QStringLiteral("Saved: h.vrn"), 8000ms, false);
    clock.advance(4000ms);
    bar.showMessage(QStringLiteral("Select a bar or chord first."), 2000ms, false);
    EXPECT_EQ(bar.text(), QStringLiteral("Select a bar or chord first."));
}

TEST_F(MessageBarFixture, AWaitingMessageHiddenBeforeItShowsNeverShows)
{
    Pending<Done> seen;
    bar.waitUntilSeen([&] { return seen; });
    bar.showMessage(QStringLiteral("gone"), 4000ms, false);
    bar.hideMessage();
    fulfil(seen);
    EXPECT_FALSE(bar.showing());
}

TEST_F(MessageBarFixture, AClickHidesItAtOnce)
{
    bar.showMessage(QStringLiteral("stays"), 4000ms, true);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(20, bar.height() / 2));
    EXPECT_FALSE(bar.showing());
    EXPECT_FALSE(bar.isVisible());
    // Its timer went with it: a later message is not hidden early by the old one.
    bar.showMessage(QStringLiteral("a"), 4000ms, false);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(20, bar.height() / 2));
    bar.showMessage(QStringLiteral("b"), 8000ms, false);
    clock.advance(5000ms);
    EXPECT_TRUE(bar.showing());
}

// The action's label stands at the right end: a click there runs it once and hides the bar; a click
// on the text only hides it.
TEST_F(MessageBarFixture, TheActionRunsOnlyFromItsOwnLabel)
{
    int runs = 0;
    bar.showMessage(QStringLiteral("Bluetooth output"), 8000ms, false, QStringLiteral("Adjust"), [&] { ++runs; });
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(20, bar.height() / 2));
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(bar.showing());

    bar.showMessage(QStringLiteral("Bluetooth output"), 8000ms, false, QStringLiteral("Adjust"), [&] { ++runs; });
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(bar.width() - 30, bar.height() / 2));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(bar.showing());

    // A message without an action has no such place.
    bar.showMessage(QStringLiteral("plain"), 8000ms, false);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(bar.width() - 30, bar.height() / 2));
    EXPECT_EQ(runs, 1);
}

// A key that keeps finding nothing to do shows its message at every press, and the bar draws it
// anew; it covers what lies beneath it, which is not painted first only to be covered (the sheet
// and the scroll bars under the bar cost more than the bar itself).
TEST_F(MessageBarFixture, ShownAgainOrAnewTheBarDrawsItselfAndNothingBeneathIt)
{
    QWidget beneath(&window);
    beneath.setGeometry(0, 0, 800, 600);
    beneath.show();
    PaintCounter counter;
    beneath.installEventFilter(&counter);
    bar.installEventFilter(&counter);
    QApplication::processEvents();
    counter.paints.clear();

    for (const QString& text : {QStringLiteral("Nothing to delete at the cursor"), QStringLiteral("Nothing to delete at the cursor"),
                               QStringLiteral("Select a note first")}) {
        bar.showMessage(text, 4000ms, false);
        QApplication::processEvents();
        EXPECT_EQ(counter.paints[&bar], 1) << text.toStdString();
        EXPECT_EQ(counter.paints[&beneath], 0) << text.toStdString();
        counter.paints.clear();
    }
}

// Along the bottom edge of the window, across its width; a text too long for one line wraps and
// the bar grows upwards with it.
TEST_F(MessageBarFixture, SpansTheBottomOfItsWindowAndGrowsWithItsText)
{
    bar.showMessage(QStringLiteral("Opened: a.vrn"), 2000ms, false);
    EXPECT_EQ(bar.geometry().left(), 0);
    EXPECT_EQ(bar.width(), 800);
    EXPECT_EQ(bar.geometry().bottom(), 599);
    const int oneLine = bar.height();
    EXPECT_GE(oneLine, int(2 * QvMessageBar::padV + QvMessageBar::fontPixels));

    QString longText;
    for (int i = 0; i < 40; ++i)
        longText += QStringLiteral("word ");
    window.resize(300, 600);
    bar.showMessage(longText, 2000ms, false);
    EXPECT_EQ(bar.width(), 300);
    EXPECT_EQ(bar.geometry().bottom(), 599);
    EXPECT_GT(bar.height(), 2 * oneLine);

    // The owner places it again when the window changes size.
    window.resize(500, 400);
    bar.placeAtBottom();
    EXPECT_EQ(bar.width(), 500);
    EXPECT_EQ(bar.geometry().bottom(), 399);
}

}  // namespace message_bar_test

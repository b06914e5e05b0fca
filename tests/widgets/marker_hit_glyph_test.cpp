/*
 * Tests how presses, moves and hovering over a marker become taps, drags, menu requests and hover
 * reports. Most tests feed the state object directly and step a fake scheduler, because whether a
 * press is a tap or a drag depends on how long it is held. Each callback appends a line to a log,
 * and comparing the whole log checks both the order of events and the absence of extra ones. One
 * test paints the state into an image, and the last sends real mouse events through the widget.
 */
#include "base/fake_scheduler.h"
#include "theme/qv_colors.h"
#include "widgets/marker_hit_glyph.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace marker_hit_glyph_test {

namespace {

using namespace std::chrono_literals;

// Writes every callback as one line, so a test reads the order of events at a glance.
struct Log {
    std::vector<std::string> lines;

    // The callbacks hold a pointer to this log, so it has to stay in place as long as they can be
    // called; the tests declare it before the state object, which is then destroyed first. The
    // helper tag is captured by copy because it is local to this method.
    MarkerHitCallbacks callbacks(bool withHover = true)
    {
        MarkerHitCallbacks c;
        auto tag = [](int bar, MarkerKind kind) {
            return std::to_string(bar) + ":" + std::to_string(int(kind));
        };
        c.onTap = [this, tag](int b, MarkerKind k) { lines.push_back("tap " + tag(b, k)); };
        c.onContextMenu = [this, tag](int b, MarkerKind k, QPointF g) {
            lines.push_back("menu " + tag(b, k) + " @" + std::to_string(int(g.x())) + "," + std::to_string(int(g.y())));
        };
        c.onDragStart = [this, tag](int b, MarkerKind k) { lines.push_back("start " + tag(b, k)); };
        // Writes the distance only, cut to whole numbers, so tests should move by whole pixels.
        c.onDragUpdate = [this](int, MarkerKind, QPointF d) {
            lines.push_back("update " + std::to_string(int(d.x())) + "," + std::to_string(int(d.y())));
        };
        c.onDragEnd = [this, tag](int b, MarkerKind k) { lines.push_back("end " + tag(b, k)); };
        // Left unset on request, to test that the state copes with an empty onHover.
        if (withHover)
            c.onHover = [this, tag](int b, MarkerKind k, bool h) {
                lines.push_back(std::string(h ? "hover " : "unhover ") + tag(b, k));
            };
        return c;
    }
};

const int kSegno = int(MarkerKind::segno);
const int kCoda = int(MarkerKind::coda);

} // namespace

TEST(MarkerHitGlyphState, QuickClickIsATapThatGivesTheLongPressUp)
{
    FakeScheduler sched;
    Log log;
    MarkerHitGlyphState m(sched, 3, MarkerKind::segno, false, log.callbacks());
    m.press(Qt::LeftButton, {10, 10});
    sched.advance(60ms);
    m.release(Qt::LeftButton, {10, 10});
    // Runs well past the long-press time, so a timer that survived the release would add a start
    // line.
    sched.advance(200ms);
    const std::string tag = "3:" + std::to_string(kSegno);
    // The end is reported before the tap and without any start: whoever handles onDragEnd must
    // accept an end with no drag begun. A press of 60 ms still counts as a click, while the next
    // test needs 100 ms to be a drag.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"end " + tag, "tap " + tag}));
}

TEST(MarkerHitGlyphState, HeldPressDragsWithDeltasSinceTheLastReport)
{
    FakeScheduler sched;
    Log log;
    MarkerHitGlyphState m(sched, 3, MarkerKind::segno, false, log.callbacks());
    m.press(Qt::LeftButton, {100, 50});
    sched.advance(100ms);
    EXPECT_TRUE(m.dragging());
    EXPECT_EQ(m.cursor(), Qt::ClosedHandCursor);
    m.move({103, 50});
    m.move({105, 51});
    // The offset is the total since the press, (105, 51) minus (100, 50), whereas each update
    // carries only its own step: 3,0 and then 2,1.
    EXPECT_EQ(m.lastDragOffset(), QPointF(5, 1));
    m.release(Qt::LeftButton, {105, 51});
    const std::string tag = "3:" + std::to_string(kSegno);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"start " + tag, "update 3,0", "update 2,1", "end " + tag}));
    EXPECT_FALSE(m.dragging());
    EXPECT_EQ(m.lastDragOffset(), QPointF());
    EXPECT_EQ(m.cursor(), Qt::OpenHandCursor);

    // Holding without moving: a drag start and, on release, its end; no tap.
    log.lines.clear();
    m.press(Qt::LeftButton, {0, 0});
    sched.advance(150ms);
    m.release(Qt::LeftButton, {0, 0});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"start " + tag, "end " + tag}));

    // Moving away before the press became long gives it up: no tap, no drag.
    log.lines.clear();
    m.press(Qt::LeftButton, {0, 0});
    sched.advance(50ms);
    // Moves at 50 ms, while the press is still short. The following 100 ms would have made it a
    // drag if the move had not cancelled it.
    m.move({30, 0});
    sched.advance(100ms);
    m.release(Qt::LeftButton, {30, 0});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"end " + tag}));
}

TEST(MarkerHitGlyphState, SecondaryPressAsksForTheMenuAtOnce)
{
    FakeScheduler sched;
    Log log;
    MarkerHitGlyphState m(sched, 7, MarkerKind::coda, true, log.callbacks());
    m.press(Qt::RightButton, {320, 240});
    // Checked before the release and without advancing the clock: the press alone asks for the
    // menu, at the point it was given.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"menu 7:" + std::to_string(kCoda) + " @320,240"}));
    m.release(Qt::RightButton, {320, 240});
    sched.advance(200ms);
    // Still the one menu line: a right press starts no long press, and its release reports neither
    // an end nor a tap.
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(MarkerHitGlyphState, HoverReportsAndRebuildForAnotherMarker)
{
    FakeScheduler sched;
    Log log;
    MarkerHitGlyphState m(sched, 1, MarkerKind::segno, false, log.callbacks());
    m.enter();
    m.enter();
    // The marker changes while the pointer is on it, so the old one gets its unhover before the
    // new one gets its hover. Otherwise the listener would keep marker 1 as hovered.
    m.setMarker(2, MarkerKind::coda, false, log.callbacks());
    m.setMarker(2, MarkerKind::coda, true, log.callbacks());  // same marker: nothing to report
    m.leave();
    m.leave();
    const std::string s = std::to_string(kSegno), c = std::to_string(kCoda);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"hover 1:" + s, "unhover 1:" + s, "hover 2:" + c, "unhover 2:" + c}));

    // Without onHover, entering and leaving only change the look.
    Log quiet;
    int repaints = 0;
    MarkerHitGlyphState plain(sched, 1, MarkerKind::segno, false, quiet.callbacks(false), [&] { ++repaints; });
    plain.enter();
    plain.setMarker(4, MarkerKind::fine, false, quiet.callbacks(false));
    plain.leave();
    EXPECT_TRUE(quiet.lines.empty());
    // Three calls but two repaints: changing the marker does not go through this callback as well.
    EXPECT_EQ(repaints, 2);
}

TEST(MarkerHitGlyphState, SelectedShowsTheBoxHoveredTheDashedFrame)
{
    // The active colour scheme is shared by the whole program. The test only uses EXPECT, which
    // does not return early, so the dark scheme set at the end is reached even when a check fails.
    QvColors::setAktiv(kQvSchemeHell());
    FakeScheduler sched;
    Log log;
    const QRectF box(0, 0, 40, 30);
    auto render = [&](bool selected, bool hovered) {
        // Every image gets a state of its own, so hovering in one does not carry over to the next.
        MarkerHitGlyphState m(sched, 0, MarkerKind::segno, selected, log.callbacks());
        if (hovered)
            m.enter();
        QImage img(40, 30, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        m.paint(p, box);
        p.end();
        return img;
    };
    // Counts gaps along the top edge: a dashed frame has them, a solid outline none.
    auto gapsOnTop = [](const QImage& img) {
        int gaps = 0;
        // Looks at the 30 columns from 5 to 34, leaving out the corners. An image with nothing
        // painted there gives 30, which is what the idle marker is expected to show.
        for (int x = 5; x < 35; ++x)
            gaps += qAlpha(img.pixel(x, 0)) < 30 ? 1 : 0;
        return gaps;
    };
    const QImage selectedHovered = render(true, true);
    // Selected and hovered at once: the solid outline wins over the dashed frame.
    EXPECT_EQ(gapsOnTop(selectedHovered), 0);
    EXPECT_GT(qAlpha(selectedHovered.pixel(20, 15)), 0);  // the light accent fill
    const QImage hovered = render(false, true);
    EXPECT_GT(gapsOnTop(hovered), 3);
    EXPECT_EQ(qAlpha(hovered.pixel(20, 15)), 0);
    const QImage idle = render(false, false);
    EXPECT_EQ(gapsOnTop(idle), 30);
    QvColors::setAktiv(kQvSchemeDunkel());
}

TEST(MarkerHitGlyph, WidgetTurnsPointerEventsIntoGestures)
{
    FakeScheduler sched;
    Log log;
    // Created without a parent and handed to the glyph, which places it; the test does not delete
    // it.
    auto* symbol = new QWidget;
    symbol->setFixedSize(20, 20);
    MarkerHitGlyph glyph(sched, 5, MarkerKind::fine, false, symbol, log.callbacks(false));
    // The 20 by 20 symbol sits at (2, 1), which leaves 2 px on its right and 6 px below: 2 + 20 +
    // 2 = 24 and 1 + 20 + 6 = 27.
    EXPECT_EQ(glyph.sizeHint(), QSize(24, 27));
    glyph.resize(glyph.sizeHint());
    glyph.show();
    EXPECT_EQ(symbol->geometry(), QRect(2, 1, 20, 20));
    // Without this the symbol would receive the presses below, since (10, 10) lies on it, and the
    // glyph would not be the one they are sent to.
    EXPECT_TRUE(symbol->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(glyph.cursor().shape(), Qt::OpenHandCursor);

    // The press is held until the scheduler reaches 100 ms, so the closed hand shows that the
    // widget's cursor follows the state's drag.
    QTest::mousePress(&glyph, Qt::LeftButton, {}, QPoint(10, 10));
    sched.advance(100ms);
    EXPECT_EQ(glyph.cursor().shape(), Qt::ClosedHandCursor);
    QTest::mouseRelease(&glyph, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(glyph.cursor().shape(), Qt::OpenHandCursor);
    const std::string tag = "5:" + std::to_string(int(MarkerKind::fine));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"start " + tag, "end " + tag}));
}

}  // namespace marker_hit_glyph_test

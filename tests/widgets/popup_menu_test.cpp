/*
 * Checks the popup menu from its pure rules up to its behaviour in a live window. Placement,
 * highlight movement and the outside-click mode are tested as plain functions with tables of
 * cases; the rest opens popups over a sheet that records presses, sends key and mouse events, and
 * inspects the overlay and its pending result. A result completes with the chosen value, or with
 * an empty optional when the popup is dismissed. Showing a popup and opening a submenu on hover
 * leave work to the scheduler, so the fixture's fake scheduler has to be flushed before the
 * keyboard or the submenu is there. A last test takes screenshots on request.
 */
#include "base/assets.h"
#include "base/fake_scheduler.h"
#include "theme/qv_colors.h"
#include "theme/qv_theme.h"
#include "widgets/popup_menu.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "support/qstring_printer.h"

#include <memory>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace popup_menu_test {

namespace {

using Entry = QvMenuEntry<int>;

// Shorthand for a plain row; the flags default to an enabled, unchecked entry, which the
// navigation counts as selectable.
Entry item(int value, const QString& label, bool enabled = true, bool checked = false)
{
    Entry e;
    e.value = value;
    e.label = label;
    e.enabled = enabled;
    e.checked = checked;
    return e;
}

// The row's own value stays at its default, because committing such a row opens its submenu and
// the result comes from a row inside.
Entry withSubmenu(const QString& label, std::vector<Entry> sub)
{
    Entry e;
    e.label = label;
    e.submenu = std::move(sub);
    return e;
}

// Records what reaches the sheet below a popup.
class PressRecorder : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;
    int releases = 0;
    // In the sheet's own coordinates; the sheet fills the window from its origin, so they equal
    // window coordinates.
    QPoint lastPress;

protected:
    // The event is not passed on to QWidget, whose handler would ignore it and let it travel up to
    // the parent.
    void mousePressEvent(QMouseEvent* e) override
    {
        ++presses;
        lastPress = e->position().toPoint();
    }
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
};

// A caller's header or footer view with a chosen size hint; without one it reports none, like a
// plain QWidget.
class HintedView : public QWidget {
public:
    // A hint of (-1, -1) is an invalid QSize, which is how Qt says that a widget has no preferred
    // size.
    explicit HintedView(QSize hint) : hint_(hint) {}
    QSize sizeHint() const override { return hint_; }

private:
    QSize hint_;
};

// Gives each test a fresh active window of 600 x 400 covered by the recording sheet. A test opens
// a popup with open(), looks it up with popup(), and acts on it through key() or through mouse
// events on the native window.
class PopupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QvColors::setAktiv(kQvSchemeDunkel());
        window = std::make_unique<QWidget>();
        window->resize(600, 400);
        sheet = new PressRecorder(window.get());
        sheet->setGeometry(0, 0, 600, 400);
        // Lets a press that gets through the popup give the sheet the keyboard, which the
        // pass-through test looks for.
        sheet->setFocusPolicy(Qt::ClickFocus);
        window->show();
        window->activateWindow();
        // Without an active window there is no focus widget, and the key presses of the tests
        // would have no target.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void TearDown() override
    {
        // Queued work runs while the window and its overlays still exist; only then are they
        // destroyed. Deferred deletions are sent explicitly, because processEvents can leave them
        // in the queue when no event loop is running.
        sched.flush();
        window.reset();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The language is fixed to English, so the close row's label can be compared with the English
    // strings.
    QvPopupContext context() { return QvPopupContext(sheet, sched, AppLanguage::en); }

    // The flush ends the turn in which the popup was shown. Without it the show guard would stay
    // set and a following show would complete empty, and keys would go to whatever had the focus
    // before.
    Pending<std::optional<int>> open(std::vector<Entry> entries, QvPopupOptions<int> options = {},
                                     QPointF at = QPointF(50, 40))
    {
        auto r = QvPopupMenu::show(context(), std::move(entries), at, QvSurface::chrome(), std::move(options));
        sched.flush();  // the guard clears and the popup takes the keyboard
        return r;
    }

    // The open top-level popup (not a submenu), or none.
    QvPopupOverlay* popup() const
    {
        // A closed overlay can remain a child of the window until its deferred deletion, so
        // removed ones are skipped. With two popups open this gives the first in child order.
        for (auto* o : window->findChildren<QvPopupOverlay*>(Qt::FindDirectChildrenOnly))
            if (!o->removed() && !o->config().isSubmenu)
                return o;
        return nullptr;
    }

    // Sends the key to whatever has the focus, so a test also proves that the right overlay holds
    // the keyboard. The assertion leaves just this helper; the calling test goes on with a failure
    // recorded.
    void key(int k)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, Qt::Key(k));
    }

    // Mouse events sent to the native window let Qt pick the widget under the pointer, so the
    // popup, its barrier and the sheet compete for them as they would for a user.
    QWindow* handle() const { return window->windowHandle(); }

    // The centre of an overlay rectangle in window coordinates.
    QPoint centreOf(QvPopupOverlay* o, const QRectF& r) const
    {
        return o->mapTo(window.get(), r.center().toPoint());
    }

    // Declared before the window and so destroyed after it, which keeps the scheduler alive as
    // long as any widget that was given it.
    FakeScheduler sched;
    std::unique_ptr<QWidget> window;
    PressRecorder* sheet = nullptr;
};

} // namespace

// The box is placed at the anchor if it ends at least 8 before the overlay's right edge, otherwise
// to the left of the anchor. If that would pass the left margin, it is set against the right
// margin instead. Vertically it is only shifted, never flipped.
TEST(PopupLayoutDelegate, KeepsTheBoxInsideTheMargin)
{
    struct Case {
        const char* name;
        QSizeF overlay, box;
        QPointF anchor, expected;
    };
    // For example 350 + 100 exceeds 392, so the box flips to 350 - 100 = 250. In the overlay of
    // width 150 the flip gives 100 - 120 = -20, so it goes to 150 - 8 - 120 = 22. At the bottom
    // 260 + 80 exceeds 292 and the top becomes 300 - 8 - 80 = 212. A box of height 400 would land
    // at -108, and the top margin of 8 wins.
    const Case cases[] = {
        {"fits as asked", {400, 300}, {100, 50}, {40, 30}, {40, 30}},
        {"flips to the left of the anchor", {400, 300}, {100, 50}, {350, 30}, {250, 30}},
        {"flipped past the left margin sits 8 from the right", {150, 300}, {120, 50}, {100, 30}, {22, 30}},
        {"right edge exactly at the margin stays", {400, 300}, {100, 50}, {292, 30}, {292, 30}},
        {"too close to the left edge", {400, 300}, {100, 50}, {2, 30}, {8, 30}},
        {"moves up from the bottom", {400, 300}, {100, 80}, {40, 260}, {40, 212}},
        {"never above 8", {400, 300}, {100, 400}, {40, 100}, {40, 8}},
        {"above the top margin", {400, 300}, {100, 50}, {40, -20}, {40, 8}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PopupLayoutDelegate::place(c.overlay, c.box, c.anchor), c.expected) << c.name;
}

TEST(QvPopupNav, MovesOverSelectableEntriesAndWraps)
{
    // 0 header, 1 A, 2 disabled, 3 divider, 4 B, 5 C
    const std::vector<Entry> entries = {Entry::header("Section"), item(1, "A"), item(2, "off", false),
                                        Entry::divider(), item(3, "B"), item(4, "C")};
    // Results are positions in the full list, not among the selectable rows, so the header, the
    // disabled row and the divider leave gaps in the numbering.
    EXPECT_EQ(QvPopupNav::selectableIndices(entries), (std::vector<int>{1, 4, 5}));
    EXPECT_EQ(QvPopupNav::firstSelectableIndex(entries), 1);
    struct Case {
        const char* name;
        std::optional<int> from;
        int delta;
        std::optional<int> to;
    };
    // A start on an unselectable row is treated like no highlight at all: from the divider at 3,
    // down goes to 1 and not to the nearer 4.
    const Case cases[] = {
        {"down with nothing lit lands on the first", std::nullopt, +1, 1},
        {"up with nothing lit lands on the last", std::nullopt, -1, 5},
        {"down skips the disabled row and the divider", 1, +1, 4},
        {"down at the last wraps to the first", 5, +1, 1},
        {"up at the first wraps to the last", 1, -1, 5},
        {"from an unselectable row down goes to the first", 3, +1, 1},
        {"from an unselectable row up goes to the last", 2, -1, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QvPopupNav::moveHighlight(entries, c.from, c.delta), c.to) << c.name;

    // With no selectable row the highlight stays empty and Enter dismisses. One selectable row is
    // enough to make Enter commit, whatever is lit at the moment.
    const std::vector<Entry> none = {Entry::header("H"), Entry::divider(), item(1, "x", false)};
    EXPECT_EQ(QvPopupNav::moveHighlight(none, std::nullopt, +1), std::nullopt);
    EXPECT_EQ(QvPopupNav::enter(none), QvPopupNav::EnterAction::dismiss);
    EXPECT_EQ(QvPopupNav::enter(entries), QvPopupNav::EnterAction::commit);
}

TEST(QvPopupNav, ActiveIndexAndCommit)
{
    // B at index 1 is checked but disabled, so the first entry that is both checked and enabled is
    // C at index 2.
    std::vector<Entry> entries = {item(1, "A"), item(2, "B", false, true), item(3, "C", true, true),
                                  withSubmenu("D", {item(4, "D1")})};
    // The checked but disabled entry does not count.
    EXPECT_EQ(QvPopupNav::activeIndex(entries), 2);
    EXPECT_EQ(QvPopupNav::activeIndex(std::vector<Entry>{item(1, "A"), item(2, "B")}), std::nullopt);

    using C = QvPopupNav::Commit;
    // Nothing happens without a highlight, with an index past the four entries, or on the disabled
    // row. An enabled row either selects or, if it has a submenu, opens it.
    EXPECT_EQ(QvPopupNav::commit(entries, std::nullopt), C::nothing);
    EXPECT_EQ(QvPopupNav::commit(entries, 7), C::nothing);
    EXPECT_EQ(QvPopupNav::commit(entries, 1), C::nothing);
    EXPECT_EQ(QvPopupNav::commit(entries, 0), C::select);
    EXPECT_EQ(QvPopupNav::commit(entries, 3), C::openSubmenu);

    // Called without arguments, the copy takes a height of 24, below the 28 of the ordinary rows
    // measured further down, and keeps the value and the check mark.
    const Entry compact = item(1, "A", true, true).copyWith();
    EXPECT_EQ(compact.height, 24.0);
    EXPECT_TRUE(compact.checked);
    EXPECT_EQ(compact.value, 1);
}

TEST(QvOutsideClick, ModeFromTheTwoFlags)
{
    // The second flag matters only when taps are passed through; otherwise both settings give the
    // same mode, in which the tap as a whole dismisses.
    EXPECT_EQ(qvOutsideClickMode({.passthroughOutsideTaps = false, .outsideClickOnlyCloses = false}),
              QvOutsideClick::tapDismisses);
    EXPECT_EQ(qvOutsideClickMode({.passthroughOutsideTaps = false, .outsideClickOnlyCloses = true}),
              QvOutsideClick::tapDismisses);
    EXPECT_EQ(qvOutsideClickMode({.passthroughOutsideTaps = true, .outsideClickOnlyCloses = true}),
              QvOutsideClick::pressCloses);
    EXPECT_EQ(qvOutsideClickMode({.passthroughOutsideTaps = true, .outsideClickOnlyCloses = false}),
              QvOutsideClick::pressClosesAndPasses);
}

TEST_F(PopupTest, SecondShowInTheSameTurnYieldsNothing)
{
    // Calls show directly instead of open(), because the flush in open() would end the turn
    // between the two calls.
    auto first = QvPopupMenu::show(context(), std::vector<Entry>{item(1, "A")}, QPointF(20, 20), QvSurface::chrome());
    auto second = QvPopupMenu::show(context(), std::vector<Entry>{item(2, "B")}, QPointF(20, 20), QvSurface::chrome());
    EXPECT_TRUE(QvPopupMenu::showGuard());
    EXPECT_FALSE(second.isComplete());  // completes a turn later
    sched.flush();
    EXPECT_FALSE(QvPopupMenu::showGuard());
    ASSERT_TRUE(second.isComplete());
    EXPECT_EQ(*second.value(), std::nullopt);
    EXPECT_FALSE(first.isComplete());
    // The refused call left no overlay behind, and its result was delivered as empty instead of
    // staying pending for good.
    EXPECT_EQ(window->findChildren<QvPopupOverlay*>().size(), 1);

    // A later turn may open a second popup over the first.
    auto third = open({item(3, "C")});
    EXPECT_FALSE(third.isComplete());
    // The guard covers a single turn and does not limit how many popups are open: the first is
    // still pending beneath the new one.
    EXPECT_EQ(window->findChildren<QvPopupOverlay*>().size(), 2);
}

TEST_F(PopupTest, OpensWithTheFirstCheckedEntryLitAndEnterRules)
{
    auto r = open({item(1, "A"), item(2, "B"), item(3, "C", true, true), item(4, "D", true, true)});
    ASSERT_NE(popup(), nullptr);
    // Two entries are checked, C at 2 and D at 3; the first of them is lit. One step down reaches
    // D, whose value 4 is what Return delivers.
    EXPECT_EQ(popup()->highlighted(), 2);
    EXPECT_EQ(QApplication::focusWidget(), popup());
    key(Qt::Key_Down);
    EXPECT_EQ(popup()->highlighted(), 3);
    key(Qt::Key_Return);
    ASSERT_TRUE(r.isComplete());
    EXPECT_EQ(*r.value(), 4);
    // The keyboard goes back to where it was.
    QApplication::processEvents();
    EXPECT_NE(QApplication::focusWidget(), popup());

    // Nothing lit: Enter does nothing while there is something to choose.
    auto plain = open({item(1, "A"), item(2, "B")});
    EXPECT_EQ(popup()->highlighted(), std::nullopt);
    // Enter is refused while there are rows to choose from, so the popup stays open until Escape
    // dismisses it.
    key(Qt::Key_Enter);
    EXPECT_FALSE(plain.isComplete());
    key(Qt::Key_Escape);
    ASSERT_TRUE(plain.isComplete());
    EXPECT_EQ(*plain.value(), std::nullopt);

    // Nothing to choose at all: Enter closes without a value.
    auto empty = open({Entry::header("Only a title"), item(9, "off", false)});
    // The header and the disabled row leave nothing selectable, so here the same key dismisses.
    key(Qt::Key_Return);
    ASSERT_TRUE(empty.isComplete());
    EXPECT_EQ(*empty.value(), std::nullopt);
}

TEST_F(PopupTest, KeyboardWrapsAndSkipsAndTheAltKeyCloses)
{
    QvPopupOptions<int> options;
    options.altDismissKey = Qt::Key_F4;
    auto r = open({item(1, "A"), Entry::divider(), item(2, "off", false), Entry::header("More"), item(3, "B")},
                  options);
    QvPopupOverlay* p = popup();
    // With nothing lit, Up starts at the last selectable row, index 4. Down then wraps to 0, and
    // the next Down passes the divider, the disabled row and the header to reach 4 again.
    key(Qt::Key_Up);
    EXPECT_EQ(p->highlighted(), 4);
    key(Qt::Key_Down);
    EXPECT_EQ(p->highlighted(), 0);
    key(Qt::Key_Down);
    EXPECT_EQ(p->highlighted(), 4);
    // Arrow Left in a top-level popup and Right on a row without submenu pass through.
    key(Qt::Key_Left);
    key(Qt::Key_Right);
    EXPECT_FALSE(r.isComplete());
    key(Qt::Key_F4);
    ASSERT_TRUE(r.isComplete());
    EXPECT_EQ(*r.value(), std::nullopt);
}

TEST_F(PopupTest, SubmenuChoiceEndsTheWholePopupEscapeOnlyTheSubmenu)
{
    const std::vector<Entry> entries = {item(1, "A"), withSubmenu("B", {item(21, "B1"), item(22, "B2")}), item(3, "C")};
    auto r = open(entries);
    QvPopupOverlay* p = popup();
    key(Qt::Key_Down);  // nothing lit: lands on the first selectable
    key(Qt::Key_Down);  // the submenu row
    ASSERT_EQ(p->highlighted(), 1);
    // Opened by a key, the submenu exists at once, without a flush; the flush below is what lets
    // it take the keyboard.
    key(Qt::Key_Right);
    ASSERT_NE(p->submenu(), nullptr);
    EXPECT_EQ(p->submenuIndex(), 1);
    sched.flush();
    QvPopupOverlay* sub = p->submenu();
    EXPECT_EQ(QApplication::focusWidget(), sub);
    // Opened by a key, it marks its first row for Enter.
    EXPECT_EQ(sub->highlighted(), 0);
    // The submenu opens beside its row, 2 in from the row's right edge.
    const QPoint rowTopRight = p->mapTo(window.get(), p->rowRect(1).topRight().toPoint());
    // One pixel of tolerance, because the row's position is rounded from floating-point
    // coordinates to whole pixels.
    EXPECT_NEAR(sub->x(), rowTopRight.x() - 2, 1);
    EXPECT_NEAR(sub->y(), rowTopRight.y(), 1);

    key(Qt::Key_Escape);
    EXPECT_EQ(p->submenu(), nullptr);
    EXPECT_FALSE(r.isComplete());
    // Focus is back on the parent without another flush, so the next key can act on its row
    // straight away.
    EXPECT_EQ(QApplication::focusWidget(), p);

    key(Qt::Key_Right);
    sched.flush();
    // The reopened submenu starts at its first row again, so one step down reaches B2 with the
    // value 22.
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    ASSERT_TRUE(r.isComplete());
    EXPECT_EQ(*r.value(), 22);
    // The choice was made in the submenu, yet the parent must be closed with it; p can still be
    // read because the overlay is marked as removed before it is deleted.
    EXPECT_TRUE(p->removed());

    // Arrow Left in a submenu closes it, and the parent keeps the keyboard.
    auto again = open(entries);
    // The earlier pointer belongs to the finished popup, so the new overlay has to be looked up
    // again.
    p = popup();
    p->openSubmenu(1);
    sched.flush();
    key(Qt::Key_Left);
    EXPECT_EQ(p->submenu(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), p);
    EXPECT_FALSE(again.isComplete());
    key(Qt::Key_Escape);
    EXPECT_EQ(*again.value(), std::nullopt);
}

TEST_F(PopupTest, PointerHoverOpensSubmenusAndClicksChoose)
{
    auto r = open({item(1, "A"), withSubmenu("B", {item(21, "B1")}), item(3, "C")});
    QvPopupOverlay* p = popup();
    QTest::mouseMove(handle(), centreOf(p, p->rowRect(1)));
    // The highlight follows the pointer immediately, while the submenu waits for the scheduler.
    EXPECT_EQ(p->highlighted(), 1);
    EXPECT_EQ(p->submenu(), nullptr);  // opens after the frame
    sched.flush();
    ASSERT_NE(p->submenu(), nullptr);
    // Entering a row without a submenu closes it at once; leaving keeps the highlight.
    QTest::mouseMove(handle(), centreOf(p, p->rowRect(2)));
    EXPECT_EQ(p->submenu(), nullptr);
    EXPECT_EQ(p->highlighted(), 2);
    // This point lies inside the window but outside the box, so it tests leaving the rows
    // altogether and not moving to another one.
    QTest::mouseMove(handle(), QPoint(500, 350));
    EXPECT_EQ(p->highlighted(), 2);

    QTest::mouseClick(handle(), Qt::LeftButton, {}, centreOf(p, p->rowRect(0)));
    ASSERT_TRUE(r.isComplete());
    EXPECT_EQ(*r.value(), 1);
    // The click was consumed by the popup and did not fall through to the sheet beneath.
    EXPECT_EQ(sheet->presses, 0);
}

TEST_F(PopupTest, TwoColumnsHoverAndClickOnTheRightColumn)
{
    QvPopupOptions<int> options;
    // The divider takes index 1, so the second choice of this column is row 2 in the checks below.
    options.entriesRight = std::vector<Entry>{item(11, "Right one"), Entry::divider(), item(12, "Right two")};
    options.columnHeaderLeft = "LEFT";
    options.columnHeaderRight = "RIGHT";
    auto r = open({item(1, "Left one"), item(2, "Left two")}, options);
    QvPopupOverlay* p = popup();
    EXPECT_GT(p->rightRowRect(0).left(), p->rowRect(0).right());
    // The right column is out of keyboard reach.
    key(Qt::Key_Down);
    // The Down key lit something in the left column at most; the right column keeps a highlight of
    // its own that only the pointer sets here.
    EXPECT_EQ(p->highlightedRight(), std::nullopt);
    QTest::mouseMove(handle(), centreOf(p, p->rightRowRect(2)));
    EXPECT_EQ(p->highlightedRight(), 2);
    QTest::mouseClick(handle(), Qt::LeftButton, {}, centreOf(p, p->rightRowRect(2)));
    ASSERT_TRUE(r.isComplete());
    // Both columns feed the same pending result, so the caller need not know which one the value
    // came from.
    EXPECT_EQ(*r.value(), 12);
}

TEST_F(PopupTest, BarrierModes)
{
    // Far from the small box at (50, 40) but still on the 600 x 400 sheet, so a press that gets
    // through is certain to be recorded.
    const QPoint outside(500, 350);
    {
        // Default: the release of a tap outside closes; the sheet gets nothing.
        auto r = open({item(1, "A")});
        QTest::mousePress(handle(), Qt::LeftButton, {}, outside);
        EXPECT_FALSE(r.isComplete());
        QTest::mouseRelease(handle(), Qt::LeftButton, {}, outside);
        ASSERT_TRUE(r.isComplete());
        EXPECT_EQ(*r.value(), std::nullopt);
        EXPECT_EQ(sheet->presses + sheet->releases, 0);
        // Runs anything still queued from this popup before the next mode is tried in the same
        // window.
        sched.flush();
    }
    {
        // Pass-through that only closes: the press closes and stops there, its release too.
        QvPopupOptions<int> options;
        options.passthroughOutsideTaps = true;
        options.outsideClickOnlyCloses = true;
        auto r = open({item(1, "A")}, options);
        QTest::mousePress(handle(), Qt::LeftButton, {}, outside);
        ASSERT_TRUE(r.isComplete());
        EXPECT_EQ(*r.value(), std::nullopt);
        // The result is already complete at this point, but the release belongs to the swallowed
        // press; the sheet must not see a release without its press.
        QTest::mouseRelease(handle(), Qt::LeftButton, {}, outside);
        EXPECT_EQ(sheet->presses + sheet->releases, 0);
        sched.flush();
    }
    {
        // Pass-through: the same press closes the popup and reaches the sheet.
        QvPopupOptions<int> options;
        options.passthroughOutsideTaps = true;
        auto r = open({item(1, "A")}, options);
        QTest::mousePress(handle(), Qt::LeftButton, {}, outside);
        ASSERT_TRUE(r.isComplete());
        EXPECT_EQ(sheet->presses, 1);
        // The forwarded press arrives at the place where the user clicked, translated into the
        // sheet's coordinates.
        EXPECT_EQ(sheet->lastPress, outside);
        QTest::mouseRelease(handle(), Qt::LeftButton, {}, outside);
        EXPECT_EQ(sheet->releases, 1);
        // The forwarded press acts like a real click, giving the sheet the keyboard instead of
        // returning it to the earlier holder.
        EXPECT_EQ(QApplication::focusWidget(), sheet);
        // The barrier is gone once the press is over: the next click lands directly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::mouseClick(handle(), Qt::LeftButton, {}, outside);
        // One forwarded press plus one direct press. A barrier left behind would have swallowed
        // the second, and one that forwarded twice would give a higher count.
        EXPECT_EQ(sheet->presses, 2);
    }
}

TEST_F(PopupTest, BarrierHoverReportsGlobalPositions)
{
    std::vector<QPointF> hovers;
    QvPopupOptions<int> options;
    options.onBarrierHover = [&](QPointF global) { hovers.push_back(global); };
    auto r = open({item(1, "A")}, options);
    QTest::mouseMove(handle(), QPoint(400, 300));
    ASSERT_FALSE(hovers.empty());
    // The callback gets screen coordinates, so a caller can compare them with widgets outside the
    // popup.
    EXPECT_EQ(hovers.back(), QPointF(window->mapToGlobal(QPoint(400, 300))));
    // Moves over the box are not outside.
    const auto before = hovers.size();
    QTest::mouseMove(handle(), centreOf(popup(), popup()->rowRect(0)));
    EXPECT_EQ(hovers.size(), before);
}

TEST_F(PopupTest, CloseRowComesFirstOnlyWithEntries)
{
    QvPopupOptions<int> options;
    // Passing outside taps through is what brings in the close row here, provided there are
    // entries; no option asks for it directly.
    options.passthroughOutsideTaps = true;
    // Each call makes a new field, so the same options can be used for several popups in turn
    // without sharing a widget.
    options.headerBuilder = [](auto, auto) {
        auto* w = new QLineEdit;
        w->setObjectName("header");
        return w;
    };
    auto r = open({item(1, "A")}, options);
    QvPopupOverlay* p = popup();
    ASSERT_TRUE(p->config().closeLabel.has_value());
    EXPECT_EQ(*p->config().closeLabel, QvStrings(AppLanguage::en).menuCloseAction());
    ASSERT_NE(p->headerWidget(), nullptr);
    // The order from top to bottom is close row, header, entries.
    EXPECT_LT(p->closeRowRect().bottom(), p->headerWidget()->geometry().top());
    EXPECT_LT(p->headerWidget()->geometry().bottom(), p->rowRect(0).top());

    // Escape acts also while the header's field has the keyboard; arrows do not.
    p->headerWidget()->setFocus();
    // The key goes to the line edit, so the list's highlight stays empty; Escape, in contrast,
    // still reaches the popup from there.
    key(Qt::Key_Down);
    EXPECT_EQ(p->highlighted(), std::nullopt);
    EXPECT_FALSE(r.isComplete());
    key(Qt::Key_Escape);
    ASSERT_TRUE(r.isComplete());
    sched.flush();

    auto headerOnly = open({}, options);
    EXPECT_FALSE(popup()->config().closeLabel.has_value());
    // Without a close row its rectangle is empty, so no click can hit it.
    EXPECT_TRUE(popup()->closeRowRect().isEmpty());
    // A click on the close row ends the popup without a value.
    key(Qt::Key_Escape);
    auto withClose = open({item(1, "A")}, options);
    QTest::mouseClick(handle(), Qt::LeftButton, {}, centreOf(popup(), popup()->closeRowRect()));
    ASSERT_TRUE(withClose.isComplete());
    EXPECT_EQ(*withClose.value(), std::nullopt);
}

TEST_F(PopupTest, HeaderAndFooterViewsGetTheSizeTheirOwnLayoutWouldGiveThem)
{
    // The rows alone are narrower than every view below, so the views set the box's width.
    auto plain = open({item(1, "A"), item(2, "B")});
    // A precondition for the table below: the narrowest box there is 110 wide, so a width that
    // comes out right must stem from the header or the footer.
    ASSERT_LT(popup()->contentSize().width(), 100.0);
    key(Qt::Key_Escape);
    ASSERT_TRUE(plain.isComplete());

    struct View {
        // The defaults are those of a plain QWidget: no hint, no minimum, and Qt's largest size as
        // maximum. Each case overrides just what it is about.
        QSize hint{-1, -1};  // none
        QSize min{0, 0};
        QSize max{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    };
    // Equal minimum and maximum, as setFixedSize would leave them, with no size hint to help.
    auto fixed = [](int w, int h) { return View{{-1, -1}, {w, h}, {w, h}}; };
    struct Case {
        const char* name;
        View header, footer;
        double scale;
        QSizeF box;                      // unscaled: 4 + header + 2 rows of 28 + footer + 4 high
        QSize headerShown, footerShown;  // on screen
    };
    // Views are measured on screen and the box unscaled: at 1.5 a header of 180 x 45 counts as 120
    // x 30 and a footer of 150 x 30 as 100 x 20, so the box is 120 wide and 4 + 30 + 56 + 20 + 4 =
    // 114 high. The wider view sets the width; the other stretches to it unless its maximum
    // forbids that, as with the fixed footer that stays 100 wide in a box of 120.
    const Case cases[] = {
        {"fixed sizes", fixed(120, 30), fixed(100, 20), 1.0, {120, 114}, {120, 30}, {100, 20}},
        {"fixed sizes at scale 1.5", fixed(180, 45), fixed(150, 30), 1.5, {120, 114}, {180, 45}, {150, 30}},
        {"minimum sizes only, the footer widest", View{{-1, -1}, {90, 26}}, View{{-1, -1}, {130, 18}}, 1.0,
         {130, 108}, {130, 26}, {130, 18}},
        {"size hints", View{{140, 24}}, View{{110, 22}}, 1.0, {140, 110}, {140, 24}, {140, 22}},
        {"maximum size caps the hint", View{{200, 40}, {0, 0}, {150, 32}}, View{{120, 20}}, 1.0, {150, 116},
         {150, 32}, {150, 20}},
        {"minimum size raises the hint", View{{110, 16}, {0, 24}}, View{{100, 10}, {105, 0}}, 1.0, {110, 98},
         {110, 24}, {110, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The limits are set on the widget itself, so the popup has to combine them with the hint:
        // 200 x 40 under a maximum of 150 x 32 becomes 150 x 32, and a height of 16 under a
        // minimum of 24 becomes 24.
        auto build = [](const View& v) {
            auto* w = new HintedView(v.hint);
            w->setMinimumSize(v.min);
            w->setMaximumSize(v.max);
            return w;
        };
        QvPopupOptions<int> options;
        options.scale = c.scale;
        options.headerBuilder = [&](auto, auto) { return build(c.header); };
        options.footerBuilder = [&](auto) { return build(c.footer); };
        auto r = open({item(1, "A"), item(2, "B")}, options);
        QvPopupOverlay* p = popup();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->contentSize().width(), c.box.width());
        EXPECT_EQ(p->contentSize().height(), c.box.height());

        const QRect header = p->headerWidget()->geometry();
        const QRect footer = p->footerWidget()->geometry();
        EXPECT_EQ(header.x(), 0);
        // The top padding scales with the box: 4 at scale 1 and 6 at scale 1.5.
        EXPECT_EQ(header.y(), qRound(4 * c.scale));
        EXPECT_EQ(header.width(), c.headerShown.width());
        EXPECT_EQ(header.height(), c.headerShown.height());
        // The rows start below the header and the footer follows the last row.
        EXPECT_EQ(p->rowRect(0).top(), header.y() + header.height());
        EXPECT_EQ(footer.x(), 0);
        // The rows are floating-point rectangles, whose bottom is top plus height; the footer
        // therefore starts exactly there, without the extra pixel that an integer QRect would
        // need.
        EXPECT_EQ(footer.y(), p->rowRect(1).bottom());
        EXPECT_EQ(footer.width(), c.footerShown.width());
        EXPECT_EQ(footer.height(), c.footerShown.height());
        key(Qt::Key_Escape);
        ASSERT_TRUE(r.isComplete());
        sched.flush();
    }
}

TEST_F(PopupTest, HeaderSelectAndOnReadyCloseCompleteOnce)
{
    std::function<void()> close;
    std::function<void(std::optional<int>)> select;
    QvPopupOptions<int> options;
    options.onReady = [&](std::function<void()> c) { close = std::move(c); };
    // The builder receives the popup's select and dismiss callbacks; the first is kept, so the
    // test can choose a value from outside the menu.
    options.headerBuilder = [&](auto s, auto) {
        select = s;
        return new QWidget;
    };
    auto r = open({item(1, "A")}, options);
    // Both hooks must have run by the time open() returns, since the calls below use what they
    // stored.
    ASSERT_TRUE(close && select);
    int calls = 0;
    r.then([&](const std::optional<int>&) { ++calls; });
    // The first call decides. The value 7 belongs to no entry, so a header can deliver results of
    // its own; the later close and the 8 must neither change the result nor call the continuation
    // again.
    select(7);
    close();
    select(8);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(*r.value(), 7);
    EXPECT_EQ(popup(), nullptr);
}

TEST_F(PopupTest, ScaleMagnifiesTheBoxAndMinimumWidth)
{
    QvPopupOptions<int> options;
    options.scale = 1.5;
    auto big = open({item(1, "A"), item(2, "B")}, options);
    QvPopupOverlay* p = popup();
    EXPECT_DOUBLE_EQ(QvBarScale::of(p), 1.5);
    // Two rows of 28 between paddings of 4 make 64, which is 96 at this scale; the tolerance
    // covers rounding to whole pixels.
    EXPECT_NEAR(p->height(), (4 + 28 + 28 + 4) * 1.5, 1.0);
    EXPECT_NEAR(p->rowRect(1).height(), 28 * 1.5, 1e-9);
    key(Qt::Key_Escape);

    QvPopupOptions<int> wide;
    wide.width = 400;
    auto r = open({item(1, "A")}, wide);
    p = popup();
    // The requested width applies to the box, which is far wider than its single short row needs.
    EXPECT_NEAR(p->width(), 400, 1.0);
    // The rows keep their natural width at the left.
    EXPECT_LT(p->rowRect(0).width(), 300);
}

TEST_F(PopupTest, ShowcaseIsALifelessPicture)
{
    auto* pic = QvPopupMenu::showcase<int>({item(1, "A", true, true), item(2, "B")}, {}, 2.0, QvSurface::sheet(),
                                           window.get());
    // The first entry is checked, which would light it in a real popup; the picture keeps it
    // unlit. It also has no barrier and takes neither mouse nor keyboard, so it cannot disturb the
    // page around it.
    EXPECT_EQ(pic->highlighted(), std::nullopt);
    EXPECT_EQ(pic->barrier(), nullptr);
    EXPECT_TRUE(pic->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(pic->focusPolicy(), Qt::NoFocus);
    EXPECT_NEAR(pic->height(), (4 + 28 + 28 + 4) * 2.0, 1.0);
    // A picture has no result and does not close itself; it lives until the caller or its parent
    // deletes it.
    delete pic;

    // The header builder of a real popup draws the picture's header too; its select and dismiss
    // do nothing there.
    int built = 0;
    QvPopupOptions<int> options;
    options.headerBuilder = [&](auto select, auto dismiss) {
        ++built;
        // Both callbacks are called while the header is still being built, the earliest moment a
        // builder could use them; the picture must survive that and not count as removed.
        select(5);
        dismiss();
        return new QWidget;
    };
    auto* withHeader = QvPopupMenu::showcase<int>({item(1, "A")}, options.headerBuilder, 1.0, QvSurface::sheet(),
                                                  window.get());
    EXPECT_EQ(built, 1);
    ASSERT_NE(withHeader->headerWidget(), nullptr);
    EXPECT_FALSE(withHeader->removed());
    delete withHeader;

    // Made inside a narrow widget (the tour's row of pictures before it is placed), the picture
    // keeps the width of its content and cuts no label.
    const std::vector<Entry> rows{item(1, "A rather long entry of a menu"), item(2, "B")};
    auto* free = QvPopupMenu::showcase<int>(rows, {}, 1.0, QvSurface::sheet(), window.get());
    // Lives on the stack although it has a parent: it is declared after the fixture's window and
    // destroyed first, taking the picture inside it along. The other picture belongs to the window
    // and is deleted by hand.
    QWidget narrow(window.get());
    narrow.resize(40, 40);
    auto* inNarrow = QvPopupMenu::showcase<int>(rows, {}, 1.0, QvSurface::sheet(), &narrow);
    // The reference picture must itself be wide; otherwise the two equal widths below could both
    // come from a narrow limit.
    EXPECT_GT(free->width(), 100);
    EXPECT_EQ(inNarrow->width(), free->width());
    EXPECT_EQ(inNarrow->rowRect(0).width(), free->rowRect(0).width());
    delete free;
}

// A look at the popup in a real window: set VARNEL_POPUP_SHOTS to a folder and run under a display
// (xvfb-run -a with QT_QPA_PLATFORM=xcb); writes popup_<scheme>.png there.
TEST(PopupLook, ScreenshotsInEachScheme)
{
    // Without the variable the test is skipped before any window is made, so ordinary runs need no
    // visible display for it.
    const QString dir = qEnvironmentVariable("VARNEL_POPUP_SHOTS");
    if (dir.isEmpty())
        GTEST_SKIP() << "set VARNEL_POPUP_SHOTS to take screenshots";
    loadBundledFonts();
    // The real scheduler runs with the event loop, so this test waits with qWait where the others
    // flush. It is declared outside the loop and so outlives each window.
    QtScheduler sched;
    const std::pair<QvSchemeName, const char*> schemes[] = {{QvSchemeName::dunkel, "dunkel"},
                                                            {QvSchemeName::dunkelRuhig, "dunkel-ruhig"},
                                                            {QvSchemeName::hell, "hell"},
                                                            {QvSchemeName::hellRuhig, "hell-ruhig"}};
    for (const auto& [name, label] : schemes) {
        // The scheme has to be set first, because the theme on the next line is built from
        // whichever scheme is active.
        QvColors::setAktiv(schemeFor(name));
        const QvTheme theme = QvTheme::forActiveScheme();
        QWidget window;
        window.setFont(theme.font());
        window.setPalette(theme.palette());
        window.setAutoFillBackground(true);
        window.resize(640, 420);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

        // Draws a ring inside the box it is given, in the colour it is given, and restores the
        // painter so that its pen does not leak into the rest of the row.
        auto icon = [](QPainter& p, const QRectF& box, const QColor& color) {
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(color, 1.4));
            p.drawEllipse(box.adjusted(2, 2, -2, -2));
            p.restore();
        };
        Entry cut = item(1, "Cut");
        cut.shortcut = QStringLiteral("Ctrl+X");
        cut.leading = icon;
        Entry copy = item(2, "Copy");
        copy.shortcut = QStringLiteral("Ctrl+C");
        Entry paste = item(3, "Paste", false);
        paste.shortcut = QStringLiteral("Ctrl+V");
        Entry shift = item(4, "Select to end");
        // The character is the upwards white arrow, the usual sign for Shift; the picture thus
        // also shows whether the font can draw it.
        shift.shortcut = QString(QChar(0x21E7)) + QStringLiteral("End");
        Entry checked = item(5, "Show grid", true, true);
        Entry twoLines = item(6, "Long entry\nwith a second line");
        Entry sub = withSubmenu("Transpose…", {item(71, "Up a semitone"), item(72, "Down a semitone", true, true),
                                               Entry::divider(), item(73, "Other interval…")});
        QvPopupOptions<int> options;
        options.passthroughOutsideTaps = true;
        options.columnHeaderLeft = QStringLiteral("EDIT");
        options.columnHeaderRight = QStringLiteral("VIEW");
        options.entriesRight = std::vector<Entry>{Entry::header("Display"), item(11, "Mode A", true, true),
                                                  item(12, "Mode B"), Entry::divider(), item(13, "Zoom to fit")};
        // The checked entry sits at index 6 and is lit on opening; two steps down pass the
        // two-line row at 7 and reach the submenu row at 8.
        std::vector<Entry> entries = {cut,   copy,  paste,   Entry::divider(), Entry::header("Selection"),
                                      shift, checked, twoLines, sub};
        auto r = QvPopupMenu::show(QvPopupContext(&window, sched, AppLanguage::en), entries, QPointF(40, 30),
                                   QvSurface::chrome(), options);
        // Gives the popup time to take the keyboard; the keys below go to the focus widget and
        // would otherwise miss it.
        QTest::qWait(50);
        // Down to the submenu row from the checked entry, then open it from the keyboard.
        for (int i = 0; i < 2; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QTest::qWait(150);
        // Grabs what the screen shows, not a fresh rendering of the widgets, so the submenu has to
        // be painted by then; hence the longer wait before it.
        const QPixmap shot = window.screen()->grabWindow(window.winId());
        ASSERT_TRUE(shot.save(QDir(dir).filePath(QStringLiteral("popup_%1.png").arg(QLatin1String(label)))));
        // The first Escape closes the submenu and the second the popup, which completes the result
        // before the window goes out of scope.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_TRUE(r.isComplete());
        QTest::qWait(20);
    }
    // The active scheme is shared by the whole program, so it is put back to the one the fixture
    // uses.
    QvColors::setAktiv(kQvSchemeDunkel());
}

TEST_F(PopupTest, HoverOpenedSubmenuNearTheRightEdgeOpensLeftAndTakesTheKeyboard)
{
    // The anchor at 500 in a window 600 wide leaves too little room for a submenu on the right
    // side of its row.
    auto r = open({item(1, "A"), withSubmenu("B", {item(21, "B1"), item(22, "B2", true, true)}), item(3, "C")},
                  {}, QPointF(500, 40));
    QvPopupOverlay* p = popup();
    QTest::mouseMove(handle(), centreOf(p, p->rowRect(1)));
    sched.flush();
    QvPopupOverlay* sub = p->submenu();
    ASSERT_NE(sub, nullptr);
    // A checked entry inside the submenu is lit on opening just as in a top-level popup, here B2
    // at index 1.
    EXPECT_EQ(sub->highlighted(), 1);
    EXPECT_EQ(QApplication::focusWidget(), sub);
    // opens to the left near the right edge
    EXPECT_LT(sub->x() + sub->width(), p->x() + p->rowRect(1).right());
    // Moving from the parent's row into the submenu must not count as leaving it, or the submenu
    // would vanish before a row could be reached.
    QTest::mouseMove(handle(), centreOf(sub, sub->rowRect(0)));
    EXPECT_EQ(sub->highlighted(), 0);
    EXPECT_EQ(p->submenu(), sub);
    key(Qt::Key_Escape);
    EXPECT_EQ(p->submenu(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), p);
    // Goes by way of another row so that the submenu row is entered anew, which is what schedules
    // the opening.
    QTest::mouseMove(handle(), centreOf(p, p->rowRect(2)));
    QTest::mouseMove(handle(), centreOf(p, p->rowRect(1)));
    sched.flush();
    // The closed submenu is not reused by the test: the pointer is fetched again after the flush
    // has opened the new one.
    sub = p->submenu();
    ASSERT_NE(sub, nullptr);
    QTest::mouseClick(handle(), Qt::LeftButton, {}, centreOf(sub, sub->rowRect(0)));
    ASSERT_TRUE(r.isComplete());
    EXPECT_EQ(*r.value(), 21);
}

}  // namespace popup_menu_test

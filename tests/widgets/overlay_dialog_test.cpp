/*
 * Drives an overlay dialog and a link label through real Qt events and checks what the user would
 * notice: geometry, closing, keyboard focus and click counts. A shared window fixture builds a
 * focused text field, a Ctrl+S shortcut and a two-button dialog, and counts saves, closings and
 * presses of the second button. The dialog tests open the dialog through the fixture, send mouse
 * or key events, then read those counters and the application's focus widget. The window has to be
 * active before any of this, because focus and shortcuts depend on it.
 */
#include "widgets/overlay_dialog.h"

#include "widgets/link_text.h"
#include "widgets/small_controls.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace overlay_dialog_test {

// A window with a text field that has the keyboard and a shortcut of its own.
struct Window {
    // The field gets the focus last, after the window is active, so that there is a known widget
    // for the keyboard to return to when a dialog closes.
    Window()
    {
        window.resize(1000, 800);
        field = new QLineEdit(&window);
        field->setGeometry(10, 10, 200, 24);
        auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+S")), &window);
        QObject::connect(shortcut, &QShortcut::activated, [this] { ++saves; });
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        field->setFocus();
    }

    // A dialog with a line of text and two buttons.
    QPointer<QvOverlayDialog> open(bool dismissible, QvDialogPlacement placement = {})
    {
        // The window is the parent and owns the dialog; the raw pointers to the buttons are
        // overwritten by the next call, so they refer to the dialog opened last.
        auto* d = new QvOverlayDialog(&window, dismissible, placement);
        d->column()->addWidget(new QLabel(QStringLiteral("Text"), d->card()));
        first = new QvDialogButton(QStringLiteral("One"), [] {}, false, d->card());
        second = new QvDialogButton(QStringLiteral("Two"), [this] { ++twoPressed; }, true, d->card());
        d->column()->addWidget(first);
        d->column()->addWidget(second);
        d->onClosed = [this] { ++closed; };
        // The widget passed here is the one that starts with the keyboard, so the tests expect the
        // focus on the second button right after opening.
        d->open(second);
        return d;
    }

    QWidget window;
    QLineEdit* field = nullptr;
    QvDialogButton* first = nullptr;
    QvDialogButton* second = nullptr;
    int saves = 0;
    int closed = 0;
    int twoPressed = 0;
};

TEST(QvOverlayDialog, CardIsCentredWithinItsWidthAndTheWindowMargins)
{
    Window w;
    QPointer<QvOverlayDialog> d = w.open(true);
    EXPECT_EQ(d->geometry(), w.window.rect());
    QRect card = d->cardRect();
    EXPECT_EQ(card.width(), 420);
    // A 420 px card centred in 1000 px spans 290 to 709, and QRect's integer centre of that is
    // 499, hence the minus one.
    EXPECT_EQ(card.center().x(), 500 - 1);
    // A narrow window: the card keeps 24 px from each edge.
    w.window.resize(300, 800);
    // The dialog follows the window through its resize event, so the events have to run before the
    // card is measured; 300 - 2 * 24 leaves 252.
    QCoreApplication::processEvents();
    card = d->cardRect();
    EXPECT_EQ(card.width(), 252);
    EXPECT_EQ(card.left(), 24);
    d->close();

    // The height follows the content, up to the given share of the window.
    QPointer<QvOverlayDialog> tall = w.open(true, {720, 24, [](int h) { return std::max(h * 85 / 100, 360); }});
    auto* filler = new QWidget(tall->card());
    filler->setFixedHeight(2000);
    tall->column()->addWidget(filler);
    tall->relayout();
    // The 2000 px filler exceeds the limit, so the limit decides: 800 * 85 / 100 = 680. At a
    // window height of 300 the share is 255 and the floor of 360 wins, even though the card is
    // then taller than the window.
    EXPECT_EQ(tall->cardRect().height(), 680);
    w.window.resize(300, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(tall->cardRect().height(), 360);
}

TEST(QvOverlayDialog, ADismissibleDialogClosesOnTheVeilAndOnEscapeOnce)
{
    Window w;
    QPointer<QvOverlayDialog> d = w.open(true);
    EXPECT_TRUE(QvOverlayDialog::anyOpen(&w.window));
    // A click on the card is the card's.
    QTest::mouseClick(d, Qt::LeftButton, {}, d->cardRect().topLeft() + QPoint(5, 5));
    EXPECT_EQ(w.closed, 0);
    QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(w.closed, 1);
    EXPECT_FALSE(QvOverlayDialog::anyOpen(&w.window));
    // Closing a dialog that is already closed has to be harmless and must not report a second
    // time.
    d->close();
    EXPECT_EQ(w.closed, 1);
    // Back to the field that had the keyboard.
    EXPECT_EQ(QApplication::focusWidget(), w.field);

    w.open(true);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(w.closed, 2);
}

TEST(QvOverlayDialog, AnUndismissibleDialogClosesOnlyThroughItsOwnButtons)
{
    Window w;
    QPointer<QvOverlayDialog> d = w.open(false);
    QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(w.closed, 0);
    EXPECT_TRUE(d->isOpen());
    EXPECT_EQ(QApplication::focusWidget(), w.second);
    // Return goes to the focused button and runs its callback, which raises the counter.
    QTest::keyClick(w.second, Qt::Key_Return);
    EXPECT_EQ(w.twoPressed, 1);
}

TEST(QvOverlayDialog, KeysAndShortcutsStayWithTheDialogAndTabCirclesItsButtons)
{
    Window w;
    QPointer<QvOverlayDialog> d = w.open(true);
    EXPECT_EQ(QApplication::focusWidget(), w.second);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X);
    // Neither the window's shortcut nor the text field behind the dialog may see these keys,
    // although both belong to the same window.
    EXPECT_EQ(w.saves, 0);
    EXPECT_EQ(w.field->text(), QString());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w.first);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w.second);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), w.first);

    d->close();
    // The same keystroke that was held back above now reaches the shortcut, which shows that the
    // earlier zero came from the open dialog.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(w.saves, 1);
}

TEST(QvLinkText, UnderlinedWhileHoveredAndOpensOnAClick)
{
    int opened = 0;
    QvLinkText link(QStringLiteral("varnelpro.example"), [&] { ++opened; });
    link.resize(link.sizeHint());
    link.show();
    // Enter and leave events are sent by hand, so the hover state does not depend on where the
    // real pointer is.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(&link, &enter);
    EXPECT_TRUE(link.hovered());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&link, &leave);
    EXPECT_FALSE(link.hovered());
    QTest::mouseClick(&link, Qt::LeftButton);
    QTest::mouseClick(&link, Qt::RightButton);
    // Pressed on it but released beside it: given up.
    QTest::mousePress(&link, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseRelease(&link, Qt::LeftButton, {}, QPoint(link.width() + 10, 2));
    // Of the three gestures only the complete left click counts; the right click and the press
    // released 10 px beyond the edge add nothing.
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
}

} // namespace overlay_dialog_test

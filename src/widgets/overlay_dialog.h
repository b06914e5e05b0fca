#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;
class QvDialogButton;
class QvFocusRing;

// Where a dialog's card sits in its window: centred (or at topLeft), at most maxWidth wide and kept
// margin from the window's edges; its height is that of its content, at most maxHeight of the window
// height (the window height less the margins when not given).
struct QvDialogPlacement {
    int maxWidth = 420;
    int margin = 24;
    std::function<int(int windowHeight)> maxHeight;
    // The card's corner radius.
    double cornerRadius = 10.0;
    // A card the user moves: its top-left corner for the window's size. It is then maxWidth wide,
    // also where that reaches outside a narrow window.
    std::function<QPoint(QSize window)> topLeft = {};
};

// A dialog as the program shows it: a card in the panel colour over a veil in the scheme's veil
// colour that covers the whole window and takes every click, key and shortcut meant for what lies
// below. It is a child of the window, not a window of its own, and runs no event loop: its end
// comes through onClosed. A dismissible one also closes on a click on the veil and on Escape.
// The keyboard alone finishes every card: Tab and Shift+Tab, and the arrow keys that the control
// with the keyboard has no use for, walk the card's controls round; a ring marks the one that has
// the keyboard while the card is worked with the keys; Enter and Space press the button it marks.
class QvOverlayDialog : public QWidget {
    Q_OBJECT
public:
    QvOverlayDialog(QWidget* window, bool dismissible, QvDialogPlacement placement = {});
    ~QvOverlayDialog() override;

    QWidget* card() const { return card_; }
    // The card's column: the content goes here, top to bottom.
    QVBoxLayout* column() const { return column_; }
    bool dismissible() const { return dismissible_; }
    bool isOpen() const { return open_; }
    // The card's rectangle in the window.
    QRect cardRect() const;

    // Shows the dialog over everything in the window and gives the keyboard to focus (or the first
    // control of the card).
    void open(QWidget* focus = nullptr);
    // Once: runs beforeClose while everything is still shown, hides the dialog, gives the keyboard
    // back to where it was and calls onClosed; the dialog is deleted later.
    void close();
    // Places the card again after its content has changed.
    void relayout();
    // The card's widest width, for content whose width is known only later; placed again when open.
    void setMaxWidth(int width);

    // What Escape does on a card that is not dismissible: a card that closes through its own buttons
    // gives it the meaning of the button that closes it without an answer, where it shows one.
    std::function<void()> onEscape;
    // What Escape and a click on the veil do on a dismissible card instead of closing it: a card that
    // holds work not handed on yet asks first, and closes itself when the answer says so.
    std::function<void()> onDismiss;
    // Finishes what the card holds unfinished (a field being typed into), however the dialog closes.
    std::function<void()> beforeClose;
    std::function<void()> onClosed;
    // Hands what the card holds for the song and has not handed on yet (typed text, a changed choice)
    // to the song when its window is asked to close, so that the close question that follows finds
    // it there instead of the program ending without it: the song header commits its fields and
    // stays, a card with an Apply button applies and closes. None for a card that holds nothing of the
    // song. When the hand-over opens a question of its own, the window stays until it is answered.
    std::function<void()> handOver;

    // Whether a dialog of this kind lies over the window.
    static bool anyOpen(const QWidget* window);

    // The button Enter presses unless the keys took the keyboard to another (the ring marks it): the
    // card's one primary button, drawn as its default action; none when the card holds no single one.
    QvDialogButton* defaultButton() const;
    // The ring around the control that has the keyboard.
    QvFocusRing* focusRing() const { return ring_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Escape or a click on the veil of a dismissible card.
    void dismiss();
    // A text field that gives Enter a meaning of its own.
    static bool keepsEnter(const QWidget* focus);
    // Runs handOver; whether a dialog opened meanwhile (a question the hand-over asks).
    bool handOverAsks();

    bool dismissible_;
    QvDialogPlacement placement_;
    QWidget* card_;
    QVBoxLayout* column_;
    QvFocusRing* ring_;
    QPointer<QWidget> focusBefore_;
    bool open_ = false;
    bool closed_ = false;
};

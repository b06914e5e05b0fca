#pragma once

#include "base/pending.h"
#include "widgets/check_box.h"
#include "widgets/small_controls.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QString>
#include <QWidget>

#include <functional>

class QvOverlayDialog;
class QvStrings;

// Pieces the program's own dialogs share: texts in their sizes, the header icons, the version line.

// How a text of the dialog stands out: dimmed (muted) or in the strong weight (bold).
struct QvDialogTextLook {
    bool muted = false;
    bool bold = false;
};
// A text of the dialog: wrapped, in the scheme's text colour, or dimmed when muted.
QLabel* qvDialogText(const QString& text, int px, QWidget* parent, QvDialogTextLook look = {});

// A text of the dialog whose lines lie lineHeight × px apart (line breaks kept), wrapped, in the
// scheme's text colour. `html` holds markup of its own, already escaped; qvEscapedLines makes it from
// plain text.
QLabel* qvDialogTextSpaced(const QString& html, int px, double lineHeight, QWidget* parent, bool bold = false);
QString qvEscapedLines(const QString& text);

// Ends the card with its row of buttons (the given one on the left, the primary close button on the
// right) and opens it with the keyboard on focus, or on the close button; completes when the dialog
// has closed.
Pending<Done> qvOpenWithCloseButton(QvOverlayDialog* dialog, const QString& closeLabel, QWidget* left = nullptr,
                                    QWidget* focus = nullptr);

// "Version 2.0.9 (49)": the interface language's label and the running version and build.
QString qvVersionText(const QvStrings& strings);

// The small pictures of dialog headers, drawn in the accent colour.
class QvDialogIcon : public QWidget {
public:
    enum class Kind { download, newRelease };
    QvDialogIcon(Kind kind, int size, QWidget* parent = nullptr);
    Kind kind() const { return kind_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Kind kind_;
};

// The up-and-down bar of a card's scrolled part. The style draws a thumb in the colour of buttons,
// which lies close to the card's own, over a darker track: the track then reads as the thumb, at the
// top of a list scrolled to its end. This one draws the thumb in a colour that stands out from the
// card in every scheme, over a track that hardly does, with the style's geometry, so what the
// pointer takes is what is drawn.
class QvDialogScrollBar : public QScrollBar {
public:
    explicit QvDialogScrollBar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// A card's scrolled part: no frame, the card's colour showing through, no sideways scrolling. Its
// natural height is its content's at its width (contentWidth until it is laid out), so the card grows
// with the content up to its limit and scrolls beyond it.
class QvDialogScroll : public QScrollArea {
public:
    QvDialogScroll(int contentWidth, QWidget* parent);
    void setContent(QWidget* content);
    // A list only read, with nothing in it to use: the area itself takes the keyboard, and the arrows,
    // Page Up and Down, Home and End scroll it.
    void setScrolledByKeys();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    int contentWidth_;
    bool scrolledByKeys_ = false;
};

// A thin line across the card.
class QvDialogDivider : public QWidget {
public:
    explicit QvDialogDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// The program's checkbox with its label: a tap anywhere on the row, or Space on the box, turns it
// over and reports the new state.
class QvCheckRow : public QWidget {
    Q_OBJECT
public:
    QvCheckRow(const QString& label, bool checked, std::function<void(bool)> onToggled, QWidget* parent = nullptr);
    bool isChecked() const;
    void setChecked(bool checked);
    void toggle();
    QvCheckBox* box() const { return box_; }
    QLabel* label() const { return label_; }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    std::function<void(bool)> onToggled_;
    QvCheckBox* box_;
    QLabel* label_;
};

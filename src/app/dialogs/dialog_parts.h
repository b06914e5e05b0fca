#pragma once

#include "base/pending.h"
#include "widgets/small_controls.h"

#include <QLabel>
#include <QScrollArea>
#include <QString>
#include <QWidget>

#include <functional>

class QvOverlayDialog;
class QvStrings;

// Pieces the program's own dialogs share: texts in their sizes, the header icons, the version line.

// A text of the dialog: wrapped, in the scheme's text colour, or dimmed when muted.
QLabel* qvDialogText(const QString& text, int px, QWidget* parent, bool muted = false, bool bold = false);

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

// A thin line across the card.
class QvDialogDivider : public QWidget {
public:
    explicit QvDialogDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// A scrolling part of a card that asks for the whole height of what it holds, so that the card grows
// with it up to its limit and only then scrolls. Frameless, over the card's colour.
class QvDialogScroll : public QScrollArea {
    Q_OBJECT
public:
    explicit QvDialogScroll(QWidget* content, QWidget* parent = nullptr);
    bool hasHeightForWidth() const override { return widget() != nullptr; }
    int heightForWidth(int width) const override;
};

// A checkbox with its label: a tap anywhere on the row, or Space, turns it over and reports the new
// state.
class QvCheckRow : public QWidget {
    Q_OBJECT
public:
    QvCheckRow(const QString& label, bool checked, std::function<void(bool)> onToggled, QWidget* parent = nullptr);
    bool isChecked() const { return checked_; }
    void setChecked(bool checked);
    void toggle();
    QLabel* label() const { return label_; }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    class Box;
    bool checked_;
    std::function<void(bool)> onToggled_;
    Box* box_;
    QLabel* label_;
};

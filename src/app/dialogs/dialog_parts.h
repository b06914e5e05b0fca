#pragma once

#include "base/pending.h"
#include "widgets/small_controls.h"

#include <QLabel>
#include <QString>
#include <QWidget>

class QvOverlayDialog;
class QvStrings;

// Pieces the program's own dialogs share: texts in their sizes, the header icons, the version line.

// A text of the dialog: wrapped, in the scheme's text colour, or dimmed when muted.
QLabel* qvDialogText(const QString& text, int px, QWidget* parent, bool muted = false, bool bold = false);

// Ends the card with its row of buttons (the given one on the left, the primary close button on the
// right) and opens it with the keyboard on the close button; completes when the dialog has closed.
Pending<Done> qvOpenWithCloseButton(QvOverlayDialog* dialog, const QString& closeLabel, QWidget* left = nullptr);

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

#pragma once

#include "base/pending.h"

#include <QLabel>
#include <QWidget>

class AppSettingsController;

// A key text in a small framed box in the monospaced font, centred, on at most two lines that
// break only after a "+".
class ShortcutKeyCap : public QLabel {
    Q_OBJECT
public:
    explicit ShortcutKeyCap(const QString& key, QWidget* parent = nullptr);
    // The key text as given (the label holds it with its break points).
    QString key() const { return key_; }
    // How many lines the text takes at the cap's width.
    int lineCount() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString key_;
};

// The shortcuts dialog over the window: the song tools, note entry with the grid in the note-input
// scheme of the settings, and the general commands, in the interface language. It follows the
// settings while it is open. Closes on its button, Escape and a click on the veil; completes when
// it has closed.
Pending<Done> showShortcutsDialog(QWidget* window, AppSettingsController& settings);

#pragma once

#include "settings/app_settings_scope.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class ChordNotesMode;

// The pill that tells the user chord-notes mode is on and how to leave it. While the mode is off it
// is hidden and takes no room. The main window places it at the sheet area's top-left corner; it
// never takes pointer input.
class ChordNotesModeBadge : public QWidget {
public:
    ChordNotesModeBadge(ChordNotesMode& mode, const AppSettingsScope& settings, QWidget* parent = nullptr);

    // The badge text in the interface language.
    QString text() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void sync();
    bool shown() const;
    QFont textFont() const;

    QPointer<ChordNotesMode> mode_;
    AppSettingsScope settings_;
};

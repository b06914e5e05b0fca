#pragma once

#include "base/pending.h"
#include "settings/app_language.h"
#include "shell/dialog_port.h"
#include "widgets/tap_area.h"

#include <QString>

#include <functional>
#include <optional>

class AppSettingsController;
class QvStrings;
class QWidget;

// A framed choice that is tapped: a language with its flag, or a start view with its hint. The
// frame takes the accent colour under the pointer.
class StartChoiceButton : public QvTapArea {
    Q_OBJECT
public:
    StartChoiceButton(std::function<void()> onTap, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// The first-start question for the interface language, in German and English at once. Only a choice
// ends it: the language, its keyboard layout and the answered flag go into the settings in one
// change. Completes when it has closed.
Pending<Done> showLanguagePickerDialog(QWidget* window, AppSettingsController& settings);

// The title of a new song, and whether to keep asking. Only its buttons end it (Enter in the field
// continues); ended any other way it answers no title and keep asking.
Pending<NewSongTitleAnswer> showNewSongTitleDialog(QWidget* window, const QvStrings& strings);

// How the program starts: chord chart, notes and chords, or as last used, and whether to remember
// it. Only a choice ends it; ended any other way it answers none.
Pending<std::optional<StartViewChoice>> showStartViewDialog(QWidget* window, const QvStrings& strings);

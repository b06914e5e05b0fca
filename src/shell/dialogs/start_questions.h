#pragma once

#include "settings/app_language.h"
#include "settings/app_settings.h"
#include "shell/dialog_port.h"

#include <QString>

#include <optional>
#include <vector>

class QvStrings;

// The questions of the start sequence without their views: the interface language, the title of a
// new song and the start view.

// One row of the language question: its name as the language calls itself, the same in every
// interface language.
struct LanguageChoiceRow {
    AppLanguage language = AppLanguage::de;
    QString name;
};

// German, English, Spanish, Italian, in this order.
const std::vector<LanguageChoiceRow>& languageChoiceRows();

// The title question: the text as typed and the keep-asking flag.
class NewSongTitleDialogState {
public:
    QString text;
    bool weiterFragen = true;

    // The typed text without blanks at either end.
    QString titel() const { return text.trimmed(); }
    bool canContinue() const { return !titel().isEmpty(); }
    // Continue (or Enter): the answer with the title, or none while the title is empty.
    std::optional<NewSongTitleAnswer> weiter() const;
    // Cancel: no title, the flag as it stands.
    NewSongTitleAnswer schliessen() const { return NewSongTitleAnswer{std::nullopt, weiterFragen}; }
};

// One card of the start-view question.
struct StartViewCard {
    QString title;
    QString hint;
    // The title in the secondary text colour.
    bool dimmed = false;
    StartView view = StartView::chart;
};

// Chord chart, notes and chords, last used, in this order.
std::vector<StartViewCard> startViewCards(const QvStrings& strings);

/*
 * Holds the fixed choices of the start questions and turns a typed title into an answer.
 */
#include "shell/dialogs/start_questions.h"

#include "i18n/qv_strings.h"

const std::vector<LanguageChoiceRow>& languageChoiceRows()
{
    // Built once, on the first call, so the returned reference stays valid between calls.
    static const std::vector<LanguageChoiceRow> rows{
        {AppLanguage::de, QStringLiteral("Deutsch")},
        {AppLanguage::en, QStringLiteral("English")},
        {AppLanguage::es, QStringLiteral("Español")},
        {AppLanguage::it, QStringLiteral("Italiano")},
    };
    return rows;
}

std::optional<NewSongTitleAnswer> NewSongTitleDialogState::weiter() const
{
    // Blanks alone count as empty, while " Blues " is answered as "Blues".
    if (!canContinue())
        return std::nullopt;
    return NewSongTitleAnswer{titel(), weiterFragen};
}

std::vector<StartViewCard> startViewCards(const QvStrings& s)
{
    return {
        {s.startViewChart(), s.startViewChartHint(), false, StartView::chart},
        {s.settingsSectionNotesChords(), s.startViewNotesHint(), false, StartView::notes},
        {s.startViewLastUsed(), s.startViewLastUsedHint(), true, StartView::lastUsed},
    };
}

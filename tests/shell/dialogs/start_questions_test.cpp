/*
 * Exercises the data behind the start dialogs and the reverb sliders without opening a window. The
 * title dialog's state turns typed text into an answer, the start view cards and language rows are
 * fixed lists checked in order, and the reverb rows are read from a settings controller that
 * setReverbField writes back to. The controller reports its saves through a callback, which lets
 * the last test count them.
 */
#include "shell/dialogs/reverb_rows.h"
#include "shell/dialogs/start_questions.h"

#include "i18n/qv_strings.h"
#include "settings/app_settings_controller.h"
#include "support/qstring_printer.h"

#include <gtest/gtest.h>

namespace start_questions_test {

TEST(NewSongTitleState, TitleIsTrimmedAndBlanksAreNoTitle)
{
    struct Case {
        const char* typed;
        std::optional<QString> titel;
    };
    const Case cases[] = {
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"\t \t", std::nullopt},
        {"  Blue Bossa  ", QStringLiteral("Blue Bossa")},
        {"Solar", QStringLiteral("Solar")},
    };
    for (const Case& c : cases) {
        NewSongTitleDialogState state;
        state.text = QString::fromUtf8(c.typed);
        // canContinue and weiter have to agree: for text of blanks or tabs alone the first is
        // false and the second gives no answer, while "  Blue Bossa  " passes and comes back
        // trimmed.
        EXPECT_EQ(state.canContinue(), c.titel.has_value()) << c.typed;
        const std::optional<NewSongTitleAnswer> answer = state.weiter();
        ASSERT_EQ(answer.has_value(), c.titel.has_value()) << c.typed;
        if (answer) {
            EXPECT_EQ(answer->titel, c.titel);
            EXPECT_TRUE(answer->weiterFragen);
        }
    }
}

TEST(NewSongTitleState, CancelKeepsTheFlagAsItStands)
{
    NewSongTitleDialogState state;
    state.text = QStringLiteral("Solar");
    // The flag is switched off first so that it differs from the true seen in the test above.
    // Cancelling drops the typed title but hands the flag on, and so does continuing.
    state.weiterFragen = false;
    const NewSongTitleAnswer cancelled = state.schliessen();
    EXPECT_EQ(cancelled.titel, std::nullopt);
    EXPECT_FALSE(cancelled.weiterFragen);
    EXPECT_FALSE(state.weiter()->weiterFragen);
}

TEST(StartViewCards, ChartNotesAndLastUsedWithTheLastDimmed)
{
    const QvStrings en(AppLanguage::en);
    const std::vector<StartViewCard> cards = startViewCards(en);
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0].view, StartView::chart);
    EXPECT_EQ(cards[0].title, QStringLiteral("Chord chart"));
    EXPECT_EQ(cards[1].view, StartView::notes);
    EXPECT_EQ(cards[1].title, QStringLiteral("Notes & chords"));
    EXPECT_EQ(cards[2].view, StartView::lastUsed);
    EXPECT_EQ(cards[2].hint, QStringLiteral("Change nothing, keep everything as you left it"));
    EXPECT_FALSE(cards[0].dimmed);
    EXPECT_FALSE(cards[1].dimmed);
    EXPECT_TRUE(cards[2].dimmed);
}

TEST(LanguageChoiceRows, EachLanguageUnderItsOwnName)
{
    // No language is passed in, so the names cannot depend on the language the program currently
    // shows.
    const std::vector<LanguageChoiceRow>& rows = languageChoiceRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].language, AppLanguage::de);
    EXPECT_EQ(rows[0].name, QStringLiteral("Deutsch"));
    EXPECT_EQ(rows[1].language, AppLanguage::en);
    EXPECT_EQ(rows[1].name, QStringLiteral("English"));
    EXPECT_EQ(rows[2].language, AppLanguage::es);
    EXPECT_EQ(rows[2].name, QStringLiteral("Español"));
    EXPECT_EQ(rows[3].language, AppLanguage::it);
    EXPECT_EQ(rows[3].name, QStringLiteral("Italiano"));
}

TEST(ReverbRows, PercentagesToTheNearestWholeNumber)
{
    // The last two values tell rounding from cutting off: 20.4 becomes 20 and 20.6 becomes 21,
    // where cutting off would give 20 for both.
    const std::pair<double, const char*> cases[] = {
        {0.35, "35%"}, {0.0, "0%"}, {1.0, "100%"}, {0.6, "60%"}, {0.204, "20%"}, {0.206, "21%"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(reverbPercentText(value), QString::fromUtf8(text)) << value;
}

TEST(ReverbRows, EachSliderWritesItsOwnValueOnly)
{
    // Declared before the controller because the save callback holds a reference to it.
    int saves = 0;
    AppSettingsController settings(AppSettings::defaults(), [&saves](const AppSettings&) { ++saves; });
    const QvStrings es(AppLanguage::es);
    const std::vector<ReverbSliderRow> rows = reverbSliderRows(es, settings.settings());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].label, QStringLiteral("Tamaño de sala"));
    EXPECT_EQ(rows[2].label, QStringLiteral("Mezcla (Dry/Wet)"));
    // The stored defaults: room 0.35, damping 0.6, mix 0.2.
    EXPECT_DOUBLE_EQ(rows[0].value, 0.35);
    EXPECT_DOUBLE_EQ(rows[1].value, 0.6);
    EXPECT_DOUBLE_EQ(rows[2].value, 0.2);

    setReverbField(settings, ReverbField::damp, 0.9);
    EXPECT_DOUBLE_EQ(settings.settings().reverbDamp, 0.9);
    setReverbField(settings, ReverbField::mix, 0.0);
    EXPECT_DOUBLE_EQ(settings.settings().reverbMix, 0.0);
    // After this third write the two earlier values are read again, to show that a write leaves
    // its neighbours alone. Reverb itself also stays off: moving a slider does not switch it on.
    setReverbField(settings, ReverbField::roomSize, 1.0);
    EXPECT_DOUBLE_EQ(settings.settings().reverbRoomSize, 1.0);
    EXPECT_DOUBLE_EQ(settings.settings().reverbDamp, 0.9);
    EXPECT_DOUBLE_EQ(settings.settings().reverbMix, 0.0);
    EXPECT_FALSE(settings.settings().reverbOn);
    // Three calls, three saves: each write is saved by itself, and building the rows saves
    // nothing.
    EXPECT_EQ(saves, 3);
}

} // namespace start_questions_test

/*
 * Asks the questions of the program's start and of a new song, each in an overlay dialog whose
 * answer arrives later through a Pending. The functions build the card, wire its controls, open it
 * and return at once, so whatever the callbacks need is captured by value or held in a shared_ptr.
 * In the title and start view dialogs a button fulfils the answer before it closes the dialog, and
 * onClosed offers a fallback that counts only if nothing was answered before. The language picker
 * writes its choice straight into the settings and reports no more than that it has closed.
 */
#include "app/dialogs/start_questions_view.h"

#include "app/dialogs/dialog_parts.h"
#include "i18n/qv_strings.h"
#include "model/vrn_file.h"
#include "settings/app_settings_controller.h"
#include "shell/dialogs/start_questions.h"
#include "theme/qv_colors.h"
#include "widgets/bounded_text_fields.h"
#include "widgets/language_flag.h"
#include "widgets/overlay_dialog.h"
#include "widgets/small_controls.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>

StartChoiceButton::StartChoiceButton(std::function<void()> onTap, QWidget* parent) : QvTapArea(std::move(onTap), parent)
{
}

// Paints the frame and fill alone; the flag and texts are child widgets and appear on top. Without
// the pointer the fill is transparent, so the card shows through.
void StartChoiceButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(hovered() ? QvColors::accentBorder() : QvColors::borderMid(), 1.0));
    p.setBrush(hovered() ? QvColors::accentLight() : QColor(Qt::transparent));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

Pending<Done> showLanguagePickerDialog(QWidget* window, AppSettingsController& settings)
{
    auto* d = new QvOverlayDialog(window, false, {360, 24, {}});
    d->setObjectName(QStringLiteral("qvLanguagePicker"));
    QWidget* card = d->card();
    QVBoxLayout* column = d->column();
    // No language has been chosen yet: the question is asked in two at once.
    column->addWidget(qvDialogText(QStringLiteral("Sprache · Language"), 16, card, {.bold = true}));
    column->addSpacing(4);
    column->addWidget(qvDialogText(QStringLiteral("Sprache wählen · Choose your language"), 12, card, {.muted = true}));
    column->addSpacing(14);
    for (const LanguageChoiceRow& row : languageChoiceRows()) {
        // Copied out of the row, because the callback runs long after the loop and its list have
        // ended.
        const AppLanguage language = row.language;
        auto* button = new StartChoiceButton(
            [d, &settings, language] {
                // The settings are written before the dialog closes, so whoever waits for the
                // closing finds the chosen language in place.
                settings.markLanguagePrompted(language);
                d->close();
            },
            card);
        button->setObjectName(QStringLiteral("qvLanguageRow"));
        // The layout belongs to the button itself, so the flag and the name lie inside the area
        // that is tapped.
        auto* line = new QHBoxLayout(button);
        line->setContentsMargins(12, 9, 12, 9);
        line->setSpacing(12);
        line->addWidget(new LanguageFlag(language, row.name, 20, button));
        line->addWidget(qvDialogText(row.name, 13, button), 1);
        column->addWidget(button);
        column->addSpacing(6);
    }
    column->addSpacing(4);
    Pending<Done> closed;
    // Set before the dialog opens. The captured copy and the returned one stand for the same
    // result.
    d->onClosed = [closed] { fulfil(closed); };
    d->open();
    return closed;
}

Pending<NewSongTitleAnswer> showNewSongTitleDialog(QWidget* window, const QvStrings& s)
{
    auto* d = new QvOverlayDialog(window, false, {360, 24, {}});
    d->setObjectName(QStringLiteral("qvNewSongTitleDialog"));
    QWidget* card = d->card();
    QVBoxLayout* column = d->column();
    // The first answer wins: the one of a button, else the one of the dialog ending.
    Pending<NewSongTitleAnswer> answer;
    // Shared by the callbacks, which outlive this function: the field writes the text, the check
    // row the wish to be asked again, and the buttons read both.
    auto state = std::make_shared<NewSongTitleDialogState>();

    column->addWidget(qvDialogText(s.newSongTitleDialogTitle(), 16, card, {.bold = true}));
    column->addSpacing(12);
    auto* field = new QLineEdit(card);
    field->setObjectName(QStringLiteral("qvNewSongTitleField"));
    boundSongTextField(field, VrnTextBounds::kTitle);
    field->setPlaceholderText(s.newSongTitleField());
    QFont f = field->font();
    f.setPixelSize(13);
    field->setFont(f);
    column->addWidget(field);
    column->addSpacing(10);
    auto* askRow = new QvCheckRow(s.askTitleOnNewSongLabel(), state->weiterFragen,
                                  [state](bool on) { state->weiterFragen = on; }, card);
    askRow->setObjectName(QStringLiteral("qvAskTitleRow"));
    column->addWidget(askRow);
    column->addSpacing(16);

    // The answer is given before the closing. In the other order onClosed could come first with
    // its empty title, and the user's answer would be lost.
    const auto finish = [d, answer](const NewSongTitleAnswer& a) {
        fulfil(answer, a);
        d->close();
    };
    // Used by the button and by Enter. Enter does not pass through the button's disabled state, so
    // the state is asked again here; without an answer the dialog stays open.
    const auto weiter = [state, finish] {
        if (const std::optional<NewSongTitleAnswer> a = state->weiter())
            finish(*a);
    };
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(new QvDialogButton(s.lyricsFlyoutCancel(), [state, finish] { finish(state->schliessen()); },
                                          false, card));
    auto* next = new QvDialogButton(s.newSongTitleContinue(), weiter, true, card);
    // The field starts empty and textChanged reports changes alone, so the first state of the
    // button is set by hand.
    next->setEnabled(false);
    buttons->addWidget(next);
    column->addLayout(buttons);

    QObject::connect(field, &QLineEdit::textChanged, next, [state, next](const QString& text) {
        state->text = text;
        next->setEnabled(state->canContinue());
    });
    QObject::connect(field, &QLineEdit::returnPressed, d, weiter);
    d->onClosed = [answer] { fulfil(answer, NewSongTitleAnswer{}); };
    d->open(field);
    return answer;
}

Pending<std::optional<StartViewChoice>> showStartViewDialog(QWidget* window, const QvStrings& s)
{
    auto* d = new QvOverlayDialog(window, false, {440, 24, {}});
    d->setObjectName(QStringLiteral("qvStartViewDialog"));
    QWidget* card = d->card();
    QVBoxLayout* column = d->column();
    Pending<std::optional<StartViewChoice>> answer;
    // One flag for the check row and the cards. A card reads it when it is tapped, not when it is
    // built: ticking the row and then tapping a card gives that view with true.
    auto remember = std::make_shared<bool>(false);

    column->addWidget(qvDialogText(s.startViewDialogTitle(), 16, card, {.bold = true}));
    column->addSpacing(4);
    column->addWidget(qvDialogText(s.startViewHint(), 12, card, {.muted = true}));
    column->addSpacing(14);
    for (const StartViewCard& c : startViewCards(s)) {
        const StartView view = c.view;
        auto* button = new StartChoiceButton(
            [d, answer, remember, view] {
                // Fulfilled before close, so that the empty answer of onClosed comes too late to
                // replace it.
                fulfil(answer, std::optional<StartViewChoice>(StartViewChoice{view, *remember}));
                d->close();
            },
            card);
        button->setObjectName(QStringLiteral("qvStartViewCard"));
        auto* texts = new QVBoxLayout(button);
        texts->setContentsMargins(14, 10, 14, 10);
        texts->setSpacing(2);
        texts->addWidget(qvDialogText(c.title, 14, button, {.muted = c.dimmed, .bold = true}));
        texts->addWidget(qvDialogText(c.hint, 12, button, {.muted = true}));
        column->addWidget(button);
        column->addSpacing(8);
    }
    column->addSpacing(6);
    auto* row = new QvCheckRow(s.startViewDontAskAgain(), *remember, [remember](bool on) { *remember = on; }, card);
    row->setObjectName(QStringLiteral("qvDontAskAgainRow"));
    column->addWidget(row);
    column->addSpacing(8);
    // An empty optional says that no view was chosen, which differs from a choice that is not to
    // be remembered.
    d->onClosed = [answer] { fulfil(answer, std::optional<StartViewChoice>()); };
    d->open();
    return answer;
}

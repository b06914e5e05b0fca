/*
 * Builds the modal questions about a document and turns the button pressed into a typed answer.
 * Each question fills a Box with texts and buttons and hands it to showBox, which opens the dialog
 * and returns a pending number at once; a continuation then maps that number to the question's own
 * result. The number is the choice stored with the button, and it is empty when the dialog closed
 * without one. Each question decides for itself whether such an empty answer counts as cancel or
 * is passed on.
 */
#include "app/window/document_dialogs_view.h"

#include "app/dialogs/dialog_parts.h"
#include "i18n/qv_strings.h"
#include "settings/app_settings_controller.h"
#include "widgets/overlay_dialog.h"
#include "widgets/small_controls.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

// One button of a box; choice is the number the box answers with when this button is pressed.
struct Knopf {
    QString label;
    bool primary = false;
    int choice = 0;
};

// What a box shows. The questions below fill it by position, so the order of the fields is part of
// its use: moving one shifts the values in each initialiser.
struct Box {
    // Without a title the gap of 8 below it is left out too.
    std::optional<QString> titel;
    int titlePx = 13;
    QString text;
    int textPx = 12;
    QStringList textLines;
    std::vector<Knopf> dialogButtons;
    int maxWidthPx = 360;
    // Lines of the title and of the text this many times their size apart; none keeps the face's own.
    std::optional<double> titleLineHeight;
    std::optional<double> textLineHeight;
};

// A question of the document: a click on the veil does not close it (the answer matters), Escape
// does, as closing without a choice.
class DocumentQuestion : public QvOverlayDialog {
public:
    using QvOverlayDialog::QvOverlayDialog;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // Escape together with a modifier key is left to the base class.
        if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
            e->accept();
            close();
            return;
        }
        QvOverlayDialog::keyPressEvent(e);
    }
};

// With a line height the text passes through qvEscapedLines first; without one it is handed on as
// it stands.
QLabel* boxText(const QString& text, int px, bool bold, std::optional<double> lineHeight, QWidget* parent)
{
    if (lineHeight)
        return qvDialogTextSpaced(qvEscapedLines(text), px, *lineHeight, parent, bold);
    return qvDialogText(text, px, parent, {.bold = bold});
}

// A modal box over the window's veil: title, text, lines and a right-aligned row of buttons, the
// keyboard on the primary one. Answers with the value of the button pressed, or none when it closed
// otherwise (Escape).
Pending<std::optional<int>> showBox(QWidget* window, const Box& box)
{
    Pending<std::optional<int>> reply;
    // Without a window there is nothing to open the box over, so the answer is none at once. The
    // caller sees the same result as after Escape, and its continuation still gets an answer.
    if (!window) {
        reply.complete(std::nullopt);
        return reply;
    }
    QvDialogPlacement placement;
    placement.maxWidth = std::max(box.maxWidthPx, 200);
    placement.cornerRadius = 8.0;
    auto* dialog = new DocumentQuestion(window, false, placement);
    dialog->setObjectName(QStringLiteral("qvDocumentBox"));
    QWidget* card = dialog->card();
    QVBoxLayout* column = dialog->column();
    column->setContentsMargins(20, 18, 20, 14);
    column->setSpacing(0);
    if (box.titel) {
        column->addWidget(boxText(*box.titel, box.titlePx, true, box.titleLineHeight, card));
        column->addSpacing(8);
    }
    column->addWidget(boxText(box.text, box.textPx, false, box.textLineHeight, card));
    if (!box.textLines.isEmpty()) {
        column->addSpacing(10);
        for (const QString& z : box.textLines) {
            column->addWidget(boxText(z, box.textPx, false, box.textLineHeight, card));
            column->addSpacing(2);
        }
    }
    column->addSpacing(18);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    // The first answer counts; closing afterwards adds nothing.
    auto picked = std::make_shared<std::optional<int>>();
    // Stays null when no button is primary; with several primary ones the last would get the
    // keyboard.
    QWidget* focus = nullptr;
    for (const Knopf& k : box.dialogButtons) {
        const int choice = k.choice;
        auto* button = new QvDialogButton(
            k.label,
            [dialog, picked, choice] {
                if (!*picked)
                    *picked = choice;
                // The choice has to be stored before this call, because the closed handler reads
                // it to complete the reply.
                dialog->close();
            },
            k.primary, card);
        if (k.primary)
            focus = button;
        row->addWidget(button);
    }
    column->addLayout(row);
    // The one place where an opened box answers, whichever way it closed. The capture is const
    // inside the lambda, so a copy is completed; this relies on copies of a Pending sharing one
    // result with the reply returned below.
    dialog->onClosed = [reply, picked] { Pending<std::optional<int>>(reply).complete(*picked); };
    dialog->open(focus);
    return reply;
}

}  // namespace

// With three buttons the answers are 0, 1 and 2, and button 2 is the primary one. An empty list
// gives a box without buttons, which Escape still closes.
Pending<std::optional<int>> showDocumentQuestion(QWidget* window, const QString& text, const QStringList& buttons)
{
    // By position: no title, its unused size, the text and its size, no extra lines, no buttons
    // yet, the width, no title spacing, and 1.35 for the text.
    Box box{std::nullopt, 13, text, 12, {}, {}, 360, std::nullopt, 1.35};
    for (qsizetype i = 0; i < buttons.size(); ++i)
        box.dialogButtons.push_back({buttons[i], i == buttons.size() - 1, int(i)});
    return showBox(window, box);
}

// True for the continue button alone. Cancel answers 0, and an empty answer after Escape does not
// compare equal to 1 either, so both give false.
Pending<bool> QvDocumentDialogs::showFirstSaveDialog()
{
    const QvStrings s(settings_.settings().language);
    Pending<bool> result;
    showBox(window_, {s.firstSaveDialogTitle(), 13, s.firstSaveDialogBody(), 12, {},
                       {{s.lyricsFlyoutCancel(), false, 0}, {s.firstSaveContinue(), true, 1}}, 360, 1.3, 1.35})
        .then([result](const std::optional<int>& choice) { Pending<bool>(result).complete(choice == 1); });
    return result;
}

// Keeps Escape apart from the cancel button: Escape gives an empty result, the button gives
// DiscardChoice::cancel. The enum values travel through the box as plain numbers and are cast back
// here.
Pending<std::optional<DiscardChoice>> QvDocumentDialogs::showDiscardChangesDialog()
{
    const QvStrings s(settings_.settings().language);
    Pending<std::optional<DiscardChoice>> result;
    showBox(window_, {std::nullopt, 13, s.discardDialogBody(), 12, {},
                       {{s.lyricsFlyoutCancel(), false, static_cast<int>(DiscardChoice::cancel)},
                        {s.discardDiscard(), false, static_cast<int>(DiscardChoice::discard)},
                        {s.fileSave(), true, static_cast<int>(DiscardChoice::save)}},
                       360, std::nullopt, 1.35})
        .then([result](const std::optional<int>& choice) {
            Pending<std::optional<DiscardChoice>>(result).complete(
                choice ? std::optional<DiscardChoice>(static_cast<DiscardChoice>(*choice)) : std::nullopt);
        });
    return result;
}

// Escape and a missing window both count as cancel, so the caller gets a definite choice and
// nothing is discarded without a press on that button.
Pending<QuitChoice> QvDocumentDialogs::showQuitConfirm(const QString& message)
{
    const QvStrings s(settings_.settings().language);
    Pending<QuitChoice> result;
    showBox(window_, {s.saveStatusDirty(), 15, message, 13, {},
                       {{s.dialogCancel(), false, static_cast<int>(QuitChoice::cancel)},
                        {s.quitConfirmDiscard(), false, static_cast<int>(QuitChoice::discard)},
                        {s.fileSave(), true, static_cast<int>(QuitChoice::save)}},
                       440, std::nullopt, std::nullopt})
        .then([result](const std::optional<int>& choice) {
            Pending<QuitChoice>(result).complete(choice ? static_cast<QuitChoice>(*choice) : QuitChoice::cancel);
        });
    return result;
}

// As with quitting, an empty answer becomes cancel; overwriting takes a press on its own button.
Pending<FileChangedChoice> QvDocumentDialogs::showFileChangedQuestion(const QString& fileName)
{
    const QvStrings s(settings_.settings().language);
    Pending<FileChangedChoice> result;
    // Save As is the button the keyboard rests on: it keeps both versions.
    showBox(window_, {s.fileChangedTitle(), 15, s.fileChangedMessage(fileName), 13, {},
                       {{s.lyricsFlyoutCancel(), false, static_cast<int>(FileChangedChoice::cancel)},
                        {s.fileChangedOverwrite(), false, static_cast<int>(FileChangedChoice::overwrite)},
                        {s.firstSaveContinue(), true, static_cast<int>(FileChangedChoice::saveAs)}},
                       440, std::nullopt, std::nullopt})
        .then([result](const std::optional<int>& choice) {
            Pending<FileChangedChoice>(result).complete(choice ? static_cast<FileChangedChoice>(*choice)
                                                             : FileChangedChoice::cancel);
        });
    return result;
}

// Three outcomes: true to restore, false to discard, and empty when the box closed without a
// button. The caller can thus tell a refused backup from a question left open. The given lines
// appear below the text, one label each.
Pending<std::optional<bool>> QvDocumentDialogs::showBackupQuestion(const QStringList& textLines)
{
    const QvStrings s(settings_.settings().language);
    Pending<std::optional<bool>> result;
    showBox(window_, {s.sicherungTitel(), 15, s.sicherungText(), 13, textLines,
                       {{s.quitConfirmDiscard(), false, 0}, {s.sicherungWiederherstellen(), true, 1}}, 480, std::nullopt,
                       std::nullopt})
        .then([result](const std::optional<int>& choice) {
            Pending<std::optional<bool>>(result).complete(choice ? std::optional<bool>(*choice == 1) : std::nullopt);
        });
    return result;
}

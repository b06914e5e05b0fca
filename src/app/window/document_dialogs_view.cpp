#include "app/window/document_dialogs_view.h"

#include "i18n/qv_strings.h"
#include "settings/app_settings_controller.h"
#include "theme/qv_colors.h"
#include "widgets/small_controls.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include <vector>

namespace {

struct Knopf {
    QString label;
    bool primary = false;
    int wert = 0;
};

struct Box {
    std::optional<QString> titel;
    int titelPx = 13;
    QString text;
    int textPx = 12;
    QStringList zeilen;
    std::vector<Knopf> knoepfe;
    int maxBreite = 360;
};

QLabel* label(const QString& text, int px, bool bold, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(px);
    if (bold)
        f.setWeight(QFont::DemiBold);
    l->setFont(f);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// A modal box over the window: title, text, lines and a right-aligned row of buttons. Answers with
// the value of the button pressed, or none when it closed otherwise (Escape).
Pending<std::optional<int>> zeigeBox(QWidget* window, const Box& box)
{
    Pending<std::optional<int>> antwort;
    auto* dialog = new QDialog(window ? window->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    dialog->setObjectName(QStringLiteral("qvDocumentBox"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->setStyleSheet(QStringLiteral("QDialog#qvDocumentBox { background: %1; border: 1px solid %2; "
                                         "border-radius: 8px; } QLabel { color: %3; background: transparent; }")
                              .arg(QvColors::panelBg().name(), QvColors::borderMid().name(), QvColors::text().name()));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 18, 20, 14);
    column->setSpacing(0);
    if (box.titel) {
        column->addWidget(label(*box.titel, box.titelPx, true, dialog));
        column->addSpacing(8);
    }
    column->addWidget(label(box.text, box.textPx, false, dialog));
    if (!box.zeilen.isEmpty()) {
        column->addSpacing(10);
        for (const QString& z : box.zeilen) {
            column->addWidget(label(z, box.textPx, false, dialog));
            column->addSpacing(2);
        }
    }
    column->addSpacing(18);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    for (const Knopf& k : box.knoepfe) {
        const int wert = k.wert;
        auto* button = new QvDialogButton(
            k.label,
            [dialog, antwort, wert] {
                Pending<std::optional<int>>(antwort).complete(wert);
                dialog->close();
            },
            k.primary, dialog);
        if (k.primary)
            button->setDefault(true);
        row->addWidget(button);
    }
    column->addLayout(row);
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [antwort] { Pending<std::optional<int>>(antwort).complete(std::nullopt); });
    dialog->setMaximumWidth(std::max(box.maxBreite, 200));
    dialog->adjustSize();
    if (QWidget* w = window ? window->window() : nullptr)
        dialog->move(w->geometry().center() - dialog->rect().center());
    dialog->open();
    return antwort;
}

}  // namespace

Pending<bool> QvDocumentDialogs::showFirstSaveDialog()
{
    const QvStrings s(settings_.settings().language);
    Pending<bool> result;
    zeigeBox(window_, {s.firstSaveDialogTitle(), 13, s.firstSaveDialogBody(), 12, {},
                       {{s.lyricsFlyoutCancel(), false, 0}, {s.firstSaveContinue(), true, 1}}})
        .then([result](const std::optional<int>& wert) { Pending<bool>(result).complete(wert == 1); });
    return result;
}

Pending<std::optional<DiscardChoice>> QvDocumentDialogs::showDiscardChangesDialog()
{
    const QvStrings s(settings_.settings().language);
    Pending<std::optional<DiscardChoice>> result;
    zeigeBox(window_, {std::nullopt, 13, s.discardDialogBody(), 12, {},
                       {{s.lyricsFlyoutCancel(), false, static_cast<int>(DiscardChoice::cancel)},
                        {s.discardDiscard(), false, static_cast<int>(DiscardChoice::discard)},
                        {s.fileSave(), true, static_cast<int>(DiscardChoice::save)}}})
        .then([result](const std::optional<int>& wert) {
            Pending<std::optional<DiscardChoice>>(result).complete(
                wert ? std::optional<DiscardChoice>(static_cast<DiscardChoice>(*wert)) : std::nullopt);
        });
    return result;
}

Pending<QuitChoice> QvDocumentDialogs::showQuitConfirm(const QString& message)
{
    const QvStrings s(settings_.settings().language);
    Pending<QuitChoice> result;
    zeigeBox(window_, {s.saveStatusDirty(), 15, message, 13, {},
                       {{s.dialogCancel(), false, static_cast<int>(QuitChoice::cancel)},
                        {s.quitConfirmDiscard(), false, static_cast<int>(QuitChoice::discard)},
                        {s.fileSave(), true, static_cast<int>(QuitChoice::save)}},
                       440})
        .then([result](const std::optional<int>& wert) {
            Pending<QuitChoice>(result).complete(wert ? static_cast<QuitChoice>(*wert) : QuitChoice::cancel);
        });
    return result;
}

Pending<std::optional<bool>> QvDocumentDialogs::showBackupQuestion(const QStringList& zeilen)
{
    const QvStrings s(settings_.settings().language);
    Pending<std::optional<bool>> result;
    zeigeBox(window_, {s.sicherungTitel(), 15, s.sicherungText(), 13, zeilen,
                       {{s.quitConfirmDiscard(), false, 0}, {s.sicherungWiederherstellen(), true, 1}}, 480})
        .then([result](const std::optional<int>& wert) {
            Pending<std::optional<bool>>(result).complete(wert ? std::optional<bool>(*wert == 1) : std::nullopt);
        });
    return result;
}

#include "app/window/qt_file_dialogs.h"

#include "app/window/qt_translations.h"

#include <QDir>
#include <QFileDialog>

namespace {

QString filterOf(const QString& gruppe, const QStringList& endungen)
{
    QStringList patterns;
    for (const QString& e : endungen)
        patterns << QStringLiteral("*.") + e;
    return gruppe + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

Pending<std::optional<QString>> zeigen(QFileDialog* dialog)
{
    Pending<std::optional<QString>> chosen;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [chosen](const QString& path) { Pending<std::optional<QString>>(chosen).complete(path); });
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [chosen] { Pending<std::optional<QString>>(chosen).complete(std::nullopt); });
    dialog->open();
    return chosen;
}

}  // namespace

QWidget* QtFileDialogs::prepare() const
{
    // Qt's texts in the dialog are translated as it is built.
    if (language_)
        qt_translations::follow(language_());
    return window_ ? window_->window() : nullptr;
}

Pending<std::optional<QString>> QtFileDialogs::dateiWaehlen(const DateiDialogAnfrage& anfrage)
{
    auto* dialog = new QFileDialog(prepare(), QString(),
                                   anfrage.startOrdner.value_or(QString()), filterOf(anfrage.gruppe, anfrage.endungen));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    return zeigen(dialog);
}

Pending<std::optional<QString>> QtFileDialogs::speicherortWaehlen(const SpeicherDialogAnfrage& anfrage)
{
    // The proposed name in the start folder; without one the dialog opens where the platform likes.
    const QString start =
        anfrage.startOrdner ? QDir(*anfrage.startOrdner).filePath(anfrage.vorschlag) : anfrage.vorschlag;
    auto* dialog = new QFileDialog(prepare(), QString(), start,
                                   filterOf(anfrage.gruppe, anfrage.endungen));
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    return zeigen(dialog);
}

void QtFileDialogs::prepareAfter(Scheduler& scheduler, Scheduler::Duration delay)
{
    prepared_ = scheduler.after(delay, [this] {
        QFileDialog dialog(prepare(), QString(), QString(), filterOf(QStringLiteral("PDF"), {QStringLiteral("pdf")}));
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Painted where no one sees it: laid out, styled and its texts' glyphs drawn once.
        (void)dialog.grab();
    });
}

Pending<std::optional<QString>> QtFileDialogs::ordnerWaehlen(const std::optional<QString>& startOrdner)
{
    auto* dialog = new QFileDialog(prepare(), QString(), startOrdner.value_or(QString()));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    return zeigen(dialog);
}

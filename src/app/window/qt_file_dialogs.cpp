#include "app/window/qt_file_dialogs.h"

#include "app/window/qt_translations.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

namespace {

// The columns of Qt's file dialog in its detail view.
constexpr int kNameColumn = 0;
constexpr int kSizeColumn = 1;
constexpr int kTypeColumn = 2;
constexpr int kDateColumn = 3;

// Qt's file model writes sizes and dates in the system's locale, whatever language the program
// speaks; the dialog shows them in the interface's instead.
class InterfaceLocaleFiles : public QIdentityProxyModel {
public:
    InterfaceLocaleFiles(QLocale locale, QObject* parent) : QIdentityProxyModel(parent), locale_(std::move(locale)) {}

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || (index.column() != kSizeColumn && index.column() != kDateColumn))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == kDateColumn)
            return locale_.toString(files->lastModified(source), QLocale::ShortFormat);
        // A folder has no size of its own.
        return files->isDir(source) ? QString() : locale_.formattedDataSize(files->size(source));
    }

private:
    QLocale locale_;
};

// Dates and sizes in the interface's language, and the columns as wide as what they show in it
// (Qt sizes them for English words and the system's dates); the names take the width left.
QFileDialog* withInterfaceLocale(QFileDialog* dialog, const std::optional<AppLanguage>& language)
{
    if (language)
        dialog->setProxyModel(new InterfaceLocaleFiles(QLocale(valueName(*language)), dialog));
    if (auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
        for (const int column : {kSizeColumn, kTypeColumn, kDateColumn})
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    return dialog;
}

QString filterOf(const QString& filterGroup, const QStringList& fileExtensions)
{
    QStringList patterns;
    for (const QString& e : fileExtensions)
        patterns << QStringLiteral("*.") + e;
    return filterGroup + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

Pending<std::optional<QString>> present(QFileDialog* dialog)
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

std::optional<AppLanguage> QtFileDialogs::language() const
{
    return language_ ? std::optional<AppLanguage>(language_()) : std::nullopt;
}

Pending<std::optional<QString>> QtFileDialogs::chooseFile(const FileDialogRequest& dialogRequest)
{
    auto* dialog = new QFileDialog(prepare(), QString(),
                                   dialogRequest.startFolder.value_or(QString()), filterOf(dialogRequest.filterGroup, dialogRequest.fileExtensions));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    return present(withInterfaceLocale(dialog, language()));
}

Pending<std::optional<QString>> QtFileDialogs::chooseSaveLocation(const SaveDialogRequest& dialogRequest)
{
    // The proposed name in the start folder; without one the dialog opens where the platform likes.
    const QString start =
        dialogRequest.startFolder ? QDir(*dialogRequest.startFolder).filePath(dialogRequest.proposal) : dialogRequest.proposal;
    auto* dialog = new QFileDialog(prepare(), QString(), start,
                                   filterOf(dialogRequest.filterGroup, dialogRequest.fileExtensions));
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    return present(withInterfaceLocale(dialog, language()));
}

void QtFileDialogs::prepareAfter(Scheduler& scheduler, Scheduler::Duration delay)
{
    prepared_ = scheduler.after(delay, [this] {
        QFileDialog dialog(prepare(), QString(), QString(), filterOf(QStringLiteral("PDF"), {QStringLiteral("pdf")}));
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        withInterfaceLocale(&dialog, language());
        // Painted where no one sees it: laid out, styled and its texts' glyphs drawn once.
        (void)dialog.grab();
    });
}

Pending<std::optional<QString>> QtFileDialogs::chooseFolder(const std::optional<QString>& startFolder)
{
    auto* dialog = new QFileDialog(prepare(), QString(), startFolder.value_or(QString()));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    return present(withInterfaceLocale(dialog, language()));
}

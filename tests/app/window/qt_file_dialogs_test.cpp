#include "app/window/qt_file_dialogs.h"

#include "app/window/qt_translations.h"
#include "base/fake_scheduler.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

#include <utility>

#include "support/qstring_printer.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace qt_file_dialogs_test {

// Qt's file dialog is Qt's own: its buttons speak the interface's language, and the next dialog
// after a change of language speaks the new one.
TEST(QtFileDialogs, QtsOwnTextsSpeakTheInterfaceLanguageAsItIsWhenTheDialogOpens)
{
    ASSERT_TRUE(QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm")))
        << "run scripts/setup.sh: it installs Qt's translations (qt6-translations-l10n)";
    QWidget window;
    AppLanguage language = AppLanguage::de;
    QtFileDialogs dialogs(&window);
    dialogs.setLanguage([&language] { return language; });
    const auto cancelLabel = [&] {
        Pending<std::optional<QString>> answer =
            dialogs.chooseFile(FileDialogRequest{QStringLiteral("Varnel"), {QStringLiteral("vrn")}, std::nullopt});
        auto* dialog = window.findChild<QFileDialog*>();
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return QString();
        const QString text = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->text();
        dialog->reject();
        delete dialog;
        EXPECT_TRUE(answer.isComplete());
        return text;
    };
    const std::pair<AppLanguage, const char*> rows[] = {
        {AppLanguage::de, "Abbrechen"}, {AppLanguage::es, "Cancelar"}, {AppLanguage::it, "Annulla"},
        {AppLanguage::en, "Cancel"},    {AppLanguage::de, "Abbrechen"},
    };
    for (const auto& [lang, label] : rows) {
        language = lang;
        EXPECT_EQ(cancelLabel(), QString::fromUtf8(label)) << valueName(lang).toStdString();
    }
}

// The file dialog names a folder's kind in the interface's language: Qt's Spanish and Italian
// translations keep the kinds of files where Qt 5 had them, and are read there.
TEST(QtFileDialogs, TheKindOfAFolderIsNamedInTheInterfaceLanguage)
{
    ASSERT_TRUE(QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_es.qm")))
        << "run scripts/setup.sh: it installs Qt's translations (qt6-translations-l10n)";
    QTemporaryDir dir;
    const QFileIconProvider icons;
    const std::pair<AppLanguage, const char*> rows[] = {
        {AppLanguage::es, "Carpeta"},
        {AppLanguage::it, "Cartella"},
        {AppLanguage::de, "Verzeichnis"},
        {AppLanguage::en, "Folder"},
    };
    for (const auto& [language, folder] : rows) {
        SCOPED_TRACE(valueName(language).toStdString());
        qt_translations::follow(language);
        EXPECT_EQ(icons.type(QFileInfo(dir.path())), QString::fromUtf8(folder));
    }
    qt_translations::follow(AppLanguage::en);
}

// A run's first file dialog is prepared unseen a while after the start: Qt speaks the interface's
// language from then on, and the prepared dialog is gone.
TEST(QtFileDialogs, ASaveDialogIsPreparedUnseenAfterTheDelay)
{
    qt_translations::follow(AppLanguage::en);
    FakeScheduler scheduler;
    QWidget window;
    QtFileDialogs dialogs(&window);
    dialogs.setLanguage([] { return AppLanguage::de; });
    dialogs.prepareAfter(scheduler, std::chrono::seconds(4));
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    scheduler.advance(std::chrono::milliseconds(3999));
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
    scheduler.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(cancel(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(window.findChild<QFileDialog*>(), nullptr);
    EXPECT_FALSE(window.isVisible());
}

// Qt keeps a file dialog's column widths in the user's settings and restores them in the next
// dialog: here the dialogs start as at a first start, with settings of their own.
struct FreshQtSettings {
    QTemporaryDir dir;
    FreshQtSettings() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path()); }
    ~FreshQtSettings()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }
};

// Qt writes a file's date and size in the system's locale and sizes its columns for English: the
// dialog writes them in the interface's language, and every column is as wide as what it shows.
TEST(QtFileDialogs, DatesAndSizesSpeakTheInterfaceLanguageAndTheColumnsFitTheirWords)
{
    const FreshQtSettings settings;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Unterordner")));
    const QString song = dir.filePath(QStringLiteral("Lied.vrn"));
    {
        QFile file(song);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1536, 'x'));
        file.close();
        // Stamped once written: closing a written file stamps it anew.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2024, 12, 16), QTime(14, 5)), QFileDevice::FileModificationTime));
    }
    struct Row {
        AppLanguage language;
        const char* date;
        const char* size;
    };
    const Row rows[] = {
        {AppLanguage::de, "16.12.24 14:05", "1,50 KiB"},
        {AppLanguage::en, "12/16/24 2:05 PM", "1.50 KiB"},
        {AppLanguage::es, "16/12/24 14:05", "1,50 KiB"},
        {AppLanguage::it, "16/12/24 14:05", "1,50 KiB"},
    };
    QWidget window;
    for (const Row& row : rows) {
        SCOPED_TRACE(valueName(row.language).toStdString());
        QtFileDialogs dialogs(&window);
        dialogs.setLanguage([&row] { return row.language; });
        Pending<std::optional<QString>> answer =
            dialogs.chooseFile(FileDialogRequest{QStringLiteral("Varnel"), {QStringLiteral("vrn")}, dir.path()});
        auto* dialog = window.findChild<QFileDialog*>();
        ASSERT_NE(dialog, nullptr);
        auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(details, nullptr);
        QAbstractItemModel* shown = details->model();
        auto* proxy = qobject_cast<QAbstractProxyModel*>(shown);
        auto* files = qobject_cast<QFileSystemModel*>(proxy ? proxy->sourceModel() : shown);
        ASSERT_NE(files, nullptr);
        // The model reads a path it is asked for at once; the rest of the folder comes on its own thread.
        const auto at = [&](const QString& path, int column) {
            const QModelIndex source = files->index(path, column);
            return proxy ? proxy->mapFromSource(source) : source;
        };
        const QModelIndex date = at(song, 3);
        const QModelIndex size = at(song, 1);
        const QModelIndex folderType = at(dir.filePath(QStringLiteral("Unterordner")), 2);
        EXPECT_EQ(date.data().toString(), QString::fromUtf8(row.date));
        EXPECT_EQ(size.data().toString(), QString::fromUtf8(row.size));
        EXPECT_EQ(at(dir.filePath(QStringLiteral("Unterordner")), 1).data().toString(), QString());

        // Laid out as the dialog shows them: no text of the two rows, and no column title, is cut.
        QCoreApplication::processEvents();
        details->doItemsLayout();
        const int margins = 2 * (details->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, details) + 1);
        for (const QModelIndex& cell : {date, size, folderType, at(song, 2)}) {
            const QString text = cell.data().toString();
            EXPECT_GE(details->columnWidth(cell.column()), details->fontMetrics().horizontalAdvance(text) + margins)
                << text.toStdString();
        }
        QHeaderView* header = details->header();
        for (int column = 1; column <= 3; ++column)
            EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column))
                << shown->headerData(column, Qt::Horizontal).toString().toStdString();
        dialog->reject();
        delete dialog;
        EXPECT_TRUE(answer.isComplete());
    }
    qt_translations::follow(AppLanguage::en);
}

} // namespace qt_file_dialogs_test

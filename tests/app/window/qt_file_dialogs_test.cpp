#include "app/window/qt_file_dialogs.h"

#include "app/window/qt_translations.h"
#include "base/fake_scheduler.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QPushButton>
#include <gtest/gtest.h>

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
            dialogs.dateiWaehlen(DateiDialogAnfrage{QStringLiteral("Varnel"), {QStringLiteral("vrn")}, std::nullopt});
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

} // namespace qt_file_dialogs_test

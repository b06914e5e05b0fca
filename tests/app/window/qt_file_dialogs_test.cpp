#include "app/window/qt_file_dialogs.h"

#include <QApplication>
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

} // namespace qt_file_dialogs_test

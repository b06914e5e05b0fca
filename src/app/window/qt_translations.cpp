#include "app/window/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QByteArray>
#include <QTranslator>

#include <memory>
#include <optional>

namespace qt_translations {

namespace {

// Qt's translations as the system keeps them, with one gap closed: Qt 6 names the kinds of files in
// its file dialog ("Folder", "File", "Drive", …) under QAbstractFileIconProvider, and the Spanish and
// Italian translations still hold these names under QFileDialog, where Qt 5 kept them. A name missing
// in its own place is taken from there.
class QtTexts : public QTranslator {
public:
    bool load(AppLanguage language)
    {
        return base_.load(QStringLiteral("qtbase_") + valueName(language),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    }

    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        QString text = base_.translate(context, source, disambiguation, n);
        if (text.isEmpty() && qstrcmp(context, "QAbstractFileIconProvider") == 0 && isKindOfFile(source))
            text = base_.translate("QFileDialog", source, disambiguation, n);
        return text;
    }

    bool isEmpty() const override { return base_.isEmpty(); }

private:
    // The names the file dialog shows for a kind of file; "File Folder" is left out, as its
    // Spanish text under QFileDialog says "New Folder".
    static bool isKindOfFile(const char* source)
    {
        for (const char* name : {"Folder", "File", "Drive", "Shortcut", "Alias", "Unknown"}) {
            if (qstrcmp(source, name) == 0)
                return true;
        }
        return false;
    }

    QTranslator base_;
};

struct Installed {
    std::unique_ptr<QtTexts> translator;
    std::optional<AppLanguage> language;
};

Installed& installed()
{
    static Installed state;
    return state;
}

} // namespace

bool follow(AppLanguage language)
{
    Installed& now = installed();
    if (now.language == language)
        return now.translator != nullptr || language == AppLanguage::en;
    if (now.translator) {
        QCoreApplication::removeTranslator(now.translator.get());
        now.translator.reset();
    }
    now.language = language;
    if (language == AppLanguage::en)
        return true;
    auto translator = std::make_unique<QtTexts>();
    if (!translator->load(language))
        return false;
    QCoreApplication::installTranslator(translator.get());
    now.translator = std::move(translator);
    return true;
}

} // namespace qt_translations

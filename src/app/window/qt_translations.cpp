#include "app/window/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>
#include <optional>

namespace qt_translations {

namespace {

struct Installed {
    std::unique_ptr<QTranslator> translator;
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
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + valueName(language),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    now.translator = std::move(translator);
    return true;
}

} // namespace qt_translations

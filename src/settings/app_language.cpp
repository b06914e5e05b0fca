/*
 * Converts AppLanguage to its stored name or debug text, and a stored name back, through one table
 * listing the names in enumerator order.
 */
#include "settings/app_language.h"

#include "model/enum_names.h"

namespace {
constexpr auto kAppLanguageNames = enum_names::tableOf<AppLanguage>("AppLanguage", {"de", "en", "es", "it"});
}

QString valueName(AppLanguage value)
{
    return enum_names::qNameOf(kAppLanguageNames, value);
}

QString debugText(AppLanguage value)
{
    return enum_names::qDebugTextOf(kAppLanguageNames, value);
}

std::optional<AppLanguage> appLanguageFromName(const QString& name)
{
    return enum_names::fromQName<AppLanguage>(kAppLanguageNames, name);
}

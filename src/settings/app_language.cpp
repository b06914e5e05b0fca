#include "settings/app_language.h"

#include "settings/enum_names.h"

namespace {
constexpr std::array<const char*, 4> kAppLanguageNames{"de", "en", "es", "it"};
}

QString valueName(AppLanguage value)
{
    return settings_enum::nameOf(kAppLanguageNames, value);
}

QString debugText(AppLanguage value)
{
    return settings_enum::debugTextOf("AppLanguage", kAppLanguageNames, value);
}

std::optional<AppLanguage> appLanguageFromName(const QString& name)
{
    return settings_enum::fromName<AppLanguage>(kAppLanguageNames, name);
}

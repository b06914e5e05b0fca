#include "settings/app_language.h"

#include "model/enum_names.h"

namespace {
using namespace std::string_view_literals;
constexpr std::array kAppLanguageNames{"de"sv, "en"sv, "es"sv, "it"sv};
}

QString valueName(AppLanguage value)
{
    return enum_names::qNameOf(kAppLanguageNames, value);
}

QString debugText(AppLanguage value)
{
    return enum_names::qDebugTextOf("AppLanguage", kAppLanguageNames, value);
}

std::optional<AppLanguage> appLanguageFromName(const QString& name)
{
    return enum_names::fromQName<AppLanguage>(kAppLanguageNames, name);
}

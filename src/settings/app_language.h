#pragma once

// Interface language. The order is stored by index in a few places, so it is fixed.
enum class AppLanguage { de, en, es, it };

#include <QString>

#include <optional>

// Stored value name ("de"), debug form ("AppLanguage.de") and the exact, case-sensitive reverse.
QString valueName(AppLanguage value);
QString debugText(AppLanguage value);
std::optional<AppLanguage> appLanguageFromName(const QString& name);

/*
 * Holds the language list and the table check that the text tests share: expectRows builds a
 * QvStrings per language, runs a row's accessor on it and compares the result with the column of
 * that language.
 */
#pragma once

#include <QString>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "i18n/qv_strings.h"
#include "support/qstring_printer.h"
#include "settings/app_language.h"


// The order counts: expectRows and the tables in the tests pair it by index with their de, en, es,
// it columns.
inline constexpr AppLanguage kAllLanguages[] = {AppLanguage::de, AppLanguage::en, AppLanguage::es, AppLanguage::it};

inline const char* languageName(AppLanguage lang)
{
    switch (lang) {
    case AppLanguage::de: return "de";
    case AppLanguage::en: return "en";
    case AppLanguage::es: return "es";
    case AppLanguage::it: return "it";
    }
    return "?";
}

// One accessor call and its text in German, English, Spanish and Italian.
struct TextRow {
    const char* what;
    std::function<QString(const QvStrings&)> text;
    QString de, en, es, it;
};

inline void expectRows(const std::vector<TextRow>& rows)
{
    for (const TextRow& row : rows) {
        const QString expected[] = {row.de, row.en, row.es, row.it};
        for (std::size_t i = 0; i < std::size(kAllLanguages); ++i) {
            SCOPED_TRACE(std::string(row.what) + " / " + languageName(kAllLanguages[i]));
            EXPECT_EQ(row.text(QvStrings(kAllLanguages[i])), expected[i]);
        }
    }
}

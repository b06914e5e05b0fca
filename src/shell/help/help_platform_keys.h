#pragma once

#include "settings/app_language.h"

#include <QRegularExpression>
#include <QString>

#include <functional>

// The help files write shortcuts with the symbols ⌘ ⌃ ⌥ ⇧ ⌫, mostly inside `code spans`. This spells
// them out for the language: inside each code span "⇧⌘Z" becomes "Ctrl+Shift+Z" ("Strg+Umschalt+Z"
// in German), "⌥ H" "Alt+H" and "⌫" "Backspace"; the word "Cmd" becomes the control word everywhere,
// and German text says "Strg" and "Umschalt" for "Ctrl" and "Shift". Symbols outside code spans stay.
QString helpKeysForPlatform(const QString& text, AppLanguage language);

// The text with every match of the pattern replaced by what `with` makes of it.
QString replacedMatches(const QString& text, const QRegularExpression& pattern,
                        const std::function<QString(const QRegularExpressionMatch&)>& with);

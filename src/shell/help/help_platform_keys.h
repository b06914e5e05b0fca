#pragma once

#include "settings/app_language.h"

#include <QString>

// The help files write shortcuts with the symbols ⌘ ⌃ ⌥ ⇧ ⌫, mostly inside `code spans`. This spells
// them out for the language: inside each code span "⇧⌘Z" becomes "Ctrl+Shift+Z" ("Strg+Umschalt+Z"
// in German), "⌥ H" "Alt+H" and "⌫" "Backspace"; the word "Cmd" becomes the control word everywhere,
// and German text says "Strg" and "Umschalt" for "Ctrl" and "Shift". Symbols outside code spans stay.
QString helpKeysForPlatform(const QString& text, AppLanguage language);

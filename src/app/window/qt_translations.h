#pragma once

#include "settings/app_language.h"

// Qt's own texts, such as the buttons and labels of its file dialogs, in the interface's language:
// the translations of Qt that the system keeps (Debian's qt6-translations-l10n). Nothing is loaded
// at the start; the translation is installed when Qt's texts are about to show and exchanged when
// the language has changed since.
namespace qt_translations {

// Qt speaks the language from now on; English needs no translation. False when the system has none
// for it: Qt then speaks English.
bool follow(AppLanguage language);

} // namespace qt_translations

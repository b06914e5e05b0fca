#include "i18n/qv_strings.h"

#define QV_TEXT(name, de, en, es, it) \
    QString QvStrings::name() const { return pick(de, en, es, it); }
#include "i18n/texts/core.def"
#include "i18n/texts/composed.def"
#include "i18n/texts/labels.def"
#include "i18n/texts/editing.def"
#include "i18n/texts/tutorial.def"
#include "i18n/texts/menubar.def"
#include "i18n/texts/toolbars.def"
#include "i18n/texts/sheet.def"
#include "i18n/texts/settings_dialog.def"
#include "i18n/texts/chord_types.def"
#include "i18n/texts/dialogs.def"
#include "i18n/texts/help.def"
#undef QV_TEXT

const std::vector<QvFixedText>& QvStrings::fixedTexts()
{
#define QV_TEXT(name, de, en, es, it) QvFixedText{#name, de, en, es, it},
    static const std::vector<QvFixedText> all{
#include "i18n/texts/core.def"
#include "i18n/texts/composed.def"
#include "i18n/texts/labels.def"
#include "i18n/texts/editing.def"
#include "i18n/texts/tutorial.def"
#include "i18n/texts/menubar.def"
#include "i18n/texts/toolbars.def"
#include "i18n/texts/sheet.def"
#include "i18n/texts/settings_dialog.def"
#include "i18n/texts/chord_types.def"
#include "i18n/texts/dialogs.def"
#include "i18n/texts/help.def"
    };
#undef QV_TEXT
    return all;
}

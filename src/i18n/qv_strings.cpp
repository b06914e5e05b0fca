/*
 * Expands the text tables twice with different meanings of QV_TEXT: first into one accessor per
 * row, then into the rows of a list. Each accessor looks up the current language at the moment it
 * is called, whereas the list holds all four texts.
 */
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

#define QV_COUNTED(name, de1, deN, en1, enN, es1, esN, it1, itN) \
    QString QvStrings::name(int n) const { return counted(n, {de1, deN}, {en1, enN}, {es1, esN}, {it1, itN}); }
#include "i18n/texts/counted.def"
#undef QV_COUNTED

// The number goes in by position, so nothing else in the text is read as a placeholder.
QString QvStrings::counted(int n, CountForms de, CountForms en, CountForms es, CountForms it) const
{
    const CountForms forms = variant(de, en, es, it);
    if (n == 1 && forms.one)
        return QString::fromUtf16(forms.one);
    // Also reached for n = 1 in a language without a singular, which then shows the plural text
    // with a 1 in it.
    QString text = QString::fromUtf16(forms.many);
    const qsizetype at = text.indexOf(u"%n");
    // Replaces the first %n only; a text without one stays as it is.
    if (at >= 0)
        text.replace(at, 2, QString::number(n));
    return text;
}

const std::vector<QvFixedText>& QvStrings::fixedTexts()
{
#define QV_TEXT(name, de, en, es, it) QvFixedText{#name, de, en, es, it},
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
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

#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

#include "settings/app_language.h"

class AppSettingsController;
class AppSettingsScope;
class QDateTime;

// Enumerations that accessors take, declared by the model, the settings and the shell; the
// declarations here need only their names, the sources include the real headers.
enum class MarkerKind;
enum class Barline;
enum class NoteStyle;
enum class ChordVoicingStyle;
enum class LyricsFont;
enum class AccidentalDisplayMode;
enum class HalfDiminishedStyle;
enum class QvSchemeName;
enum class ChordColorPreset;
enum class PrintRowDensity;
enum class MidiInputMode;
enum class NoteInputScheme;
enum class MultiRestBlock;
enum class BarRepeatBlock;
enum class ArrangementIssueKind;
enum class VrnProblem;
enum class FileProblem;
enum class MusicXmlProblem;
struct MusicXmlLosses;

// One fixed text in its four languages, as listed in the catalogue tables; lets tests walk every
// fixed accessor without naming each.
struct QvFixedText {
    const char* accessor;
    const char16_t* de;
    const char16_t* en;
    const char16_t* es;
    const char16_t* it;
};

// Modifiers of a shortcut text (QvStrings::kbd). Meant for designated initialisers:
// kbd(u"F4"_s, {.cmd = false, .alt = true}).
struct QvKbd {
    bool cmd = true;
    bool alt = false;
    bool shift = false;
};

// Every text the user sees. Immutable and cheap: one field, the language. Fixed texts come from the
// tables in i18n/texts/*.def, texts that take one number from the table i18n/texts/counted.def;
// texts with other parameters or built from other texts are hand-written methods declared in the
// matching *_methods.inc and defined in qv_strings_<group>.cpp.
class QvStrings {
public:
    explicit QvStrings(AppLanguage lang = AppLanguage::de) : language(lang) {}

    AppLanguage language;

    // All fixed texts, in table order.
    static const std::vector<QvFixedText>& fixedTexts();

#define QV_TEXT(name, de, en, es, it) QString name() const;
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

#define QV_COUNTED(name, de1, deN, en1, enN, es1, esN, it1, itN) QString name(int n) const;
#include "i18n/texts/counted.def"
#undef QV_COUNTED

#include "i18n/texts/core_methods.inc"
#include "i18n/texts/composed_methods.inc"
#include "i18n/texts/labels_methods.inc"
#include "i18n/texts/editing_methods.inc"
#include "i18n/texts/tutorial_methods.inc"
#include "i18n/texts/menubar_methods.inc"
#include "i18n/texts/toolbars_methods.inc"
#include "i18n/texts/sheet_methods.inc"
#include "i18n/texts/settings_dialog_methods.inc"
#include "i18n/texts/chord_types_methods.inc"
#include "i18n/texts/dialogs_methods.inc"
#include "i18n/texts/help_methods.inc"

private:
    friend struct QvStringsTestAccess;

    // The text between the quote marks of the current language.
    QString q(const QString& text) const;

    // The variant of the current language.
    template <typename T>
    T variant(T de, T en, T es, T it) const
    {
        switch (language) {
        case AppLanguage::en: return en;
        case AppLanguage::es: return es;
        case AppLanguage::it: return it;
        case AppLanguage::de: break;
        }
        return de;
    }

    QString pick(const char16_t* de, const char16_t* en, const char16_t* es, const char16_t* it) const
    {
        return QString::fromUtf16(variant(de, en, es, it));
    }

    // One language's row of counted.def: one is null where the language has no singular.
    struct CountForms {
        const char16_t* one;
        const char16_t* many;
    };

    // The text of the current language for n: its singular for n = 1 if it has one, else its
    // plural with the digits of n in place of %n.
    QString counted(int n, CountForms de, CountForms en, CountForms es, CountForms it) const;
};

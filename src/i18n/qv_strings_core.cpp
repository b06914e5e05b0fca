/*
 * Builds the texts from the language held in the settings and joins the small pieces: modifier
 * names followed by a plus sign, and quotation marks that follow the language.
 */
#include "i18n/qv_strings.h"

#include "settings/app_settings_scope.h"

#include <QStringList>

QvStrings QvStrings::of(const AppSettingsController& settings)
{
    return QvStrings(settings.settings().language);
}

QvStrings QvStrings::of(const AppSettingsScope& scope)
{
    return QvStrings(scope.of().language);
}

QString QvStrings::cmdPrefix() const
{
    return keyCmdName() + u'+';
}

QString QvStrings::shiftPrefix() const
{
    return keyShiftName() + u'+';
}

QString QvStrings::kbd(const QString& key, QvKbd mods) const
{
    QStringList parts;
    if (mods.cmd)
        parts << keyCmdName();
    if (mods.alt)
        parts << keyAltName();
    if (mods.shift)
        parts << keyShiftName();
    // The key comes last, after the fixed order cmd, alt, shift: cmd and shift with K give the cmd
    // name, the shift name and K.
    parts << key;
    return parts.join(u'+');
}

QString QvStrings::q(const QString& text) const
{
    switch (language) {
    case AppLanguage::en: return QStringLiteral(u"\u201C") + text + QStringLiteral(u"\u201D");
    case AppLanguage::es:
    case AppLanguage::it: return QStringLiteral(u"\u00AB") + text + QStringLiteral(u"\u00BB");
    case AppLanguage::de: break;
    }
    return QStringLiteral(u"\u201E") + text + QStringLiteral(u"\u201C");
}

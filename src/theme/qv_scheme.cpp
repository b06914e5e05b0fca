/*
 * Defines the four colour schemes and the chord colour presets. Two base schemes are filled in
 * field by field, and the two quieter ones are copies of them with another bar colour and name.
 * Each scheme is built on the first call of its accessor and then shared by reference, and
 * schemeFor picks the accessor for a name.
 */
#include "theme/qv_scheme.h"

namespace {

// The value is read as 0xAARRGGBB. fromRgba keeps the alpha byte, whereas the QColor constructor
// taking a QRgb ignores it and would make the translucent colours opaque: 0x1AFFFFFF is white at
// 26 / 255, about 10 %.
QColor argb(QRgb value)
{
    return QColor::fromRgba(value);
}

QvScheme makeDunkel()
{
    QvScheme s;
    s.name = QStringLiteral("dunkel");
    s.istHell = false;
    s.appBg = argb(0xFF292A33);
    s.barBg = argb(0xFF505870);
    s.workBg = argb(0xFF454750);
    s.songToolbarBg = argb(0xFF30323C);
    s.menuDropdownBg = argb(0xFF343641);
    s.panelBg = argb(0xFF444858);
    s.text = argb(0xFFF0F0F0);
    s.textSecondary = argb(0xFFB0B8CC);
    s.textTertiary = argb(0xFF9AAAC0);
    s.menuText = argb(0xFFF0F0F0);
    s.border = argb(0x1AFFFFFF);
    s.borderMid = argb(0x2EFFFFFF);
    s.accent = argb(0xFF64A2FF);
    s.accentLight = argb(0x2964A2FF);
    s.accentBorder = argb(0x7364A2FF);
    s.danger = argb(0xFFE05050);
    s.dangerLight = argb(0x26E05050);
    s.dangerMuted = argb(0xFFC0696B);
    s.success = argb(0xFF3FAA6E);
    s.shortcutHint = argb(0xFFE6BE5B);
    s.closeDot = argb(0xFFE8913C);
    s.overlayInk = argb(0xFFFFFFFF);
    // Leaves the alpha passed to QvColors::overlay as it is.
    s.overlayFactor = 1.0;
    s.veil = argb(0x8A000000);
    s.sheet = argb(0xFFF5F5F5);
    // Alpha 0, so the edge is fully transparent here, while the light scheme has an opaque one.
    s.sheetEdge = argb(0x00000000);
    return s;
}

QvScheme makeLight()
{
    QvScheme s;
    s.name = QStringLiteral("hell");
    s.istHell = true;
    s.appBg = argb(0xFFE4E6ED);
    s.barBg = argb(0xFFC9CFDE);
    s.workBg = argb(0xFFC4C9D6);
    s.songToolbarBg = argb(0xFFEDEEF3);
    s.menuDropdownBg = argb(0xFFF7F8FB);
    s.panelBg = argb(0xFFE9EBF1);
    s.text = argb(0xFF2B2F38);
    s.textSecondary = argb(0xFF565C6B);
    s.textTertiary = argb(0xFF6B7280);
    s.menuText = argb(0xFF3A3F4B);
    s.border = argb(0x26000000);
    s.borderMid = argb(0x47000000);
    s.accent = argb(0xFF2F6FD0);
    s.accentLight = argb(0x1F2F6FD0);
    s.accentBorder = argb(0x732F6FD0);
    s.danger = argb(0xFFC63A3A);
    s.dangerLight = argb(0x1FC63A3A);
    s.dangerMuted = argb(0xFFA85B5D);
    s.success = argb(0xFF2A7F52);
    s.shortcutHint = argb(0xFF8A6413);
    s.closeDot = argb(0xFFC56E14);
    s.overlayInk = argb(0xFF000000);
    s.overlayFactor = 1.55;
    s.veil = argb(0x52000000);
    s.sheet = argb(0xFFFFFFFF);
    s.sheetEdge = argb(0xFFB0A797);
    return s;
}

}  // namespace

// Everything except the bar colour and the name is taken over, istHell included, so a copy of a
// light scheme still counts as light. The original is not changed.
QvScheme QvScheme::copyWith(const QColor& newBarBg, const QString& newName) const
{
    QvScheme copy = *this;
    copy.barBg = newBarBg;
    copy.name = newName;
    return copy;
}

// The static is initialised once, even with several threads calling, and the returned reference
// stays valid until static objects are destroyed at program exit.
const QvScheme& kQvSchemeDunkel()
{
    static const QvScheme scheme = makeDunkel();
    return scheme;
}

const QvScheme& kQvSchemeHell()
{
    static const QvScheme scheme = makeLight();
    return scheme;
}

const QvScheme& kQvSchemeDunkelRuhig()
{
    // Going through the accessor makes sure the base scheme exists before it is copied; a change
    // to the base shows up here as well, apart from the bar colour.
    static const QvScheme scheme = kQvSchemeDunkel().copyWith(argb(0xFF313644), QStringLiteral("dunkel-ruhig"));
    return scheme;
}

const QvScheme& kQvSchemeHellRuhig()
{
    static const QvScheme scheme = kQvSchemeHell().copyWith(argb(0xFFE6E8F0), QStringLiteral("hell-ruhig"));
    return scheme;
}

const QvScheme& schemeFor(QvSchemeName name)
{
    switch (name) {
    case QvSchemeName::dunkel: return kQvSchemeDunkel();
    case QvSchemeName::dunkelRuhig: return kQvSchemeDunkelRuhig();
    case QvSchemeName::hell: return kQvSchemeHell();
    case QvSchemeName::hellRuhig: return kQvSchemeHellRuhig();
    }
    // Reached only by a value outside the four names, such as one cast from an integer.
    return kQvSchemeHell();
}

ChordColorPresetColors chordColorsFor(ChordColorPreset preset)
{
    switch (preset) {
    case ChordColorPreset::blaugrau: return {argb(0xFFCFD8E5), argb(0xFF6E7689), argb(0xFFACB8D2)};
    case ChordColorPreset::warmSand: return {argb(0xFFF2EEDA), argb(0xFFB8AE94), argb(0xFFDDD2BC)};
    case ChordColorPreset::sageMint: return {argb(0xFFEAEFE5), argb(0xFF94A597), argb(0xFFB9C8BC)};
    }
    // Catches a value outside the three presets. The call goes no deeper than once, since blaugrau
    // has its own case.
    return chordColorsFor(ChordColorPreset::blaugrau);
}

/*
 * Copies the active colour scheme into a theme value and translates that value into the forms Qt
 * takes: a palette, a font and a tooltip style sheet. forActiveScheme is the one step that reads
 * the shared active scheme. The conversions read just the members of the theme, so they stay
 * consistent with each other, and a theme built before a scheme switch keeps its old colours until
 * it is built again.
 */
#include "theme/qv_theme.h"

namespace {

const QString kFontFamily = QStringLiteral("IBM Plex Sans");

// The alpha comes first and is kept: opaque white becomes #ffffffff, the eight-digit form Qt style
// sheets read.
QString cssColor(const QColor& color)
{
    return color.name(QColor::HexArgb);
}

// Gives the shortest form with a decimal point in any locale: 4.0 becomes 4 and 9.5 stays 9.5.
QString cssNumber(double value)
{
    return QString::number(value, 'g', 6);
}

}  // namespace

QvTheme QvTheme::forActiveScheme()
{
    const QvScheme& s = QvColors::aktiv();
    const bool dark = !s.istHell;
    const QColor white = QColor::fromRgba(0xFFFFFFFF);
    const QColor black = QColor::fromRgba(0xFF000000);

    QvTheme theme;
    theme.scheme = s;
    QvThemeColorScheme& c = theme.colorScheme;
    c.dark = dark;
    c.primary = s.accent;
    c.onPrimary = white;
    c.secondary = s.accent;
    c.onSecondary = black;
    c.error = s.danger;
    c.onError = dark ? black : white;
    c.surface = s.appBg;
    c.onSurface = s.text;
    // Separate from surface: palette() fills Base and Button from surface, not from this colour.
    c.background = dark ? QColor::fromRgba(0xFF121212) : white;
    c.onBackground = dark ? white : black;

    theme.fontFamily = kFontFamily;
    theme.fontFallbacks = {QStringLiteral("Apple Symbols"), QStringLiteral("Apple Color Emoji")};
    theme.pageBackground = s.appBg;
    theme.textColor = s.text;
    theme.iconColor = s.textSecondary;

    theme.tooltip.background = s.panelBg;
    theme.tooltip.border = QvBorderSide{s.borderMid, 1.0};
    theme.tooltip.radius = 4.0;
    theme.tooltip.paddingHorizontal = 9.0;
    theme.tooltip.paddingVertical = 4.0;
    theme.tooltip.textStyle = QvTextStyle{s.text, 10.0, 1.2};
    theme.tooltip.waitMs = 500;
    return theme;
}

QPalette QvTheme::palette() const
{
    const QvScheme& s = scheme;
    QPalette p;
    p.setColor(QPalette::Window, pageBackground);
    p.setColor(QPalette::WindowText, textColor);
    p.setColor(QPalette::Base, colorScheme.surface);
    p.setColor(QPalette::AlternateBase, s.panelBg);
    p.setColor(QPalette::Text, textColor);
    p.setColor(QPalette::Button, colorScheme.surface);
    p.setColor(QPalette::ButtonText, colorScheme.onSurface);
    p.setColor(QPalette::BrightText, colorScheme.error);
    p.setColor(QPalette::Highlight, colorScheme.primary);
    p.setColor(QPalette::HighlightedText, colorScheme.onPrimary);
    p.setColor(QPalette::Link, colorScheme.primary);
    p.setColor(QPalette::LinkVisited, colorScheme.primary);
    p.setColor(QPalette::ToolTipBase, tooltip.background);
    p.setColor(QPalette::ToolTipText, tooltip.textStyle.color);
    p.setColor(QPalette::PlaceholderText, s.textTertiary);
    // setColor without a group writes every colour group, so the Disabled colours must be set
    // after the general ones or they would be overwritten.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, s.textTertiary);
    return p;
}

QFont QvTheme::font() const
{
    QFont f;
    QStringList families{fontFamily};
    families += fontFallbacks;
    f.setFamilies(families);
    return f;
}

QString QvTheme::styleSheet() const
{
    QStringList families{fontFamily};
    families += fontFallbacks;
    // The names contain spaces, so they are quoted for the style sheet. The list is a local copy;
    // font() needs the names without quotes.
    for (QString& family : families)
        family = QLatin1Char('"') + family + QLatin1Char('"');
    // One arg call fills all the places in a single pass, so a percent sign in a value is not
    // taken for a place. Padding is vertical before horizontal, as CSS orders it.
    return QStringLiteral(
               "QToolTip { background-color: %1; color: %2; border: %3px solid %4; border-radius: %5px; "
               "padding: %6px %7px; font-family: %8; font-size: %9pt; }")
        .arg(cssColor(tooltip.background), cssColor(tooltip.textStyle.color), cssNumber(tooltip.border.width),
             cssColor(tooltip.border.color), cssNumber(tooltip.radius), cssNumber(tooltip.paddingVertical),
             cssNumber(tooltip.paddingHorizontal), families.join(QStringLiteral(", ")),
             cssNumber(tooltip.textStyle.sizePt));
}

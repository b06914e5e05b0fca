#pragma once

#include "theme/qv_surface.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QStringList>

// The colour roles of the application theme.
struct QvThemeColorScheme {
    bool dark = false;
    QColor primary, onPrimary;
    QColor secondary, onSecondary;
    QColor error, onError;
    QColor surface, onSurface;
    QColor background, onBackground;

    friend bool operator==(const QvThemeColorScheme&, const QvThemeColorScheme&) = default;
};

struct QvTooltipTheme {
    QColor background;
    QvBorderSide border;
    double radius = 4.0;
    double paddingHorizontal = 9.0;
    double paddingVertical = 4.0;
    QvTextStyle textStyle;
    int waitMs = 500;  // wait before a tooltip shows

    friend bool operator==(const QvTooltipTheme&, const QvTooltipTheme&) = default;
};

// The application theme of the active scheme: the colour roles, the font, the page and text colours
// and the tooltip look, mapped onto a QPalette, a QFont and the style sheet Qt needs for tooltips.
// Built anew from QvColors::aktiv on every call, so a rebuild after a scheme switch takes the new
// colours.
struct QvTheme {
    QvScheme scheme;  // the scheme it was built from
    QvThemeColorScheme colorScheme;
    QString fontFamily;
    QStringList fontFallbacks;
    QColor pageBackground;  // page background and canvas
    QColor textColor;       // body and display text
    QColor iconColor;
    QvTooltipTheme tooltip;

    static QvTheme forActiveScheme();

    bool dark() const { return colorScheme.dark; }
    QPalette palette() const;
    QFont font() const;  // the family with its fallbacks
    QString styleSheet() const;

    friend bool operator==(const QvTheme&, const QvTheme&) = default;
};

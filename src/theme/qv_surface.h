#pragma once

#include "theme/qv_colors.h"

#include <QColor>
#include <QFont>

// Colour, size and line height of a text; the family is the theme's.
struct QvTextStyle {
    QColor color;
    double sizePt = 11.0;
    double lineHeight = 1.2;

    // The given base font at this style's size.
    QFont font(QFont base = QFont()) const;

    friend bool operator==(const QvTextStyle&, const QvTextStyle&) = default;
};

struct QvTextStyles {
    QvTextStyles() = delete;

    // Entries of the window's menus: the scheme's text colour, 11 pt, line height 1.2.
    static QvTextStyle chromeMenuItem();
};

// The look of a popup surface (popup menus and the dropdown). Both presets are computed afresh
// from the active scheme on every call.
struct QvSurface {
    QColor background;
    QvBorderSide border;  // solid, drawn inside the edge
    double radius = 4.0;
    QvTextStyle itemStyle;
    QvTextStyle secondaryStyle;  // shortcuts and other secondary texts
    // The scheme's marking colours as they stand out on this background: the accent of a lit or
    // checked row, a shortcut hint and a row that is not available.
    QColor accent;
    QColor shortcut;
    QColor disabled;

    // Menus of the window chrome.
    static QvSurface chrome();
    // Menus opened on the sheet: paper background with the chord-box border. The paper is light in
    // every scheme, so its marks are those of the light scheme.
    static QvSurface sheet();

    friend bool operator==(const QvSurface&, const QvSurface&) = default;
};

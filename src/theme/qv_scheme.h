#pragma once

#include "theme/qv_scheme_name.h"

#include <QColor>
#include <QString>

// One colour scheme of the interface: a name, a light flag, 25 colours (the overlay ink among them)
// and the factor that strengthens hover and press tints on light schemes. Every instance is a
// constant; views read the active one through QvColors.
struct QvScheme {
    QString name;
    bool istHell = false;
    QColor appBg;           // window, theme surface, page background, splash
    QColor barBg;           // tool bars, menu bar, document tab strip
    QColor workBg;          // workspace around the sheet; inactive document tabs
    QColor songToolbarBg;   // song tool bar
    QColor menuDropdownBg;  // menus, dropdowns, several dialogs
    QColor panelBg;         // panels, tooltips, status pill, confirmation dialogs
    QColor text;
    QColor textSecondary;  // secondary text and icons
    QColor textTertiary;   // hints, captions
    QColor menuText;       // labels of the menu bar
    QColor border;         // light borders and separators
    QColor borderMid;      // popups, tooltips, buttons, checkboxes
    QColor accent;
    QColor accentLight;   // fill of selected items
    QColor accentBorder;  // border of active buttons
    QColor danger;
    QColor dangerLight;
    QColor dangerMuted;  // status pill's dot for warnings
    QColor success;
    QColor shortcutHint;
    QColor closeDot;    // orange marker dot
    QColor overlayInk;  // ink of hover and press tints
    double overlayFactor = 1.0;
    QColor veil;       // barrier behind modal dialogs
    QColor sheet;      // the sheet's paper
    QColor sheetEdge;  // edge line around the sheet

    // The same scheme with another tool-bar background and name (makes the two calmer variants).
    QvScheme copyWith(const QColor& newBarBg, const QString& newName) const;

    friend bool operator==(const QvScheme&, const QvScheme&) = default;
};

// The four schemes. The calmer variants are made on first use and kept for the life of the process.
const QvScheme& kQvSchemeDunkel();
const QvScheme& kQvSchemeHell();
const QvScheme& kQvSchemeDunkelRuhig();
const QvScheme& kQvSchemeHellRuhig();

const QvScheme& schemeFor(QvSchemeName name);

// The colours a chord colour preset gives the chord boxes on the sheet.
struct ChordColorPresetColors {
    QColor fill;
    QColor border;
    QColor bottom;  // bottom colour of the gradient
};

ChordColorPresetColors chordColorsFor(ChordColorPreset preset);

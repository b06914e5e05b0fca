#pragma once

#include "theme/qv_scheme_name.h"
#include "theme/qv_scheme.h"

#include <QColor>
#include <QLinearGradient>

#include <optional>


// How a chord box is filled: with the preset's gradient or flat, and not at all in print.
struct QvChordFill {
    bool withGradient = false;
    bool printing = false;
};

// A solid border side.
struct QvBorderSide {
    QColor color;
    double width = 1.0;

    friend bool operator==(const QvBorderSide&, const QvBorderSide&) = default;
};

// The outline of the program's checkboxes. On light schemes it is drawn in every state, so checked
// boxes keep their outline; on dark schemes only around an unchecked box (a checked one is filled).
struct QvCheckboxSide {
    QvBorderSide side;
    bool drawnWhenChecked = false;

    std::optional<QvBorderSide> forState(bool checked) const
    {
        if (checked && !drawnWhenChecked)
            return std::nullopt;
        return side;
    }
};

// The colours of the process-wide active scheme and the chord-box colours. Views read them while
// they build or paint, and nothing caches them, so a switch shows at the next rebuild.
//
// Only AppSettingsController writes here (setAktiv, applyChordColorPreset), at its construction and
// when the matching setting changes.
class QvColors {
public:
    QvColors() = delete;

    // The active scheme; kQvSchemeDunkel until the settings controller sets the stored one.
    static const QvScheme& aktiv();
    static void setAktiv(const QvScheme& scheme);

    // Fill and border of the chord boxes from the chosen chord colour preset.
    static QColor sheetChord();
    static QColor sheetChordBorder();
    static void applyChordColorPreset(ChordColorPreset preset);

    static bool istHell() { return aktiv().istHell; }
    static QColor appBg() { return aktiv().appBg; }
    static QColor barBg() { return aktiv().barBg; }
    static QColor workBg() { return aktiv().workBg; }
    static QColor songToolbarBg() { return aktiv().songToolbarBg; }
    static QColor menuDropdownBg() { return aktiv().menuDropdownBg; }
    static QColor panelBg() { return aktiv().panelBg; }
    static QColor text() { return aktiv().text; }
    static QColor textSecondary() { return aktiv().textSecondary; }
    static QColor textTertiary() { return aktiv().textTertiary; }
    static QColor menuText() { return aktiv().menuText; }
    static QColor border() { return aktiv().border; }
    static QColor borderMid() { return aktiv().borderMid; }
    static QColor accent() { return aktiv().accent; }
    static QColor accentLight() { return aktiv().accentLight; }
    static QColor accentBorder() { return aktiv().accentBorder; }
    static QColor danger() { return aktiv().danger; }
    static QColor dangerLight() { return aktiv().dangerLight; }
    static QColor dangerMuted() { return aktiv().dangerMuted; }
    static QColor success() { return aktiv().success; }
    static QColor shortcutHint() { return aktiv().shortcutHint; }
    static QColor closeDot() { return aktiv().closeDot; }
    static QColor veil() { return aktiv().veil; }
    static QColor sheet() { return aktiv().sheet; }
    static QColor sheetEdge() { return aktiv().sheetEdge; }

    // A hover or press tint: the scheme's overlay ink at alpha × overlayFactor, clamped to 0..1.
    static QColor overlay(double alpha);

    // The checkbox look; the check mark itself is drawn in text() by the callers.
    static QvCheckboxSide checkboxSide();
    static QColor checkboxFill();  // fill of a checked box

    // Chord-box paint from the chord colour preset of the settings in scope (not from sheetChord(),
    // which the controller keeps in step); callers pass the preset and the gradient flag they read
    // from their settings. No gradient when printing; the gradient runs in the box's own
    // coordinates (object bounding mode), so callers just fill the box rectangle with it.
    static std::optional<QLinearGradient> sheetChordGradient(ChordColorPreset preset, QvChordFill fill);
    // Transparent when printing, else the preset's border colour.
    static QColor sheetChordBorderFor(ChordColorPreset preset, bool printing);
};

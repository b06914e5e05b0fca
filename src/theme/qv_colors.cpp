/*
 * Holds the process-wide active scheme and chord-box colours, and derives tints, checkbox looks
 * and gradients from them. The setters replace the shared values, and the getters read them afresh
 * at each call. The gradient and sheetChordBorderFor work from the preset passed in and leave the
 * shared chord colours alone.
 */
#include "theme/qv_colors.h"

#include <algorithm>
#include <cmath>

namespace {

struct ActiveColors {
    QvScheme aktiv = kQvSchemeDunkel();
    QColor sheetChord = QColor::fromRgba(0xFFBDC8DA);
    QColor sheetChordBorder = QColor::fromRgba(0xFF6E7689);
};

// Built on first use, so it does not depend on the order in which statics of different source
// files are initialised.
ActiveColors& active()
{
    static ActiveColors colors;
    return colors;
}

}  // namespace

const QvScheme& QvColors::aktiv()
{
    return active().aktiv;
}

void QvColors::setAktiv(const QvScheme& scheme)
{
    active().aktiv = scheme;
}

QColor QvColors::sheetChord()
{
    return active().sheetChord;
}

QColor QvColors::sheetChordBorder()
{
    return active().sheetChordBorder;
}

void QvColors::applyChordColorPreset(ChordColorPreset preset)
{
    const ChordColorPresetColors colors = chordColorsFor(preset);
    active().sheetChord = colors.fill;
    active().sheetChordBorder = colors.border;
}

QColor QvColors::overlay(double alpha)
{
    const QvScheme& scheme = aktiv();
    double a = alpha * scheme.overlayFactor;
    // NaN needs its own case because std::clamp returns it unchanged. With a factor of 1.55, an
    // alpha of 0.1 becomes 0.155 and 0.8 is cut to 1.
    a = std::isnan(a) ? 0.0 : std::clamp(a, 0.0, 1.0);
    // A copy, so setting the alpha leaves the scheme's ink as it was.
    QColor ink = scheme.overlayInk;
    ink.setAlphaF(static_cast<float>(a));
    return ink;
}

QvCheckboxSide QvColors::checkboxSide()
{
    return QvCheckboxSide{QvBorderSide{borderMid(), 1.0}, istHell()};
}

QColor QvColors::checkboxFill()
{
    return istHell() ? QColor(Qt::transparent) : accent();
}

std::optional<QLinearGradient> QvColors::sheetChordGradient(ChordColorPreset preset, QvChordFill fill)
{
    if (fill.printing)
        return std::nullopt;
    const ChordColorPresetColors colors = chordColorsFor(preset);
    QLinearGradient gradient;
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    if (fill.withGradient) {
        // Bottom centre to top centre: the lower 40 % shades from the bottom colour into the fill.
        gradient.setStart(0.5, 1.0);
        gradient.setFinalStop(0.5, 0.0);
        gradient.setStops({{0.0, colors.bottom}, {0.4, colors.fill}, {1.0, colors.fill}});
    } else {
        // Both stops have the same colour, so the flat fill reaches callers as a gradient too.
        gradient.setStart(0.5, 0.0);
        gradient.setFinalStop(0.5, 1.0);
        gradient.setStops({{0.0, colors.fill}, {1.0, colors.fill}});
    }
    return gradient;
}

QColor QvColors::sheetChordBorderFor(ChordColorPreset preset, bool printing)
{
    if (printing)
        return QColor::fromRgba(0x00000000);
    return chordColorsFor(preset).border;
}

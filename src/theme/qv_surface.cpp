/*
 * Turns the active colour scheme into the text styles and popup looks that menus use, with a
 * secondary grey fixed here for both looks.
 */
#include "theme/qv_surface.h"

#include "theme/qv_scheme.h"

namespace {

QvTextStyle secondaryText()
{
    return QvTextStyle{QColor::fromRgba(0xFF999999), 10.0, 1.2};
}

}  // namespace

QFont QvTextStyle::font(QFont base) const
{
    base.setPointSizeF(sizePt);
    return base;
}

QvTextStyle QvTextStyles::chromeMenuItem()
{
    return QvTextStyle{QvColors::text(), 11.0, 1.2};
}

QvSurface QvSurface::chrome()
{
    return QvSurface{QvColors::menuDropdownBg(),      QvBorderSide{QvColors::borderMid(), 1.0},
                     4.0,                             QvTextStyles::chromeMenuItem(),
                     secondaryText(),                 QvColors::accent(),
                     QvColors::shortcutHint(),        QvColors::textTertiary()};
}

QvSurface QvSurface::sheet()
{
    // Only the marks are swapped. On a dark scheme they come from kQvSchemeHell, while a light
    // scheme, the calmer one included, keeps its own; the background follows the active scheme in
    // either case.
    const QvScheme& paper = QvColors::istHell() ? QvColors::aktiv() : kQvSchemeHell();
    return QvSurface{QvColors::aktiv().sheet,
                     QvBorderSide{QvColors::sheetChordBorder(), 1.0},
                     12.0,
                     QvTextStyle{QColor::fromRgba(0xFF1A1A1A), 12.0, 1.2},
                     secondaryText(),
                     paper.accent,
                     paper.shortcutHint,
                     paper.textTertiary};
}

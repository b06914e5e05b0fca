/*
 * Turns measured strip geometry into arrow states, hidden-tab counts and scroll targets, as pure
 * functions without state.
 */
#include "shell/tab_leiste_messung.h"

#include <algorithm>

TabStripState neuMessen(const std::optional<StripScroll>& scroll, std::optional<double> viewportWidth,
                          const std::vector<std::optional<ButtonPlace>>& buttons)
{
    TabStripState s;
    if (scroll) {
        // More than one unit must remain on a side: offset 1.0 with min 0 still counts as the left
        // end.
        s.canScrollLeft = scroll->offset > scroll->min + 1.0;
        s.canScrollRight = scroll->offset < scroll->max - 1.0;
    }
    if (viewportWidth) {
        const double v = *viewportWidth;
        for (const auto& b : buttons) {
            if (!b)
                continue;
            // Half a unit of overlap is ignored: left -80 with width 80.5 ends at 0.5 and counts
            // as hidden.
            if (b->left + b->width <= 0.5)
                ++s.hiddenLeft;
            else if (b->left >= v - 0.5)
                ++s.hiddenRight;
        }
    }
    return s;
}

double pagingTarget(const StripScroll& scroll, double viewportWidth, bool forward)
{
    const double step = 0.8 * viewportWidth;
    // std::clamp needs ordered bounds, so a max below min is raised to min.
    return std::clamp(scroll.offset + (forward ? step : -step), scroll.min, std::max(scroll.min, scroll.max));
}

double revealTarget(const StripScroll& scroll, double viewportWidth, double buttonLeft, double buttonWidth)
{
    const double centred = buttonLeft + buttonWidth / 2 - viewportWidth / 2;
    return std::clamp(centred, scroll.min, std::max(scroll.min, scroll.max));
}

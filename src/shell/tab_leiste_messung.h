#pragma once

#include <optional>
#include <vector>

// The tab bar's strip measured after layout: whether it can scroll either way and how many tabs lie
// entirely beyond each edge (the badges of the arrows). Widget-free so the rules can be checked with
// plain numbers.
struct TabStripState {
    bool canScrollLeft = false;
    bool canScrollRight = false;
    int hiddenLeft = 0;
    int hiddenRight = 0;

    friend bool operator==(const TabStripState&, const TabStripState&) = default;
};

struct StripScroll {
    double offset = 0.0;
    double min = 0.0;
    double max = 0.0;
};

// A laid-out tab button: its left edge relative to the strip's viewport and its width.
struct ButtonPlace {
    double left = 0.0;
    double width = 0.0;
};

// `scroll` is none while the strip has no scroll position, `viewportWidth` none before its first
// layout; buttons not laid out yet are none.
TabStripState neuMessen(const std::optional<StripScroll>& scroll, std::optional<double> viewportWidth,
                          const std::vector<std::optional<ButtonPlace>>& buttons);

// Paging: 80 % of the viewport forward or back, within the scroll limits.
double pagingTarget(const StripScroll& scroll, double viewportWidth, bool forward);
// The offset that centres a button (left edge in strip content coordinates) in the viewport, within
// the scroll limits.
double revealTarget(const StripScroll& scroll, double viewportWidth, double buttonLeft, double buttonWidth);

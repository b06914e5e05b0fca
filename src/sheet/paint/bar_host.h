#pragma once

#include "sheet/engrave/note_row_layout.h"

#include <vector>

class BarElement;

// What a bar element reports of itself to the page while it is built, hovered and dropped, always
// with the bar's index in the song at the moment of the call. The page implements it; a bar never
// changes the song. Nothing happens for what a page does not override.
class BarHost {
public:
    virtual ~BarHost() = default;

    virtual void onRegisterBar(int /*bar*/, const BarElement* /*element*/) {}
    virtual void onUnregisterBar(int /*bar*/, const BarElement* /*element*/) {}
    virtual void onStaffHoverChanged(int /*bar*/, bool /*inside*/) {}
    virtual void onBeatAnchors(int /*bar*/, const std::vector<BeatAnchor>& /*anchors*/) {}
};

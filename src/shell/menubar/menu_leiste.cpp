/*
 * Keeps the enrolled triggers and the open one, and hands an open menu over from one trigger to
 * another. The pointers are not owned, so a trigger has to leave through abmelden before it is
 * destroyed. The switching methods never set offen_ themselves; they rely on the triggers
 * reporting through triggerOpens and nichtMehrOffen.
 */
#include "shell/menubar/menu_leiste.h"

#include <algorithm>
#include <cstddef>

MenuLeiste& MenuLeiste::leiste()
{
    static MenuLeiste instance;
    return instance;
}

void MenuLeiste::enrol(MenuBarTrigger* trigger)
{
    if (trigger && std::find(triggers_.begin(), triggers_.end(), trigger) == triggers_.end())
        triggers_.push_back(trigger);
}

void MenuLeiste::abmelden(MenuBarTrigger* trigger)
{
    std::erase(triggers_, trigger);
    if (offen_ == trigger)
        offen_ = nullptr;
}

void MenuLeiste::nichtMehrOffen(MenuBarTrigger* trigger)
{
    // A late report must not clear a newer menu: if A's popup ends after B has opened, offen_ is B
    // and stays.
    if (offen_ == trigger)
        offen_ = nullptr;
}

void MenuLeiste::ueberfahren(QPointF screenPos)
{
    MenuBarTrigger* const current = offen_;
    if (!current)
        return;
    // A copy: closing and opening may change the list.
    const std::vector<MenuBarTrigger*> list = triggers_;
    for (MenuBarTrigger* t : list) {
        if (t == current)
            continue;
        const std::optional<QRectF> r = t->screenRect();
        if (!r)
            continue;
        const bool inside = r->left() <= screenPos.x() && screenPos.x() < r->right() && r->top() <= screenPos.y()
                            && screenPos.y() < r->bottom();
        if (!inside)
            continue;
        current->schliessen();
        t->open();
        return;
    }
}

bool MenuLeiste::weiter(int step)
{
    MenuBarTrigger* const current = offen_;
    if (!current || step == 0)
        return false;
    const std::vector<MenuBarTrigger*> list = triggers_;
    const auto at = std::find(list.begin(), list.end(), current);
    if (at == list.end())
        return false;
    const int n = int(list.size());
    const int from = int(at - list.begin());
    const int dir = step > 0 ? 1 : -1;
    for (int k = 1; k < n; ++k) {
        // Adding n lifts a negative remainder: with n = 6, from = 0 and dir = -1, the first step
        // gives -1, then 5, the last trigger.
        MenuBarTrigger* t = list[std::size_t(((from + dir * k) % n + n) % n)];
        if (!t->hasEntries() || !t->screenRect())
            continue;
        // Closed only once a successor is found, so the open menu stays when no other can take
        // over.
        current->schliessen();
        t->openFromKeyboard();
        return true;
    }
    return false;
}

bool MenuLeiste::present(MenuBarTrigger* trigger)
{
    if (!trigger || trigger == offen_ || !trigger->hasEntries() || !trigger->screenRect())
        return false;
    if (MenuBarTrigger* current = offen_)
        current->schliessen();
    trigger->openFromKeyboard();
    return true;
}

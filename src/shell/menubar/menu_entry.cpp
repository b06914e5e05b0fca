/*
 * Packs a menu row's position into one integer for the popup, and unpacks the chosen integer to
 * find that row and run its action.
 */
#include "shell/menubar/menu_entry.h"

#include <cstddef>

int menuValueOf(int entry)
{
    return entry;
}

int submenuValueOf(int entry, int subEntry)
{
    // The + 1 keeps submenu values at 1000 and above, apart from plain entries: entry 1, row 3
    // gives 2003, which menuPickOf splits back into 1 and 3. Row indexes must stay below 1000.
    return (entry + 1) * 1000 + subEntry;
}

std::optional<MenuPick> menuPickOf(int value)
{
    if (value < 0)
        return std::nullopt;
    if (value < 1000)
        return MenuPick{value, std::nullopt};
    return MenuPick{value / 1000 - 1, value % 1000};
}

bool runMenuValue(const std::vector<MenuEntry>& entries, int value)
{
    const std::optional<MenuPick> pick = menuPickOf(value);
    if (!pick || pick->entry >= int(entries.size()))
        return false;
    const MenuEntry* entry = &entries[std::size_t(pick->entry)];
    if (pick->subEntry) {
        if (*pick->subEntry >= int(entry->submenu.size()))
            return false;
        entry = &entry->submenu[std::size_t(*pick->subEntry)];
    } else if (!entry->submenu.empty()) {
        return false;
    }
    if (entry->separator || entry->disabled || !entry->action)
        return false;
    // A copy: the action may rebuild the very list it came from.
    const std::function<void()> action = entry->action;
    action();
    return true;
}

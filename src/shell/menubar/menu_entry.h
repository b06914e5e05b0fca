#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// One entry of a menu-bar menu: a row that runs its action, a separator line, or the parent of one
// level of submenu. Plain data: the menus are lists of these, made anew from the tab's state.
struct MenuEntry {
    QString label;
    std::optional<QString> shortcut;  // shown at the right of the row; the key is bound elsewhere
    std::function<void()> action = noop;
    bool separator = false;
    bool disabled = false;
    std::vector<MenuEntry> submenu;  // non-empty: the entry opens it; its entries open nothing further
    // Said when the pointer rests on the row: why a greyed entry cannot be chosen.
    std::optional<QString> tooltip;

    static void noop() {}
    static MenuEntry separatorLine()
    {
        MenuEntry e;
        e.separator = true;
        return e;
    }
};

// The values a menu's popup rows carry. Entries are counted from 0 over the whole list, separators
// included: entry i carries i, entry j of the submenu at i carries (i + 1) × 1000 + j.
int menuValueOf(int entry);
int submenuValueOf(int entry, int subEntry);

struct MenuPick {
    int entry = 0;
    std::optional<int> subEntry;
    friend bool operator==(const MenuPick&, const MenuPick&) = default;
};
// The entry a chosen value names; none for a negative value.
std::optional<MenuPick> menuPickOf(int value);

// Runs the action of the entry the value names. False, running nothing, when the value names no
// entry of the list, a separator, a disabled entry or a submenu's parent.
bool runMenuValue(const std::vector<MenuEntry>& entries, int value);

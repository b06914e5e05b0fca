/*
 * Gives menu titles their Alt letters and finds the menu for a pressed key. menuMnemonics works
 * greedily from left to right, so an earlier title's letter limits the later ones. menuForAltKey
 * takes that result and returns the matching slot's index, which is also the title's index.
 */
#include "shell/menubar/menu_keys.h"

#include "shell/window_keys.h"

#include <algorithm>

std::vector<std::optional<MenuMnemonic>> menuMnemonics(const std::vector<QString>& titles)
{
    std::vector<std::optional<MenuMnemonic>> out;
    std::vector<int> taken;
    for (const QString& title : titles) {
        std::optional<MenuMnemonic> found;
        for (qsizetype i = 0; i < title.size() && !found; ++i) {
            const char16_t c = title[i].toUpper().unicode();
            if (c < u'A' || c > u'Z')
                continue;
            const int key = Qt::Key_A + (c - u'A');
            // Alt with this letter already does something in the window (Alt+S, Alt+H, …).
            if (windowIntentFor(key, Qt::AltModifier))
                continue;
            if (std::find(taken.begin(), taken.end(), key) != taken.end())
                continue;
            found = MenuMnemonic{key, int(i)};
        }
        if (found)
            taken.push_back(found->key);
        // Pushed even when empty, so that the slots stay aligned with the titles.
        out.push_back(found);
    }
    return out;
}

std::optional<int> menuForAltKey(int key, Qt::KeyboardModifiers modifiers,
                                 const std::vector<std::optional<MenuMnemonic>>& mnemonics)
{
    const Qt::KeyboardModifiers relevant = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;
    if ((modifiers & relevant) != Qt::AltModifier)
        return std::nullopt;
    for (int i = 0; i < int(mnemonics.size()); ++i) {
        if (mnemonics[std::size_t(i)] && mnemonics[std::size_t(i)]->key == key)
            return i;
    }
    return std::nullopt;
}

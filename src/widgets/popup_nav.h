#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

// Highlight rules of a popup column, over any entry type with enabled/isDivider/isHeader/checked
// flags and a submenu list. Pure, so they are tested without a display.
struct QvPopupNav {
    QvPopupNav() = delete;

    template <typename E>
    static bool selectable(const E& e)
    {
        return e.enabled && !e.isDivider && !e.isHeader;
    }

    template <typename E>
    static std::vector<int> selectableIndices(const std::vector<E>& entries)
    {
        std::vector<int> out;
        for (int i = 0; i < int(entries.size()); ++i)
            if (selectable(entries[std::size_t(i)]))
                out.push_back(i);
        return out;
    }

    template <typename E>
    static std::optional<int> firstSelectableIndex(const std::vector<E>& entries)
    {
        const auto s = selectableIndices(entries);
        return s.empty() ? std::nullopt : std::optional<int>(s.front());
    }

    // The first entry that is checked and selectable: highlighted when the popup opens.
    template <typename E>
    static std::optional<int> activeIndex(const std::vector<E>& entries)
    {
        for (int i = 0; i < int(entries.size()); ++i) {
            const E& e = entries[std::size_t(i)];
            if (e.checked && selectable(e))
                return i;
        }
        return std::nullopt;
    }

    // The highlight a popup opens with: its checked entry; opened from the keyboard, else its first
    // selectable entry, so that Enter chooses at once what the popup shows marked.
    template <typename E>
    static std::optional<int> openingIndex(const std::vector<E>& entries, bool fromKeyboard)
    {
        if (const std::optional<int> checked = activeIndex(entries))
            return checked;
        return fromKeyboard ? firstSelectableIndex(entries) : std::nullopt;
    }

    // The highlight after an arrow key: wraps at both ends and skips what cannot be chosen. With
    // nothing highlighted Down marks the first selectable entry and Up the last, so that no entry is
    // passed over.
    template <typename E>
    static std::optional<int> moveHighlight(const std::vector<E>& entries, std::optional<int> current, int delta)
    {
        const auto s = selectableIndices(entries);
        if (s.empty())
            return current;
        if (!current)
            return delta < 1 ? s.back() : s.front();
        const auto it = std::find(s.begin(), s.end(), *current);
        if (it == s.end())
            return delta < 1 ? s.back() : s.front();
        const int n = int(s.size());
        const int pos = int(it - s.begin());
        return s[std::size_t((((pos + delta) % n) + n) % n)];
    }

    enum class Commit { nothing, openSubmenu, select };

    // What committing the highlighted entry does.
    template <typename E>
    static Commit commit(const std::vector<E>& entries, std::optional<int> highlighted)
    {
        if (!highlighted || *highlighted < 0 || *highlighted >= int(entries.size()))
            return Commit::nothing;
        const E& e = entries[std::size_t(*highlighted)];
        if (e.isDivider || !e.enabled)
            return Commit::nothing;
        return e.submenu.empty() ? Commit::select : Commit::openSubmenu;
    }

    enum class EnterAction { commit, dismiss };

    // Enter commits the highlight when anything can be chosen, else closes the popup.
    template <typename E>
    static EnterAction enter(const std::vector<E>& entries)
    {
        return selectableIndices(entries).empty() ? EnterAction::dismiss : EnterAction::commit;
    }
};

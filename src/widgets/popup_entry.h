#pragma once

#include "widgets/popup_rows.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

// One row of a popup menu: an item, a divider or a section header. Generic over the value the
// popup hands back. Build items with designated initialisers:
//   QvMenuEntry<Cmd>{.value = Cmd::cut, .label = s.cut(), .shortcut = s.kbd(u"X"_s)}
template <typename T>
struct QvMenuEntry {
    std::optional<T> value;
    QString label;
    std::optional<QString> shortcut;  // not drawn on rows with a submenu
    QvMenuIcon leading;
    std::optional<double> leadingWidth;  // a leading view wider than the square icon box
    bool enabled = true;
    std::optional<double> height;  // overrides the popup's row height
    bool checked = false;          // drawn in the accent colour; first one is highlighted on open
    std::vector<QvMenuEntry> submenu;  // non-empty: the row opens it instead of ending the popup
    bool isDivider = false;
    bool isHeader = false;
    std::optional<QString> tooltip;  // shown while the pointer rests on the row, greyed or not

    static QvMenuEntry divider()
    {
        QvMenuEntry e;
        e.isDivider = true;
        e.enabled = false;
        return e;
    }
    static QvMenuEntry header(QString label)
    {
        QvMenuEntry e;
        e.label = std::move(label);
        e.isHeader = true;
        e.enabled = false;
        return e;
    }

    bool selectable() const { return enabled && !isDivider && !isHeader; }
    bool hasSubmenu() const { return !submenu.empty(); }
    // The same entry at the compact flyouts' row height of 24.
    QvMenuEntry copyWith() const
    {
        QvMenuEntry c = *this;
        c.height = 24.0;
        return c;
    }
};

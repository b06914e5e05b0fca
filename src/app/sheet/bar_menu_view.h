#pragma once

#include "base/pending.h"
#include "base/scheduler.h"
#include "settings/app_settings.h"
#include "widgets/popup_entry.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

class BarChordMenuPort;
class QWidget;

// The popups of the bar operations, drawn with the program's popup menu over the caller's window.
// They only show what the page offers and hand the choice back to it: every decision stays with
// the page, which they reach through BarChordMenuPort.

// The bar menu for the bar at the window position: the page's rows with a count field in the header
// (1 … 99); the chosen row runs with the count as last typed. After a drag selection a click outside
// only closes the menu.
Pending<Done> showBarMenuPopup(BarChordMenuPort& page, QWidget* caller, Scheduler& scheduler, int bar, QPointF global,
                               bool afterDragSelect = false);

// The icon of the rows that make a bar repeat the previous one and that end it: the simile sign, 0.8
// of the icon size high in the given music font, alone and centred in the square, or followed by a
// 2 px gap, a right arrow and a cross of 0.9 of the size in a row as wide as they are.
struct BarRepeatIconLayout {
    double width = 0.0;
    QRectF sign;
    std::optional<QRectF> arrow;
    std::optional<QRectF> cross;
};
BarRepeatIconLayout barRepeatIconLayout(double size, const QString& fontFamily, bool withRemoveMark);
QvMenuIcon barRepeatIcon(const QString& fontFamily, bool withRemoveMark);
// The leading icon of a bar menu row by the name the page gives it; no icon for an unknown name.
void setBarMenuIcon(QvMenuEntry<int>& entry, const QString& name, NoteStyle noteStyle);

// A point of the screen in the caller's window, where the popups are laid out.
QPointF windowPoint(QWidget* caller, QPointF global);

// The end-of-sheet panel: a line count (1 … 999), Cancel and OK; OK or Enter appends the lines.
Pending<Done> showEndInsertPopup(BarChordMenuPort& page, QWidget* caller, Scheduler& scheduler, QPointF global);

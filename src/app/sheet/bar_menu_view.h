#pragma once

#include "base/pending.h"
#include "base/scheduler.h"

#include <QPointF>

class PageSheetState;
class QWidget;

// The popups of the bar operations, drawn with the program's popup menu over the caller's window.
// They only show what the page offers and hand the choice back to it: every decision stays in
// PageSheetState (BarEditOps, SongFormOps).

// The bar menu for the bar at the window position: the page's rows with a count field in the header
// (1 … 99); the chosen row runs with the count as last typed. After a drag selection a click outside
// only closes the menu.
Pending<Done> showBarMenuPopup(PageSheetState& page, QWidget* caller, Scheduler& scheduler, int bar, QPointF global,
                               bool afterDragSelect = false);

// A point of the screen in the caller's window, where the popups are laid out.
QPointF windowPoint(QWidget* caller, QPointF global);

// The end-of-sheet panel: a line count (1 … 999), Cancel and OK; OK or Enter appends the lines.
Pending<Done> showEndInsertPopup(PageSheetState& page, QWidget* caller, Scheduler& scheduler, QPointF global);

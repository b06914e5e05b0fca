/*
 * Opens the popups for voltas, barlines, bars, the end insert and repeat counts, handing each the
 * page, the caller and the scheduler. The returned Pending<Done> lets the caller wait for the
 * popup.
 */
#include "sheet/sheet_menus_view.h"

#include "sheet/bar_menu_view.h"
#include "sheet/form_popups_view.h"

namespace {
// An already completed result, so a caller waiting on a menu that cannot open is not left hanging.
Pending<Done> closedAtOnce()
{
    return Pending<Done>::completed(Done{});
}
}

Pending<Done> QtSheetMenus::showVoltaContextMenu(const VoltaPair& pair, QPointF global)
{
    // The page is dereferenced below, so without one the request ends at once; the other popups
    // guard the same way.
    if (!page_)
        return closedAtOnce();
    return showVoltaMenuPopup(*page_, caller_, scheduler_, pair, global);
}

Pending<Done> QtSheetMenus::showBarlineContextMenu(int bar, Barline barline, QPointF global)
{
    if (!page_)
        return closedAtOnce();
    return showBarlineMenuPopup(*page_, caller_, scheduler_, bar, barline, global);
}

Pending<Done> QtSheetMenus::showBarContextMenu(int bar, QPointF global)
{
    if (!page_)
        return closedAtOnce();
    return showBarMenuPopup(*page_, caller_, scheduler_, bar, global);
}

Pending<Done> QtSheetMenus::showEndInsertContextMenu(QPointF global)
{
    if (!page_)
        return closedAtOnce();
    return showEndInsertPopup(*page_, caller_, scheduler_, global);
}

Pending<Done> QtSheetMenus::showRepeatCountStepper(int bar, QPointF global)
{
    if (!page_)
        return closedAtOnce();
    return showRepeatCountStepperPopup(*page_, caller_, scheduler_, bar, global);
}

Pending<Done> QtSheetMenus::showChordContextMenu(ChordRef, QPointF)
{
    return closedAtOnce();
}

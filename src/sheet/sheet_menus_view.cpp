#include "sheet/sheet_menus_view.h"

#include "sheet/bar_menu_view.h"

namespace {
Pending<Done> closedAtOnce()
{
    return Pending<Done>::completed(Done{});
}
}

Pending<Done> QtSheetMenus::showVoltaContextMenu(const VoltaPair&, QPointF)
{
    return closedAtOnce();
}

Pending<Done> QtSheetMenus::showBarlineContextMenu(int, Barline, QPointF)
{
    return closedAtOnce();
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

Pending<Done> QtSheetMenus::showRepeatCountStepper(int, QPointF)
{
    return closedAtOnce();
}

Pending<Done> QtSheetMenus::showChordContextMenu(ChordRef, QPointF)
{
    return closedAtOnce();
}

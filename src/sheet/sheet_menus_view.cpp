#include "sheet/sheet_menus_view.h"

#include "sheet/bar_menu_view.h"
#include "sheet/chord_menu_view.h"
#include "sheet/sheet_page.h"
#include "shell/dokument_tab.h"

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

Pending<Done> QtSheetMenus::showChordContextMenu(ChordRef chord, QPointF global)
{
    if (!page_)
        return closedAtOnce();
    // Opened after a rubberband took chords: a click outside only closes it.
    auto* sheet = dynamic_cast<SheetPage*>(caller_);
    return showChordMenuPopup(*page_, caller_, scheduler_, sheet ? &sheet->inputs().tab->chordNotesMode : nullptr,
                              ChordMenuPlace{.bar = chord.bar, .chord = chord.chord, .afterDragSelect = true}, global);
}

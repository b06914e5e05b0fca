/*
 * Turns each menu request of the page's state into one popup, passing on the calling widget, the
 * scheduler and the global position. Song-form menus need form_, bar and chord menus need
 * barChordMenus_; both are null until attach() is called. Without its port a request returns an
 * already completed result, so the caller still gets an answer.
 */
#include "app/sheet/sheet_menus_view.h"

#include "shell/dokument_tab.h"
#include "app/sheet/bar_menu_view.h"
#include "app/sheet/chord_menu_view.h"
#include "app/sheet/form_popups_view.h"
#include "app/sheet/sheet_page.h"

namespace {
// Completed from the start, so code that waits for the menu to close goes on as if it had been
// opened and dismissed.
Pending<Done> closedAtOnce()
{
    return Pending<Done>::completed(Done{});
}
}

Pending<Done> QtSheetMenus::showVoltaContextMenu(const VoltaPair& pair, QPointF global)
{
    if (!form_)
        return closedAtOnce();
    return showVoltaMenuPopup(*form_, caller_, scheduler_, pair, global);
}

Pending<Done> QtSheetMenus::showBarlineContextMenu(int bar, Barline barline, QPointF global)
{
    if (!form_)
        return closedAtOnce();
    return showBarlineMenuPopup(*form_, caller_, scheduler_, bar, barline, global);
}

Pending<Done> QtSheetMenus::showBarContextMenu(int bar, QPointF global)
{
    if (!barChordMenus_)
        return closedAtOnce();
    return showBarMenuPopup(*barChordMenus_, caller_, scheduler_, bar, global);
}

Pending<Done> QtSheetMenus::showEndInsertContextMenu(QPointF global)
{
    if (!barChordMenus_)
        return closedAtOnce();
    return showEndInsertPopup(*barChordMenus_, caller_, scheduler_, global);
}

Pending<Done> QtSheetMenus::showRepeatCountStepper(int bar, QPointF global)
{
    if (!form_)
        return closedAtOnce();
    return showRepeatCountStepperPopup(*form_, caller_, scheduler_, bar, global);
}

Pending<Done> QtSheetMenus::showChordContextMenu(ChordRef chord, QPointF global)
{
    if (!barChordMenus_)
        return closedAtOnce();
    // Opened after a rubberband took chords: a click outside only closes it.
    auto* sheet = dynamic_cast<SheetPage*>(caller_);
    // The chord-notes mode belongs to the page's tab, so it is passed only when the caller is a
    // SheetPage; for another widget the popup gets a null pointer. The start and length of the
    // place keep their defaults.
    return showChordMenuPopup(*barChordMenus_, caller_, scheduler_,
                              sheet ? &sheet->inputs().tab->chordNotesMode : nullptr,
                              ChordMenuPlace{.bar = chord.bar, .chord = chord.chord, .afterDragSelect = true}, global);
}

// The bar is not used: the popup is chosen by the marker's kind alone. Without the form port the
// answer is false.
Pending<bool> QtSheetMenus::showMarkerContextMenu(int, MarkerKind kind, QPointF global)
{
    if (!form_)
        return Pending<bool>::completed(false);
    return showMarkerMenuPopup(*form_, caller_, scheduler_, kind, global);
}

Pending<std::optional<FreeTextMenuAction>> QtSheetMenus::showFreeTextMenu(FreeTextSize current, bool chordTextblock,
                                                                          QPointF global)
{
    // An empty optional means that no action was chosen.
    if (!form_)
        return Pending<std::optional<FreeTextMenuAction>>::completed(std::nullopt);
    return showFreeTextMenuPopup(*form_, caller_, scheduler_, current, chordTextblock, global);
}

#pragma once

#include "base/scheduler.h"
#include "sheet/state/sheet_ports.h"

class BarChordMenuPort;
class QWidget;
class SongFormPort;

// The sheet's context menus in the program: each opens one popup over the page's window and hands
// the choice back to the page's state. A menu the page has no popup for yet closes at once.
class QtSheetMenus : public SheetMenuPort {
public:
    QtSheetMenus(QWidget* caller, Scheduler& scheduler) : caller_(caller), scheduler_(scheduler) {}

    // The state is made with its ports, so it arrives after them: the song form's menus and steppers
    // reach it through the one, the bar and chord menus through the other.
    void attach(SongFormPort* form, BarChordMenuPort* barChordMenus)
    {
        form_ = form;
        barChordMenus_ = barChordMenus;
    }

    Pending<Done> showVoltaContextMenu(const VoltaPair& pair, QPointF global) override;
    Pending<Done> showBarlineContextMenu(int bar, Barline barline, QPointF global) override;
    Pending<Done> showBarContextMenu(int bar, QPointF global) override;
    Pending<Done> showEndInsertContextMenu(QPointF global) override;
    Pending<Done> showRepeatCountStepper(int bar, QPointF global) override;
    Pending<Done> showChordContextMenu(ChordRef chord, QPointF global) override;
    Pending<bool> showMarkerContextMenu(int bar, MarkerKind kind, QPointF global) override;
    Pending<std::optional<FreeTextMenuAction>> showFreeTextMenu(FreeTextSize current, bool chordTextblock,
                                                                QPointF global) override;

private:
    QWidget* caller_;
    Scheduler& scheduler_;
    SongFormPort* form_ = nullptr;
    BarChordMenuPort* barChordMenus_ = nullptr;
};

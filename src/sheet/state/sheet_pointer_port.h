#pragma once

#include "base/pending.h"
#include "sheet/state/page_state_members.h"

#include <QPointF>

#include <functional>

// What the sheet's own pointer handling (`SheetPointer`: the rubberband, the bar-click layer, the
// taps and the context menu of the sheet) asks of the page; `PageSheetState` serves it.
class SheetPointerPort {
public:
    virtual ~SheetPointerPort() = default;

    virtual const PointerState& pointer() const = 0;
    virtual bool barClickLayerAvailable() const = 0;
    virtual void onTaktKlick(QPointF local) = 0;
    virtual void onTaktRechtsklick(QPointF local, const std::function<void()>& redeliver) = 0;
    virtual Pending<Done> onSheetRightClick(QPointF local, QPointF global) = 0;
    virtual void handleSheetTapDown(QPointF local) = 0;
    virtual void handleSheetDoubleTapDown(QPointF local, QPointF global) = 0;
    virtual void onRubberbandStart(QPointF local, QPointF global) = 0;
    virtual void onRubberbandUpdate(QPointF local, QPointF global) = 0;
    virtual void onRubberbandEnd() = 0;
    virtual void onRubberbandCancel() = 0;
    virtual void backgroundTap() = 0;
};

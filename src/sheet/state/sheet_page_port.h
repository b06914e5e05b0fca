#pragma once

#include "settings/app_language.h"
#include "sheet/state/melody_ops.h"

#include <QPointF>

#include <functional>
#include <optional>

class SheetDialogPort;
class TextMetrics;

// What the sheet page that owns the page asks of it for its own canvas: the compass's layer, cursor
// and glyph while note-edit mode is on, the triplet being entered that it repaints with, the keys it
// takes before the window does, the words of its tooltips, and the window's services the song form
// and the free texts work with (dialogs, text metrics, where the sheet lies on the screen).
// `PageSheetState` serves it.
class SheetPagePort {
public:
    virtual ~SheetPagePort() = default;

    // ---- Note-edit mode and the compass
    virtual bool noteEditModeOn() const = 0;
    virtual const NoteEntryState& noteEntry() const = 0;
    virtual bool zeigtKompassGlyph() const = 0;
    // The compass cursor follows the pointer over the sheet; none once the pointer has left it.
    virtual void kompassCursorSetzen(std::optional<QPointF> point) = 0;
    virtual TupletBuildupController& tupletBuildup() = 0;

    // ---- Keys the sheet takes before the window
    // "#": true when it found a note or the compass cursor to give an accidental.
    virtual bool cycleForcedAccidental() = 0;
    // Delete on the song form's marks, labels, endings, barlines and selected bars: false when none
    // of them is there.
    virtual bool handleDeleteKey() = 0;

    // The language of the page's texts.
    virtual AppLanguage language() const = 0;

    // ---- The window's services
    virtual void setFormDialogs(SheetDialogPort* dialogs) = 0;
    virtual void setFormTextMetrics(const TextMetrics* metrics) = 0;
    virtual void setFreeTextMetrics(const TextMetrics* metrics) = 0;
    // Turns a sheet position into a window position; none while the sheet has no laid-out box.
    virtual void setSheetToGlobal(std::function<std::optional<QPointF>(QPointF)> map) = 0;
};

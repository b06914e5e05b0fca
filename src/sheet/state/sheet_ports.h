#pragma once

#include "base/pending.h"
#include "model/marker_kind.h"
#include "model/song.h"
#include "sheet/state/selection_model.h"
#include "sheet/state/sheet_keys.h"

#include <QPointF>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// What the sheet's state needs from the views around it: menus, the message bar, the window's
// overlay and the hardware keyboard. The views implement these; tests use the stand-ins in
// sheet/fake_sheet_ports.h.

// The choices of a free text's menu, in the order it shows them; remove deletes the text (a chord
// text block shows its chord again).
enum class FreeTextMenuAction { sizeSmall, sizeMedium, sizeLarge, remove };

// The sheet's context menus, each opened at a point of the window and completing when it closed.
class SheetMenuPort {
public:
    virtual ~SheetMenuPort() = default;

    virtual Pending<Done> showVoltaContextMenu(const VoltaPair& pair, QPointF global) = 0;
    virtual Pending<Done> showBarlineContextMenu(int bar, Barline barline, QPointF global) = 0;
    // For the bar and the bars selected with it.
    virtual Pending<Done> showBarContextMenu(int bar, QPointF global) = 0;
    // Below the last line: inserting bars at the end.
    virtual Pending<Done> showEndInsertContextMenu(QPointF global) = 0;
    virtual Pending<Done> showRepeatCountStepper(int bar, QPointF global) = 0;
    // For the chord and the chords selected with it.
    virtual Pending<Done> showChordContextMenu(ChordRef chord, QPointF global) = 0;
    // The one-row menu of a marker glyph; true when its delete row was chosen.
    virtual Pending<bool> showMarkerContextMenu(int bar, MarkerKind kind, QPointF global) = 0;
    // The menu of a free text: its three sizes (the current one ticked) and delete, which reads
    // "Show as chord again" for a chord text block; none when closed without a choice.
    virtual Pending<std::optional<FreeTextMenuAction>> showFreeTextMenu(FreeTextSize current, bool chordTextblock,
                                                                        QPointF global) = 0;
};

// The transient message bar at the bottom of the window.
class MessageBarPort {
public:
    virtual ~MessageBarPort() = default;
    virtual void showMessage(const QString& text, std::chrono::milliseconds duration, bool persistent) = 0;
    // A file that was not opened, and why: a bar that keeps several shows it beside those that follow.
    virtual void showRefusal(const QString& text, std::chrono::milliseconds duration)
    {
        showMessage(text, duration, false);
    }
};

// Entries the sheet lays over the whole window.
class SheetOverlayPort {
public:
    virtual ~SheetOverlayPort() = default;
    // The smiley greeting: a large face that ignores the pointer and fades out over five seconds.
    // Returns the entry's id.
    virtual int showSmiley() = 0;
    virtual void removeEntry(int id) = 0;
};

// The application's hardware keyboard: a handler sees every key event without taking it, and the
// modifier keys can be asked whether they are down right now.
class HardwareKeyboardPort {
public:
    using Handler = std::function<void(const KeyStroke&)>;

    virtual ~HardwareKeyboardPort() = default;
    virtual int addHandler(Handler handler) = 0;
    virtual void removeHandler(int id) = 0;
    virtual bool isControlPressed() const = 0;
    virtual bool isShiftPressed() const = 0;
    virtual bool isAltPressed() const = 0;
};

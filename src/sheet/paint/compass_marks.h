#pragma once

#include "base/animation.h"
#include "base/scheduler.h"
#include "sheet/state/note_entry_marks.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class BarElement;
class QPainter;

// What note-edit mode draws over the sheet: the compass glyph that follows the pointer until the
// first note is placed or selected, and the name of a note that flashes over its bar.

inline constexpr double kCompassGlyphSize = 27.0;

// The square the glyph fills, centred on the pointer.
QRectF compassGlyphRect(QPointF centre);
// A four-way arrow: the move symbol.
void paintCompassGlyph(QPainter& p, QPointF centre, const QColor& colour);

// The flash of a note name: fully shown for three seconds, then fading out over half a second; a
// flash with a new serial starts again from full. onChange runs whenever what is shown changes (to
// repaint); it is not run from within follow.
class NoteNameFlashLook {
public:
    static constexpr Scheduler::Duration kShown{3000};
    static constexpr Scheduler::Duration kFade{500};

    NoteNameFlashLook(Scheduler& scheduler, std::function<void()> onChange);
    NoteNameFlashLook(const NoteNameFlashLook&) = delete;
    NoteNameFlashLook& operator=(const NoteNameFlashLook&) = delete;

    // The page's flash as it is now.
    void follow(const std::optional<NoteNameFlash>& flash);
    // The flash on show; none once it has faded.
    const std::optional<NoteNameFlash>& shown() const { return shown_; }
    double opacity() const;

private:
    Scheduler& scheduler_;
    std::function<void()> onChange_;
    std::optional<NoteNameFlash> shown_;
    int lastSerial_ = 0;
    Scheduler::Handle wait_;
    QvAnimation fade_;
};

// Where a bar shows a note name: centred over the beat, just above the staff or above the highest
// head at that beat, whichever is higher; none when the bar has no staff.
std::optional<QRectF> noteNameLabelRect(const BarElement& bar, double beat, const QString& name);
// The label: a rounded box in the light accent with an accent border, the name in 11 px semibold
// accent text, at the given opacity.
void paintNoteNameLabel(QPainter& p, const QRectF& rect, const QString& name, double opacity);

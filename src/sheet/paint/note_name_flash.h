#pragma once

#include "base/animation.h"
#include "base/scheduler.h"
#include "sheet/state/note_entry_marks.h"

#include <QFont>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class BarElement;
class QPainter;

// The short-lived label with the name of a note just entered or pointed at, over its bar.

// The label's face: 11 px, weight 600, letter spacing 0.2, in the interface face.
QFont noteNameFlashFont();
// Where the label stands over its bar: centred on the note's head at the beat, its top on the chord
// row's top (the chord row's inner top on screen); a box around the name with 6 px of room at the
// sides and 1 px above and below, inside a 1 px border.
QRectF noteNameFlashRect(const BarElement& bar, double beat, const QString& name);
// The name in the accent colour on the light accent in an accent border with 3 px corners, at an
// opacity.
void paintNoteNameFlash(QPainter& p, const QRectF& box, const QString& name, double opacity);

// The label's life: every flash with a new serial starts a fresh label, fully shown for 3 seconds,
// then fading out over 500 ms (ease-out). onRepaint is called whenever its look changes.
class NoteNameFlashLabel {
public:
    static constexpr Scheduler::Duration kShown{3000};
    static constexpr Scheduler::Duration kFade{500};

    NoteNameFlashLabel(Scheduler& scheduler, std::function<void()> onRepaint);
    NoteNameFlashLabel(const NoteNameFlashLabel&) = delete;
    NoteNameFlashLabel& operator=(const NoteNameFlashLabel&) = delete;

    // The page's flash record as it is now; none shows nothing.
    void follow(const std::optional<NoteNameFlash>& flash);

    const std::optional<NoteNameFlash>& flash() const { return flash_; }
    double opacity() const;
    bool visible() const { return flash_ && opacity() > 0.0; }

private:
    Scheduler& scheduler_;
    std::function<void()> onRepaint_;
    std::optional<NoteNameFlash> flash_;
    bool fading_ = false;
    Scheduler::Handle wait_;
    QvAnimation fade_;
};

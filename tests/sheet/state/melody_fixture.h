#pragma once

// The page-state fixture with what the melody's tests write songs and read notes with.

#include "page_sheet_fixture.h"
#include "shell/note_edit_mode_controller.h"
#include "sheet/state/melody_ops.h"
#include "support/melody_builders.h"

#include <optional>

inline void PrintTo(const NoteRef& n, std::ostream* os) { *os << "note(" << n.bar << ", " << n.noteIdx << ')'; }
inline void PrintTo(const CompassCursor& c, std::ostream* os)
{
    *os << "cursor(" << c.bar << ", " << c.beat << ", " << c.step << ')';
}

namespace melody_support {

using namespace sheet_test;

class MelodyFixture : public PageSheetFixture {
public:
    MelodyOps& melody() { return page->melody(); }
    size_t undoDepth() const { return page->history().undoStack().size(); }
    const std::optional<NoteRef>& selectedNote() const { return page->selection().selectedNote; }
    const std::optional<CompassCursor>& cursor() const { return page->noteEntry().compassCursor; }
    void modeB() { settings.setGlobalModus(SongModus::modeB); }
    // Note-edit mode on with the cursor placed, as after the first keys of a session.
    void compassAt(int bar, double beat, int step)
    {
        tab.noteEditModeController.activate();
        melody().setCompassCursor(CompassCursor{bar, beat, step});
    }
};

}  // namespace melody_support

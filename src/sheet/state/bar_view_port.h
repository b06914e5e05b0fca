#pragma once

#include "model/song.h"
#include "sheet/state/free_text_ops.h"
#include "sheet/state/melody_ops.h"
#include "sheet/state/sheet_selection.h"
#include "sheet/state/song_form_ops.h"

#include <memory>
#include <optional>
#include <vector>

class ChordVoicingTable;
class NoteEditModeController;
class TupletBuildupController;
struct ChordEditState;

// What the bars show of the page besides the song, and what a bar reports of itself: the page's side
// of the bar elements (`PageBarHost`, `sheetViewStateOf`) reads the selections, note entry and the
// tools through it. `PageSheetState` serves it.
class BarViewPort {
public:
    virtual ~BarViewPort() = default;

    virtual const Song& song() const = 0;
    virtual const SheetSelection& selection() const = 0;
    virtual const NoteEntryState& noteEntry() const = 0;
    virtual const ChordEditState& chordEdit() const = 0;
    virtual std::optional<int> cursorAccFuer(int bar, int staffStep, double beat) const = 0;
    virtual NoteEditModeController* noteEditModeController() const = 0;
    virtual const TupletBuildupController& tupletBuildup() const = 0;
    virtual bool cutMode() const = 0;
    virtual std::shared_ptr<const ChordVoicingTable> chordVoicings() const = 0;
    virtual bool textToolActive() const = 0;
    virtual const FreeTextState& freeText() const = 0;
    virtual std::vector<FreeTextAnchor> buildFreeTextAnchors() const = 0;
    virtual const PlacingState& placing() const = 0;
    virtual std::optional<VoltaPreview> voltaPreviewSpan() const = 0;
    virtual std::vector<VoltaPair> effectiveVoltaPairs() const = 0;

    // A bar reports whether the pointer is over its staff.
    virtual void setStaffHovered(int bar, bool inside) = 0;
};

#pragma once

#include "model/marker_kind.h"
#include "model/song.h"
#include "settings/app_language.h"
#include "sheet/state/sheet_selection.h"
#include "sheet/state/song_form_ops.h"

#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

class MarkerPlaceController;
class NoteEditModeController;
class QObject;
class SectionModeController;
class VoltaModeController;

// What the song form's views ask of the page: the form canvas (the placing tools, the volta strip,
// the section labels and the line-break buttons), the section label edit and its field, the marker
// glyphs' pointer and the form's popups and steppers. They read the song, the selection and the
// placing tools' state, and hand every press, drag, hover and choice to the page, which runs it on
// its song form edits. `PageSheetState` serves it; the popups hold on to `pageObject` to tell
// whether the page still lives when a choice comes.
class SongFormPort {
public:
    virtual ~SongFormPort() = default;

    // ---- What they read
    virtual const Song& song() const = 0;
    virtual const SongPtr& songPtr() const = 0;
    virtual const SheetSelection& selection() const = 0;
    virtual const PlacingState& placing() const = 0;
    // The tab's placing tools and note-edit mode; none where the tab has none.
    virtual NoteEditModeController* noteEditModeController() const = 0;
    virtual VoltaModeController* voltaModeController() const = 0;
    virtual SectionModeController* sectionModeController() const = 0;
    virtual MarkerPlaceController* markerPlaceController() const = 0;
    virtual std::optional<int> globalBarIdxAt(QPointF global, double topExtension = 0.0) const = 0;
    // The language of the page's texts.
    virtual AppLanguage language() const = 0;
    virtual bool canPullUp(int line) const = 0;
    virtual bool canPushDown(int line) const = 0;
    virtual QObject* pageObject() = 0;

    // ---- The selection and the label in edit
    virtual void setSelectedVolta(const std::optional<VoltaPair>& pair) = 0;
    virtual void setSelectedBarline(std::optional<int> bar) = 0;
    virtual void setSelectedSection(std::optional<int> bar) = 0;
    virtual void setEditingSection(std::optional<int> bar) = 0;
    // The sheet takes the keyboard back (after a popup).
    virtual void reclaimSheetFocus() = 0;

    // ---- The placing tools' pointer, in sheet coordinates
    virtual void onVoltaPointerDown(QPointF local) = 0;
    virtual void onVoltaPointerMove(QPointF local) = 0;
    virtual void onVoltaPointerUp() = 0;
    virtual void onSectionPointerDown(QPointF local) = 0;
    virtual void onSectionPointerMove(QPointF local) = 0;
    virtual void onMarkerPlacePointerMove(QPointF local) = 0;
    virtual void onMarkerPlacePointerDown(QPointF local) = 0;

    // ---- Volta brackets, section labels, markers, line breaks
    virtual void handleVoltaHover(const std::optional<VoltaPair>& pair) = 0;
    virtual std::optional<VoltaPair> handleVoltaChanged(const VoltaPair& current, const VoltaPair& proposed) = 0;
    virtual void handleVoltaResizeBegin() = 0;
    virtual void handleVoltaResizeEnd() = 0;
    virtual void handleVoltaDelete(const VoltaPair& pair) = 0;
    virtual void setVoltaPasses(VoltaPassEdit& edit, int passes) = 0;
    virtual void handleBarlineDelete(int bar) = 0;
    virtual void setRepeatCount(RepeatCountEdit& edit, int count) = 0;
    virtual void handleSectionHoverChange(int bar, bool hovering) = 0;
    virtual void handleSectionDragStart(int bar) = 0;
    virtual void handleSectionDrag(int bar, QPointF delta, const std::vector<double>& barLefts) = 0;
    virtual void handleSectionEditSubmit(int bar, const QString& text) = 0;
    virtual void handleSectionEditCancel(int bar) = 0;
    virtual void setSectionLabelSize(int bar, SectionLabelSize size) = 0;
    virtual void handleSectionDelete(int bar) = 0;
    virtual void setHoveredMarker(int bar, MarkerKind kind, bool hovering) = 0;
    virtual void pullBarUpToLine(int line) = 0;
    virtual void pushBarDownFromLine(int line) = 0;
};

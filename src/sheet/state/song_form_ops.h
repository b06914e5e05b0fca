#pragma once

#include "base/pending.h"
#include "base/value.h"
#include "model/bar_timing.h"
#include "model/marker_kind.h"
#include "model/offset.h"
#include "model/song.h"
#include "settings/app_language.h"
#include "sheet/state/page_core.h"
#include "sheet/state/sheet_keys.h"
#include "sheet/state/sheet_selection.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class MarkerPlaceController;
class MessageBarPort;
class SectionModeController;
class SheetDialogPort;
class SheetGeometry;
class SheetMenuPort;
class TextMetrics;
class VoltaModeController;

// The flag marks the selection toggles reach.
enum class BarMarker { segno, coda, fine };

// The bracket being dragged while a volta is placed.
struct VoltaPreview {
    int first = 0;
    int last = 0;
    int ending = 1;
    friend bool operator==(const VoltaPreview&, const VoltaPreview&) = default;
};

// One open repeat count stepper: its first change is the popup's one undo step.
struct RepeatCountEdit {
    int bar = 0;
    bool undoPushed = false;
};

// One open pass stepper of a volta group; it follows the group as its passes change.
struct VoltaPassEdit {
    VoltaPair pair;
    bool undoPushed = false;
};

// Placing volta endings, section labels and markers, and editing section labels.
struct PlacingState {
    std::optional<QPointF> voltaCursorPos;
    std::optional<QPointF> sectionCursorPos;
    std::optional<QPointF> markerCursorPos;
    bool markerDragging = false;
    Value<std::optional<MarkerRef>> hoveredMarker{std::nullopt};
    // The bar whose section label is edited inline; blocks the sheet's shortcuts.
    std::optional<int> editingSection;
    std::optional<int> hoveredSection;
    std::optional<int> voltaDragStartBar;
    std::optional<int> voltaDragEndBar;
    std::optional<QString> voltaStatusText;
    // The group whose last resize was refused.
    std::optional<VoltaPair> rejectedVolta;
    // The group whose bracket is under the pointer.
    std::optional<VoltaPair> hoveredVolta;
};

// What the song form edits reach of the page beyond what every part does.
class SongFormPage : public PageCore {
public:
    // ---- What they read
    // The laid-out sheet (none before the first layout) and the bar under a point of it.
    virtual const SheetGeometry* geometry() const = 0;
    virtual std::optional<int> barIdxAt(QPointF p, double topExtension = 0.0) const = 0;
    virtual std::optional<int> renderBoxBarHitTest(QPointF p) const = 0;
    virtual std::optional<QRectF> barRectLocal(int bar) const = 0;
    // What Delete would look at, in order.
    virtual std::vector<DeleteStep> deleteSteps() const = 0;
    // The tab's placing tools, and the menus and messages of the window; none where there are none.
    virtual VoltaModeController* voltaModeController() const = 0;
    virtual SectionModeController* sectionModeController() const = 0;
    virtual MarkerPlaceController* markerPlaceController() const = 0;
    virtual SheetMenuPort* menus() const = 0;
    virtual MessageBarPort* messages() const = 0;

    // ---- What they commit beyond the song
    virtual void updateBar(int index, BarPtr bar) = 0;
    virtual void placeSectionLabel(int bar, const QString& label) = 0;
    // The song as a file holds it, installed without an undo step and without turning the tab dirty.
    virtual void adjustSong(SongPtr song) = 0;
    virtual void publishLineCount() = 0;
    // The single selections of the page, each clearing the others it excludes.
    virtual void setSelectedVolta(const std::optional<VoltaPair>& pair) = 0;
    virtual void setSelectedBarline(std::optional<int> bar) = 0;
    virtual void setSelectedSection(std::optional<int> bar) = 0;

    // ---- What Delete finds that is not the form's
    // The selected note, the rest at the compass cursor, the selected free text or the content of the
    // selected bars, which the page hands to the part that owns it: true when that took the key.
    virtual bool handOnDelete(DeleteStep step) = 0;
    // Delete found nothing at the compass cursor: the note entry says so, and how a note goes.
    virtual void hintNothingToDeleteAtCursor() = 0;

protected:
    ~SongFormPage() = default;
};

// The song form edits of the sheet: end barlines and repeat signs, volta groups, section labels,
// markers and jumps, time signatures, multi-bar rests and manual line breaks. A member of the page
// state; each user action is one undo step pushed before its one state update.
// (song_form_barlines.cpp: end barlines and repeats; song_form_endings.cpp: volta endings;
// song_form_labels.cpp: section labels; song_form_markers.cpp: markers and jumps;
// song_form_time_sigs.cpp: time signatures; song_form_rests.cpp: multi-bar rests; song_form_ops.cpp:
// what they share, the Delete key and manual line breaks.)
class SongFormOps {
public:
    // The far end of the second ending shown while only the first ending is placed.
    static constexpr int kProvisionalEnd = 1 << 30;

    explicit SongFormOps(SongFormPage& page) : page_(page) {}

    // The placing tools and the section label edit.
    const PlacingState& placing() const { return placing_; }
    // The bar whose section label is edited inline (none: no edit).
    void setEditingSection(std::optional<int> bar);
    // Bars came or went: the label edited or hovered and the hovered marker follow them.
    void barsShifted(const bar_form::BarShift& shift);
    // The page went: nobody listens to the hovered marker any more.
    void dispose();

    void setDialogs(SheetDialogPort* dialogs) { dialogs_ = dialogs; }
    SheetDialogPort* dialogs() const { return dialogs_; }
    // The language of the page's texts (menus and steppers show it).
    AppLanguage language() const;
    void setTextMetrics(const TextMetrics* metrics) { metrics_ = metrics; }
    // Maps sheet coordinates to the window (for popups opened at a bar); without it they do not open.
    std::function<std::optional<QPointF>(QPointF)> sheetToGlobal;

    // ---- End barlines and repeat signs
    void applyEndBarlineToSelection(Barline kind);
    void applyRepeatStartToSelection();
    void applyRepeatBothToSelection();
    void handleBarlineDelete(int bar);
    void deleteSelectedRepeatBars();
    // A change of the count in an open stepper, held in 2 … 99.
    void setRepeatCount(RepeatCountEdit& edit, int count);
    void autoOpenRepeatStepper(int bar);

    // ---- Volta groups
    std::optional<VoltaPreview> voltaPreviewSpan() const;
    std::vector<VoltaPair> effectiveVoltaPairs() const;
    void onVoltaModeChanged();
    void onVoltaPointerDown(QPointF local);
    void onVoltaPointerMove(QPointF local);
    void onVoltaPointerUp();
    // The same with the bars already found (the pointer handlers find them).
    void voltaPressOnBar(std::optional<int> bar);
    void voltaDragToBar(std::optional<int> bar);
    std::optional<int> effectiveEndBar(QPointF local, int start) const;
    void handleVoltaDelete(const VoltaPair& pair);
    // The group whose bracket is under the pointer (none: no bracket).
    void handleVoltaHover(const std::optional<VoltaPair>& pair);
    void handleVoltaResizeBegin();
    std::optional<VoltaPair> handleVoltaChanged(const VoltaPair& current, const VoltaPair& proposed);
    void handleVoltaResizeEnd();
    bool isVoltaValid(const VoltaPair& proposed, const VoltaPair& current) const;
    VoltaPair normalizeVoltaPairAfterResize(const VoltaPair& pair) const;
    // A song just opened: every second ending closes with a double barline (no undo step, not dirty).
    void normalizeVoltaBarlines();
    // A change of the first ending's passes in an open stepper, held in 1 … 8.
    void setVoltaPasses(VoltaPassEdit& edit, int passes);
    // The song went back or forth in its history, or was replaced: a volta half placed on the song
    // before is dropped, with its status text and the drag.
    void endPendingPlacement();

    // ---- Section labels
    void onSectionModeChanged();
    void onSectionPointerDown(QPointF local);
    void onSectionPointerMove(QPointF local);
    // The label is selected and the drag's one undo step taken.
    void handleSectionDragStart(int bar);
    void handleSectionDrag(int bar, QPointF delta, const std::vector<double>& barLefts);
    void handleSectionHoverChange(int bar, bool hovering);
    void handleSectionEditSubmit(int bar, const QString& text);
    void handleSectionEditCancel(int bar);
    void setSectionLabelSize(int bar, SectionLabelSize size);
    void handleSectionDelete(int bar);
    double measureSectionLabelWidth(const QString& label, SectionLabelSize size) const;

    // ---- Markers and jumps
    // The marker tool started or ended: starting clears the single selections it would confuse.
    void onMarkerPlaceChanged();
    void onMarkerPlacePointerMove(QPointF local);
    void onMarkerPlacePointerDown(QPointF local);
    void placeMarkerAt(int bar, MarkerKind kind);
    // A repeat start placed on the first bar is the marker (-1, wdhStart): its leading repeat.
    void removeMarker(int bar, MarkerKind kind);
    void applyMarkerToggleToSelection(BarMarker marker);
    void applyJumpToSelection(JumpInstruction instruction);
    void setSelectedMarker(std::optional<MarkerRef> ref);
    void setHoveredMarker(int bar, MarkerKind kind, bool hovering);
    void handleMarkerDragStart(int bar, MarkerKind kind);
    void handleMarkerDragUpdate(int bar, MarkerKind kind, QPointF delta);
    void handleMarkerDragEnd(int bar, MarkerKind kind);
    // Selects the marker and opens its menu at a window position; its delete row removes the marker
    // (one undo step) and deselects it. Completes when the menu has closed.
    Pending<Done> showMarkerContextMenu(int bar, MarkerKind kind, QPointF global);
    std::optional<std::pair<int, Offset>> reanchorMarker(int bar, MarkerKind kind, Offset offset) const;
    Offset clampMarkerOffset(int bar, MarkerKind kind, Offset offset) const;
    Offset clampJumpOffset(int bar, Offset offset) const;

    // Delete or Backspace on the sheet: the first of the just placed or selected marker, the selected
    // section label, volta group, barline, repeat set and the content of the selected bars that is
    // there goes, and its selection with it. False when none of them is there (free texts and notes
    // are deleted by their own editing).
    bool handleDeleteKey();

    // ---- Time signatures
    Pending<Done> openTimeSigDialog(int bar);
    // With a signature: set from the bar on; without: the bar's change is removed. Content that no
    // longer fits is cut only after the cut dialog agreed.
    Pending<Done> applyTimeSigChange(int bar, std::optional<TimeSig> sig);

    // ---- Multi-bar rests
    void toggleMultiRestOnSelection(std::optional<int> fallbackBar = std::nullopt);
    void setMultiRest(int first, int last);
    void dissolveMultiRest(int head);

    // ---- Manual line breaks
    bool canPushDown(int line) const;
    bool canPullUp(int line) const;
    void pushBarDownFromLine(int line);
    void pullBarUpToLine(int line);

private:
    std::optional<int> findPair(const VoltaPair& pair) const;
    void commitTimeSig(int bar, std::optional<TimeSig> sig, double length);
    double lineTopY(int line) const;
    double globalBarHeight() const;
    std::optional<double> markerBaseLeft(int bar, MarkerKind kind, const std::vector<double>& lefts, int column) const;
    void setVoltaStatus(std::optional<QString> text);

    SongFormPage& page_;
    PlacingState placing_;
    SheetDialogPort* dialogs_ = nullptr;
    const TextMetrics* metrics_ = nullptr;
};

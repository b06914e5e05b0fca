#pragma once

#include "app/window/workspace.h"
#include "sheet/paint/bar_memo.h"
#include "sheet/paint/compass_marks.h"
#include "sheet/input/form_canvas.h"
#include "sheet/input/page_input_port.h"
#include "sheet/layout/layout_geometry.h"
#include "sheet/layout/playback_cursor.h"
#include "sheet/paint/page_bar_host.h"
#include "sheet/state/page_sheet.h"
#include "app/sheet/sheet_canvas.h"
#include "sheet/input/sheet_pointer.h"

#include <QPointer>

#include <memory>
#include <vector>

class ChordRowInput;
class CompassLayer;
class BarClickLayer;
class FreeTextEditor;
class FreeTextLayer;
class ManualNotesHintInput;
class NoteNameFlashLabel;
class SheetHelpAreas;
class MarkerPointer;
class QtHardwareKeyboard;
class QtSheetMenus;
class QtSheetDialogs;
class QtSheetPdfExport;
class PlaybackOverlay;
class PreExtensionDragInput;
class SectionLabelEditor;
class TailTapInput;

// The sheet page of one tab: its state (the song, undo, selections, tools) shown on the canvas.
// Pointer events on the sheet reach the state's tap, rubberband and bar-click handlers, keys its key
// table; every notification of the state lays the song out again, keeps the bars whose keys are
// equal and repaints what changed. The layout is the geometry the state's hit tests read.
class SheetPage : public SheetCanvas {
public:
    SheetPage(const SheetPageInputs& inputs, QWidget* parent = nullptr);
    ~SheetPage() override;

    // The workspace renewed the page's inputs (another tab became active, …).
    void reconfigure(const SheetPageInputs& inputs);
    void place(const PageTransform& transform);

    PageSheetState& state() { return *state_; }
    const PageSheetState& state() const { return *state_; }
    const SheetPageInputs& inputs() const { return inputs_; }
    const SheetPointer& pointer() const { return pointer_; }
    // The tooltip of the line-break button or chord text block badge under the pointer, once it shows.
    const std::optional<QString>& hoverTooltip() const { return shownTooltip_; }
    // The chord rows and staves: the chord text field, chord gestures and staff clicks.
    ChordRowInput& chordInput() { return *chordInput_; }
    const FormCanvas& form() const { return form_; }
    // The text field of the section label in inline edit, and the drag of chord tails.
    SectionLabelEditor& labelEditor() { return *labelEditor_; }
    const PreExtensionDragInput& tailDrag() const { return *tailDrag_; }
    const ManualNotesHintInput& manualNotesHints() const { return *manualNotesHints_; }
    const NoteNameFlashLabel& nameFlash() const { return *nameFlash_; }
    FreeTextEditor& freeTextEditor() { return *freeTextEditor_; }
    const FreeTextLayer& freeTextLayer() const { return *freeTextLayer_; }
    // Where the note-name label stands now, while it shows.
    std::optional<QRectF> shownNameFlash() const { return shownNameFlash_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    PageSheet pageSheetFor(const SheetPageInputs& inputs);
    bool printShown() const;
    // Lays the page out from the state as it is now.
    void refresh();
    // The song as laid out, to the engine when the page has it.
    void handSongToEngine();
    void paintRubberband(QPainter& p) const;
    // The compass glyph, repainted where it was and where it is.
    void followCompassMarks();

    SheetPageInputs inputs_;
    std::unique_ptr<QtHardwareKeyboard> keyboard_;
    std::unique_ptr<QtSheetMenus> menus_;
    std::unique_ptr<QtSheetPdfExport> pdfExport_;
    std::unique_ptr<PageSheetState> state_;
    // What the bars report of themselves while they are built and hovered.
    PageBarHost host_;
    // The pointer and key models' way to the state.
    PageInputPort inputPort_;
    SheetPointer pointer_;
    std::unique_ptr<LayoutSheetGeometry> geometry_;
    PlaybackOverlay* playback_ = nullptr;
    // The song handed to the engine: the display bars, kept while their bars stay the same.
    playback_cursor::PlaybackSong playbackSong_;
    std::optional<QRectF> shownRubberband_;
    bool refreshing_ = false;
    std::vector<QMetaObject::Connection> listeners_;
    std::unique_ptr<ChordRowInput> chordInput_;
    // The marker glyphs: over the chord rows, so made after them.
    std::unique_ptr<MarkerPointer> markers_;
    // The song form's tools, brackets, label menus and line-break buttons on the canvas.
    QFontTextMetrics formMetrics_;
    std::unique_ptr<QtSheetDialogs> dialogs_;
    FormCanvas form_;
    std::optional<QRectF> shownFormCursor_;
    std::vector<FormCanvas::LineBreakButtons> shownLineBreaks_;
    // The tooltip of what lies under the pointer (a line-break button, a chord text block's badge)
    // and the wait before it shows.
    std::optional<QString> hoveredTip_;
    std::optional<QString> shownTooltip_;
    Scheduler::Handle tooltipWait_;
    void hoverButtons(QPointF local, QPointF global);
    // A press on a header of the song: released there, it opens the song header.
    bool headerPressed_ = false;
    std::unique_ptr<SectionLabelEditor> labelEditor_;
    std::unique_ptr<PreExtensionDragInput> tailDrag_;
    std::unique_ptr<TailTapInput> tailTaps_;
    // The own-notes hints: made last, so they see the pointer before the chord rows they lie over.
    std::unique_ptr<ManualNotesHintInput> manualNotesHints_;
    // Where the section labels' looks and the line to a label's bar were drawn last.
    std::vector<QRectF> shownLabelLooks_;
    // The name of the note last entered or pointed at, over its bar, and where it was drawn last.
    std::unique_ptr<NoteNameFlashLabel> nameFlash_;
    std::optional<QRectF> shownNameFlash_;
    std::optional<QRectF> nameFlashRect() const;
    void repaintNameFlash();
    // The header, chord zones and note zones as help mode and the tour find them.
    std::unique_ptr<SheetHelpAreas> helpAreas_;
    // Note-edit mode: the glyph that follows the pointer, the layer that takes the pointer once the
    // keyboard drives the compass.
    std::optional<QRectF> shownCompassGlyph_;
    // The keyboard drives the compass: the layer covers the sheet, and what was under the pointer
    // (a staff's preview, a hover frame) was told that the pointer left.
    bool compassCovers_ = false;
    std::unique_ptr<CompassLayer> compassLayer_;
    // While Control and Shift are held, bars are clicked anywhere on them, chord row and staff too.
    std::unique_ptr<BarClickLayer> barClickLayer_;
    // The free texts: the inline editor, and the pointer of the text tool and of the boxes.
    std::unique_ptr<FreeTextEditor> freeTextEditor_;
    std::unique_ptr<FreeTextLayer> freeTextLayer_;
};

// Page hooks that make the sheet page of each tab.
PageHooks sheetPages();

#pragma once

#include "base/pending.h"
#include "base/text_metrics.h"
#include "model/song.h"
#include "sheet/state/page_core.h"

#include <QPointF>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class PrintModeController;
class QRectF;
class SheetGeometry;
class SheetMenuPort;
class TextToolController;

// Free texts on the sheet and the text tool.
struct FreeTextState {
    // The text edited inline; blocks the sheet's shortcuts.
    std::optional<QString> editingFreeTextId;
    std::optional<QString> hoveredFreeTextId;
    std::optional<QPointF> textToolCursor;
    std::optional<QString> draggingFreeTextId;
    // The inline editor's content as typed.
    QString editorText;
    // The text in the editor was placed just now: its undo step is taken.
    bool editingJustPlaced = false;
};

// What the free text edits reach of the page beyond what every part does.
class FreeTextPage : public PageCore {
public:
    // ---- What they read
    // The laid-out sheet (none before the first layout), the bar under a point of it and a bar's box.
    virtual const SheetGeometry* geometry() const = 0;
    virtual std::optional<int> barIdxAt(QPointF p, double topExtension = 0.0) const = 0;
    virtual QRectF barRectForIdx(int bar) const = 0;
    // The tab's print look and text tool, and the window's menus; none where there are none.
    virtual const PrintModeController* printModeController() const = 0;
    virtual TextToolController* textToolController() const = 0;
    virtual SheetMenuPort* menus() const = 0;

    // ---- What they change beyond the song and the selection
    // The text tool came on: the other placing tools end. The text tool goes off.
    virtual void cancelAllToolsExceptText() = 0;
    virtual void exitTextTool() = 0;

protected:
    ~FreeTextPage() = default;
};

// A dashed line from a linked free text to the top-left corner of its bar, in sheet coordinates.
struct FreeTextAnchor {
    QPointF barTopLeft;
    QPointF boxAnchor;
    friend bool operator==(const FreeTextAnchor&, const FreeTextAnchor&) = default;
};

// The free texts of the sheet as the page edits them: the text tool (hover, placing, dragging), where
// a text stands, selecting, the inline editor's commit and cancel, the size menu and deleting. A
// member of the page state; every change of the song goes through the page's commit.
class FreeTextOps {
public:
    explicit FreeTextOps(FreeTextPage& page) : page_(page) {}

    // The text tool's pointer, the text edited inline, hovered or dragged, and the editor's content.
    const FreeTextState& freeText() const { return state_; }
    // Bars went (inside the edit's state update): a text edited or hovered that went with them is
    // neither any more.
    void barsShifted();
    // Another song came in: no text is edited, hovered or dragged.
    void forgetTexts();

    // What the tool's hit box and the clamp measure with; the program's fonts when none is set.
    void setTextMetrics(const TextMetrics* metrics) { metrics_ = metrics; }
    // The clock that names placed texts (microseconds since the epoch); the system clock by default.
    void setClock(std::function<std::int64_t()> nowMicros) { nowMicros_ = std::move(nowMicros); }
    // The inline editor's text field takes the keyboard; set by the view that shows it.
    std::function<void()> requestEditorFocus;

    // ---- Where a text stands
    // The anchor point the text is drawn at: the default place of the bar and beat it follows, moved
    // by its offset; its stored position when it follows none (in print see freeTextPrintCenterY).
    QPointF resolveFreeTextPosition(const FreeTextAnnotation& text) const;
    // The topmost text with content whose tool box holds the point, edges included.
    std::optional<QString> freeTextAt(QPointF point) const;
    QPointF clampFreeTextToSheet(QPointF anchor, const FreeTextAnnotation& text) const;
    // The dashed lines of the linked texts that are selected, or hovered while the tool is on.
    std::vector<FreeTextAnchor> buildFreeTextAnchors() const;

    // ---- The text tool
    bool textToolActive() const;
    void toggleTextTool();
    void onTextToolChanged();
    // The pointer over the tool's layer (none: it left).
    void setTextToolCursor(std::optional<QPointF> point);
    void onTextToolHover(QPointF point);
    // A tap selects the text under it, or places a new one.
    void onTextToolTap(QPointF point);
    void placeFreeText(QPointF point);
    void onTextToolPanStart(QPointF point);
    void onTextToolPanUpdate(QPointF movement);
    void onTextToolPanEnd();

    // ---- A box under the pointer while the tool is off
    void onBoxTap(const QString& id);
    // A drag of the box: one undo step, taken with its first move.
    void onBoxDragStart(const QString& id);
    void onBoxDrag(const QString& id, QPointF movement);

    // ---- Editing
    // Moves the text by the movement (an unlinked text held on the sheet, a linked one's offset
    // held so that its drawn x stays on the sheet). Takes the undo step of a drag in progress.
    void moveFreeText(const QString& id, QPointF movement);
    // Makes the text the one selection of the sheet (chords, bars and every other single selection
    // go, and note-edit mode ends); nothing when it is selected already.
    void selectFreeText(const QString& id);
    // Opens the inline editor on the text; an editor open on another text is committed first.
    void startFreeTextEdit(const QString& id);
    const QString& editorText() const;
    // The inline editor's content as typed; no state update.
    void setEditorText(const QString& text);
    // Writes the editor's text (trailing white space dropped) into the text, or removes the text
    // when that is empty; then the tool is off. A change of a text that was there before is one undo
    // step; a text just placed took its step when it was placed.
    void commitFreeTextEdit();
    // Closes the editor without writing; a text that was never given content goes again.
    void cancelFreeTextEdit();
    // Completes when the menu has closed and its choice is applied.
    Pending<Done> showFreeTextSizeMenu(const QString& id, QPointF global);
    void setFreeTextSize(const QString& id, FreeTextSize size);
    // One undo step: the selected text leaves the song, and a chord text block's chord prints again.
    void deleteSelectedFreeText();

private:
    bool printShown() const;
    const TextMetrics& metrics() const;
    const FreeTextAnnotation* find(const QString& id) const;
    // A decimal number from the clock, raised until no free text and no chord uses it.
    QString newFreeTextId() const;
    // After two frames the editor's field takes the keyboard, while the edit is still open.
    void claimFreeTextFocus();
    // After the frame the sheet takes the keyboard back, unless an editor has opened meanwhile.
    void sheetFocusAfterFrame();

    FreeTextPage& page_;
    FreeTextState state_;
    const TextMetrics* metrics_ = nullptr;
    std::function<std::int64_t()> nowMicros_;
};

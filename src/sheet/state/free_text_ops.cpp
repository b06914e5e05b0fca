/*
 * Edits the free texts of a song: placing, moving, selecting, typing, resizing and deleting. An
 * edit copies the page's current song, changes the copy and hands it back through setSong inside
 * setState, with its undo step requested beforehand so that undo leads back to the state before
 * the edit. Which text is edited, hovered or dragged is kept as an id in state_, because the text
 * objects are replaced with the song. An editor is opened by placeFreeText or startFreeTextEdit,
 * filled through setEditorText and closed by commitFreeTextEdit or cancelFreeTextEdit. The lambdas
 * given to setState use locals by reference, so they have to run before that call returns.
 */
#include "sheet/state/free_text_ops.h"

#include "model/linked_texts.h"
#include "model/vrn_file.h"
#include "shell/print_mode_controller.h"
#include "shell/text_tool_controller.h"
#include "sheet/layout/linked_text_place.h"
#include "sheet/layout/sheet_geometry.h"
#include "sheet/state/sheet_ports.h"

#include <QPointer>

#include <algorithm>
#include <chrono>

namespace {

// The ctId of a chord counts as taken too, so a new text cannot get an id that a chord already
// carries.
bool idInUse(const Song& song, const QString& id)
{
    if (std::any_of(song.freeTexts.begin(), song.freeTexts.end(),
                    [&id](const FreeTextAnnotation& t) { return t.id == id; }))
        return true;
    for (const BarPtr& bar : song.bars)
        for (const ChordBar& chord : bar->chordBars)
            if (chord.ctId == id)
                return true;
    return false;
}

// Trailing spaces and line breaks go; leading ones stay.
QString withoutTrailingSpace(const QString& text)
{
    // For "ab" followed by a space and a line break, end goes from 4 to 2 and "ab" remains. Text
    // of nothing but white space becomes empty, which commitFreeTextEdit treats as a removal.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

}  // namespace

bool FreeTextOps::printShown() const
{
    const PrintModeController* printMode = page_.printModeController();
    return printMode && printMode->variant() != PrintModeVariant::off;
}

const TextMetrics& FreeTextOps::metrics() const
{
    // Only the pointer is kept, so metrics set from outside must outlive their use here. The
    // fallback is built once, at its first use.
    if (metrics_)
        return *metrics_;
    static const QFontTextMetrics fonts;
    return fonts;
}

// The pointer leads into the current song's list and may dangle once setSong has replaced that
// song. Copy what is needed later, as commitFreeTextEdit and deleteSelectedFreeText do.
const FreeTextAnnotation* FreeTextOps::find(const QString& id) const
{
    const std::vector<FreeTextAnnotation>& texts = page_.song().freeTexts;
    const auto it = std::find_if(texts.begin(), texts.end(), [&id](const FreeTextAnnotation& t) { return t.id == id; });
    return it != texts.end() ? &*it : nullptr;
}

// Looks the ids up in page_.song(), so the song without the removed bars must already be set when
// this runs.
void FreeTextOps::barsShifted()
{
    if (state_.editingFreeTextId && !find(*state_.editingFreeTextId))
        state_.editingFreeTextId.reset();
    if (state_.hoveredFreeTextId && !find(*state_.hoveredFreeTextId))
        state_.hoveredFreeTextId.reset();
}

void FreeTextOps::forgetTexts()
{
    // editorText and editingJustPlaced may keep old values, since both ways of opening an editor
    // set them afresh.
    state_.editingFreeTextId.reset();
    state_.hoveredFreeTextId.reset();
    state_.draggingFreeTextId.reset();
}

QPointF FreeTextOps::resolveFreeTextPosition(const FreeTextAnnotation& text) const
{
    return freeTextAnchorPoint(page_.song(), page_.geometry(), printShown(), text, metrics());
}

std::optional<QString> FreeTextOps::freeTextAt(QPointF p) const
{
    const std::vector<FreeTextAnnotation>& texts = page_.song().freeTexts;
    // Runs from the back of the list, so where boxes overlap the later text wins. Texts without
    // content are passed over, which means a text just placed cannot be hit until its content is
    // committed.
    for (auto it = texts.rbegin(); it != texts.rend(); ++it) {
        if (it->text.isEmpty())
            continue;
        const QRectF box = freeTextToolBox(metrics(), *it, resolveFreeTextPosition(*it));
        if (p.x() >= box.left() && p.x() <= box.right() && p.y() >= box.top() && p.y() <= box.bottom())
            return it->id;
    }
    return std::nullopt;
}

QPointF FreeTextOps::clampFreeTextToSheet(QPointF anchor, const FreeTextAnnotation& text) const
{
    return clampFreeTextAnchor(metrics(), anchor, text);
}

std::vector<FreeTextAnchor> FreeTextOps::buildFreeTextAnchors() const
{
    std::vector<FreeTextAnchor> out;
    const Song& song = page_.song();
    const bool tool = textToolActive();
    for (const FreeTextAnnotation& text : song.freeTexts) {
        if (!text.linkedBarIdx)
            continue;
        const bool selected = page_.sel().selectedFreeTextId == text.id;
        const bool hovered = tool && state_.hoveredFreeTextId == text.id;
        if (!selected && !hovered)
            continue;
        // A link may name a bar the song does not have; this check comes before the bar's box is
        // asked for.
        if (!inSong(song, *text.linkedBarIdx))
            continue;
        const QRectF bar = page_.barRectForIdx(*text.linkedBarIdx);
        // An empty rectangle at the origin counts as no box. An empty one standing elsewhere still
        // supplies its corner.
        if (bar.isEmpty() && bar.topLeft().isNull())
            continue;
        out.push_back(FreeTextAnchor{bar.topLeft(), resolveFreeTextPosition(text)});
    }
    return out;
}

// ---- The text tool

bool FreeTextOps::textToolActive() const
{
    return page_.textToolController() && page_.textToolController()->active();
}

void FreeTextOps::toggleTextTool()
{
    TextToolController* tool = page_.textToolController();
    if (!tool)
        return;
    if (tool->active()) {
        tool->cancel();
        return;
    }
    // The other tools end before this one starts, so two placing tools are not on together.
    page_.cancelAllToolsExceptText();
    tool->activate();
}

void FreeTextOps::onTextToolChanged()
{
    if (!page_.mounted())
        return;
    // The hover is dropped whether the tool went on or off. When it went on, the sheet also asks
    // for the keyboard.
    page_.setState([this] { state_.hoveredFreeTextId.reset(); });
    if (textToolActive() && page_.focusNode().request)
        page_.focusNode().request();
}

void FreeTextOps::setTextToolCursor(std::optional<QPointF> point)
{
    // Updates the state only when the value differs, so a repeated pointer position causes no
    // needless update.
    if (state_.textToolCursor != point)
        page_.setState([&] { state_.textToolCursor = point; });
    // Once the pointer has left, no hover call need follow to clear the highlight, so it is
    // cleared here.
    if (!point && state_.hoveredFreeTextId)
        page_.setState([this] { state_.hoveredFreeTextId.reset(); });
}

void FreeTextOps::onTextToolHover(QPointF point)
{
    if (!textToolActive())
        return;
    const std::optional<QString> id = freeTextAt(point);
    if (id != state_.hoveredFreeTextId)
        page_.setState([&] { state_.hoveredFreeTextId = id; });
}

void FreeTextOps::onTextToolTap(QPointF point)
{
    if (const std::optional<QString> id = freeTextAt(point))
        selectFreeText(*id);
    else
        placeFreeText(point);
}

QString FreeTextOps::newFreeTextId() const
{
    const std::int64_t now =
        nowMicros_ ? nowMicros_()
                   : std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // If the clock gives 1000 and the ids 1000 and 1001 are taken, the result is "1002". This also
    // separates texts placed within the same microsecond.
    std::int64_t n = now;
    while (idInUse(page_.song(), QString::number(n)))
        ++n;
    return QString::number(n);
}

void FreeTextOps::placeFreeText(QPointF point)
{
    // An open edit is finished first, so its change and its undo step come before those of the new
    // text.
    commitFreeTextEdit();
    page_.pushUndo();
    FreeTextAnnotation text{.id = newFreeTextId(), .position = Offset{point.x(), point.y()}};
    // A point above a bar finds that bar: its band reaches 200 px over the marker and volta rows.
    if (const std::optional<int> bar = page_.barIdxAt(point, 200.0))
        if (const std::optional<QPointF> d = linkedTextDefault(page_.song(), page_.geometry(), printShown(), *bar, 0.0)) {
            // The offset is the tap point minus the default place at beat 0 of the bar: with the
            // default at (100, 40) and a tap at (130, 25) it is (30, -15). Adding it back puts the
            // text where the tap was. Without a bar or a default place the text stays unlinked and
            // stands at its position.
            text.linkedBarIdx = *bar;
            text.linkedBeatPos = 0.0;
            text.linkedOffset = Offset{point.x() - d->x(), point.y() - d->y()};
        }
    Song next = page_.song();
    next.freeTexts.push_back(text);
    // The empty text and its open editor appear in one update. editingJustPlaced tells the later
    // commit that the undo step has been taken.
    page_.setState([&] {
        page_.setSong(std::make_shared<const Song>(std::move(next)));
        state_.editingFreeTextId = text.id;
        state_.editingJustPlaced = true;
        state_.editorText.clear();
    });
    claimFreeTextFocus();
}

// A pan that starts on no text leaves draggingFreeTextId empty, and the pan updates then move
// nothing. The drag's undo is prepared here, but moveFreeText takes it only when something really
// moves.
void FreeTextOps::onTextToolPanStart(QPointF point)
{
    const std::optional<QString> id = freeTextAt(point);
    if (!id)
        return;
    page_.beginDragUndo();
    page_.setState([&] { state_.draggingFreeTextId = id; });
}

void FreeTextOps::onTextToolPanUpdate(QPointF movement)
{
    if (const std::optional<QString> id = state_.draggingFreeTextId)
        moveFreeText(*id, movement);
}

void FreeTextOps::onTextToolPanEnd()
{
    page_.endDragUndo();
    if (state_.draggingFreeTextId)
        page_.setState([this] { state_.draggingFreeTextId.reset(); });
}

// ---- Boxes under the pointer while the tool is off

void FreeTextOps::onBoxTap(const QString& id)
{
    // With the tool on, a tap on another box just closes the open editor, and a tap on the text
    // being edited leaves its editor open.
    if (textToolActive()) {
        if (state_.editingFreeTextId && state_.editingFreeTextId != id)
            commitFreeTextEdit();
        return;
    }
    selectFreeText(id);
}

void FreeTextOps::onBoxDragStart(const QString& id)
{
    if (textToolActive())
        return;
    page_.beginDragUndo();
    selectFreeText(id);
}

void FreeTextOps::onBoxDrag(const QString& id, QPointF movement)
{
    if (!textToolActive())
        moveFreeText(id, movement);
}

// ---- Editing

void FreeTextOps::moveFreeText(const QString& id, QPointF v)
{
    const Song& song = page_.song();
    std::vector<FreeTextAnnotation> texts = song.freeTexts;
    bool changed = false;
    for (FreeTextAnnotation& text : texts) {
        if (text.id != id)
            continue;
        if (!text.linkedBarIdx) {
            // An unlinked text stores the clamped point itself, so movement past the limit is
            // dropped and not carried into the next call.
            const QPointF moved =
                clampFreeTextToSheet(QPointF(text.position.dx, text.position.dy) + v, text);
            const Offset position{moved.x(), moved.y()};
            changed = changed || !(position == text.position);
            text = text.copyWith({.position = position});
            continue;
        }
        const Offset before = text.linkedOffset.value_or(Offset{});
        QPointF o = QPointF(before.dx, before.dy) + v;
        if (const std::optional<TextAnchor> anchor = textAnchor(song, text))
            if (const std::optional<QPointF> d =
                    linkedTextDefault(song, page_.geometry(), printShown(), anchor->barIdx, anchor->beat)) {
                // q is the point the text would be drawn at. The clamp's correction goes into the
                // offset, not the point: with a default x of 100 and an offset of -130, q is at
                // -30; if the clamp gives 0, the correction is 30 and the offset becomes -100. If
                // no anchor or default place is found, the offset moves unclamped.
                const QPointF q = *d + o;
                o += clampFreeTextToSheet(q, text) - q;
            }
        const Offset offset{o.x(), o.y()};
        // A linked text without a stored offset counts as changed even when the movement is zero,
        // because it now gets one.
        changed = changed || !text.linkedOffset || !(offset == *text.linkedOffset);
        text = text.copyWith({.linkedOffset = offset});
    }
    // Pushing a text further against the limit changes nothing, so it takes no undo step and
    // causes no update.
    if (!changed)
        return;
    // The first move of a drag takes the drag's undo step.
    page_.takeDragUndo(false);
    Song next = song;
    next.freeTexts = std::move(texts);
    page_.setState([&] { page_.setSong(std::make_shared<const Song>(std::move(next))); });
}

void FreeTextOps::selectFreeText(const QString& id)
{
    // Leaves before the focus request as well, so selecting the same text again does not move the
    // keyboard focus.
    if (page_.sel().selectedFreeTextId == id)
        return;
    page_.clearOtherSelections({.skipFreeText = true});
    page_.setState([&] {
        page_.sel().selectedFreeTextId = id;
        state_.hoveredFreeTextId.reset();
    });
    if (page_.focusNode().request)
        page_.focusNode().request();
}

void FreeTextOps::startFreeTextEdit(const QString& id)
{
    // Opening the same text again would overwrite what has been typed with the stored content.
    if (state_.editingFreeTextId == id)
        return;
    // One editor at a time: the open one is committed, so a placed text left empty goes and no box
    // stays behind that the tool cannot hit.
    commitFreeTextEdit();
    // Looked up after the commit, which may have replaced the song and made an earlier pointer
    // stale.
    const FreeTextAnnotation* text = find(id);
    const QString content = text ? text->text : QString();
    page_.setState([&] {
        state_.editingFreeTextId = id;
        state_.editingJustPlaced = false;
        state_.editorText = content;
        page_.sel().selectedFreeTextId.reset();
        state_.hoveredFreeTextId.reset();
    });
    claimFreeTextFocus();
}

const QString& FreeTextOps::editorText() const { return state_.editorText; }

void FreeTextOps::setEditorText(const QString& text) { state_.editorText = text; }

void FreeTextOps::commitFreeTextEdit()
{
    const std::optional<QString> id = state_.editingFreeTextId;
    if (!id)
        return;
    const QString t = boundedSongText(withoutTrailingSpace(state_.editorText), VrnTextBounds::kFreeText);
    const FreeTextAnnotation* found = find(*id);
    // Copied because the pointer leads into the song that setSong replaces below, while
    // restoreLinkedChord still needs the text after its removal.
    const std::optional<FreeTextAnnotation> edited =
        found ? std::optional<FreeTextAnnotation>(*found) : std::nullopt;
    // A text no longer in the song gives false, so the editor just closes. An empty result counts
    // as a change even if the stored text was empty, since the text must be removed. "Solo " typed
    // over "Solo" is trimmed to the same text and takes no undo step.
    const bool changes = edited && (t.isEmpty() || t != edited->text);
    // A text that was there before changes as one undo step of its own (the tab turns dirty); the
    // text just placed took its step when it was placed.
    if (changes && !state_.editingJustPlaced)
        page_.pushUndo();
    page_.setState([&] {
        state_.editingFreeTextId.reset();
        state_.editingJustPlaced = false;
        if (!changes)
            return;
        Song next = page_.song();
        if (t.isEmpty()) {
            std::erase_if(next.freeTexts, [&id](const FreeTextAnnotation& f) { return f.id == *id; });
            if (edited->isChordTextblock)
                next = restoreLinkedChord(next, *edited);
        } else {
            for (FreeTextAnnotation& f : next.freeTexts)
                if (f.id == *id)
                    f = f.copyWith({.text = t});
        }
        page_.setSong(std::make_shared<const Song>(std::move(next)));
    });
    // Runs after an unchanged edit too, but not when no editor was open, as the method has
    // returned by then.
    page_.exitTextTool();
    sheetFocusAfterFrame();
}

void FreeTextOps::cancelFreeTextEdit()
{
    const std::optional<QString> id = state_.editingFreeTextId;
    if (!id)
        return;
    const FreeTextAnnotation* text = find(*id);
    // Judged by the text in the song, not by what was typed: a placed text stays empty there until
    // a commit, so cancelling removes it together with any typing.
    const bool neverFilled = text && text->text.isEmpty();
    page_.setState([&] {
        state_.editingFreeTextId.reset();
        state_.editingJustPlaced = false;
        if (!neverFilled)
            return;
        Song next = page_.song();
        std::erase_if(next.freeTexts, [&id](const FreeTextAnnotation& f) { return f.id == *id; });
        page_.setSong(std::make_shared<const Song>(std::move(next)));
    });
    sheetFocusAfterFrame();
}

Pending<Done> FreeTextOps::showFreeTextSizeMenu(const QString& id, QPointF global)
{
    // Selecting comes first because the remove choice deletes the selected text and takes no id.
    selectFreeText(id);
    const FreeTextAnnotation* text = find(id);
    SheetMenuPort* menus = page_.menus();
    // Returns an answer that is already complete, so a caller waiting for the menu to close is not
    // left hanging.
    if (!text || !menus)
        return Pending<Done>::completed({});
    Pending<Done> closed;
    QPointer<QObject> guard(page_.pageObject());
    menus->showFreeTextMenu(text->size, text->isChordTextblock, global)
        .then([this, guard, id, closed](const std::optional<FreeTextMenuAction>& chosen) {
            // The page may be destroyed while the menu is open. The guard is tested first, before
            // anything is reached through this, and is null once the page object is gone.
            if (guard && page_.mounted()) {
                if (chosen == FreeTextMenuAction::sizeSmall)
                    setFreeTextSize(id, FreeTextSize::small);
                else if (chosen == FreeTextMenuAction::sizeMedium)
                    setFreeTextSize(id, FreeTextSize::medium);
                else if (chosen == FreeTextMenuAction::sizeLarge)
                    setFreeTextSize(id, FreeTextSize::large);
                else if (chosen == FreeTextMenuAction::remove)
                    deleteSelectedFreeText();
                if (page_.focusNode().request)
                    page_.focusNode().request();
            }
            // Outside the guard, so the caller gets its answer even when the page has gone.
            fulfil(closed);
        });
    return closed;
}

void FreeTextOps::setFreeTextSize(const QString& id, FreeTextSize size)
{
    const FreeTextAnnotation* text = find(id);
    // An unknown id or the size the text already has ends here, before an undo step is taken.
    if (!text || text->size == size)
        return;
    page_.pushUndo();
    Song next = page_.song();
    for (FreeTextAnnotation& f : next.freeTexts)
        if (f.id == id)
            f = f.copyWith({.size = size});
    page_.setState([&] { page_.setSong(std::make_shared<const Song>(std::move(next))); });
}

void FreeTextOps::deleteSelectedFreeText()
{
    // A copy of the id, since the selection is reset below while the id is still needed to find
    // and erase the text.
    const std::optional<QString> id = page_.sel().selectedFreeTextId;
    if (!id)
        return;
    page_.pushUndo();
    Song next = page_.song();
    const FreeTextAnnotation* found = find(*id);
    const std::optional<FreeTextAnnotation> removed =
        found ? std::optional<FreeTextAnnotation>(*found) : std::nullopt;
    std::erase_if(next.freeTexts, [&id](const FreeTextAnnotation& t) { return t.id == *id; });
    if (removed && removed->isChordTextblock)
        next = restoreLinkedChord(next, *removed);
    // Song and selection change in one update, so the selection does not go on naming the deleted
    // text.
    page_.setState([&] {
        page_.setSong(std::make_shared<const Song>(std::move(next)));
        page_.sel().selectedFreeTextId.reset();
    });
}

void FreeTextOps::claimFreeTextFocus()
{
    // The sheet lets go of the keyboard in the first frame and the editor's field asks for it in
    // the second. The edit may have ended in between, so it is checked again just before asking.
    page_.afterFrame([this] {
        if (page_.focusNode().release)
            page_.focusNode().release();
        page_.afterFrame([this] {
            if (state_.editingFreeTextId && requestEditorFocus)
                requestEditorFocus();
        });
    });
}

void FreeTextOps::sheetFocusAfterFrame()
{
    page_.afterFrame([this] {
        // The check belongs inside the callback: when one text's editor replaces another's, the
        // commit queues this first and the new editor opens afterwards. Without the check the
        // sheet would take the keyboard from it.
        if (!state_.editingFreeTextId && page_.focusNode().request)
            page_.focusNode().request();
    });
}

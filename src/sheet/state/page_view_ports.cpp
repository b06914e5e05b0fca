// What the views reach through their ports (SongFormPort, FreeTextPort, BarChordMenuPort), handed to
// the parts of the page that do it.

#include "sheet/state/page_sheet.h"

// ---------------------------------------------------------------- the song form's views

AppLanguage PageSheetState::language() const { return songForm_.language(); }
bool PageSheetState::canPullUp(int line) const { return songForm_.canPullUp(line); }
bool PageSheetState::canPushDown(int line) const { return songForm_.canPushDown(line); }
void PageSheetState::onVoltaPointerDown(QPointF local) { songForm_.onVoltaPointerDown(local); }
void PageSheetState::onVoltaPointerMove(QPointF local) { songForm_.onVoltaPointerMove(local); }
void PageSheetState::onVoltaPointerUp() { songForm_.onVoltaPointerUp(); }
void PageSheetState::onSectionPointerDown(QPointF local) { songForm_.onSectionPointerDown(local); }
void PageSheetState::onSectionPointerMove(QPointF local) { songForm_.onSectionPointerMove(local); }
void PageSheetState::onMarkerPlacePointerMove(QPointF local) { songForm_.onMarkerPlacePointerMove(local); }
void PageSheetState::onMarkerPlacePointerDown(QPointF local) { songForm_.onMarkerPlacePointerDown(local); }
void PageSheetState::handleVoltaHover(const std::optional<VoltaPair>& pair) { songForm_.handleVoltaHover(pair); }

std::optional<VoltaPair> PageSheetState::handleVoltaChanged(const VoltaPair& current, const VoltaPair& proposed)
{
    return songForm_.handleVoltaChanged(current, proposed);
}

void PageSheetState::handleVoltaResizeBegin() { songForm_.handleVoltaResizeBegin(); }
void PageSheetState::handleVoltaResizeEnd() { songForm_.handleVoltaResizeEnd(); }
void PageSheetState::handleVoltaDelete(const VoltaPair& pair) { songForm_.handleVoltaDelete(pair); }
void PageSheetState::setVoltaPasses(VoltaPassEdit& edit, int passes) { songForm_.setVoltaPasses(edit, passes); }
void PageSheetState::handleBarlineDelete(int bar) { songForm_.handleBarlineDelete(bar); }
void PageSheetState::setRepeatCount(RepeatCountEdit& edit, int count) { songForm_.setRepeatCount(edit, count); }
void PageSheetState::handleSectionHoverChange(int bar, bool hovering) { songForm_.handleSectionHoverChange(bar, hovering); }
void PageSheetState::handleSectionDragStart(int bar) { songForm_.handleSectionDragStart(bar); }

void PageSheetState::handleSectionDrag(int bar, QPointF delta, const std::vector<double>& barLefts)
{
    songForm_.handleSectionDrag(bar, delta, barLefts);
}

void PageSheetState::handleSectionEditSubmit(int bar, const QString& text) { songForm_.handleSectionEditSubmit(bar, text); }
void PageSheetState::handleSectionEditCancel(int bar) { songForm_.handleSectionEditCancel(bar); }
void PageSheetState::setSectionLabelSize(int bar, SectionLabelSize size) { songForm_.setSectionLabelSize(bar, size); }
void PageSheetState::handleSectionDelete(int bar) { songForm_.handleSectionDelete(bar); }

void PageSheetState::setHoveredMarker(int bar, MarkerKind kind, bool hovering)
{
    songForm_.setHoveredMarker(bar, kind, hovering);
}

void PageSheetState::pullBarUpToLine(int line) { songForm_.pullBarUpToLine(line); }
void PageSheetState::pushBarDownFromLine(int line) { songForm_.pushBarDownFromLine(line); }

// ---------------------------------------------------------------- the free texts' views

std::optional<QString> PageSheetState::freeTextAt(QPointF point) const { return freeTextOps_.freeTextAt(point); }

QPointF PageSheetState::resolveFreeTextPosition(const FreeTextAnnotation& text) const
{
    return freeTextOps_.resolveFreeTextPosition(text);
}

const QString& PageSheetState::editorText() const { return freeTextOps_.editorText(); }

void PageSheetState::setEditorFocusRequest(std::function<void()> request)
{
    freeTextOps_.requestEditorFocus = std::move(request);
}

void PageSheetState::setEditorText(const QString& text) { freeTextOps_.setEditorText(text); }
void PageSheetState::startFreeTextEdit(const QString& id) { freeTextOps_.startFreeTextEdit(id); }
void PageSheetState::setTextToolCursor(std::optional<QPointF> point) { freeTextOps_.setTextToolCursor(point); }
void PageSheetState::onTextToolHover(QPointF point) { freeTextOps_.onTextToolHover(point); }
void PageSheetState::onTextToolTap(QPointF point) { freeTextOps_.onTextToolTap(point); }
void PageSheetState::onTextToolPanStart(QPointF point) { freeTextOps_.onTextToolPanStart(point); }
void PageSheetState::onTextToolPanUpdate(QPointF movement) { freeTextOps_.onTextToolPanUpdate(movement); }
void PageSheetState::onTextToolPanEnd() { freeTextOps_.onTextToolPanEnd(); }
void PageSheetState::onBoxTap(const QString& id) { freeTextOps_.onBoxTap(id); }
void PageSheetState::onBoxDragStart(const QString& id) { freeTextOps_.onBoxDragStart(id); }
void PageSheetState::onBoxDrag(const QString& id, QPointF movement) { freeTextOps_.onBoxDrag(id, movement); }

Pending<Done> PageSheetState::showFreeTextSizeMenu(const QString& id, QPointF global)
{
    return freeTextOps_.showFreeTextSizeMenu(id, global);
}

// ---------------------------------------------------------------- the bar and chord menus' views

BarMenuModel PageSheetState::barMenuModel(int bar) const { return barEdit_.barMenuModel(bar); }
void PageSheetState::runBarOp(int bar, BarOp op, int count) { barEdit_.runBarOp(bar, op, count); }
EndInsertTexts PageSheetState::endInsertTexts() const { return barEdit_.endInsertTexts(); }
void PageSheetState::confirmEndInsert(int lines) { barEdit_.confirmEndInsert(lines); }

ChordNoteOps::ChordMenuModel PageSheetState::chordMenuModel(const ChordMenuPlace& place, bool chordNotesMode) const
{
    return chordNotes_.chordMenuModel(place, chordNotesMode);
}

void PageSheetState::runChordMenuChoice(const ChordMenuPlace& place, ChordAction action)
{
    chordNotes_.runChordMenuChoice(place, action);
}

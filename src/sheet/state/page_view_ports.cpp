// What the views reach through their ports (SongFormPort, FreeTextPort, BarChordMenuPort,
// SheetGesturePort, BarViewPort, SheetPagePort), handed to the parts of the page that do it.

#include "sheet/state/page_sheet.h"

#include <utility>

// ---------------------------------------------------------------- the song form's views

AppLanguage PageSheetState::language() const { return songForm_.language(); }
// Only answers the question. pullBarUpToLine and pushBarDownFromLine below do not consult this
// pair before they forward, so a view that greys out its buttons has to ask here itself.
bool PageSheetState::canPullUp(int line) const { return songForm_.canPullUp(line); }
bool PageSheetState::canPushDown(int line) const { return songForm_.canPushDown(line); }
// The point goes on unconverted, so the view must already deliver it in the coordinates songForm_
// works in.
void PageSheetState::onVoltaPointerDown(QPointF local) { songForm_.onVoltaPointerDown(local); }
void PageSheetState::onVoltaPointerMove(QPointF local) { songForm_.onVoltaPointerMove(local); }
// The release carries no point: songForm_ can go only by what it kept from the press and the moves
// before it.
void PageSheetState::onVoltaPointerUp() { songForm_.onVoltaPointerUp(); }
void PageSheetState::onSectionPointerDown(QPointF local) { songForm_.onSectionPointerDown(local); }
void PageSheetState::onSectionPointerMove(QPointF local) { songForm_.onSectionPointerMove(local); }
void PageSheetState::onMarkerPlacePointerMove(QPointF local) { songForm_.onMarkerPlacePointerMove(local); }
void PageSheetState::onMarkerPlacePointerDown(QPointF local) { songForm_.onMarkerPlacePointerDown(local); }
void PageSheetState::handleVoltaHover(const std::optional<VoltaPair>& pair) { songForm_.handleVoltaHover(pair); }

// Both pairs come in as const references, so the view's own pair stays as it is. The view has to
// take the outcome from the returned optional and be ready for an empty one.
std::optional<VoltaPair> PageSheetState::handleVoltaChanged(const VoltaPair& current, const VoltaPair& proposed)
{
    return songForm_.handleVoltaChanged(current, proposed);
}

void PageSheetState::handleVoltaResizeBegin() { songForm_.handleVoltaResizeBegin(); }
void PageSheetState::handleVoltaResizeEnd() { songForm_.handleVoltaResizeEnd(); }
void PageSheetState::handleVoltaDelete(const VoltaPair& pair) { songForm_.handleVoltaDelete(pair); }
// The edit is a non-const reference to the caller's object, which songForm_ may write to. It must
// outlive the call, and the caller should read it again afterwards instead of relying on an
// earlier copy. The same holds for setRepeatCount.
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

// The bar and the kind come along when hovering is false too, so songForm_ can tell which marker
// the pointer has left.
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

// Hands on a reference, not a copy. A caller that needs the text beyond a later setEditorText
// should take its own copy first.
const QString& PageSheetState::editorText() const { return freeTextOps_.editorText(); }

// There is one slot for the callback: a second call replaces the first, and an empty function
// clears it. Whatever the callback captures must stay alive until it is replaced or cleared.
void PageSheetState::setEditorFocusRequest(std::function<void()> request)
{
    freeTextOps_.requestEditorFocus = std::move(request);
}

void PageSheetState::setEditorText(const QString& text) { freeTextOps_.setEditorText(text); }
void PageSheetState::startFreeTextEdit(const QString& id) { freeTextOps_.startFreeTextEdit(id); }
void PageSheetState::setTextToolCursor(std::optional<QPointF> point) { freeTextOps_.setTextToolCursor(point); }
void PageSheetState::onTextToolHover(QPointF point) { freeTextOps_.onTextToolHover(point); }
void PageSheetState::onTextToolTap(QPointF point) { freeTextOps_.onTextToolTap(point); }
// A pan begins with a point, but its updates carry a movement. A view that sent positions to
// onTextToolPanUpdate would have them taken as distances.
void PageSheetState::onTextToolPanStart(QPointF point) { freeTextOps_.onTextToolPanStart(point); }
void PageSheetState::onTextToolPanUpdate(QPointF movement) { freeTextOps_.onTextToolPanUpdate(movement); }
void PageSheetState::onTextToolPanEnd() { freeTextOps_.onTextToolPanEnd(); }
void PageSheetState::onBoxTap(const QString& id) { freeTextOps_.onBoxTap(id); }
void PageSheetState::onBoxDragStart(const QString& id) { freeTextOps_.onBoxDragStart(id); }
void PageSheetState::onBoxDrag(const QString& id, QPointF movement) { freeTextOps_.onBoxDrag(id, movement); }

// The result is a Pending, so the call can return before the menu is done. The caller has to
// continue from the returned object, not from the line after the call.
Pending<Done> PageSheetState::showFreeTextSizeMenu(const QString& id, QPointF global)
{
    return freeTextOps_.showFreeTextSizeMenu(id, global);
}

// ---------------------------------------------------------------- the bar and chord menus' views

BarMenuModel PageSheetState::barMenuModel(int bar) const { return barEdit_.barMenuModel(bar); }
void PageSheetState::runBarOp(int bar, BarOp op, int count) { barEdit_.runBarOp(bar, op, count); }
EndInsertTexts PageSheetState::endInsertTexts() const { return barEdit_.endInsertTexts(); }
void PageSheetState::confirmEndInsert(int lines) { barEdit_.confirmEndInsert(lines); }

// The model type is nested in ChordNoteOps, so the return type needs its qualifier here. The mode
// comes from the caller and is not looked up in the page's state.
ChordNoteOps::ChordMenuModel PageSheetState::chordMenuModel(const ChordMenuPlace& place, bool chordNotesMode) const
{
    return chordNotes_.chordMenuModel(place, chordNotesMode);
}

// Menu choices arrive with a ChordMenuPlace, while handleChordAction below takes a bar and a chord
// index. Neither calls the other here, so a step added to one forwarder does not reach the other.
void PageSheetState::runChordMenuChoice(const ChordMenuPlace& place, ChordAction action)
{
    chordNotes_.runChordMenuChoice(place, action);
}

// ---------------------------------------------------------------- the gestures on the bars

void PageSheetState::handleChordTab(int bar, int chord, bool backwards) { chordNotes_.handleChordTab(bar, chord, backwards); }

void PageSheetState::handleChordArrow(int bar, int chord, bool backwards)
{
    chordNotes_.handleChordArrow(bar, chord, backwards);
}

void PageSheetState::handleChordVerticalArrow(int bar, int chord, bool up)
{
    chordNotes_.handleChordVerticalArrow(bar, chord, up);
}

void PageSheetState::handleChordPreExtensionCycle(int bar, int chord) { chordNotes_.handleChordPreExtensionCycle(bar, chord); }

// The fraction is passed on exactly as the view computed it; no range is applied at this level.
void PageSheetState::handleChordPreExtensionChange(int bar, int chord, double fraction)
{
    chordNotes_.handleChordPreExtensionChange(bar, chord, fraction);
}

void PageSheetState::handleChordSplit(int bar, int chord, double beat) { chordNotes_.handleChordSplit(bar, chord, beat); }

void PageSheetState::handleChordResizeCrossBar(int bar, int chord, double length)
{
    chordNotes_.handleChordResizeCrossBar(bar, chord, length);
}

void PageSheetState::handleChordAction(int bar, int chord, ChordAction action)
{
    chordNotes_.handleChordAction(bar, chord, action);
}

// The note is taken by value and moved on, which saves a second copy. The local note must not be
// read after the move.
void PageSheetState::handleAddManualNote(int bar, Note note) { melody_.handleAddManualNote(bar, std::move(note)); }
void PageSheetState::handleRemoveManualNoteAt(int bar, double beat) { melody_.handleRemoveManualNoteAt(bar, beat); }
void PageSheetState::handleToggleTieAt(int bar, double beat) { melody_.handleToggleTieAt(bar, beat); }
void PageSheetState::handleNoteTap(int bar, int noteIdx) { melody_.handleNoteTap(bar, noteIdx); }
void PageSheetState::handleNoteDoubleTap(int bar, int noteIdx) { melody_.handleNoteDoubleTap(bar, noteIdx); }

// Names the note by beat and staff step, where handleNoteDoubleTap uses an index. The two are not
// interchangeable.
void PageSheetState::handleAutoNoteDoubleTap(int bar, double beat, int staffStep)
{
    melody_.handleAutoNoteDoubleTap(bar, beat, staffStep);
}

// An empty noteIdx still comes with its bar, so melody_ can tell which bar reports that no note is
// hovered.
void PageSheetState::setHoveredNote(int bar, std::optional<int> noteIdx) { melody_.setHoveredNote(bar, noteIdx); }
void PageSheetState::auditionPitch(std::optional<int> midiKey) { melody_.auditionPitch(midiKey); }
// From here the marker gestures go to songForm_, although they arrive with the note gestures that
// melody_ handles.
void PageSheetState::setSelectedMarker(std::optional<MarkerRef> ref) { songForm_.setSelectedMarker(ref); }
void PageSheetState::handleMarkerDragStart(int bar, MarkerKind kind) { songForm_.handleMarkerDragStart(bar, kind); }

void PageSheetState::handleMarkerDragUpdate(int bar, MarkerKind kind, QPointF delta)
{
    songForm_.handleMarkerDragUpdate(bar, kind, delta);
}

void PageSheetState::handleMarkerDragEnd(int bar, MarkerKind kind) { songForm_.handleMarkerDragEnd(bar, kind); }

// ---------------------------------------------------------------- what the bars show and report

std::optional<int> PageSheetState::cursorAccFuer(int bar, int staffStep, double beat) const
{
    return melody_.cursorAccFuer(bar, staffStep, beat);
}

// The read-only overload, chosen when the page state is reached through a const object or
// reference. It refers to the same controller interface as the non-const one further down, but
// lets the caller change nothing through it.
const TupletBuildupController& PageSheetState::tupletBuildup() const { return melody_.tupletBuildup(); }
std::vector<FreeTextAnchor> PageSheetState::buildFreeTextAnchors() const { return freeTextOps_.buildFreeTextAnchors(); }
std::optional<VoltaPreview> PageSheetState::voltaPreviewSpan() const { return songForm_.voltaPreviewSpan(); }
// Returned by value: the view owns its list and may keep it, but does not see later changes until
// it asks again.
std::vector<VoltaPair> PageSheetState::effectiveVoltaPairs() const { return songForm_.effectiveVoltaPairs(); }
void PageSheetState::setStaffHovered(int bar, bool inside) { melody_.setStaffHovered(bar, inside); }

// ---------------------------------------------------------------- the sheet page that owns it

bool PageSheetState::zeigtKompassGlyph() const { return melody_.zeigtKompassGlyph(); }
void PageSheetState::kompassCursorSetzen(std::optional<QPointF> point) { melody_.kompassCursorSetzen(point); }
// Overload choice follows the constness of the page state, not what the caller intends: non-const
// access lands here even for plain reading.
TupletBuildupController& PageSheetState::tupletBuildup() { return melody_.tupletBuildup(); }
bool PageSheetState::cycleForcedAccidental() { return melody_.cycleForcedAccidental(); }
// Asks songForm_ alone. The answer must be passed back, since the caller has no other sign here of
// whether the key was used.
bool PageSheetState::handleDeleteKey() { return songForm_.handleDeleteKey(); }
// A bare pointer is handed over, and nothing here takes ownership of the object behind it.
void PageSheetState::setFormDialogs(SheetDialogPort* dialogs) { songForm_.setDialogs(dialogs); }
// The song form and the free texts are given their metrics separately. Setting one does not reach
// the other, so a change meant for both needs this call and setFreeTextMetrics.
void PageSheetState::setFormTextMetrics(const TextMetrics* metrics) { songForm_.setTextMetrics(metrics); }
void PageSheetState::setFreeTextMetrics(const TextMetrics* metrics) { freeTextOps_.setTextMetrics(metrics); }

// Two kinds of empty meet here: the map may return no point for a position, and the function
// itself may be empty. Calling an empty std::function throws, so it has to be tested before use. A
// later call replaces the map.
void PageSheetState::setSheetToGlobal(std::function<std::optional<QPointF>(QPointF)> map)
{
    songForm_.sheetToGlobal = std::move(map);
}

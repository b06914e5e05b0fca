/*
 * Holds the state of one chord block: the text being edited, whether the block is open or
 * selected, the error flash, the selection glow and the hidden cursor. Taps and keys come in as
 * calls, and the outcome leaves through the callbacks and focus hooks, each of which may be unset.
 * An edit ends through commit, commitAndTab or cancel, which close it first and report afterwards.
 * Work that has to wait for the next frame goes through afterFrame, which drops it once the block
 * is gone.
 */
#include "sheet/input/chord_block_editor.h"

#include "model/chord_syntax.h"

#include <cmath>

// newSlot_ reads stored_, not the parameter already moved from, so stored_ has to be declared
// before it in the class.
ChordBlockEditor::ChordBlockEditor(Scheduler& scheduler, QString storedChord, ChordBlockCallbacks callbacks,
                                   ChordBlockFocus focus, Origin origin)
    : scheduler_(scheduler), stored_(std::move(storedChord)), cb_(std::move(callbacks)), focus_(std::move(focus)),
      newSlot_(origin == Origin::newSlot && stored_.isEmpty())
{
    text_ = ChordSyntax::toEditable(stored_);
    if (newSlot_) {
        // A slot just made: the editor is open from the start and takes the focus after the frame.
        editing_ = true;
        // Deferred so that neither the focus hook nor the callback runs inside the constructor.
        // The edit may have ended by then, hence the check.
        afterFrame([this] {
            if (!editing_)
                return;
            if (focus_.focusEditor)
                focus_.focusEditor();
            if (cb_.onEditingChanged)
                cb_.onEditingChanged(true);
        });
    }
}

// A block destroyed in mid-edit still owes its listener the end of the edit. The report is sent
// from the scheduler with its own copy of the callback, since nothing of the block is left by
// then. The error timer's handler captures this directly, so it must be cancelled here.
ChordBlockEditor::~ChordBlockEditor()
{
    *alive_ = false;
    errorTimer_.cancel();
    if (editing_ && cb_.onEditingChanged) {
        auto report = cb_.onEditingChanged;
        scheduler_.after(Scheduler::Duration(0), [report] { report(false); }).release();
    }
}

// Runs fn on the scheduler with no delay, unless the block has been destroyed in the meantime. The
// weak pointer lets callers capture this; they still have to recheck the state they rely on, which
// may have changed while waiting.
void ChordBlockEditor::afterFrame(std::function<void()> fn)
{
    std::weak_ptr<bool> alive = alive_;
    scheduler_
        .after(Scheduler::Duration(0),
               [alive, fn = std::move(fn)] {
                   const auto a = alive.lock();
                   if (a && *a)
                       fn();
               })
        .release();
}

void ChordBlockEditor::setStoredChord(QString storedChord)
{
    // During an edit the typed text is kept and only the stored chord changes, so a later cancel
    // falls back to the new chord.
    if (storedChord == stored_)
        return;
    stored_ = std::move(storedChord);
    if (!editing_)
        text_ = ChordSyntax::toEditable(stored_);
}

// Fraction of the glow that has passed, 0.5 halfway through kGlow. It has no value before the
// first glow or from the moment kGlow is reached, so glowStart_ needs no reset.
std::optional<double> ChordBlockEditor::glowProgress() const
{
    if (!glowStart_)
        return std::nullopt;
    const double v = double((scheduler_.now() - *glowStart_).count()) / double(kGlow.count());
    if (v < 0.0 || v >= 1.0)
        return std::nullopt;
    return v;
}

bool ChordBlockEditor::acceptable(const QString& trimmed)
{
    return istGueltigeAkkordEingabe(trimmed);
}

// Clearing newSlot_ as well means a later edit of the same block is no longer cancelled as a slot
// that was never filled.
void ChordBlockEditor::endEditing()
{
    editing_ = false;
    newSlot_ = false;
}

void ChordBlockEditor::startEdit()
{
    editing_ = true;
    selected_ = false;
    text_ = ChordSyntax::toEditable(stored_);
    errorFlash_ = false;
    errorTimer_.cancel();
    if (cb_.onEditingChanged)
        cb_.onEditingChanged(true);
    if (cb_.onClearSelection)
        cb_.onClearSelection();
    afterFrame([this] {
        if (editing_ && focus_.focusEditor)
            focus_.focusEditor();
    });
}

void ChordBlockEditor::commit()
{
    if (!editing_)
        return;
    QString t = text_.trimmed();
    // Emptying the field is a valid commit: the page gets an empty chord, and the block is not
    // selected afterwards.
    if (t.isEmpty()) {
        endEditing();
        const ChordBlockCallbacks cb = cb_;
        if (cb.onEditingChanged)
            cb.onEditingChanged(false);
        if (cb.onUpdate)
            cb.onUpdate(QString());
        return;
    }
    // A rejected text keeps the edit open, with the typed text intact and the focus back in the
    // field.
    if (!acceptable(t)) {
        flashError();
        if (focus_.focusEditor)
            focus_.focusEditor();
        return;
    }
    t = eingabeNormalisiert(t);
    // Closed before any callback runs, so a commit or leaveEdit set off by the loss of focus finds
    // editing_ false and returns.
    endEditing();
    // Set ahead of the page's answer: followSelection then sees no change, so it neither starts a
    // glow nor asks for focus. That is why the focus is requested here.
    selected_ = true;
    cursorHidden_ = true;
    cursorHiddenAt_.reset();
    afterFrame([this] {
        if (selected_ && focus_.requestSelectionFocus)
            focus_.requestSelectionFocus();
    });
    // The page may rebuild the block while it hears of the edit: nothing below touches the block.
    const ChordBlockCallbacks cb = cb_;
    if (cb.onEditingChanged)
        cb.onEditingChanged(false);
    if (cb.onUpdate)
        cb.onUpdate(t);
    if (cb.onSelectionRequest)
        cb.onSelectionRequest(SelectionMode::single);
}

void ChordBlockEditor::commitAndTab(bool backwards)
{
    if (!editing_)
        return;
    QString t = text_.trimmed();
    if (!t.isEmpty() && !acceptable(t)) {
        flashError();
        if (focus_.focusEditor)
            focus_.focusEditor();
        return;
    }
    endEditing();
    // The copy lets the remaining callbacks run even if one of them makes the page rebuild the
    // block.
    const ChordBlockCallbacks cb = cb_;
    // Empty text sends no update; only the end of the edit and the tab are reported.
    if (!t.isEmpty()) {
        t = eingabeNormalisiert(t);
        cursorHidden_ = true;
        cursorHiddenAt_.reset();
        if (cb.onEditingChanged)
            cb.onEditingChanged(false);
        if (cb.onUpdate)
            cb.onUpdate(t);
    } else if (cb.onEditingChanged) {
        cb.onEditingChanged(false);
    }
    if (cb.onTab)
        cb.onTab(backwards);
}

void ChordBlockEditor::cancel()
{
    if (!editing_)
        return;
    // Has to be read before endEditing, which clears newSlot_. It leads to the empty update at the
    // end, by which the page learns that the new slot stayed empty.
    const bool neverFilled = newSlot_ && stored_.isEmpty();
    endEditing();
    text_ = ChordSyntax::toEditable(stored_);
    errorFlash_ = false;
    errorTimer_.cancel();
    const ChordBlockCallbacks cb = cb_;
    if (focus_.releaseEditor)
        focus_.releaseEditor();
    if (cb.onEditingChanged)
        cb.onEditingChanged(false);
    if (neverFilled && cb.onUpdate)
        cb.onUpdate(QString());
}

// Leaving never holds the user in the field: a text commit would reject is dropped for the stored
// chord, without a flash.
void ChordBlockEditor::leaveEdit()
{
    if (!editing_)
        return;
    const QString t = text_.trimmed();
    if (!t.isEmpty() && !acceptable(t))
        cancel();
    else
        commit();
}

void ChordBlockEditor::flashError()
{
    // Cancelling the running timer gives a repeated error the full kFlash again instead of the
    // rest of the earlier one.
    errorTimer_.cancel();
    errorFlash_ = true;
    errorTimer_ = scheduler_.after(kFlash, [this] {
        errorTimer_.release();
        errorFlash_ = false;
    });
}

void ChordBlockEditor::onBlockTap(bool shift)
{
    if (editing_)
        return;
    const long long now = scheduler_.now().count();
    // The first tap selects at once, without waiting for a second. A second tap up to and
    // including kDoubleTap later opens the editor.
    if (!lastTapMs_ || now - *lastTapMs_ > kDoubleTap.count()) {
        lastTapMs_ = now;
        if (cb_.onSelectionRequest)
            cb_.onSelectionRequest(selectionModeFromModifiers(shift));
        return;
    }
    lastTapMs_.reset();
    onBlockDoubleTap();
}

void ChordBlockEditor::onBlockDoubleTap()
{
    if (!editing_)
        startEdit();
}

void ChordBlockEditor::selectViaGrip(bool shift)
{
    commit();
    if (cb_.onSelectionRequest)
        cb_.onSelectionRequest(selectionModeFromModifiers(shift));
}

bool ChordBlockEditor::onSelectionKeyEvent(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    // An auto-repeated key is consumed but does nothing, so holding Delete acts once. A return of
    // false leaves the key to others.
    const auto fire = [&](auto&& fn) {
        if (!autoRepeat)
            fn();
        return true;
    };
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return fire([&] {
            if (cb_.onChordAction)
                cb_.onChordAction(ChordAction::delete_);
        });
    case Qt::Key_Return:
    case Qt::Key_Enter: return fire([&] { startEdit(); });
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Control+Tab goes to the window's next tab, as it does from the open field.
        if (control)
            return false;
        return fire([&] {
            if (cb_.onTab)
                cb_.onTab(shift || key == Qt::Key_Backtab);
        });
    case Qt::Key_Right:
        return fire([&] {
            if (cb_.onArrow)
                cb_.onArrow(false);
        });
    case Qt::Key_Left:
        return fire([&] {
            if (cb_.onArrow)
                cb_.onArrow(true);
        });
    case Qt::Key_Up:
        return fire([&] {
            if (cb_.onVerticalArrow)
                cb_.onVerticalArrow(true);
        });
    case Qt::Key_Down:
        return fire([&] {
            if (cb_.onVerticalArrow)
                cb_.onVerticalArrow(false);
        });
    case Qt::Key_Escape:
        return fire([&] {
            if (cb_.onClearSelection)
                cb_.onClearSelection();
        });
    case Qt::Key_A:
        if (!control)
            return false;
        return fire([&] {
            if (cb_.onPreExtensionCycle)
                cb_.onPreExtensionCycle();
        });
    default: return false;
    }
}

bool ChordBlockEditor::onEditorKeyEvent(int key, Qt::KeyboardModifiers modifiers)
{
    if (!editing_)
        return false;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: commit(); return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Control+Tab goes to the window's next tab, which leaves the edit as a loss of focus does.
        if (modifiers.testFlag(Qt::ControlModifier))
            return false;
        commitAndTab(key == Qt::Key_Backtab || modifiers.testFlag(Qt::ShiftModifier));
        return true;
    case Qt::Key_Escape: cancel(); return true;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // Tests the untrimmed text, so a field holding only spaces still handles the key itself.
        if (!text_.isEmpty())
            return false;
        if (cb_.onChordAction)
            cb_.onChordAction(ChordAction::delete_);
        return true;
    default: return false;
    }
}

void ChordBlockEditor::followSelection(SelectionAnswer answer)
{
    // Used up by the first call even when nothing changes. A block that is selected from its first
    // answer takes the focus but does not glow.
    const bool first = firstDependencies_;
    firstDependencies_ = false;
    if (answer.selected == selected_)
        return;
    selected_ = answer.selected;
    if (!answer.selected) {
        // Releases only a focus the block itself holds, so one that has already moved elsewhere is
        // left alone.
        if (focus_.selectionHasFocus && focus_.selectionHasFocus() && focus_.releaseSelectionFocus)
            focus_.releaseSelectionFocus();
        return;
    }
    if (!editing_)
        scheduleFocusRequest(0);
    if (first)
        return;
    if (answer.glow)
        glowStart_ = scheduler_.now();
}

// Asks for the focus after up to three successive frames, attempts 0 to 2. Each round first checks
// whether the previous request worked, and gives up if the block was deselected or opened for
// editing.
void ChordBlockEditor::scheduleFocusRequest(int attempt)
{
    if (attempt >= 3)
        return;
    afterFrame([this, attempt] {
        if (!selected_ || editing_)
            return;
        if (focus_.selectionHasFocus && focus_.selectionHasFocus())
            return;
        if (focus_.requestSelectionFocus)
            focus_.requestSelectionFocus();
        scheduleFocusRequest(attempt + 1);
    });
}

void ChordBlockEditor::pointerEntered()
{
    hovered_ = true;
}

void ChordBlockEditor::pointerMoved(QPointF position)
{
    hovered_ = true;
    if (!cursorHidden_)
        return;
    // The first move after a commit only sets the anchor. Distance is measured from there and not
    // from the previous move, so a slow drift adds up: at 3 across and 4 down it is 5, which is
    // compared with kCursorReturnDistance.
    if (!cursorHiddenAt_) {
        cursorHiddenAt_ = position;
        return;
    }
    const QPointF d = position - *cursorHiddenAt_;
    if (std::hypot(d.x(), d.y()) > kCursorReturnDistance) {
        cursorHidden_ = false;
        cursorHiddenAt_.reset();
    }
}

// Leaving also ends the hiding, so the cursor shows at once when the pointer comes back.
void ChordBlockEditor::pointerLeft()
{
    hovered_ = false;
    cursorHidden_ = false;
    cursorHiddenAt_.reset();
}

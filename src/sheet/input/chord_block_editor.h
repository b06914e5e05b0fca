#pragma once

#include "base/scheduler.h"
#include "model/chord_bar.h"

#include <QPointF>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The decisions of one chord block of the chord row: opening, storing, tabbing out of and
// cancelling its inline editor, the refusal flash, taps and double taps, and the keys of the
// selected block. No widget here: the view owns the real text field and focus and tells this
// class what happened; everything the block wants goes up through its callbacks.

// What the block asks of the page.
struct ChordBlockCallbacks {
    std::function<void(const QString& text)> onUpdate;  // an empty text removes the chord
    std::function<void(bool editing)> onEditingChanged;
    std::function<void(SelectionMode mode)> onSelectionRequest;
    std::function<void()> onClearSelection;
    std::function<void(bool backwards)> onTab;
    std::function<void(bool backwards)> onArrow;
    std::function<void(bool up)> onVerticalArrow;
    std::function<void()> onPreExtensionCycle;
    std::function<void(ChordAction action)> onChordAction;
};

// What the block asks of the view's focus: the editor's and the selected block's. Any may be left
// empty.
struct ChordBlockFocus {
    std::function<void()> focusEditor;
    std::function<void()> releaseEditor;
    std::function<bool()> selectionHasFocus;
    std::function<void()> requestSelectionFocus;
    std::function<void()> releaseSelectionFocus;
};

class ChordBlockEditor {
public:
    static constexpr std::chrono::milliseconds kDoubleTap{300};
    static constexpr std::chrono::milliseconds kFlash{1500};
    static constexpr std::chrono::milliseconds kGlow{800};
    static constexpr double kCursorReturnDistance = 10.0;

    // Where the block's chord comes from. A slot the musician has just made (a tap or a drag on an
    // empty stretch, the slot Tab moved on) opens its editor at once, and Escape in that first edit
    // takes the slot away again. A chord without text that the song holds otherwise (one that undo
    // or redo brought back, one read from a file) opens no editor by itself, and Escape in an editor
    // opened on it leaves it in the song: taking it away would be an edit of its own, and would
    // throw away what redo holds.
    enum class Origin { songChord, newSlot };

    // `storedChord` is the chord's text as stored.
    ChordBlockEditor(Scheduler& scheduler, QString storedChord, ChordBlockCallbacks callbacks,
                     ChordBlockFocus focus = {}, Origin origin = Origin::songChord);
    // A block that goes away while its editor is open reports the editor closed after the frame.
    ~ChordBlockEditor();
    ChordBlockEditor(const ChordBlockEditor&) = delete;
    ChordBlockEditor& operator=(const ChordBlockEditor&) = delete;

    // The block was rebuilt with its chord's current text.
    void setStoredChord(QString storedChord);
    const QString& storedChord() const { return stored_; }

    bool editing() const { return editing_; }
    bool selected() const { return selected_; }
    bool errorFlash() const { return errorFlash_; }
    bool cursorHidden() const { return cursorHidden_; }
    bool hovered() const { return hovered_; }
    // The text in the editor.
    const QString& text() const { return text_; }
    void setText(QString text) { text_ = std::move(text); }
    // The glow's progress 0 … 1 while it plays.
    std::optional<double> glowProgress() const;

    void startEdit();
    void commit();
    void commitAndTab(bool backwards);
    void cancel();
    void leaveEdit();
    void flashError();

    // A primary tap on the block (not on its grip strip), with Shift held or not.
    void onBlockTap(bool shift);
    void onBlockDoubleTap();
    void selectViaGrip(bool shift);
    static SelectionMode selectionModeFromModifiers(bool shift) { return shift ? SelectionMode::extend : SelectionMode::single; }

    // A key while the block is selected: true when it was taken. Repeats of a held key are taken
    // and do nothing.
    bool onSelectionKeyEvent(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat);
    // A key in the open editor: true when it was taken (Enter, Tab, Escape, and Backspace or
    // Delete while the field is empty).
    bool onEditorKeyEvent(int key, Qt::KeyboardModifiers modifiers);

    // The page's selection answered for this chord (also right after the block is built): whether it
    // is selected, and whether a chord newly selected glows (never on the first answer).
    struct SelectionAnswer {
        bool selected = false;
        bool glow = false;
    };
    void followSelection(SelectionAnswer answer);

    void pointerEntered();
    void pointerMoved(QPointF position);
    void pointerLeft();

private:
    void afterFrame(std::function<void()> fn);
    void endEditing();
    void scheduleFocusRequest(int attempt);
    static bool acceptable(const QString& trimmed);

    Scheduler& scheduler_;
    QString stored_;
    ChordBlockCallbacks cb_;
    ChordBlockFocus focus_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    QString text_;
    bool editing_ = false;
    bool selected_ = false;
    bool hovered_ = false;
    bool cursorHidden_ = false;
    std::optional<QPointF> cursorHiddenAt_;
    bool errorFlash_ = false;
    Scheduler::Handle errorTimer_;
    std::optional<long long> lastTapMs_;
    bool firstDependencies_ = true;
    // The slot was just made and its first edit has not ended yet.
    bool newSlot_ = false;
    std::optional<Scheduler::Duration> glowStart_;
};

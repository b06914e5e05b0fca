#pragma once

#include "model/note_input_keys.h"
#include "shell/song_tools_bus.h"

#include <QString>
#include <QtCore/qnamespace.h>

#include <optional>
#include <utility>
#include <variant>
#include <vector>

class QKeyEvent;

// The sheet's keyboard as data: what each key asks for (an intent), the key table that maps keys to
// intents for a note-input scheme, the keys the sheet's own handler takes, the order in which Delete
// looks for something to delete and the Escape cascade. The page carries the intents out.

struct UndoIntent {
    friend bool operator==(const UndoIntent&, const UndoIntent&) = default;
};
struct RedoIntent {
    friend bool operator==(const RedoIntent&, const RedoIntent&) = default;
};
struct ClipCopyIntent {
    friend bool operator==(const ClipCopyIntent&, const ClipCopyIntent&) = default;
};
struct ClipCutIntent {
    friend bool operator==(const ClipCutIntent&, const ClipCutIntent&) = default;
};
struct ClipPasteIntent {
    friend bool operator==(const ClipPasteIntent&, const ClipPasteIntent&) = default;
};
// The Escape key.
struct ExitCutModeIntent {
    friend bool operator==(const ExitCutModeIntent&, const ExitCutModeIntent&) = default;
};
struct ToggleCutModeIntent {
    friend bool operator==(const ToggleCutModeIntent&, const ToggleCutModeIntent&) = default;
};
struct MultiRestIntent {
    friend bool operator==(const MultiRestIntent&, const MultiRestIntent&) = default;
};
struct SongToolIntent {
    SongToolAction action = SongToolAction::noten;
    friend bool operator==(const SongToolIntent&, const SongToolIntent&) = default;
};
struct DotNoteIntent {
    friend bool operator==(const DotNoteIntent&, const DotNoteIntent&) = default;
};
struct SetNoteValueIntent {
    double beats = 1.0;
    friend bool operator==(const SetNoteValueIntent&, const SetNoteValueIntent&) = default;
};
// −1 shorter, +1 longer.
struct StepNoteValueIntent {
    int direction = 1;
    friend bool operator==(const StepNoteValueIntent&, const StepNoteValueIntent&) = default;
};
struct SetGridIntent {
    double subdivisionsPerBeat = 1.0;
    friend bool operator==(const SetGridIntent&, const SetGridIntent&) = default;
};
struct ToggleTupletIntent {
    friend bool operator==(const ToggleTupletIntent&, const ToggleTupletIntent&) = default;
};
// dy counts staff steps upwards; `group` (Shift+Alt) moves a whole triplet also in pitch.
struct MoveNoteIntent {
    int dx = 0;
    int dy = 0;
    bool group = false;
    bool fine = false;
    friend bool operator==(const MoveNoteIntent&, const MoveNoteIntent&) = default;
};
struct ToggleBowIntent {
    friend bool operator==(const ToggleBowIntent&, const ToggleBowIntent&) = default;
};
// The Enter key.
struct CommitNoteMoveIntent {
    friend bool operator==(const CommitNoteMoveIntent&, const CommitNoteMoveIntent&) = default;
};

using SheetIntent = std::variant<UndoIntent, RedoIntent, ClipCopyIntent, ClipCutIntent, ClipPasteIntent,
                                 ExitCutModeIntent, ToggleCutModeIntent, MultiRestIntent, SongToolIntent,
                                 DotNoteIntent, SetNoteValueIntent, StepNoteValueIntent, SetGridIntent,
                                 ToggleTupletIntent, MoveNoteIntent, ToggleBowIntent, CommitNoteMoveIntent>;

// For messages and test output: "SetGridIntent(4)", "MoveNoteIntent(-1, 0, group)".
QString intentText(const SheetIntent& intent);

enum class KeyPhase { down, repeat, up };

// The window system the key codes come from: the native codes of a digit key differ.
enum class KeyPlatform { windows, xcb, other };
KeyPlatform keyPlatformFromName(const QString& platformName);
// The platform of the running application.
KeyPlatform currentKeyPlatform();

// One key event as the sheet reads it.
struct KeyStroke {
    int key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    quint32 nativeVirtualKey = 0;
    quint32 nativeScanCode = 0;
    QString text;
    KeyPhase phase = KeyPhase::down;

    static KeyStroke fromEvent(const QKeyEvent& event);
};

// The key a stroke was made on. A digit of the main row is recognised by its place on the keyboard
// (its native code), because with Shift or on another layout the same key reports a symbol ("$" for
// Shift+4 on a US layout, "&" for 1 on a French one). Keypad keys carry Qt's keypad flag; the keypad
// decimal key counts as the keypad period whatever it types.
LogicalKey logicalKeyOf(const KeyStroke& stroke, KeyPlatform platform);

// A key with exactly these modifiers.
struct KeyActivator {
    LogicalKey key;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;

    friend bool operator==(const KeyActivator&, const KeyActivator&) = default;
};

// The activator a stroke matches; none while Meta is held, which no shortcut uses.
std::optional<KeyActivator> activatorOf(const KeyStroke& stroke, KeyPlatform platform);

// Activators and their intents in the order they were added; adding an equal activator again
// replaces its intent in place.
class KeyTable {
public:
    void add(KeyActivator activator, SheetIntent intent);
    std::optional<SheetIntent> find(const KeyActivator& activator) const;
    std::optional<SheetIntent> match(const KeyStroke& stroke, KeyPlatform platform) const;
    const std::vector<std::pair<KeyActivator, SheetIntent>>& entries() const { return entries_; }

private:
    std::vector<std::pair<KeyActivator, SheetIntent>> entries_;
};

// The note-value, grid, tuplet, dot and step keys of a scheme.
KeyTable noteInputShortcuts(NoteInputScheme scheme);
// The whole table. While an inline editor is open (blocked) only undo, redo and Escape remain.
KeyTable buildKeyTable(NoteInputScheme scheme, bool blocked);

// What the sheet's own key handler does with a key before the table sees it.
enum class SheetKeyHandling {
    ignored,
    kompassHelp,
    barBack,
    barForward,
    barBackExtending,
    barForwardExtending,
    cycleAccidental,  // handled only when an accidental was cycled
    deleteKey,        // handled only when something was deleted (see deleteSteps)
};

struct SheetKeyContext {
    // A section label or a free text is being edited inline.
    bool editingText = false;
    bool noteEditMode = false;
};

SheetKeyHandling resolveSheetKey(const KeyStroke& stroke, const SheetKeyContext& context);

// What Delete or Backspace removes, in the order they are looked for.
enum class DeleteStep {
    lastPlacedMarker,
    selectedMarker,
    selectedSection,
    selectedVolta,
    selectedBarline,
    repeatBarlines,
    freeText,
    note,
    compassRest,  // the rest under the compass cursor, swallowed by the note before it
    bars,         // the content of the selected bars
};

struct DeleteContext {
    bool lastPlacedMarker = false;
    bool selectedMarker = false;
    bool selectedSection = false;
    bool selectedVolta = false;
    bool selectedBarline = false;
    bool repeatBarlines = false;
    bool freeText = false;
    bool note = false;
    // A compass cursor stands on the sheet while note-edit mode is on.
    bool compassCursor = false;
    bool bars = false;
};

// The steps to try, in order, until one deletes something; empty when the key finds nothing.
std::vector<DeleteStep> deleteSteps(const DeleteContext& context);

// The one thing Escape does, the first that applies.
enum class EscapeStep {
    endSectionEdit,
    cancelFreeTextEdit,
    disarmRecord,
    completeSectionPlacing,
    cancelVoltaMode,
    deactivateMarkerPlacing,
    resetTupletRatio,
    forgetLastPlacedMarker,
    clearSelectedMarker,
    exitTextTool,
    clearSelectedSection,
    clearSelectedVolta,
    clearSelectedBarline,
    clearSelectedFreeText,
    exitCutMode,
    exitNoteEditMode,
};

struct EscapeContext {
    bool editingSection = false;
    bool editingFreeText = false;
    bool midiRecord = false;
    bool sectionPlacing = false;
    bool voltaModeActive = false;
    bool markerPlacing = false;
    bool tupletRatioActive = false;
    bool lastPlacedMarker = false;
    bool selectedMarker = false;
    bool textTool = false;
    bool selectedSection = false;
    bool selectedVolta = false;
    bool selectedBarline = false;
    bool selectedFreeText = false;
    bool noteEditMode = false;
    bool selectedNote = false;
    bool compassCursor = false;
};

EscapeStep escapeStep(const EscapeContext& context);

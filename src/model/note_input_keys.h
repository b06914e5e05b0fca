#pragma once

#include <QString>
#include <QtCore/qnamespace.h>

#include <array>
#include <optional>

// The three schemes of note-input keys the user can pick in the settings.
enum class NoteInputScheme { varnel, museScore, dorico };

QString valueName(NoteInputScheme value);   // "museScore"
QString debugText(NoteInputScheme value);   // "NoteInputScheme.museScore"
std::optional<NoteInputScheme> noteInputSchemeFromName(const QString& name);

// A logical keyboard key: a Qt::Key code, and whether it is the key on the numeric keypad
// (Qt reports keypad keys with the same code plus Qt::KeypadModifier).
struct LogicalKey {
    int key = Qt::Key_unknown;
    bool keypad = false;

    static constexpr LogicalKey main(int qtKey) { return LogicalKey{qtKey, false}; }
    static constexpr LogicalKey numpad(int qtKey) { return LogicalKey{qtKey, true}; }
    // The logical key of a key event.
    static LogicalKey fromEvent(int qtKey, Qt::KeyboardModifiers modifiers)
    {
        return LogicalKey{qtKey, modifiers.testFlag(Qt::KeypadModifier)};
    }

    friend constexpr bool operator==(const LogicalKey&, const LogicalKey&) = default;
};

// One note-value key: the key alone sets the note value (in beats, a quarter = 1);
// Shift with the key sets the grid (subdivisions per beat).
struct NoteDuration {
    LogicalKey key;
    double value = 1.0;
    double grid = 1.0;
};

// A key that may have to be pressed with the command key (Ctrl).
struct NoteKey {
    LogicalKey key;
    bool command = false;
};

struct NoteInputKeymap {
    std::array<NoteDuration, 5> durations;  // whole, half, quarter, eighth, sixteenth
    NoteKey tuplet;
    LogicalKey dot;
    std::optional<LogicalKey> stepDown;
    std::optional<LogicalKey> stepUp;
};

// The constant key map of a scheme.
const NoteInputKeymap& keymap(NoteInputScheme scheme);

// The keypad key of the same digit for the main keyboard's digit keys 0 to 9, else absent.
std::optional<LogicalKey> numpadForDigit(LogicalKey key);

// The next known note value (0.25, 0.5, 1, 2, 4 beats) in the given direction; holds at the ends.
double steppedNoteValue(int direction, double current);

// Label of a key in texts: ".", ",", ";", "X", "Y", a digit, …; "?" when the key has no label.
QString keyLabel(LogicalKey key);
// keyLabel with the command-key prefix ("Ctrl+", "Strg+") when the key needs it.
QString noteKeyLabel(const NoteKey& key, const QString& commandPrefix);

#pragma once

#include <Qt>

#include <optional>
#include <set>

// The window-wide key combinations and the keyboard state the window keeps. Widget-free: keys are
// Qt key codes, modifiers Qt modifier flags.

enum class WindowIntent {
    openSettings,
    newSong,
    openSong,
    saveSong,
    saveSongAs,
    openShortcuts,
    togglePlay,
    toggleRecord,
    toggleLoop,
    naechsterTab,
    vorigerTab,
    tabSchliessen,
    openHarmonyAnalysis,
    openArrangementCheck,
    openReverb,
};

// The combination's intent: each needs exactly its modifiers (of Control, Shift, Alt and the system
// key); the keypad flag does not count. Auto-repeats fire as well, so the caller passes them too.
std::optional<WindowIntent> windowIntentFor(int key, Qt::KeyboardModifiers modifiers);
// The intents that do nothing while a dialog lies over the window.
bool needsFreeWindow(WindowIntent intent);

enum class WorkspaceIntent { zoomIn, zoomOut, zoomReset, fitWidth };
// Control with = or numpad plus, - or numpad minus, 0 and 1.
std::optional<WorkspaceIntent> workspaceIntentFor(int key, Qt::KeyboardModifiers modifiers);

enum class KeyKind { down, repeat, up };

struct WindowKeyEvent {
    int key = 0;
    KeyKind art = KeyKind::down;
    // The modifiers the platform reported with the event.
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// The keys the window believes are down, as it saw them go down and up. Modifier keys are also
// brought in line with the modifiers reported with every other key, so a modifier released while
// another window had the focus is noticed at the next key.
class KeyboardState {
public:
    // Records a key going down or up; a repeat changes nothing.
    void observe(const WindowKeyEvent& e);

    bool isDown(int key) const { return keys_.contains(key); }
    bool leer() const { return keys_.empty(); }
    const std::set<int>& keys() const { return keys_; }

    bool control() const;
    bool shift() const;
    bool alt() const;
    bool meta() const;
    // Control and Shift without Alt: the diatonic peek.
    bool diatonicPeek() const { return control() && shift() && !alt(); }

private:
    void syncWith(Qt::KeyboardModifiers modifiers);

    std::set<int> keys_;
};

// The modifier flag of a modifier key; none for other keys.
std::optional<Qt::KeyboardModifier> modifierOf(int key);

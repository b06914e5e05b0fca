/*
 * Turns Qt key codes and modifier flags into intents, and keeps the set of keys held down. The two
 * lookup functions hold no state and return nullopt for a combination they do not know.
 * KeyboardState is fed through observe, which updates the set and then, for ordinary keys, lets
 * syncWith correct the modifier keys in it. modifierOf links a key to its flag for that correction
 * and for the queries such as control().
 */
#include "shell/window_keys.h"

namespace {

// Masking with these four drops the keypad flag, which would otherwise make the exact comparisons
// below fail for keys on the number pad.
constexpr Qt::KeyboardModifiers relevant = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;

} // namespace

// The masked modifiers choose one table and must equal it exactly: Ctrl+S gives saveSong,
// Ctrl+Shift+S gives saveSongAs, and Ctrl+Alt+S matches no table and gives nullopt.
std::optional<WindowIntent> windowIntentFor(int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers m = modifiers & relevant;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    if (m == ctrl) {
        switch (key) {
        case Qt::Key_Comma: return WindowIntent::openSettings;
        case Qt::Key_N: return WindowIntent::newSong;
        case Qt::Key_O: return WindowIntent::openSong;
        case Qt::Key_S: return WindowIntent::saveSong;
        case Qt::Key_R: return WindowIntent::toggleRecord;
        case Qt::Key_L: return WindowIntent::toggleLoop;
        case Qt::Key_Tab: return WindowIntent::naechsterTab;
        case Qt::Key_W: return WindowIntent::tabSchliessen;
        default: return std::nullopt;
        }
    }
    if (m == ctrlShift) {
        switch (key) {
        case Qt::Key_S: return WindowIntent::saveSongAs;
        // With Shift held the platform reports Tab as Backtab.
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return WindowIntent::vorigerTab;
        default: return std::nullopt;
        }
    }
    if (m == alt) {
        switch (key) {
        case Qt::Key_S: return WindowIntent::openShortcuts;
        case Qt::Key_H: return WindowIntent::openHarmonyAnalysis;
        case Qt::Key_A: return WindowIntent::openArrangementCheck;
        case Qt::Key_R: return WindowIntent::openReverb;
        default: return std::nullopt;
        }
    }
    if (m == Qt::NoModifier && key == Qt::Key_Space)
        return WindowIntent::togglePlay;
    return std::nullopt;
}

// An intent that is not listed falls to the default and counts as usable under a dialog, so a new
// one that needs the free window has to be added here.
bool needsFreeWindow(WindowIntent intent)
{
    switch (intent) {
    case WindowIntent::openSettings:
    case WindowIntent::openShortcuts:
    case WindowIntent::openHarmonyAnalysis:
    case WindowIntent::openArrangementCheck:
    case WindowIntent::openReverb: return true;
    default: return false;
    }
}

std::optional<WorkspaceIntent> workspaceIntentFor(int key, Qt::KeyboardModifiers modifiers)
{
    // The lists and tool tips name zoom in "Ctrl++": the "+" must work wherever the layout puts it, on its
    // own key (German) or over "=" with Shift (US), as well as on the number pad.
    const Qt::KeyboardModifiers m = modifiers & relevant;
    // Has to come before the Control-only check, which would turn the Shift variant away.
    if ((key == Qt::Key_Plus || key == Qt::Key_Equal) && (m == Qt::ControlModifier || m == (Qt::ControlModifier | Qt::ShiftModifier)))
        return WorkspaceIntent::zoomIn;
    if (m != Qt::ControlModifier)
        return std::nullopt;
    // Read from the unmasked flags, since m has lost the keypad bit. Ctrl with 0 or 1 on the
    // number pad gives no intent, while minus works from either place.
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    switch (key) {
    case Qt::Key_Minus: return WorkspaceIntent::zoomOut;
    case Qt::Key_0: return keypad ? std::nullopt : std::optional(WorkspaceIntent::zoomReset);
    case Qt::Key_1: return keypad ? std::nullopt : std::optional(WorkspaceIntent::fitWidth);
    default: return std::nullopt;
    }
}

std::optional<Qt::KeyboardModifier> modifierOf(int key)
{
    switch (key) {
    case Qt::Key_Control: return Qt::ControlModifier;
    case Qt::Key_Shift: return Qt::ShiftModifier;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return Qt::AltModifier;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R: return Qt::MetaModifier;
    default: return std::nullopt;
    }
}

void KeyboardState::observe(const WindowKeyEvent& e)
{
    switch (e.art) {
    case KeyKind::down: keys_.insert(e.key); break;
    case KeyKind::repeat: break;
    case KeyKind::up: keys_.erase(e.key); break;
    }
    // A modifier's own event is not used for syncing: if Control went down with flags that do not
    // show it yet, syncWith would erase the key just inserted.
    if (!modifierOf(e.key))
        syncWith(e.modifiers);
}

// First removes modifier keys whose flag is absent, then adds one key for each flag that no held
// key accounts for. With Shift and A held and only Control reported, Shift goes, A stays and
// Key_Control is added.
void KeyboardState::syncWith(Qt::KeyboardModifiers modifiers)
{
    for (auto it = keys_.begin(); it != keys_.end();) {
        const auto m = modifierOf(*it);
        if (m && !modifiers.testFlag(*m))
            it = keys_.erase(it);
        else
            ++it;
    }
    const auto add = [&](Qt::KeyboardModifier m, int key) {
        if (!modifiers.testFlag(m))
            return;
        // One key with the same flag is enough: a held AltGr keeps Key_Alt from being added beside
        // it.
        for (int k : keys_) {
            if (modifierOf(k) == m)
                return;
        }
        keys_.insert(key);
    };
    add(Qt::ControlModifier, Qt::Key_Control);
    add(Qt::ShiftModifier, Qt::Key_Shift);
    add(Qt::AltModifier, Qt::Key_Alt);
    add(Qt::MetaModifier, Qt::Key_Meta);
}

namespace {

// Ordinary keys map to nullopt, which never equals a flag, so they cannot match.
bool anyOf(const std::set<int>& keys, Qt::KeyboardModifier m)
{
    for (int k : keys) {
        if (modifierOf(k) == m)
            return true;
    }
    return false;
}

} // namespace

bool KeyboardState::control() const
{
    return anyOf(keys_, Qt::ControlModifier);
}

bool KeyboardState::shift() const
{
    return anyOf(keys_, Qt::ShiftModifier);
}

bool KeyboardState::alt() const
{
    return anyOf(keys_, Qt::AltModifier);
}

bool KeyboardState::meta() const
{
    return anyOf(keys_, Qt::MetaModifier);
}

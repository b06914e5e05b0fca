#include "shell/window_keys.h"

namespace {

constexpr Qt::KeyboardModifiers relevant = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;

} // namespace

std::optional<FensterIntent> fensterIntentFuer(int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers m = modifiers & relevant;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    if (m == ctrl) {
        switch (key) {
        case Qt::Key_Comma: return FensterIntent::openSettings;
        case Qt::Key_N: return FensterIntent::newSong;
        case Qt::Key_O: return FensterIntent::openSong;
        case Qt::Key_S: return FensterIntent::saveSong;
        case Qt::Key_R: return FensterIntent::toggleRecord;
        case Qt::Key_L: return FensterIntent::toggleLoop;
        case Qt::Key_Tab: return FensterIntent::naechsterTab;
        case Qt::Key_W: return FensterIntent::tabSchliessen;
        default: return std::nullopt;
        }
    }
    if (m == ctrlShift) {
        switch (key) {
        case Qt::Key_S: return FensterIntent::saveSongAs;
        // With Shift held the platform reports Tab as Backtab.
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return FensterIntent::vorigerTab;
        default: return std::nullopt;
        }
    }
    if (m == alt) {
        switch (key) {
        case Qt::Key_S: return FensterIntent::openShortcuts;
        case Qt::Key_H: return FensterIntent::openHarmonyAnalysis;
        case Qt::Key_A: return FensterIntent::openArrangementCheck;
        case Qt::Key_R: return FensterIntent::openReverb;
        default: return std::nullopt;
        }
    }
    if (m == Qt::NoModifier && key == Qt::Key_Space)
        return FensterIntent::togglePlay;
    return std::nullopt;
}

bool brauchtFreiesFenster(FensterIntent intent)
{
    switch (intent) {
    case FensterIntent::openSettings:
    case FensterIntent::openShortcuts:
    case FensterIntent::openHarmonyAnalysis:
    case FensterIntent::openArrangementCheck:
    case FensterIntent::openReverb: return true;
    default: return false;
    }
}

std::optional<WorkspaceIntent> workspaceIntentFuer(int key, Qt::KeyboardModifiers modifiers)
{
    // The lists and tool tips name zoom in "Ctrl++": the "+" must work wherever the layout puts it, on its
    // own key (German) or over "=" with Shift (US), as well as on the number pad.
    const Qt::KeyboardModifiers m = modifiers & relevant;
    if ((key == Qt::Key_Plus || key == Qt::Key_Equal) && (m == Qt::ControlModifier || m == (Qt::ControlModifier | Qt::ShiftModifier)))
        return WorkspaceIntent::zoomIn;
    if (m != Qt::ControlModifier)
        return std::nullopt;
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

void TastaturZustand::sehen(const TastenEreignis& e)
{
    switch (e.art) {
    case TastenArt::down: keys_.insert(e.key); break;
    case TastenArt::repeat: break;
    case TastenArt::up: keys_.erase(e.key); break;
    }
    if (!modifierOf(e.key))
        angleichen(e.modifiers);
}

void TastaturZustand::angleichen(Qt::KeyboardModifiers modifiers)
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

bool anyOf(const std::set<int>& keys, Qt::KeyboardModifier m)
{
    for (int k : keys) {
        if (modifierOf(k) == m)
            return true;
    }
    return false;
}

} // namespace

bool TastaturZustand::control() const
{
    return anyOf(keys_, Qt::ControlModifier);
}

bool TastaturZustand::shift() const
{
    return anyOf(keys_, Qt::ShiftModifier);
}

bool TastaturZustand::alt() const
{
    return anyOf(keys_, Qt::AltModifier);
}

bool TastaturZustand::meta() const
{
    return anyOf(keys_, Qt::MetaModifier);
}

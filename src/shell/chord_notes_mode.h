#pragma once

#include "base/value.h"

#include <QMetaObject>
#include <QObject>

#include <functional>

// Chord-notes mode of one tab: the song's own notes are hidden and the automatic chord notes shown.
class ChordNotesMode : public Value<bool> {
public:
    ChordNotesMode() : Value<bool>(false) {}

    // Flips the mode, notifies and gives the new value.
    bool toggle()
    {
        set(!get());
        return get();
    }
};

// Hands a tab's chord-notes mode down to its views. A default-made scope stands for "no scope
// above": the mode reads as off and there is no notifier.
class ChordNotesModeScope {
public:
    ChordNotesModeScope() = default;
    explicit ChordNotesModeScope(ChordNotesMode& mode) : mode_(&mode) {}

    bool of() const { return mode_ && mode_->get(); }
    // For views that switch the mode (the chord menu) without depending on it.
    ChordNotesMode* notifierOf() const { return mode_; }

    QMetaObject::Connection watch(QObject* context, std::function<void()> rebuild) const
    {
        if (!mode_)
            return {};
        return QObject::connect(mode_, &Observable::changed, context, std::move(rebuild));
    }

private:
    ChordNotesMode* mode_ = nullptr;
};

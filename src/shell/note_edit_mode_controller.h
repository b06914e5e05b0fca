#pragma once

#include "shell/on_off_mode.h"

// Note-edit (compass) mode of one tab.
class NoteEditModeController : public OnOffMode {
public:
    // Flips the mode and notifies in every case: the sheet's listener runs its switch on each call.
    void toggle() { flip(); }
};

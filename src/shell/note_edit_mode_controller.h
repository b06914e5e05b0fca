#pragma once

#include "shell/on_off_mode.h"

// Note-edit (compass) mode of one tab. The sheet's listener runs its switch on every toggle.
class NoteEditModeController : public OnOffMode {};

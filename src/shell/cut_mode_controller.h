#pragma once

#include "shell/on_off_mode.h"

// Scissors mode of one tab: a click on a chord splits it.
class CutModeController : public OnOffMode {};

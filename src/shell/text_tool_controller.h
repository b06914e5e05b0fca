#pragma once

#include "shell/on_off_mode.h"

// The free-text tool of one tab.
class TextToolController : public OnOffMode {};

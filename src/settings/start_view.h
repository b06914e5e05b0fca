#pragma once

#include "settings/app_settings.h"

// The start-view presets: the chord chart (mode A) or notes (mode B) with a fixed bundle of display
// and playback values. lastUsed and ask give the settings unchanged.
AppSettings applyStartView(const AppSettings& settings, StartView view);

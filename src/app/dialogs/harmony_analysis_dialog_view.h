#pragma once

#include "app/dialogs/analysis_dialog_parts.h"
#include "base/pending.h"
#include "model/song.h"

#include <optional>

class AudioEnginePort;
class QWidget;

// The harmony analysis dialog over the window: key candidates, chord suggestions per bar with
// previews, and Apply, which returns the changed song (none on Cancel, Escape or a click on the
// veil). The analysis runs off the interface thread; the dialog shows when it is done.
Pending<std::optional<Song>> showHarmonyAnalysisDialog(QWidget* window, const AnalysisDialogServices& services,
                                                       AudioEnginePort* engine, const Song& song);

#pragma once

#include "app/dialogs/analysis_dialog_parts.h"
#include "base/pending.h"
#include "model/song.h"
#include "settings/app_language.h"

#include <vector>

class QWidget;

// The arrangement check over the window: how the song plays, stretch by stretch, and what in its form
// is wrong or does nothing. Changes nothing. Completes when it closes: with the bars of the finding
// the user clicked, to go to them, else empty. The check runs off the interface thread.
Pending<std::vector<int>> showArrangementCheckDialog(QWidget* window, const AnalysisDialogServices& services,
                                                     const Song& song);

// The picture of jump examples in the interface language (the German one where it is missing), over
// whatever is open; completes when it closes.
Pending<Done> showSprungzieleBild(QWidget* window, AppLanguage language);

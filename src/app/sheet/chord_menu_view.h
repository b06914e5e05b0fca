#pragma once

#include "base/pending.h"
#include "base/scheduler.h"
#include "sheet/state/chord_menu.h"

#include <QPointF>

#include <functional>
#include <vector>

class ChordNotesMode;
class BarChordMenuPort;
class QWidget;
template <typename T>
struct QvMenuEntry;

// The chord menu as popup entries, each row with its small picture in front.
std::vector<QvMenuEntry<ChordAction>> chordMenuEntries(const std::vector<ChordMenuRow>& rows);

// The chord menu at the window position, drawn with the program's popup menu. Paste on an empty
// stretch pastes into the stretch; the own-notes row flips the tab's chord-notes mode (when the tab
// has one) and reaches nothing else; every other choice goes to the page's chord actions. Completes
// when the menu has closed and the choice has run.
Pending<Done> showChordMenuPopup(BarChordMenuPort& page, QWidget* caller, Scheduler& scheduler,
                                 ChordNotesMode* chordNotesMode, const ChordMenuPlace& place, QPointF global);

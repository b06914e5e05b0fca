#pragma once

#include "shell/tab_request_bus.h"

#include <optional>

// The song toolbar's ten actions, then the six that the sheet carries out.
enum class SongToolAction {
    noten,
    wdh,
    section,
    volta,
    daCapo,
    segno,
    coda,
    noChord,
    strich,
    timeSig,
    lyrics,
    scissors,
    text,
    dotNote,
    cycleAccidental,
    noteEdit,
};

// The two listeners that share the bus; each takes only its own actions.
enum class SongToolTaker { songToolbar, sheetPage };

SongToolTaker takerOf(SongToolAction action);

// Song-tool actions from the song toolbar's buttons and the sheet's letter shortcuts.
class SongToolsBus : public TabRequestBus {
public:
    std::optional<SongToolAction> action() const { return action_; }

    // Notifies every time.
    void request(SongToolAction action);
    void consume() { action_.reset(); }
    // The pending action when it belongs to this taker, consumed; otherwise none, and the action
    // stays for the other taker.
    std::optional<SongToolAction> take(SongToolTaker taker);

private:
    std::optional<SongToolAction> action_;
};

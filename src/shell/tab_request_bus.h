#pragma once

#include "base/observable.h"

class InPlaceEdits;

// A bus that carries requests to a tab's sheet. Each request ends the tab's open editors before it
// is set: the sheet then acts on the song they leave, and what they commit on the way (an undo
// step, the dirty flag) never meets a request of this bus half set.
class TabRequestBus : public Observable {
public:
    // The tab's editors, set once by the tab.
    void endsFirst(InPlaceEdits* edits) { edits_ = edits; }

protected:
    // Every request calls this before it changes the bus.
    void endOpenEdits();

private:
    InPlaceEdits* edits_ = nullptr;
};

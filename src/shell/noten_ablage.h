#pragma once

#include "base/observable.h"
#include "model/bar.h"
#include "model/chord_bar.h"

#include <vector>

// The clipboard for bars and chords, one for the whole application and shared by every tab. It
// holds either bars or chords, never both; the bars are kept as the very objects that were copied.
class NotenAblage : public Observable {
public:
    const std::vector<ChordBar>& akkorde() const { return akkorde_; }
    const std::vector<BarPtr>& takte() const { return takte_; }

    // Each replaces the clipboard's content and notifies, so every sheet learns whether it can paste.
    void akkordeMerken(std::vector<ChordBar> chords);
    void takteMerken(std::vector<BarPtr> bars);

    bool hatInhalt() const { return !akkorde_.empty() || !takte_.empty(); }

private:
    std::vector<ChordBar> akkorde_;
    std::vector<BarPtr> takte_;
};

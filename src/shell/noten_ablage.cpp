/*
 * Fills one half of the clipboard and empties the other before notifying, so listeners never see
 * both.
 */
#include "shell/noten_ablage.h"

#include <utility>

void NotenAblage::akkordeMerken(std::vector<ChordBar> chords)
{
    akkorde_ = std::move(chords);
    takte_.clear();
    notify();
}

void NotenAblage::takteMerken(std::vector<BarPtr> bars)
{
    takte_ = std::move(bars);
    akkorde_.clear();
    notify();
}

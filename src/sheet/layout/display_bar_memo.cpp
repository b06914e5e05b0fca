/*
 * Gives a mode-B bar as a copy whose notes without a pitch are filled in from the chords, and
 * keeps handing out that copy while the stored bar, the two chord-owning bars and the clef stay
 * the same. Bars of the other mode pass through as stored. Bars are compared by pointer, so a
 * change is noticed only when it arrives as a new bar object.
 */
#include "sheet/layout/display_bar_memo.h"

#include "model/bar_timing.h"
#include "sheet/layout/sheet_layout.h"

namespace {

// Index of the nearest bar at or before `bar` that repeats nothing: its chord list sounds in `bar`.
int chordsOwnerOf(const Song& song, int bar)
{
    // Bar -1, asked for as the bar before the first, has no owner and ends up as a null pointer in
    // the memo's key.
    if (bar < 0 || bar >= int(song.bars.size()))
        return -1;
    for (int i = bar; i >= 0; --i)
        if (!song.bars[size_t(i)]->repeatPrevBar)
            return i;
    return -1;
}

BarPtr barOrNull(const Song& song, int i)
{
    return i >= 0 && i < int(song.bars.size()) ? song.bars[size_t(i)] : nullptr;
}

}  // namespace

BarPtr DisplayBarMemo::displayBar(const SheetLayout& layout, int bar)
{
    return displayBar(layout, layout.song(), bar);
}

BarPtr DisplayBarMemo::displayBar(const SheetLayout& layout, const Song& song, int bar)
{
    const BarGeometry* g = layout.bar(bar);
    if (!g)
        return std::make_shared<const Bar>();
    // The index is checked only through the layout's geometry, so `song` must have at least as
    // many bars as the layout.
    const BarPtr& stored = song.bars[size_t(bar)];
    if (!g->modeB)
        return stored;
    const BarPtr owner = barOrNull(song, chordsOwnerOf(song, bar));
    const BarPtr ownerBefore = barOrNull(song, chordsOwnerOf(song, bar - 1));
    const int clef = int(song.clef);
    const auto it = entries_.find(bar);
    if (it != entries_.end() && it->second.quelle == stored && it->second.chordsOwner == owner &&
        it->second.chordsBeforeOwner == ownerBefore && it->second.clef == clef)
        return it->second.kopie;
    BarPtr shown = barWithPitchlessRoots(song, bar);
    // The same pointer back means there was nothing to fill in; dropping the old entry releases
    // the bars it held.
    if (shown == stored) {
        entries_.erase(bar);
        return stored;
    }
    entries_[bar] = Entry{owner, ownerBefore, clef, shown, stored};
    return shown;
}

#pragma once

#include "model/bar.h"

#include <map>

class SheetLayout;
struct Song;

// The bar as the sheet shows and plays it: in an effectively mode-B bar, notes without a pitch
// take the root of the chord sounding at their start. The same object is handed out for as long
// as the stored bar and the chords it reads are the same objects, so the bar's key stays equal.
class DisplayBarMemo {
public:
    BarPtr displayBar(const SheetLayout& layout, int bar);
    // The same for the bars of `song`, laid out as `layout` lays out its own bars.
    BarPtr displayBar(const SheetLayout& layout, const Song& song, int bar);

private:
    struct Entry {
        BarPtr chordsOwner;        // the bar whose chord list sounds in the bar
        BarPtr chordsBeforeOwner;  // … and in the bar before
        int clef = 0;
        BarPtr kopie;
        BarPtr quelle;
    };
    std::map<int, Entry> entries_;
};

#pragma once

// Chords, bars of chords and songs of them, written the way the page's tests and the song rules'
// tests build their songs.

#include "model/bar.h"
#include "model/chord_bar.h"
#include "model/song.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace sheet_test {

inline ChordBar chordAt(double start, double length, const QString& text)
{
    return ChordBar{.startBeat = start, .lengthBeats = length, .chord = text};
}

inline BarPtr barOf(std::vector<ChordBar> chords)
{
    Bar b;
    b.chordBars = std::move(chords);
    return std::make_shared<const Bar>(std::move(b));
}

// n 4/4 bars, bar i holding chordsPerBar chords of equal length named after the bar ("C0", "C1" …).
inline SongPtr songWithChords(int n, int chordsPerBar = 1)
{
    Song song;
    for (int i = 0; i < n; ++i) {
        std::vector<ChordBar> chords;
        for (int k = 0; k < chordsPerBar; ++k)
            chords.push_back(chordAt(k * 4.0 / chordsPerBar, 4.0 / chordsPerBar, QStringLiteral("C%1").arg(i)));
        song.bars.push_back(barOf(std::move(chords)));
    }
    return std::make_shared<const Song>(std::move(song));
}

}  // namespace sheet_test

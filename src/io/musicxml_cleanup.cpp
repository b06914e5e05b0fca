// The clean-ups that run on a freshly imported song: a melody that only spells out the chord roots
// goes, multiple-rest counts become multi-bar rests where the song allows them, and endings are cut
// where their lines end.

#include "io/musicxml_import.h"
#include "model/chord_tones.h"
#include "model/song_lines.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kOnChordChange = 0.01;
constexpr int kRootSpellingMinNotes = 4;

}  // namespace

Song MusicXmlImport::ohneAkkordAusschrift(Song song)
{
    int count = 0;
    for (const BarPtr& bar : song.bars) {
        for (const Note& note : bar->notes) {
            if (note.isRest || !note.pitchMidi)
                continue;
            const ChordBar* onChange = nullptr;
            for (const ChordBar& c : bar->chordBars) {
                if (!c.isNoChord() && c.chord != QStringLiteral("/") &&
                    std::abs(c.startBeat - note.startBeat) < kOnChordChange) {
                    onChange = &c;
                    break;
                }
            }
            if (!onChange)
                return song;
            const std::optional<int> root = ChordTones::root(onChange->chord);
            if (!root || ((*note.pitchMidi % 12) + 12) % 12 != *root)
                return song;
            ++count;
        }
    }
    if (count < kRootSpellingMinNotes)
        return song;
    std::vector<BarPtr> bars = song.bars.toVector();
    for (BarPtr& bar : bars) {
        if (!bar->notes.empty())
            bar = bar->copyShared({.notes = std::vector<Note>{}});
    }
    song.bars = BarList(std::move(bars));
    return song;
}

Song MusicXmlImport::applyMultiRests(Song song, const std::vector<std::optional<int>>& counts)
{
    // The song's bars once a count is taken: the blocks are checked against the song as handed in.
    std::vector<BarPtr> bars;
    const int barTotal = barCount(song);
    const int limit = std::min(static_cast<int>(counts.size()), barTotal);
    int nextFree = 0;
    for (int i = 0; i < limit; ++i) {
        const std::optional<int> n = counts[static_cast<size_t>(i)];
        if (!n || i < nextFree)
            continue;
        // A count past the end of the song is refused below; held here so that no sum overflows.
        const int count = std::min(*n, barTotal + 1);
        if (multiRestBlockReason(song, i, count))
            continue;
        if (bars.empty())
            bars = song.bars.toVector();
        bars[static_cast<size_t>(i)] = bars[static_cast<size_t>(i)]->copyShared({.multiRestCount = count});
        nextFree = i + count;
    }
    if (!bars.empty())
        song.bars = BarList(std::move(bars));
    return song;
}

Song MusicXmlImport::endingsByLine(Song song)
{
    for (VoltaPair& pair : song.voltaPairs) {
        for (VoltaEnding& ending : pair.endings) {
            if (ending.firstBar2 || ending.lastBar2 || !inSong(song, ending.firstBar))
                continue;
            const int line = lineOfBar(song, ending.firstBar);
            const int lineEnd = firstBarOfLine(song, line) + barsInLine(song, line) - 1;
            if (ending.lastBar <= lineEnd || lineEnd < ending.firstBar)
                continue;
            ending.firstBar2 = lineEnd + 1;
            ending.lastBar2 = ending.lastBar;
            ending.lastBar = lineEnd;
        }
    }
    return song;
}

#pragma once

#include "model/shared_pages.h"
#include "model/song.h"
#include "settings/app_settings.h"

#include <memory>
#include <optional>
#include <vector>

// Every chord of a song voiced in one style, as songChordVoicings voices them, worked out in blocks
// of bars when a bar of the block is first asked about: a chord is led from the one before it, so a
// block starts from what the block before it ended with. A table made from the table of the song
// before an edit keeps the blocks before the first bar whose chords changed, and those after the
// changed bars as long as the voice leading arrives at them as it did before; the rest is worked out
// when asked. A bar replaced with the same chords (its notes, lyrics or barlines edited) is no change.
// Not thread-safe: the sheet asks on the UI thread.
class ChordVoicingTable {
public:
    using Voicing = std::optional<std::vector<int>>;

    ChordVoicingTable(SongPtr song, ChordVoicingStyle style);
    ChordVoicingTable(const ChordVoicingTable& before, SongPtr song, ChordVoicingStyle style);

    const SongPtr& song() const { return song_; }
    ChordVoicingStyle style() const { return style_; }
    int size() const { return int(song_->bars.size()); }
    // The bar's chords voiced, by their place in the bar's list; empty outside the song.
    const std::vector<Voicing>& bar(int index) const;
    // How many bars were voiced for this table so far (the taken-over blocks not counted).
    int barsVoiced() const { return barsVoiced_; }

private:
    static constexpr int kBlockBars = 64;
    struct Block {
        Voicing in;   // the upper keys the block's first chord is led from
        std::vector<std::vector<Voicing>> bars;
        Voicing out;  // … and those its last voiced chord leaves
    };
    const Block& block(int index) const;

    SongPtr song_;
    ChordVoicingStyle style_;
    mutable SharedPages<std::shared_ptr<const Block>> blocks_;  // null: not worked out
    mutable int barsVoiced_ = 0;
};

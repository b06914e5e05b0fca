#include "audio/chord_voicing_table.h"

#include "audio/chord_voicing.h"

#include <algorithm>

ChordVoicingTable::ChordVoicingTable(SongPtr song, ChordVoicingStyle style)
    : song_(song ? std::move(song) : std::make_shared<const Song>()), style_(style)
{
    blocks_.resize(size_t((size() + kBlockBars - 1) / kBlockBars));
}

ChordVoicingTable::ChordVoicingTable(const ChordVoicingTable& before, SongPtr song, ChordVoicingStyle style)
    : song_(song ? std::move(song) : std::make_shared<const Song>()), style_(style)
{
    if (before.style_ != style_) {
        blocks_.resize(size_t((size() + kBlockBars - 1) / kBlockBars));
        return;
    }
    const BarList& was = before.song_->bars;
    const BarList& now = song_->bars;
    // Only a bar's chords are voiced: a bar replaced for its notes, lyrics or barlines is the same.
    const auto same = [&](size_t i) { return was[i]->chordBars == now[i]->chordBars; };
    const size_t common = std::min(was.size(), now.size());
    size_t first = now.nextDifference(was, 0);
    while (first < common && same(first))
        first = now.nextDifference(was, first + 1);
    const size_t count = size_t((size() + kBlockBars - 1) / kBlockBars);
    // The blocks are taken over whole and those that must be worked out anew let go of: the list
    // shares its pages with the table before, and only the pages written are copied.
    blocks_ = before.blocks_;
    if (first == now.size() && was.size() == now.size())
        return;
    // Blocks before the first changed bar lead and voice as they did.
    const size_t kept = std::min(first / kBlockBars, count);
    const auto forget = [&](size_t from, size_t to) {
        for (size_t b = from; b < to; ++b)
            if (blocks_[b])
                blocks_.set(b, nullptr);
    };
    if (was.size() != now.size()) {
        // The bars after the change moved: their blocks are other blocks.
        blocks_.resize(kept);
        blocks_.resize(count);
        return;
    }
    std::optional<size_t> changed = now.lastDifferenceBefore(was, now.size());
    while (changed && *changed > first && same(*changed))
        changed = now.lastDifferenceBefore(was, *changed);
    const size_t last = changed ? std::max(*changed, first) : first;
    // After the changed bars the blocks stay while the leading arrives at them as before.
    const size_t next = last / kBlockBars + 1;
    forget(kept, std::min(next, count));
    if (next >= count || !before.blocks_[next])
        return;
    if (block(int(next) - 1).out != before.blocks_[next]->in) {
        blocks_.resize(next);
        blocks_.resize(count);
    }
}

const ChordVoicingTable::Block& ChordVoicingTable::block(int index) const
{
    if (blocks_[size_t(index)])
        return *blocks_[size_t(index)];
    // From the nearest block worked out before it.
    int from = index;
    while (from > 0 && !blocks_[size_t(from - 1)])
        --from;
    for (int b = from; b <= index; ++b) {
        auto made = std::make_shared<Block>();
        made->in = b > 0 ? blocks_[size_t(b - 1)]->out : std::nullopt;
        Voicing prev = made->in;
        const int end = std::min(size(), (b + 1) * kBlockBars);
        for (int i = b * kBlockBars; i < end; ++i)
            made->bars.push_back(barChordVoicings(*song_->bars[size_t(i)], style_, prev));
        made->out = std::move(prev);
        barsVoiced_ += end - b * kBlockBars;
        blocks_.set(size_t(b), std::move(made));
    }
    return *blocks_[size_t(index)];
}

const std::vector<ChordVoicingTable::Voicing>& ChordVoicingTable::bar(int index) const
{
    static const std::vector<Voicing> none;
    if (index < 0 || index >= size())
        return none;
    return block(index / kBlockBars).bars[size_t(index % kBlockBars)];
}

/*
 * Keeps the current song and two stacks of earlier and later songs, moving shared pointers between
 * them rather than copying songs. An edit calls pushUndo before setSong, since the step records
 * whatever song is current at that moment.
 */
#include "sheet/state/document_history.h"

#include "model/song_lines.h"

#include <algorithm>
#include <cstddef>

// clean_ copies song_, not the moved-from parameter; this relies on song_ being declared first.
DocumentHistory::DocumentHistory(SongPtr initial) : song_(std::move(initial)), clean_(song_) {}

void DocumentHistory::setSong(SongPtr song)
{
    if (song_ && song)
        carryLineIndex(*song_, *song);
    song_ = std::move(song);
}

void DocumentHistory::adjustSong(SongPtr song)
{
    // Asked before the replacement, because the answer compares clean_ with song_.
    const bool wasClean = atCleanSong();
    song_ = std::move(song);
    if (wasClean)
        clean_ = song_;
}

void DocumentHistory::pushUndo()
{
    if (static_cast<int>(undo_.size()) >= kMaxUndo)
        undo_.erase(undo_.begin());
    undo_.push_back(song_);
    redo_.clear();
    ++revision_;
}

bool DocumentHistory::undo()
{
    if (undo_.empty())
        return false;
    SongPtr target = std::move(undo_.back());
    undo_.pop_back();
    redo_.push_back(std::move(song_));
    song_ = std::move(target);
    ++revision_;
    return true;
}

bool DocumentHistory::takeBack()
{
    if (undo_.empty())
        return false;
    // The current song is dropped and redo_ stays as it is, unlike in undo().
    song_ = std::move(undo_.back());
    undo_.pop_back();
    ++revision_;
    return true;
}

bool DocumentHistory::redo()
{
    if (redo_.empty())
        return false;
    SongPtr target = std::move(redo_.back());
    redo_.pop_back();
    // Needs no limit check: after a push redo_ is empty, so steps only return to the room undo()
    // freed.
    undo_.push_back(std::move(song_));
    song_ = std::move(target);
    ++revision_;
    return true;
}

void DocumentHistory::clearHistory()
{
    undo_.clear();
    redo_.clear();
    ++revision_;
}

std::optional<ChordRef> firstDifferenceInDocOrder(const Song& target, const Song& current)
{
    // The very same bar holds the very same chords: the runs of bars the two songs share are passed
    // over whole, and past the current song's end every bar of the target is new.
    const size_t common = std::min(target.bars.size(), current.bars.size());
    size_t i = target.bars.nextDifference(current.bars, 0);
    while (i < target.bars.size()) {
        const BarPtr& t = target.bars[i];
        const BarPtr c = i < current.bars.size() ? current.bars[i] : nullptr;
        for (size_t j = 0; j < t->chordBars.size(); ++j) {
            // Compared by value, so a rebuilt bar with equal chords is passed over. Chords that
            // only the current song has are not reported.
            if (c == nullptr || j >= c->chordBars.size() || !(c->chordBars[j] == t->chordBars[j]))
                return ChordRef{static_cast<int>(i), static_cast<int>(j)};
        }
        // With 5 target bars and 3 current ones, bars 3 and 4 are stepped through singly.
        i = i + 1 < common ? target.bars.nextDifference(current.bars, i + 1) : i + 1;
    }
    return std::nullopt;
}

#include "sheet/state/document_history.h"

#include "model/song_lines.h"

DocumentHistory::DocumentHistory(SongPtr initial) : song_(std::move(initial)), clean_(song_) {}

void DocumentHistory::setSong(SongPtr song)
{
    if (song_ && song)
        carryLineIndex(*song_, *song);
    song_ = std::move(song);
}

void DocumentHistory::adjustSong(SongPtr song)
{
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
    for (size_t i = 0; i < target.bars.size(); ++i) {
        const BarPtr& t = target.bars[i];
        const BarPtr c = i < current.bars.size() ? current.bars[i] : nullptr;
        if (t == c)
            continue;  // the very same bar holds the very same chords
        for (size_t j = 0; j < t->chordBars.size(); ++j) {
            if (c == nullptr || j >= c->chordBars.size() || !(c->chordBars[j] == t->chordBars[j]))
                return ChordRef{static_cast<int>(i), static_cast<int>(j)};
        }
    }
    return std::nullopt;
}

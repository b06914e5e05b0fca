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

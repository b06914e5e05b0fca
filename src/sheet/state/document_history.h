#pragma once

#include "model/song.h"
#include "sheet/state/selection_model.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The sheet's document and its undo and redo history. The song is held as a shared immutable
// object, so that a snapshot costs a pointer and "the song the file holds" can be recognised by
// identity: an undo or redo that comes back to the very song last saved or opened makes the
// document clean again, any other makes it dirty.
class DocumentHistory {
public:
    static constexpr int kMaxUndo = 20;

    explicit DocumentHistory(SongPtr initial);

    const Song& song() const { return *song_; }
    const SongPtr& songPtr() const { return song_; }

    // Replaces the song without touching the history. An edited song takes over the line index of
    // the song it replaces where its lines are the same (carryLineIndex).
    void setSong(SongPtr song);
    // Replaces the song and, when the song it replaces is the clean one, takes the new song as clean:
    // for adjustments that are not edits of the user (a default tempo on a fresh song).
    void adjustSong(SongPtr song);

    // Records the current song as an undo step: drops the oldest of 20, empties the redo history.
    void pushUndo();
    // Steps back (forward) one song; the current one goes onto the other stack. False when there is
    // nothing to step to.
    bool undo();
    bool redo();
    // Steps back one song and forgets the step, as if it had never been taken: nothing to redo.
    // False when there is nothing to step back to.
    bool takeBack();

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    // Changes with every change of the history (a step recorded, undone, redone, dropped or put
    // back), never with the song alone: an edit that adds to the newest step checks it is still its own.
    std::uint64_t revision() const { return revision_; }
    const std::vector<SongPtr>& undoStack() const { return undo_; }
    const std::vector<SongPtr>& redoStack() const { return redo_; }
    // A document that replaces the whole song starts without history.
    void clearHistory();

    // The current song is what the file holds (saved or opened).
    void markClean() { clean_ = song_; }
    // No song is the file's any more (a song adopted or restored, never saved).
    void forgetClean() { clean_.reset(); }
    // Replaces every undo and redo snapshot by what the function makes of it.
    template <typename F>
    void replaceSnapshots(F&& f)
    {
        for (SongPtr& s : undo_)
            s = f(s);
        for (SongPtr& s : redo_)
            s = f(s);
    }
    // The current song is the very object last marked clean.
    bool atCleanSong() const { return clean_ != nullptr && clean_ == song_; }

    // The song and both histories as they are, to go back to when what follows comes to nothing.
    struct Mark {
        SongPtr song;
        std::vector<SongPtr> undo;
        std::vector<SongPtr> redo;
    };
    Mark mark() const { return Mark{song_, undo_, redo_}; }
    void restore(Mark mark)
    {
        song_ = std::move(mark.song);
        undo_ = std::move(mark.undo);
        redo_ = std::move(mark.redo);
        ++revision_;
    }

private:
    SongPtr song_;
    SongPtr clean_;
    std::vector<SongPtr> undo_;
    std::vector<SongPtr> redo_;
    std::uint64_t revision_ = 0;
};

// The first chord of the target, walking bars and their chords in order, that the current song does
// not hold unchanged at the same place; none when every chord of the target is there. Undo and redo
// select it so that the user sees where the change happened.
std::optional<ChordRef> firstDifferenceInDocOrder(const Song& target, const Song& current);

#pragma once

// What every part of the page state reaches of the page it belongs to. Each part (bar edits, song
// form, chords, melody, free texts, MIDI entry, the document's life) takes the page as an interface
// of its own, declared in its header, that adds to this one what that part alone reads and commits.
// The page (PageSheetState) serves them all.

#include "model/song.h"
#include "sheet/state/sheet_selection.h"

#include <QString>

#include <chrono>
#include <functional>
#include <vector>

class AppSettingsController;
class QObject;
class QvStrings;

// How a whole song is installed: after an undo step of its own (else the caller has pushed one, or
// the change belongs to one already pushed), and through the full clean-up of the song.
struct SongCommit {
    bool undoable = false;
    bool normalise = false;
};

// The sheet's keyboard focus, which the workspace owns.
struct SheetFocus {
    // Takes the focus from whatever holds it.
    std::function<void()> release;
    // Gives it to the sheet.
    std::function<void()> request;
};

// Options of clearOtherSelections: which single selections stay.
struct ClearOtherSelections {
    bool skipVolta = false;
    bool skipBarline = false;
    bool skipSection = false;
    bool skipFreeText = false;
    bool skipMarker = false;
    bool skipNote = false;
    bool deactivateNoteEditMode = true;
};

class PageCore {
public:
    static constexpr std::chrono::milliseconds kHintPillDuration{4000};
    static constexpr std::chrono::milliseconds kSelectionHintDuration{2000};

    // ---- The song
    virtual const Song& song() const = 0;
    virtual const SongPtr& songPtr() const = 0;

    // ---- The commit: every change of the song or of what the views show goes through here
    // One state update: the change, then one notification for the views.
    virtual void setState(const std::function<void()>& change) = 0;
    // Replaces the song (inside a state update).
    virtual void setSong(SongPtr song) = 0;
    virtual void pushUndo() = 0;
    virtual void commitSong(Song next, SongCommit how = {}) = 0;
    // The commit of the note editing: the bars replace the song's bars, normalised.
    virtual void commitMultiBarChange(std::vector<BarPtr> bars, int focusBar, bool pushUndo = true) = 0;
    virtual void commitMultiBarChange(BarList bars, int focusBar, bool pushUndo = true) = 0;
    // A drag's one undo step, taken by its first change (see PageSheetState::beginDragUndo).
    virtual void beginDragUndo() = 0;
    virtual void takeDragUndo(bool always) = 0;
    // The drag ended: a step it has not taken is due no more.
    virtual void endDragUndo() = 0;

    // ---- The selection, which every part reads and changes inside its state updates
    virtual SheetSelection& sel() = 0;
    // Hands the selection to the chord views, the engine's start and loop, and the tab.
    virtual void publishSelection() = 0;
    virtual void clearOtherSelections(const ClearOtherSelections& options = {}) = 0;

    // ---- The page's services
    // False before the page starts and after it went; a callback that outlives it does nothing.
    virtual bool mounted() const = 0;
    // The page as an object: a QPointer to it tells a callback whether the page, and with it the
    // part, still lives.
    virtual QObject* pageObject() = 0;
    virtual AppSettingsController& settings() const = 0;
    virtual QvStrings strings() const = 0;
    virtual const SheetFocus& focusNode() const = 0;
    // Runs after the current frame while the page is still mounted.
    virtual void afterFrame(std::function<void()> fn) = 0;
    virtual void showHintPill(const QString& text, std::chrono::milliseconds dauer = kHintPillDuration) = 0;
    virtual void showSelectionRequiredHint() = 0;
    // The sheet takes the keyboard back after two frames (from a menu or a tool bar).
    virtual void reclaimSheetFocus() = 0;

protected:
    ~PageCore() = default;
};

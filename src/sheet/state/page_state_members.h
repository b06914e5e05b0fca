#pragma once

// The sheet page's state beyond the document, the selection and the rubberband, in the families that
// the page itself writes; it owns one of each. What one part alone writes lives in that part (the
// placing tools in SongFormOps, note entry in MelodyOps, the text tool in FreeTextOps, the MIDI take
// in MidiEntryOps).

#include "base/pending.h"
#include "base/scheduler.h"
#include "audio/chord_voicing_table.h"
#include "base/value.h"
#include "io/file_stamp.h"
#include "model/song.h"
#include "settings/app_settings.h"
#include "sheet/state/document_history.h"
#include "sheet/state/selection_model.h"
#include "sheet/state/sheet_selection.h"

#include <QPointF>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

struct ResizePreview {
    int receiverBarIdx = 0;
    double tailBeats = 0.0;
};

// Chords being edited inline or resized, and the smiley greeting of the product-name chord.
struct ChordEditState {
    // A chord length drag runs: bar commits push no undo step and no rubberband starts.
    bool chordResizing = false;
    SongPtr resizeStartSong;
    std::optional<ResizePreview> resizePreview;
    std::set<int> resizeTouchedBars;
    // Chords whose inline editor is open; blocks the sheet's shortcuts.
    std::set<ChordRef> editingChords;
    // Bars where the greeting already showed.
    std::set<int> smileyBars;
    std::optional<int> smileyOverlay;
    Scheduler::Handle smileyTimer;
    // An empty chord just added to type into is no change of the song yet: the tab does not turn
    // dirty for it, and when it goes again untyped the song and the history are as before it.
    struct EmptyChord {
        int bar = 0;
        DocumentHistory::Mark before;
        SongPtr made;  // the song with the empty chord
    };
    std::optional<EmptyChord> emptyChord;
};

// The crash-recovery copy of the song.
struct BackupState {
    QString backupId;
    Scheduler::Handle backupTimer;
    SongPtr lastBackedUpSong;
    bool backupExists = false;
    // The tab's dirty flag last seen.
    bool lastDirty = false;
    Pending<Done> backupChain = Pending<Done>::completed(Done{});
    std::optional<int> backupMinutes;
    // A failed write has been told in the message bar; the next one that succeeds ends that.
    bool failureTold = false;
};

// Taps and clicks on the sheet outside chords and notes.
struct PointerState {
    // Control and Shift are held without Alt: the bar-click layer is shown.
    Value<bool> barClickModifiersHeld{false};
    std::optional<int> barClickAnchor;
    // A tap-down handler took the tap; the background tap then only resets the flag.
    bool tapConsumed = false;
};

// The playback cursor, the start triangle and bar marking from the keyboard.
struct PlaybackCursorState {
    bool enginePlaying = false;
    Value<std::optional<QPointF>> startTrianglePos{std::nullopt};
    std::vector<double> layoutLineTops;
    std::vector<double> layoutBarWidths;
    std::vector<double> layoutLineInsets;
    double layoutLeftPad = 88.0;
    double layoutBarHeight = 82.0;
    int followedBar = -1;
    int followedLine = -1;
    double followedBeat = 0.0;
    double audioCursorBeat = -1.0;
    std::optional<int> markingAnchor;
    std::optional<int> markingFocus;
};

// What a line hands its bar views: the display copy of a bar and the bar it was made from.
struct BarMemoEntry {
    std::vector<ChordBar> akkorde;
    std::vector<ChordBar> akkordeVorher;
    Clef clef = Clef::violin;
    BarPtr kopie;
    BarPtr quelle;
};

// Caches of the line assembly.
struct LineAssemblyState {
    // The chords voiced as playback voices them, for the chord notes on the sheet: of the current
    // song in the settings' style, made from the table before when either changes.
    std::shared_ptr<const ChordVoicingTable> voicings;
    std::map<int, BarMemoEntry> barMemo;
    // The minimum number of line slots of the sheet's height on screen.
    int minScreenLineSlots = 13;
};

// Opening, saving and closing.
struct LifeCycleState {
    bool closeConfirmed = false;
    // The song the close was agreed for: a later edit asks again.
    SongPtr closeConfirmedSong;
    // A save waits for a dialog or the disk; another one is ignored meanwhile.
    bool saveRunning = false;
    std::optional<QString> filePath;
    // The song file as this page last read or wrote it: a save asks first when the file is another
    // one now. None when the page has not read or written it.
    std::optional<FileStamp> diskStamp;
    bool dependenciesInitialised = false;
    // The song before and after the last change of the automatic chord notes that the tab asked for,
    // so that a take-back finds whether that change is still the song's last.
    std::optional<std::pair<SongPtr, SongPtr>> lastAutoChordNotesChange;
};

#pragma once

#include "model/bar.h"
#include "settings/app_settings.h"
#include "sheet/state/page_core.h"

#include <optional>
#include <utility>
#include <vector>

class AudioEnginePort;
class MidiInputPort;
class NoteEditModeController;
class StatusOverlayController;

struct RecordedOnset {
    double beat = 0.0;
    int key = 0;
    double raw = 0.0;
};

struct TupletOnset {
    int key = 0;
    double raw = 0.0;
};

// MIDI step entry and live recording.
struct MidiRecordState {
    bool recording = false;
    // Keys held down with the raw position of their note-on, first press first.
    std::vector<std::pair<int, double>> heldKeys;
    bool recordUndoPushed = false;
    std::optional<double> recordedUpTo;
    std::vector<RecordedOnset> recordedOnsets;
    std::vector<TupletOnset> tupletOnsets;
    std::optional<MidiInputMode> lastMidiMode;
};

// What the MIDI entry reaches of the page beyond what every part does.
class MidiEntryPage : public PageCore {
public:
    // ---- What it reads
    // The shared MIDI input and engine while the tab is active, the tab's note-edit mode and the
    // status pill; none where there is none.
    virtual MidiInputPort* midiInput() const = 0;
    virtual AudioEnginePort* audioEngine() const = 0;
    virtual NoteEditModeController* noteEditModeController() const = 0;
    virtual StatusOverlayController* status() const = 0;

    // ---- What it changes beyond the song and the selection
    // The page's record of whether the engine plays; answers what it was before.
    virtual bool exchangeEnginePlaying(bool playing) = 0;
    virtual void exitKompass() = 0;
    // ---- What the note entry does with the keys, which the page hands to the melody's edits
    virtual bool noteEditModeOn() const = 0;
    // A key in step time: a note of the active value at the compass cursor (or where step input
    // starts), the cursor moving on after it.
    virtual void writeStepTimeNote(int key) = 0;
    // The notation flag for a bar that receives a recorded note's tail; may switch the global
    // notation of the bar's mode on.
    virtual BarShowNotation showNotationForContinuation(int bar) = 0;

protected:
    ~MidiEntryPage() = default;
};

// What a MIDI keyboard writes into the sheet: in step time every key becomes a note of the active
// value at the compass cursor, which moves on by that value; in record mode, while the song plays, the
// keys become notes quantised to the entry grid, written as each key is released, and every bar the
// playback has passed is searched for triplets, which replace the notes written for them. A take, from
// the start of playback to its stop, is one undo step. A member of the page state; the MIDI input
// reaches it through the handlers the page installs while its tab is active.
class MidiEntryOps {
public:
    explicit MidiEntryOps(MidiEntryPage& page) : page_(page) {}

    // The take and the keys held, the mode last seen.
    const MidiRecordState& midiRecord() const { return rec_; }
    // The page has another MIDI input, or none: its mode is the one last seen.
    void midiInputChanged();

    // ---- Mode and step time
    // The MIDI input changed its mode: leaving step time ends the compass, step time and record show
    // the staff (mode B), and the status pill names the new mode.
    void onMidiModeChanged();
    void handleMidiStepNote(int key);

    // ---- Live recording
    // The engine started or stopped: a start in record mode begins a take, a stop ends it.
    void onAudioStateChanged();
    // Every position update of a playing take closes the bars it has passed.
    void onAudioPositionChanged();
    void handleRecordNoteOn(double position, int key);
    void handleRecordNoteOff(double position, int key);
    // Writes one recorded note from its raw onset to its raw release (positions before latency).
    void placeRecordedNoteLive(int key, double rawOnset, double rawRelease);
    // Closes the bars complete up to `upTo` (all bars with none) and writes their triplets.
    void processRecordedBars(std::optional<double> upTo = std::nullopt);
    // Consumes a note-on already written as a triplet note.
    bool takeTupletOnset(int key, double raw);
    // At the stop: the keys still held are written up to the last playback position.
    void flushRecording();
    // How far the engine's position runs ahead of what is heard, in beats; 0 while it streams (its
    // position is corrected then) or without an engine.
    double latencyBeats() const;

private:
    MidiEntryPage& page_;
    MidiRecordState rec_;
};

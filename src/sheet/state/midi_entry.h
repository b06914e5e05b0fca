#pragma once

#include <optional>

class PageSheetState;

// What a MIDI keyboard writes into the sheet: in step time every key becomes a note of the active
// value at the compass cursor, which moves on by that value; in record mode, while the song plays, the
// keys become notes quantised to the entry grid, written as each key is released, and every bar the
// playback has passed is searched for triplets, which replace the notes written for them. A take, from
// the start of playback to its stop, is one undo step. A member of the page state; the MIDI input
// reaches it through the handlers the page installs while its tab is active.
class MidiEntryOps {
public:
    explicit MidiEntryOps(PageSheetState& page) : page_(page) {}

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
    PageSheetState& page_;
};

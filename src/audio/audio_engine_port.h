#pragma once

#include "base/observable.h"
#include "base/pending.h"
#include "base/scheduler.h"
#include "base/value.h"
#include "model/song.h"
#include "settings/app_settings.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The SoundFont file the engine last looked for and did not find, and how many times a file has been
// missed so far, so that every miss notifies; an empty path once the bank it looked for has loaded.
// A file the user chose that is missing leaves the program's own bank playing in its place.
struct MissingSoundFont {
    QString path;
    int misses = 0;
    bool builtInPlays = false;

    friend bool operator==(const MissingSoundFont&, const MissingSoundFont&) = default;
};

// The application's one audio engine as the window, the sheets and the dialogs use it: AudioEngine
// in the program, stand-ins in the tests of the layers above. It notifies when its playing state or
// one of its flags changes. Only the active tab's sheet is handed the engine.
class AudioEnginePort : public Observable {
public:
    virtual bool isPlaying() const = 0;
    virtual bool loopEnabled() const = 0;
    virtual bool repeatPlayback() const = 0;
    // True when the native output or the synthesizer failed to start; for good, unlike a missing
    // SoundFont file, which the engine looks for again (the program's own at every warm-up, a chosen
    // one at every play and export).
    virtual const Value<bool>& unavailable() const = 0;
    virtual const Value<MissingSoundFont>& missingSoundFont() const = 0;
    // Playback position in beats of playback-order space, negative during the count-in.
    virtual const Value<double>& position() const = 0;
    // The playback position at that moment of the scheduler's clock, such as when a MIDI message came
    // in: the position last read from the output carried on by the time between, so that a key is
    // not placed by how long ago the position was read or how late its message was handled.
    virtual double positionAt(Scheduler::Duration moment) const = 0;
    // The bar indices being played in order; none for a loop and after a stop.
    virtual std::optional<std::vector<int>> playbackOrder() const = 0;

    // The song to play or render; the active sheet hands it over on every build, the shared song
    // itself, not a copy.
    virtual const SongPtr& song() const = 0;
    virtual void setSong(SongPtr song) = 0;
    void setSong(const Song& song) { setSong(std::make_shared<const Song>(song)); }
    virtual void setVoicingStyle(ChordVoicingStyle style) = 0;

    // For the playback cursor's latency compensation.
    virtual double secondsPerBeat() const = 0;
    virtual double latencyCompensationSec() const = 0;
    virtual int outputLatencyFrames() const = 0;
    virtual bool streamingActive() const = 0;
    // The last position of 0 or more that playback reached.
    virtual double lastPositionBeats() const = 0;

    // Loads the SoundFont, makes the synthesizers and starts the output ahead of the first play.
    virtual Pending<Done> prewarm() = 0;
    // The SoundFont file the engine plays or will load; empty for the program's own bank, which also
    // plays while a chosen file is missing.
    virtual QString soundFontPath() const = 0;
    // Loads that SoundFont file (empty: the program's own bank) and plays it from now on, stopping a
    // running playback. A file that does not load leaves the engine as it was, still playing its
    // previous bank, and gives the reason. The program's own bank asked for while it stands in for a
    // missing file ends the looking for that file.
    virtual std::optional<QString> useSoundFont(const QString& path) = 0;
    // Plays the song from the start beat (or the loop) after a count-in of that many bars, with the
    // metronome on or off; a running playback starts again.
    virtual Pending<Done> play(bool metronomeOn, double countInBars) = 0;
    virtual Pending<Done> stop() = 0;
    // Starts with the options stored by setTransportOptions, or stops.
    virtual Pending<Done> togglePlayStop() = 0;
    // The WAV file of the song rendered offline; none for an empty song.
    virtual Pending<std::optional<QByteArray>> renderSongWav() = 0;
    virtual Pending<Done> setBufferFrames(int frames) = 0;

    // A short preview of one key on the audition channel (placed, moved or altered notes).
    virtual void previewNote(int key) = 0;
    // Ends the running note preview at once.
    virtual void stopPreview() = 0;
    // A key held on the audition channel until its note-off (MIDI keyboard, bar preview).
    virtual void auditionNoteOn(int key, int velocity) = 0;
    virtual void auditionNoteOff(int key) = 0;
    // The keys of a chord in the current voicing style, bass first; empty for a chord without tones.
    virtual std::vector<int> chordPreviewKeys(const QString& chord) const = 0;
    virtual void setInstrument(int program) = 0;
    virtual void setChordsMuted(bool muted) = 0;
    virtual void setOwnNotesMuted(bool muted) = 0;
    virtual void setMetronomeMuted(bool muted) = 0;
    virtual void setLatencyCompensationMs(int milliseconds) = 0;
    virtual void setLoopEnabled(bool enabled) = 0;
    virtual void setRepeatPlayback(bool enabled) = 0;
    // None and none clear the range.
    virtual void setLoopRange(std::optional<double> startBeat, std::optional<double> endBeat) = 0;
    virtual void setReverb(bool on, double damp, double mix, double roomSize) = 0;
    virtual void setStartBeat(double beat) = 0;
    virtual void setTransportOptions(bool metronomeOn, double countInBars) = 0;
    // Set by the MIDI input while it records: the next playback mutes the melody and plays the bars
    // in their written order, whatever the repeats.
    virtual void setRecording(bool recording) = 0;

    // Stops everything and releases the output.
    virtual void dispose() = 0;
};

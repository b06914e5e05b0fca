/*
 * Keeps what it is told in public fields and answers the getters from them, so a test can both
 * inspect calls and set up state without any sound. play, stop and togglePlayStop meet in
 * setPlaying, which notifies only on a real change. Their results come back already completed;
 * renderSongWav alone leaves its result open. Nothing advances the position by itself.
 */
#pragma once

#include "audio/audio_engine_port.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A stand-in engine for tests: it keeps what it was told, answers the WAV render with a pending
// result the test completes by hand, and notifies the way the real engine does.
class FakeAudioEngine : public AudioEnginePort {
public:
    bool isPlaying() const override { return playing; }
    bool loopEnabled() const override { return loop; }
    bool repeatPlayback() const override { return repeat; }
    const Value<bool>& unavailable() const override { return unavailableFlag; }
    const Value<MissingSoundFont>& missingSoundFont() const override { return missingFile; }
    const Value<double>& position() const override { return positionBeats; }
    // The time asked for is ignored: there is no extrapolation, and the position moves only when
    // positionBeats is set.
    double positionAt(Scheduler::Duration) const override { return positionBeats.get(); }
    std::optional<std::vector<int>> playbackOrder() const override { return order; }

    const SongPtr& song() const override { return currentSong; }
    using AudioEnginePort::setSong;
    void setSong(SongPtr song) override
    {
        // Setting the same song again still counts in songsSet, and no notification goes out.
        currentSong = std::move(song);
        ++songsSet;
    }
    void setVoicingStyle(ChordVoicingStyle style) override { voicing = style; }

    // Without a song the tempo counts as 120, which makes 0.5 seconds per beat.
    double secondsPerBeat() const override { return 60.0 / (currentSong ? currentSong->tempoBpm : 120); }
    double latencyCompensationSec() const override { return latencyMs / 1000.0; }
    int outputLatencyFrames() const override { return latencyFrames; }
    bool streamingActive() const override { return streaming.value_or(playing); }
    double lastPositionBeats() const override { return lastPosition; }

    Pending<Done> prewarm() override
    {
        ++prewarms;
        return Pending<Done>::completed(Done{});
    }
    Pending<Done> stop() override
    {
        // Counted even when nothing was playing. The playback order is dropped as well, so a test
        // has to set it again after a stop.
        ++stops;
        setPlaying(false);
        order.reset();
        return Pending<Done>::completed(Done{});
    }
    Pending<Done> play(bool metronomeOn, double countInBars) override
    {
        // Recorded before setPlaying, so a listener woken by the notification already finds the
        // entry. A play while playing is recorded too but notifies nobody.
        plays.push_back({metronomeOn, countInBars});
        setPlaying(true);
        return Pending<Done>::completed(Done{});
    }
    Pending<Done> togglePlayStop() override
    {
        // Goes straight to the flag: neither plays nor stops grows, and the playback order stays.
        setPlaying(!playing);
        return Pending<Done>::completed(Done{});
    }
    Pending<std::optional<QByteArray>> renderSongWav() override
    {
        // The returned copy shares its state with wavRequest, so fulfilling that field completes
        // the caller's result. Another render replaces the field; keep a copy to complete an
        // earlier one.
        wavRequest = Pending<std::optional<QByteArray>>();
        return wavRequest;
    }
    QString soundFontPath() const override { return soundFont; }
    std::optional<QString> useSoundFont(const QString& path) override
    {
        // Noted before the check, so refused files appear here too.
        soundFontAsked.push_back(path);
        // A refusal returns the error text and leaves the current soundFont in place; nullopt
        // means success.
        if (brokenSoundFonts.contains(path))
            return QStringLiteral("not a SoundFont: ") + path;
        soundFont = path;
        return std::nullopt;
    }
    Pending<Done> setBufferFrames(int frames) override
    {
        bufferFrames = frames;
        return Pending<Done>::completed(Done{});
    }

    void previewNote(int key) override { previewedKeys.push_back(key); }
    void stopPreview() override { ++previewStops; }
    // Only the key is kept; the velocity is dropped.
    void auditionNoteOn(int key, int) override { auditionKeys.push_back(key); }
    void auditionNoteOff(int key) override { auditionReleased.push_back(key); }
    // With no keys for any chord, BarPreview::play sounds just the bar's own notes on this engine.
    std::vector<int> chordPreviewKeys(const QString&) const override { return {}; }
    void setInstrument(int program) override { instrument = program; }
    void setChordsMuted(bool muted) override { chordsMuted = muted; }
    void setOwnNotesMuted(bool muted) override { ownNotesMuted = muted; }
    void setMetronomeMuted(bool muted) override { metronomeMuted = muted; }
    // Negative values become 0, so -20 is stored as 0, while 250 reads back as 0.25 from
    // latencyCompensationSec.
    void setLatencyCompensationMs(int milliseconds) override { latencyMs = milliseconds < 0 ? 0 : milliseconds; }
    void setLoopEnabled(bool enabled) override
    {
        // An unchanged value returns early, so a test counting notifications sees one per actual
        // change.
        if (enabled == loop)
            return;
        loop = enabled;
        notify();
    }
    void setRepeatPlayback(bool enabled) override
    {
        if (enabled == repeat)
            return;
        repeat = enabled;
        notify();
    }
    void setLoopRange(std::optional<double> startBeat, std::optional<double> endBeat) override
    {
        // Both ends are stored as given, unset ones included, with no check of their order and no
        // notification.
        loopStart = startBeat;
        loopEnd = endBeat;
    }
    // Only the switch is kept; the three amounts are ignored.
    void setReverb(bool on, double, double, double) override { reverbOn = on; }
    // A start before the song is clamped: -1.5 is stored as 0.
    void setStartBeat(double beat) override { startBeat = beat < 0 ? 0 : beat; }
    void setTransportOptions(bool metronomeOn, double countInBars) override
    {
        metronome = metronomeOn;
        countIn = countInBars;
    }
    void setRecording(bool value) override { recording = value; }
    void dispose() override { disposed = true; }

    void setPlaying(bool value)
    {
        if (value == playing)
            return;
        playing = value;
        notify();
    }

    // Every play: the metronome flag and the count-in it was started with.
    struct Play {
        bool metronomeOn = false;
        double countInBars = 0.0;
    };
    std::vector<Play> plays;
    QString soundFont;
    // Every file asked for, and those that fail to load.
    std::vector<QString> soundFontAsked;
    QStringList brokenSoundFonts;
    bool playing = false;
    bool loop = false;
    // Starts out true, so setRepeatPlayback(true) on a fresh engine changes nothing and does not
    // notify.
    bool repeat = true;
    Value<bool> unavailableFlag{false};
    Value<MissingSoundFont> missingFile;
    Value<double> positionBeats{0.0};
    // No method here fills this; a test assigns it, and stop() clears it.
    std::optional<std::vector<int>> order;
    SongPtr currentSong;
    int songsSet = 0;
    ChordVoicingStyle voicing = ChordVoicingStyle::smooth;
    int latencyMs = 0;
    int latencyFrames = 0;
    // Streaming follows playing unless a test says otherwise.
    std::optional<bool> streaming;
    double lastPosition = 0.0;
    bool recording = false;
    int prewarms = 0;
    int stops = 0;
    Pending<std::optional<QByteArray>> wavRequest;
    int bufferFrames = 0;
    std::vector<int> previewedKeys;
    int previewStops = 0;
    std::vector<int> auditionKeys;
    std::vector<int> auditionReleased;
    int instrument = 0;
    bool chordsMuted = false;
    bool ownNotesMuted = false;
    bool metronomeMuted = false;
    std::optional<double> loopStart;
    std::optional<double> loopEnd;
    bool reverbOn = false;
    double startBeat = 0.0;
    bool metronome = false;
    double countIn = 0.0;
    bool disposed = false;
};

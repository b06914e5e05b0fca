#pragma once

#include "audio/audio_engine_port.h"
#include "audio/native_output.h"
#include "audio/playback_events.h"
#include "audio/stream_renderer.h"
#include "audio/synth.h"
#include "base/scheduler.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class WavRender;

// The program's one playback engine. It turns the active song into timed events, synthesizes them
// on the UI thread in blocks of 512 frames and streams the PCM to the native output, which plays it
// on its own thread, keeping about three seconds ahead. It publishes the position every 16 ms,
// previews notes on its own low-latency stream, and renders WAV files offline on a synthesizer of
// their own. A missing output device leaves it unavailable and silent, never broken; a missing
// SoundFont file of its own leaves it silent until a later call finds the file, and a missing file the
// user chose leaves the program's own bank playing until a later play or export finds it.
class AudioEngine : public AudioEnginePort {
public:
    AudioEngine(Scheduler& scheduler, std::unique_ptr<SynthBankLoader> bankLoader, std::unique_ptr<NativeOutput> output,
                playback::Random random = playback::systemRandom());
    ~AudioEngine() override;
    AudioEngine(const AudioEngine&) = delete;

    // Makes the loader of a SoundFont file the user chose; the constructor's loader stays the
    // program's own bank.
    using BankLoaderFactory = std::function<std::unique_ptr<SynthBankLoader>(const QString& path)>;
    // How files the user chooses are loaded, and the file the warm-up tries first (empty: the
    // program's own bank). A file that fails at the warm-up gives way to the program's own bank: for
    // good when it is there but does not load, until it is back when it is missing.
    void setSoundFontLoader(BankLoaderFactory make, QString path = {});
    AudioEngine& operator=(const AudioEngine&) = delete;

    // AudioEnginePort
    bool isPlaying() const override { return playing_; }
    bool loopEnabled() const override { return loopEnabled_; }
    bool repeatPlayback() const override { return repeatPlayback_; }
    const Value<bool>& unavailable() const override { return unavailable_; }
    const Value<MissingSoundFont>& missingSoundFont() const override { return missingSoundFont_; }
    const Value<double>& position() const override { return position_; }
    double positionAt(Scheduler::Duration moment) const override;
    std::optional<std::vector<int>> playbackOrder() const override { return timeline_.playbackOrder; }
    const SongPtr& song() const override { return song_; }
    using AudioEnginePort::setSong;
    void setSong(SongPtr song) override { song_ = std::move(song); }
    void setVoicingStyle(ChordVoicingStyle style) override { voicingStyle_ = style; }
    double secondsPerBeat() const override { return secondsPerBeat_; }
    double latencyCompensationSec() const override { return latencyCompensationSec_; }
    int outputLatencyFrames() const override { return playing_ ? 4410 : 1575; }
    bool streamingActive() const override { return streamingActive_; }
    Pending<Done> prewarm() override;
    QString soundFontPath() const override { return ready_ ? soundFontPath_ : chosenSoundFont_; }
    std::optional<QString> useSoundFont(const QString& path) override;
    Pending<Done> play(bool metronomeOn, double countInBars) override;
    Pending<Done> stop() override;
    Pending<Done> togglePlayStop() override;
    Pending<std::optional<QByteArray>> renderSongWav() override;
    Pending<Done> setBufferFrames(int frames) override;
    void previewNote(int key) override;
    void stopPreview() override;
    void auditionNoteOn(int key, int velocity) override;
    void auditionNoteOff(int key) override;
    std::vector<int> chordPreviewKeys(const QString& chord) const override;
    void setInstrument(int program) override;
    void setChordsMuted(bool muted) override;
    void setOwnNotesMuted(bool muted) override;
    void setMetronomeMuted(bool muted) override;
    void setLatencyCompensationMs(int milliseconds) override;
    void setLoopEnabled(bool enabled) override;
    void setRepeatPlayback(bool enabled) override;
    void setLoopRange(std::optional<double> startBeat, std::optional<double> endBeat) override;
    void setReverb(bool on, double damp, double mix, double roomSize) override;
    void setStartBeat(double beat) override;
    void setTransportOptions(bool metronomeOn, double countInBars) override;
    void dispose() override;

    void setRecording(bool recording) override { recording_ = recording; }
    // Keys of several notes previewed together.
    void preview(const std::vector<int>& keys);

    // State read by the sheet, the MIDI input and the tests.
    bool ready() const { return ready_; }
    bool nativeReady() const { return nativeReady_; }
    bool rendering() const { return wav_ != nullptr; }
    bool auditionStreamRunning() const { return auditionStream_ != 0; }
    double lastPositionBeats() const override { return lastPositionBeats_; }
    int instrumentPatch() const { return instrumentPatch_; }
    int bufferFrames() const { return bufferFrames_; }
    ChordVoicingStyle voicingStyle() const { return voicingStyle_; }
    double startBeat() const { return startBeat_; }
    std::optional<double> loopStartBeat() const { return loopStartBeat_; }
    std::optional<double> loopEndBeat() const { return loopEndBeat_; }
    bool metronomeMuted() const { return mutes_.metronome; }
    bool chordsMuted() const { return mutes_.chords; }
    bool ownNotesMuted() const { return mutes_.ownNotes; }
    struct Reverb {
        bool on = false;
        double roomSize = 0.35;
        double damp = 0.6;
        double mix = 0.2;
        friend bool operator==(const Reverb&, const Reverb&) = default;
    };
    const Reverb& reverb() const { return reverb_; }
    const playback::Timeline& timeline() const { return timeline_; }
    const std::set<int>& heldAuditionKeys() const { return heldAudition_; }

    // Blocks of 512 frames rendered per step of a WAV render before the event loop gets its turn.
    static constexpr int kWavBlocksPerStep = 128;

private:
    bool ensureReady();
    // A bank loaded with its first synthesizer; none with the reason, and the file's path when the
    // file is not there at all.
    struct LoadedBank {
        std::unique_ptr<SynthBank> bank;
        std::unique_ptr<Synth> songSynth;
        QString error;
        QString missingFile;
    };
    // The file's bank (empty: the program's own).
    LoadedBank loadBank(const QString& path);
    void installBank(std::unique_ptr<SynthBank> bank, std::unique_ptr<Synth> songSynth);
    // Plays the loaded bank from now on, as the file chosen: nothing sounds on the old one any more.
    void takeBank(LoadedBank loaded, const QString& path);
    // While the program's own bank stands in for a chosen file that is missing: loads the file once
    // it is back, else says again that it is missing.
    void lookForChosenSoundFont();
    void reportMissing(const QString& path, bool builtInPlays);
    void initNativeOutput();
    void reinitNativeOutput();
    void applyInstrument();
    void applyReverb();
    bool startStreamingPlayback();
    // Renders `frames` more of the song and click streams into them; ends a stream whose song is done.
    bool prefill(std::int64_t frames);
    bool pushChunk(NativeOutput::StreamId stream, const std::vector<std::int16_t>& samples);
    NativeOutput::HandleId playWithWatch(NativeOutput::StreamId stream, const char* label, bool paused, float volume);
    void topUp();
    void updateStreamPosition();
    double stopwatchSeconds() const;
    void publishPosition(double beats);
    void stopStreams();
    Synth* auditionTarget() const;
    void ensureAuditionStream();
    void auditionTick();
    void stopAuditionStream();
    std::vector<std::int16_t> renderAuditionFrames(std::int64_t n);
    void releasePreviewKeys(const std::vector<int>& keys);
    void wavStep(Pending<std::optional<QByteArray>> result);
    void endWav();

    Scheduler& scheduler_;
    std::unique_ptr<SynthBankLoader> bankLoader_;
    BankLoaderFactory loaderFor_;
    // The file the user chose (empty: the program's own bank), and the file of the bank that plays
    // (empty for the program's own, also while it stands in for a chosen file that is missing).
    QString chosenSoundFont_;
    QString soundFontPath_;
    std::unique_ptr<NativeOutput> output_;
    playback::Random random_;

    SongPtr song_;
    bool playing_ = false;
    Value<double> position_{0.0};
    // When position_ was read from the output, on the scheduler's clock.
    Scheduler::Duration positionReadAt_{0};
    Value<bool> unavailable_{false};
    Value<MissingSoundFont> missingSoundFont_;
    bool loopEnabled_ = false;
    bool repeatPlayback_ = true;
    ChordVoicingStyle voicingStyle_ = ChordVoicingStyle::smooth;
    double secondsPerBeat_ = 0.5;
    double latencyCompensationSec_ = 0.0;
    bool streamingActive_ = false;
    double lastPositionBeats_ = 0.0;
    bool recording_ = false;
    bool metronomeOn_ = false;
    double countInBars_ = 0.0;
    double startBeat_ = 0.0;
    std::optional<double> loopStartBeat_;
    std::optional<double> loopEndBeat_;
    StreamRenderer::Mutes mutes_;
    int instrumentPatch_ = 0;
    int bufferFrames_ = 512;
    Reverb reverb_;

    bool ready_ = false;
    bool nativeReady_ = false;
    bool reinitPending_ = false;
    bool disposed_ = false;
    std::unique_ptr<SynthBank> bank_;
    std::unique_ptr<Synth> songSynth_;
    std::unique_ptr<Synth> auditionSynth_;
    std::unique_ptr<Synth> metronomeSynth_;

    playback::Timeline timeline_;
    bool streamingStarted_ = false;
    std::unique_ptr<StreamRenderer> songRenderer_;
    std::unique_ptr<StreamRenderer> clickRenderer_;
    NativeOutput::StreamId songStream_ = 0;
    NativeOutput::StreamId clickStream_ = 0;
    NativeOutput::HandleId songHandle_ = 0;
    NativeOutput::HandleId clickHandle_ = 0;
    NativeOutput::GroupId voiceGroup_ = 0;
    double endSeconds_ = 0.0;
    Scheduler::Duration stopwatchStart_{0};
    Scheduler::Handle positionTimer_;
    Scheduler::Handle topUpTimer_;

    std::set<int> heldAudition_;
    std::vector<int> previewKeys_;
    int previewGeneration_ = 0;
    Scheduler::Handle previewRelease_;
    NativeOutput::StreamId auditionStream_ = 0;
    NativeOutput::HandleId auditionHandle_ = 0;
    Scheduler::Handle auditionTimer_;
    std::int64_t auditionFrames_ = 0;
    std::int64_t silentFrames_ = 0;

    // The WAV render running now, on its own synthesizer; play and another render wait for it.
    std::unique_ptr<Synth> wavSynth_;
    // The bank the running render's synthesizer came from, when another took its place meanwhile.
    std::unique_ptr<SynthBank> wavBank_;
    std::unique_ptr<WavRender> wav_;
    std::optional<Pending<std::optional<QByteArray>>> wavResult_;
    Scheduler::Handle wavTimer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

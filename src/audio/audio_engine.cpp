/*
 * Sounds a song, its metronome and single tried-out keys through the native output, and renders
 * the song into WAV bytes. The synthesizers come from a bank loaded on first use; play() builds a
 * timeline of events, splits it between a song and a click renderer, and timers then keep the
 * streams filled and turn consumed time into a beat position. Auditioned keys and WAV renders run
 * beside this path, the render in small steps on the scheduler. A stream, handle or group of 0
 * means there is none, and stop() also cleans up a start that failed halfway. Streams have to go
 * before the output shuts down or the synthesizers are replaced.
 */
#include "audio/audio_engine.h"

#include "audio/chord_voicing.h"
#include "audio/wav_render.h"
#include "model/chord_tones.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

using namespace std::chrono_literals;
using playback::kSampleRate;

namespace {

constexpr int kChunkSamples = 32768;  // 64 KiB of 16-bit samples per hand-over
// topUp() renders until this much lies ahead of what the output has consumed. Muting in a renderer
// reaches later frames only, so a longer lead also delays such a change.
constexpr double kLeadSeconds = 3.0;
// A song or click stream starts to play once it holds this much; the one second of prefill is
// rendered in two parts around the start, so that the first sound waits only for the first part.
constexpr double kStreamBufferingSeconds = 0.5;
constexpr std::int64_t kStartFrames = std::int64_t(kStreamBufferingSeconds * kSampleRate);
constexpr std::int64_t kPrefillFrames = kSampleRate;
// A newly struck key is heard behind the frames already handed over, so this lead is far shorter
// than the song's. It still has to outlast the 10 ms between two audition ticks.
constexpr double kAuditionLeadSeconds = 0.04;
// Counted in frames rendered while no key is held. The test is "greater than", so the stream ends
// once 88200 such frames have gone by, which leaves released notes room to fade.
constexpr std::int64_t kAuditionSilenceLimit = 88199;
constexpr int kAuditionPrefill = 1764;

void engineLog(const QString& text)
{
    qDebug().noquote() << QStringLiteral("[AudioEngine] ") + text;
}

}  // namespace

AudioEngine::AudioEngine(Scheduler& scheduler, std::unique_ptr<SynthBankLoader> bankLoader,
                         std::unique_ptr<NativeOutput> output, playback::Random random)
    : scheduler_(scheduler), bankLoader_(std::move(bankLoader)), output_(std::move(output)), random_(std::move(random))
{
}

AudioEngine::~AudioEngine()
{
    dispose();
}

// ---- Warm-up and the native output ------------------------------------------------------------

void AudioEngine::setSoundFontLoader(BankLoaderFactory make, QString path)
{
    loaderFor_ = std::move(make);
    // The path counts only until a bank is installed; from then on useSoundFont() is the way to
    // change it, because it also swaps the synthesizers.
    if (!ready_)
        chosenSoundFont_ = std::move(path);
}

// An empty path stands for the program's own bank, any other path gets a loader from the factory.
// Success means that songSynth is set: a bank that loads but cannot make a synthesizer counts as
// failed. On failure missingFile tells the callers whether looking again later makes sense (the
// file is absent) or not (it is there but unusable).
AudioEngine::LoadedBank AudioEngine::loadBank(const QString& path)
{
    LoadedBank out;
    std::unique_ptr<SynthBankLoader> made;
    SynthBankLoader* loader = bankLoader_.get();
    if (!path.isEmpty()) {
        made = loaderFor_ ? loaderFor_(path) : nullptr;
        loader = made.get();
    }
    if (!loader) {
        out.error = QStringLiteral("keine Ladefunktion für ") + path;
        return out;
    }
    out.bank = loader->load(&out.error);
    out.songSynth = out.bank ? out.bank->makeSynth() : nullptr;
    if (!out.songSynth) {
        if (out.error.isEmpty())
            out.error = QStringLiteral("SoundFont nicht ladbar: ") + (path.isEmpty() ? loader->path() : path);
        const QString file = loader->path();
        if (!file.isEmpty() && !QFileInfo::exists(file))
            out.missingFile = file;
    }
    return out;
}

void AudioEngine::installBank(std::unique_ptr<SynthBank> bank, std::unique_ptr<Synth> songSynth)
{
    // Replacing the song synthesizer and resetting the other two comes before the bank is
    // exchanged, so no old synthesizer is left when its bank goes.
    songSynth_ = std::move(songSynth);
    auditionSynth_.reset();
    metronomeSynth_.reset();
    bank_ = std::move(bank);
    auditionSynth_ = bank_->makeSynth();
    metronomeSynth_ = bank_->makeSynth();
    // Channel 9 is the percussion channel: the clicks sound the bank's drum kit there.
    const int drums = presetIndexForPatch(songSynth_->presets(), 128);
    // The metronome synthesizer may be null; the clicks then stay in the song stream, which is why
    // the song synthesizer gets the drum kit as well.
    songSynth_->selectPreset(playback::kClickChannel, drums);
    if (metronomeSynth_)
        metronomeSynth_->selectPreset(playback::kClickChannel, drums);
    applyInstrument();
}

void AudioEngine::reportMissing(const QString& path, bool builtInPlays)
{
    // The counter makes a second miss of the same file a different value from the first: with
    // misses at 2, another miss stores 3, while an empty path clears the report and keeps the 2.
    const int misses = missingSoundFont_.get().misses;
    if (path.isEmpty())
        missingSoundFont_.set({QString(), misses});
    else
        missingSoundFont_.set({path, misses + 1, builtInPlays});
}

// Loads a bank and opens the output on the first call; later calls return at once. True means that
// synthesizers exist, not that sound can come out: if the output fails to open, ready_ is still
// set and unavailable_ as well. Callers that need sound therefore check both, while the WAV render
// gets by with the bank alone.
bool AudioEngine::ensureReady()
{
    if (ready_)
        return true;
    if (disposed_ || unavailable_.get())
        return false;
    LoadedBank loaded;
    bool chosenMissing = false;
    if (!chosenSoundFont_.isEmpty()) {
        loaded = loadBank(chosenSoundFont_);
        if (!loaded.songSynth && !loaded.missingFile.isEmpty()) {
            // Not there (a drive not plugged in, a folder renamed): the program's own bank plays
            // meanwhile, and every play looks for the file again.
            engineLog(QStringLiteral("SoundFont missing, the program's own plays: ") + loaded.error);
            chosenMissing = true;
        } else if (!loaded.songSynth) {
            // There but broken since it was chosen: the program's own bank plays from now on.
            engineLog(QStringLiteral("SoundFont not loaded, the program's own plays: ") + loaded.error);
            chosenSoundFont_.clear();
        }
    }
    // Also true when no SoundFont was chosen at all, so one path covers both the default case and
    // the fallback.
    const bool own = !loaded.songSynth;
    if (own)
        loaded = loadBank(QString());
    if (!loaded.songSynth) {
        engineLog(QStringLiteral("SoundFont not loaded: ") + loaded.error);
        if (!loaded.missingFile.isEmpty()) {
            // A file that is not there yet may be installed while the program runs: the window names
            // it, and the next call looks for it again.
            reportMissing(loaded.missingFile, false);
            return false;
        }
        // A bank that is there but does not load will not load later: the engine stays quiet.
        unavailable_.set(true);
        return false;
    }
    installBank(std::move(loaded.bank), std::move(loaded.songSynth));
    // An empty soundFontPath_ means the program's own bank is sounding. If chosenSoundFont_ still
    // names a missing file, the two now differ, and that difference is what makes
    // lookForChosenSoundFont() search again.
    soundFontPath_ = own ? QString() : chosenSoundFont_;
    if (!nativeReady_)
        initNativeOutput();
    if (!nativeReady_)
        unavailable_.set(true);
    ready_ = true;
    reportMissing(chosenMissing ? chosenSoundFont_ : QString(), true);
    return true;
}

void AudioEngine::takeBank(LoadedBank loaded, const QString& path)
{
    // No stream or held key outlives the synthesizers it sounds on.
    if (playing_ || streamingStarted_)
        stop();
    // Releases the preview keys while the old synthesizer is still there to receive the note-offs;
    // after installBank() they would reach one that never got the note-ons.
    stopPreview();
    stopAuditionStream();
    heldAudition_.clear();
    if (wav_)
        wavBank_ = std::move(bank_);
    installBank(std::move(loaded.bank), std::move(loaded.songSynth));
    soundFontPath_ = path;
    chosenSoundFont_ = path;
    if (!nativeReady_)
        initNativeOutput();
    ready_ = true;
    // A bank that loads can bring an engine back that had given up, provided the output is open;
    // without this, ensureReady() would be true and play() would still refuse.
    unavailable_.set(!nativeReady_);
    reportMissing(QString(), false);
    notify();
}

void AudioEngine::lookForChosenSoundFont()
{
    // The paths differ only while the program's own bank stands in for a chosen file. Otherwise
    // nothing is loaded here, so the check costs next to nothing on a normal play.
    if (!ready_ || chosenSoundFont_.isEmpty() || chosenSoundFont_ == soundFontPath_)
        return;
    LoadedBank loaded = loadBank(chosenSoundFont_);
    if (loaded.songSynth) {
        engineLog(QStringLiteral("SoundFont back: ") + chosenSoundFont_);
        takeBank(std::move(loaded), chosenSoundFont_);
        return;
    }
    if (!loaded.missingFile.isEmpty()) {
        reportMissing(chosenSoundFont_, true);
        return;
    }
    // Back, but broken: the program's own bank stays for good.
    engineLog(QStringLiteral("SoundFont not loaded, the program's own plays: ") + loaded.error);
    chosenSoundFont_.clear();
    reportMissing(QString(), false);
}

// Returns nothing on success and the error text on failure. A failed change leaves the sounding
// bank, the chosen path and the missing-file report as they were.
std::optional<QString> AudioEngine::useSoundFont(const QString& path)
{
    if (disposed_)
        return QStringLiteral("Klangerzeugung beendet");
    if (ready_ && path == soundFontPath_) {
        // Also the program's own bank asked for while it stands in for a missing file: the file is
        // no longer looked for.
        chosenSoundFont_ = path;
        if (missingSoundFont_.get().builtInPlays)
            reportMissing(QString(), false);
        return std::nullopt;
    }
    // The new bank loads beside the old one, which keeps playing until the new one is proven.
    LoadedBank loaded = loadBank(path);
    if (!loaded.songSynth) {
        engineLog(QStringLiteral("SoundFont not changed: ") + loaded.error);
        return loaded.error;
    }
    takeBank(std::move(loaded), path);
    return std::nullopt;
}

void AudioEngine::initNativeOutput()
{
    if (!output_)
        return;
    // The size is remembered because bufferFrames_ may change while init() runs. The output would
    // then be open with the old size, so the check below leaves a reopening for the next stop().
    const int frames = bufferFrames_;
    if (const std::optional<QString> error = output_->init(frames)) {
        engineLog(QStringLiteral("audio output initialisation failed: ") + *error);
        nativeReady_ = false;
        return;
    }
    nativeReady_ = true;
    if (frames != bufferFrames_)
        reinitPending_ = true;
    // The output has just been opened and knows nothing of the reverb, which may have been set
    // long before.
    applyReverb();
}

void AudioEngine::reinitNativeOutput()
{
    // Cleared before the output opens, since initNativeOutput() may set it again for a size that
    // changed meanwhile.
    reinitPending_ = false;
    // Has to come while nativeReady_ is still true: stopAuditionStream() leaves the output alone
    // once the flag is down, and the stream would not be disposed of. The song streams are gone
    // already, as the callers reopen only when nothing plays.
    stopAuditionStream();
    nativeReady_ = false;
    output_->shutdown();
    initNativeOutput();
    if (!nativeReady_)
        unavailable_.set(true);
}

void AudioEngine::applyInstrument()
{
    if (!songSynth_)
        return;
    // One index serves both synthesizers because they come from the same bank. The click channel
    // is left out, so changing the instrument keeps the drum kit.
    const int index = presetIndexForPatch(songSynth_->presets(), instrumentPatch_);
    songSynth_->selectPreset(playback::kChordChannel, index);
    songSynth_->selectPreset(playback::kMelodyChannel, index);
    if (auditionSynth_)
        auditionSynth_->selectPreset(playback::kAuditionChannel, index);
}

void AudioEngine::applyReverb()
{
    if (!nativeReady_)
        return;
    output_->setReverb(reverb_.on, reverb_.roomSize, reverb_.damp, reverb_.mix);
}

Pending<Done> AudioEngine::prewarm()
{
    // The work is done before this returns, so the result is already complete. A failure is logged
    // here and shows to callers in unavailable_ or the missing-file report.
    if (!ensureReady() && !disposed_)
        engineLog(QStringLiteral("prewarm-Fehler: synthesizers not ready"));
    return Pending<Done>::completed({});
}

// ---- Setters ------------------------------------------------------------------------------------

void AudioEngine::setInstrument(int program)
{
    if (program == instrumentPatch_)
        return;
    instrumentPatch_ = program;
    applyInstrument();
    notify();
}

void AudioEngine::setMetronomeMuted(bool muted)
{
    // Clicks can sit in two places: in the song stream (the count-in, or all of them without a
    // metronome synthesizer), where the renderer's flag governs them, and in the click stream,
    // where the volume does. The volume acts at once, even on clicks rendered ahead.
    mutes_.metronome = muted;
    if (songRenderer_)
        songRenderer_->mutes().metronome = muted;
    if (clickHandle_ != 0 && nativeReady_)
        output_->setVolume(clickHandle_, muted ? 0.0f : 1.0f);
}

void AudioEngine::setOwnNotesMuted(bool muted)
{
    if (muted == mutes_.ownNotes)
        return;
    mutes_.ownNotes = muted;
    if (songRenderer_)
        songRenderer_->mutes().ownNotes = muted;
    // Notes already sounding would otherwise ring on in the frames still to be rendered, since the
    // flag concerns the events to come.
    if (muted && songSynth_)
        songSynth_->allNotesOff(true, playback::kMelodyChannel);
}

void AudioEngine::setChordsMuted(bool muted)
{
    if (muted == mutes_.chords)
        return;
    mutes_.chords = muted;
    if (songRenderer_)
        songRenderer_->mutes().chords = muted;
    if (muted && songSynth_)
        songSynth_->allNotesOff(true, playback::kChordChannel);
}

void AudioEngine::setTransportOptions(bool metronomeOn, double countInBars)
{
    metronomeOn_ = metronomeOn;
    // Negative and non-finite values become 0. Both options are kept for togglePlayStop(); a
    // playback that is running does not change.
    countInBars_ = std::isfinite(countInBars) ? std::max(0.0, countInBars) : 0.0;
}

void AudioEngine::setRepeatPlayback(bool enabled)
{
    if (enabled == repeatPlayback_)
        return;
    // Read when play() builds its timeline, so a change takes effect with the next start. The same
    // holds for the loop settings and the start beat.
    repeatPlayback_ = enabled;
    notify();
}

void AudioEngine::setLoopEnabled(bool enabled)
{
    if (enabled == loopEnabled_)
        return;
    loopEnabled_ = enabled;
    notify();
}

void AudioEngine::setLoopRange(std::optional<double> startBeat, std::optional<double> endBeat)
{
    loopStartBeat_ = startBeat;
    loopEndBeat_ = endBeat;
}

void AudioEngine::setStartBeat(double beat)
{
    startBeat_ = std::isfinite(beat) && beat > 0 ? beat : 0.0;
}

void AudioEngine::setLatencyCompensationMs(int milliseconds)
{
    // Held in seconds and taken off the stream time in updateStreamPosition(): 120 ms becomes
    // 0.12, and a negative value counts as 0.
    latencyCompensationSec_ = std::max(milliseconds, 0) / 1000.0;
}

Pending<Done> AudioEngine::setBufferFrames(int frames)
{
    if (frames == bufferFrames_)
        return Pending<Done>::completed({});
    bufferFrames_ = frames;
    // Reopening the output ends its streams, so during playback it waits for stop(). Before the
    // output has been opened, storing the size is enough.
    if (nativeReady_) {
        if (playing_)
            reinitPending_ = true;
        else
            reinitNativeOutput();
    }
    return Pending<Done>::completed({});
}

void AudioEngine::setReverb(bool on, double damp, double mix, double roomSize)
{
    // Settings are brought into 0 to 1 before the comparison, so asking for 1.5 after 1.0 changes
    // nothing. Note the order: the parameters come as damp, mix, roomSize, the fields as roomSize,
    // damp, mix.
    const auto unit = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
    const Reverb next{on, unit(roomSize), unit(damp), unit(mix)};
    if (next == reverb_)
        return;
    reverb_ = next;
    applyReverb();
}

// ---- Transport ----------------------------------------------------------------------------------

Pending<Done> AudioEngine::togglePlayStop()
{
    if (playing_)
        return stop();
    return play(metronomeOn_, countInBars_);
}

Pending<Done> AudioEngine::play(bool metronomeOn, double countInBars)
{
    // The returned result is complete whether or not playback started; a refusal shows in playing_
    // staying false. A call during playback starts over from the start beat.
    const auto done = [] { return Pending<Done>::completed({}); };
    if (!song_ || disposed_)
        return done();
    if (wav_) {
        engineLog(QStringLiteral("play refused: a WAV export is running"));
        return done();
    }
    if (playing_)
        stop();
    const bool wasReady = ready_;
    if (!ensureReady() || unavailable_.get())
        return done();
    // Skipped when ensureReady() has just done the first load, because that load has already
    // looked for the chosen file.
    if (wasReady)
        lookForChosenSoundFont();

    const playback::TimelineRequest request{.loopEnabled = loopEnabled_,
                                            .loopStartBeat = loopStartBeat_,
                                            .loopEndBeat = loopEndBeat_,
                                            .repeatPlayback = repeatPlayback_,
                                            .recording = recording_,
                                            .startBeat = startBeat_,
                                            .countInBars = std::isfinite(countInBars) ? countInBars : 0.0};
    playback::Timeline timeline = playback::buildTimeline(*song_, request, voicingStyle_, random_);
    // The argument decides the metronome for this start and replaces what setMetronomeMuted()
    // left.
    mutes_.metronome = !metronomeOn;
    if (timeline.events.empty())
        return done();

    // Clears notes that the last playback left sounding, so they do not leak into the first frames
    // of this one.
    songSynth_->allNotesOff(true);
    timeline_ = std::move(timeline);
    secondsPerBeat_ = timeline_.secondsPerBeat;
    // Set before the streams start, so that a failed start runs through the same stop() as a real
    // one and topUp() does not take the playback for ended.
    playing_ = true;
    if (!nativeReady_ || !startStreamingPlayback()) {
        // Never "playing" while silent: whatever was started goes again.
        engineLog(QStringLiteral("play-Fehler: streaming could not start"));
        stop();
        return done();
    }
    notify();
    return done();
}

bool AudioEngine::startStreamingPlayback()
{
    streamingStarted_ = true;
    using playback::SeqEvent;
    std::vector<SeqEvent> songEvents;
    std::vector<SeqEvent> clickEvents;
    const double countInFrames = timeline_.countInFrames;
    for (const SeqEvent& e : timeline_.events) {
        // An off event is judged by the frame where its click began, so both halves land in the
        // same list. With a count-in of 88000 frames, a click that starts at 87500 stays in the
        // song stream even if its off event falls after 88000. Judged by its own frame, the off
        // would go to a synthesizer that never got the note.
        const std::int64_t clickStart = e.on ? e.frame : e.frame - playback::kClickFrames;
        if (metronomeSynth_ && e.channel == playback::kClickChannel && double(clickStart) >= countInFrames)
            clickEvents.push_back(e);
        else
            songEvents.push_back(e);
    }
    const std::optional<std::int64_t> loopStart =
        timeline_.looping ? std::optional<std::int64_t>(timeline_.loopStartFrame) : std::nullopt;
    // Each list needs its own index, since the split gave the same moment different places in
    // them. Both are taken before the lists are moved into the renderers.
    const int songLoopIndex = playback::firstEventAtOrAfter(songEvents, timeline_.loopStartFrame);
    const int clickLoopIndex = playback::firstEventAtOrAfter(clickEvents, timeline_.loopStartFrame);
    songRenderer_ = std::make_unique<StreamRenderer>(*songSynth_, std::move(songEvents), timeline_.endFrame,
                                                     countInFrames, mutes_, loopStart, songLoopIndex);
    if (metronomeSynth_)
        clickRenderer_ = std::make_unique<StreamRenderer>(*metronomeSynth_, std::move(clickEvents), timeline_.endFrame,
                                                          countInFrames, StreamRenderer::Mutes{}, loopStart,
                                                          clickLoopIndex);
    streamingActive_ = true;
    endSeconds_ = double(timeline_.endFrame) / kSampleRate;

    // The callback captures this weak pointer instead of the engine, so it reads no member and
    // logs nothing once the flag is gone.
    const std::weak_ptr<bool> alive = alive_;
    songStream_ = output_->createStream(kStreamBufferingSeconds, [alive](double at) {
        if (!alive.expired())
            engineLog(QStringLiteral("streaming underrun at %1 s: lead too small or UI thread blocked")
                          .arg(at, 0, 'f', 2));
    });
    // The early returns from here on leave half-built streams behind; play() answers false with
    // stop(), which releases them.
    if (songStream_ == 0)
        return false;
    if (clickRenderer_) {
        clickStream_ = output_->createStream(kStreamBufferingSeconds, {});
        if (clickStream_ == 0)
            return false;
    }
    if (!prefill(kStartFrames))
        return false;

    if (!clickStream_) {
        songHandle_ = playWithWatch(songStream_, "Song", false, 1.0f);
        if (songHandle_ == 0)
            return false;
    } else {
        // Both streams are loaded while paused and released together through a group, because a
        // gap between two separate starts would stay audible as clicks beside the beat. Without a
        // group they are released one right after the other.
        songHandle_ = playWithWatch(songStream_, "Song", true, 1.0f);
        clickHandle_ = playWithWatch(clickStream_, "Metronom", true, mutes_.metronome ? 0.0f : 1.0f);
        if (songHandle_ == 0 || clickHandle_ == 0)
            return false;
        voiceGroup_ = output_->createVoiceGroup();
        if (voiceGroup_ >= 1) {
            output_->addToGroup(voiceGroup_, songHandle_);
            output_->addToGroup(voiceGroup_, clickHandle_);
            output_->unpauseGroup(voiceGroup_);
        } else {
            output_->setPaused(songHandle_, false);
            output_->setPaused(clickHandle_, false);
        }
    }
    // The count-in shows as negative beats: with four beats of it the position starts at -4 and
    // rises to 0, then continues from the start beat.
    publishPosition(timeline_.countInBeats > 0 ? -timeline_.countInBeats : timeline_.playStartBeat);
    stopwatchStart_ = scheduler_.now();
    positionTimer_ = scheduler_.every(16ms, [this] { updateStreamPosition(); });
    topUpTimer_ = scheduler_.every(250ms, [this] { topUp(); });
    // The device plays the first part meanwhile: the rest is in place long before it is needed.
    return prefill(kPrefillFrames - kStartFrames);
}

bool AudioEngine::prefill(std::int64_t frames)
{
    // Both renderers advance by the same number of frames, here as in topUp(), so the lead
    // measured on the song stream holds for the click stream too.
    if (!pushChunk(songStream_, songRenderer_->renderFrames(frames)))
        return false;
    if (clickRenderer_ && !pushChunk(clickStream_, clickRenderer_->renderFrames(frames)))
        return false;
    // Tells the output that a short song is already complete, so that it does not wait for more
    // data.
    if (songRenderer_->isDone())
        output_->endData(songStream_);
    if (clickRenderer_ && clickRenderer_->isDone())
        output_->endData(clickStream_);
    return true;
}

bool AudioEngine::pushChunk(NativeOutput::StreamId stream, const std::vector<std::int16_t>& samples)
{
    // A block of 70000 samples goes over as 32768, 32768 and 4464. An empty block succeeds without
    // a call; a refusal ends the loop, and what was accepted before it stays in the stream.
    for (size_t at = 0; at < samples.size(); at += kChunkSamples) {
        const int count = int(std::min(samples.size() - at, size_t(kChunkSamples)));
        if (!output_->addData(stream, samples.data() + at, count))
            return false;
    }
    return true;
}

NativeOutput::HandleId AudioEngine::playWithWatch(NativeOutput::StreamId stream, const char* label, bool paused,
                                                  float volume)
{
    QElapsedTimer watch;
    watch.start();
    const NativeOutput::HandleId handle = output_->play(stream, paused, volume);
    const qint64 ms = watch.elapsed();
    if (ms > 50)
        engineLog(QStringLiteral("play took %1 ms (%2)").arg(ms).arg(QLatin1String(label)));
    return handle;
}

double AudioEngine::stopwatchSeconds() const
{
    return std::chrono::duration<double>(scheduler_.now() - stopwatchStart_).count();
}

// Runs every 250 ms and renders what is missing from the lead. After the one second of prefill,
// with 0.25 s consumed, 0.75 s lies ahead and 2.25 s are rendered; from then on a tick adds about
// as much as was played since the last one.
void AudioEngine::topUp()
{
    if (!songRenderer_ || songStream_ == 0 || !playing_) {
        topUpTimer_.cancel();
        return;
    }
    if (songRenderer_->loops() || !songRenderer_->isDone()) {
        double consumed = 0.0;
        if (const std::optional<double> t = output_->timeConsumed(songStream_)) {
            consumed = *t;
        } else {
            engineLog(QStringLiteral(
                "getStreamTimeConsumed nicht verfügbar (no stream): nutze die Abspiel-Uhr als Schätzung."));
            consumed = stopwatchSeconds();
        }
        const double ahead = double(songRenderer_->framesRendered()) / kSampleRate - consumed;
        if (ahead >= kLeadSeconds)
            return;
        const std::int64_t frames = std::llround(kSampleRate * (kLeadSeconds - ahead));
        bool ok = pushChunk(songStream_, songRenderer_->renderFrames(frames));
        if (ok && clickRenderer_ && clickStream_ != 0) {
            ok = pushChunk(clickStream_, clickRenderer_->renderFrames(frames));
            if (ok && clickRenderer_->isDone())
                output_->endData(clickStream_);
        }
        if (!ok) {
            // A stream that takes no more data would run dry under a frozen cursor: stop instead.
            engineLog(QStringLiteral("Streaming-Nachfüllen fehlgeschlagen: the stream takes no data"));
            // stop() destroys the renderers, so nothing below may run after it.
            stop();
            return;
        }
        if (songRenderer_->isDone()) {
            output_->endData(songStream_);
            topUpTimer_.cancel();
        }
        return;
    }
    // Reached when a song without a loop was rendered to its end before this tick, for example by
    // the prefill alone. No more data will come, so the timer can go.
    output_->endData(songStream_);
    if (clickStream_ != 0)
        output_->endData(clickStream_);
    topUpTimer_.cancel();
}

// Carries the last published position forward to the given moment, for smoother movement than the
// 16 ms updates: 8.0 beats read 0.1 s ago at 0.5 s per beat give 8.2. The negated comparison also
// turns away a NaN tempo.
double AudioEngine::positionAt(Scheduler::Duration moment) const
{
    const double read = position_.get();
    if (!playing_ || !(secondsPerBeat_ > 0.0))
        return read;
    return read + std::chrono::duration<double>(moment - positionReadAt_).count() / secondsPerBeat_;
}

void AudioEngine::publishPosition(double beats)
{
    // The time is stored first, so whoever reacts to the new position finds the moment that
    // belongs to it.
    positionReadAt_ = scheduler_.now();
    position_.set(beats);
}

// Turns the time the stream has consumed into beats. When the output cannot tell that time, the
// stopwatch begun at the start of playback stands in.
void AudioEngine::updateStreamPosition()
{
    if (!streamingStarted_)
        return;
    // The output has let go of the voice, so the cursor would run on without sound.
    if (songHandle_ == 0 || !output_->valid(songHandle_)) {
        stop();
        return;
    }
    double t = 0.0;
    bool stopwatchOnly = false;
    if (streamingActive_ && songStream_ != 0) {
        const std::optional<double> consumed = output_->timeConsumed(songStream_);
        t = consumed ? *consumed : stopwatchSeconds();
    } else if (timeline_.looping && songHandle_ != 0) {
        t = output_->position(songHandle_);
    } else {
        t = stopwatchSeconds();
        stopwatchOnly = true;
    }
    // Moves the position back to what is heard by now; during the first moments it is held at the
    // start instead of going below 0.
    t = std::max(0.0, t - latencyCompensationSec_);
    const double loopStart = double(timeline_.loopStartFrame) / kSampleRate;
    if (timeline_.looping && !stopwatchOnly && endSeconds_ - loopStart > 0 && t > endSeconds_) {
        // Stream time keeps growing through the repeats and is folded back into the loop. With a
        // loop from 2 s to 10 s, a time of 19 s is 17 s past the loop start, which leaves 1 s
        // after two spans of 8 s and gives 3 s.
        const double span = endSeconds_ - loopStart;
        double m = std::fmod(t - loopStart, span);
        if (m < 0)
            m += span;
        t = loopStart + m;
    }
    // Beats since the count-in ended. At 0.5 s per beat with a count-in of 4, one second gives -2
    // and is published as it is; three seconds give 2, and with a start beat of 16 the position is
    // 18.
    const double e = t / secondsPerBeat_ - timeline_.countInBeats;
    if (e < 0) {
        publishPosition(e);
    } else {
        publishPosition(timeline_.playStartBeat + e);
        // Kept apart from the published position because stop() sets that one to 0; the count-in
        // leaves it untouched.
        lastPositionBeats_ = timeline_.playStartBeat + e;
    }
    // Comes last, since stop() publishes 0 and clears the timeline used above. The 5 ms allow for
    // a stream time that ends just short of the computed end.
    if (!timeline_.looping && t >= endSeconds_ - 0.005)
        stop();
}

void AudioEngine::stopStreams()
{
    // The timers go first, as their ticks use the renderers and handles released below. The
    // handles are set to 0 even when the output is not ready, so a repeated call finds nothing
    // left to release.
    positionTimer_.cancel();
    topUpTimer_.cancel();
    songRenderer_.reset();
    clickRenderer_.reset();
    streamingActive_ = false;
    if (output_ && nativeReady_) {
        if (clickHandle_ != 0)
            output_->stop(clickHandle_);
        if (clickStream_ != 0)
            output_->disposeStream(clickStream_);
        if (voiceGroup_ != 0)
            output_->destroyGroup(voiceGroup_);
    }
    clickHandle_ = 0;
    clickStream_ = 0;
    voiceGroup_ = 0;
    if (metronomeSynth_)
        metronomeSynth_->allNotesOff(true);
    if (streamingStarted_) {
        streamingStarted_ = false;
        if (output_ && nativeReady_) {
            if (songHandle_ != 0)
                output_->stop(songHandle_);
            if (songStream_ != 0)
                output_->disposeStream(songStream_);
        }
    }
    songHandle_ = 0;
    songStream_ = 0;
}

Pending<Done> AudioEngine::stop()
{
    stopStreams();
    if (songSynth_)
        songSynth_->allNotesOff(false);
    timeline_.events.clear();
    const bool was = playing_;
    playing_ = false;
    timeline_.playbackOrder.reset();
    // Published after playing_ is false, so that positionAt() returns the plain 0 and does not
    // carry it forward.
    publishPosition(0.0);
    // The song streams are gone by now, so a buffer size changed during playback can take effect.
    if (reinitPending_ && nativeReady_)
        reinitNativeOutput();
    if (!disposed_ || was)
        notify();
    return Pending<Done>::completed({});
}

// ---- Audition and previews --------------------------------------------------------------------

Synth* AudioEngine::auditionTarget() const
{
    return auditionSynth_ ? auditionSynth_.get() : songSynth_.get();
}

void AudioEngine::auditionNoteOn(int key, int velocity)
{
    if (!ensureReady() || unavailable_.get())
        return;
    Synth* synth = auditionTarget();
    if (!synth)
        return;
    heldAudition_.insert(key);
    silentFrames_ = 0;
    // The velocity is kept at 1 or more because in MIDI a note-on with velocity 0 means note-off.
    // The note is struck before the stream is opened, so the prefill already contains its
    // beginning.
    synth->noteOn(playback::kAuditionChannel, key, std::clamp(velocity, 1, 127));
    if (nativeReady_)
        ensureAuditionStream();
}

void AudioEngine::auditionNoteOff(int key)
{
    // The stream runs on after the last key, so that the note can fade; auditionTick() ends it
    // after enough silence.
    heldAudition_.erase(key);
    if (Synth* synth = auditionTarget())
        synth->noteOff(playback::kAuditionChannel, key);
}

std::vector<std::int16_t> AudioEngine::renderAuditionFrames(std::int64_t n)
{
    std::vector<std::int16_t> out;
    Synth* synth = auditionTarget();
    if (n < 1 || !synth)
        return out;
    out.resize(size_t(n));
    // One frame is one 16-bit sample here, so the offset serves as both. The last block is shorter
    // when n is no multiple of kBlock.
    for (std::int64_t at = 0; at < n; at += StreamRenderer::kBlock)
        synth->render(out.data() + at, int(std::min<std::int64_t>(StreamRenderer::kBlock, n - at)));
    auditionFrames_ += n;
    if (heldAudition_.empty())
        silentFrames_ += n;
    return out;
}

void AudioEngine::ensureAuditionStream()
{
    if (auditionStream_ != 0)
        return;
    auditionStream_ = output_->createStream(0.02, {});
    if (auditionStream_ == 0)
        return;
    // The frame count is compared with the time this stream has consumed, so it has to start at 0
    // with every new stream.
    auditionFrames_ = 0;
    silentFrames_ = 0;
    if (!pushChunk(auditionStream_, renderAuditionFrames(kAuditionPrefill))) {
        stopAuditionStream();
        return;
    }
    auditionHandle_ = playWithWatch(auditionStream_, "Vorhören", false, 1.0f);
    auditionTimer_ = scheduler_.every(10ms, [this] { auditionTick(); });
}

void AudioEngine::auditionTick()
{
    if (auditionStream_ == 0 || !auditionTarget()) {
        auditionTimer_.cancel();
        return;
    }
    const std::optional<double> consumed = output_->timeConsumed(auditionStream_);
    // Without a reading the lead comes out as 0, and the tick renders the full 0.04 s. With one,
    // 0.50 s rendered and 0.48 s consumed leave 0.02 s ahead, and another 0.02 s are added.
    const double played = consumed ? *consumed : double(auditionFrames_) / kSampleRate;
    const double ahead = double(auditionFrames_) / kSampleRate - played;
    if (ahead < kAuditionLeadSeconds) {
        if (!pushChunk(auditionStream_, renderAuditionFrames(std::llround(kSampleRate * (kAuditionLeadSeconds - ahead))))) {
            engineLog(QStringLiteral("Vorhör-Nachfüllen fehlgeschlagen: the stream takes no data"));
            stopAuditionStream();
            return;
        }
    }
    if (!heldAudition_.empty())
        silentFrames_ = 0;
    else if (silentFrames_ > kAuditionSilenceLimit)
        stopAuditionStream();
}

void AudioEngine::stopAuditionStream()
{
    auditionTimer_.cancel();
    if (output_ && nativeReady_) {
        if (auditionHandle_ != 0)
            output_->stop(auditionHandle_);
        if (auditionStream_ != 0)
            output_->disposeStream(auditionStream_);
    }
    auditionHandle_ = 0;
    auditionStream_ = 0;
}

void AudioEngine::releasePreviewKeys(const std::vector<int>& keys)
{
    for (int key : keys)
        auditionNoteOff(key);
}

void AudioEngine::previewNote(int key)
{
    preview({key});
}

void AudioEngine::preview(const std::vector<int>& keys)
{
    // Marks this preview as the latest. A delayed release carries its own number and does nothing
    // if a newer preview has begun, which may hold the same keys.
    const int generation = ++previewGeneration_;
    std::vector<int> released;
    // Only keys missing from the new set are released: going from 60, 64, 67 to 60, 65, 69 ends 64
    // and 67, while 60 stays held and is struck again.
    for (int key : previewKeys_)
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            released.push_back(key);
    releasePreviewKeys(released);
    previewKeys_ = keys;
    for (int key : keys)
        auditionNoteOn(key, 95);
    previewRelease_ = scheduler_.after(320ms, [this, generation, keys] {
        if (generation != previewGeneration_)
            return;
        releasePreviewKeys(keys);
        std::erase_if(previewKeys_,
                      [&](int k) { return std::find(keys.begin(), keys.end(), k) != keys.end(); });
    });
}

void AudioEngine::stopPreview()
{
    // Raising the number makes a release that is already under way recognise itself as outdated,
    // in addition to cancelling its timer.
    ++previewGeneration_;
    previewRelease_.cancel();
    releasePreviewKeys(previewKeys_);
    previewKeys_.clear();
}

std::vector<int> AudioEngine::chordPreviewKeys(const QString& chord) const
{
    const std::optional<std::vector<int>> tones = ChordTones::tones(chord);
    // A chord text without tones gives no keys. The voicing style is the one play() uses, so the
    // preview matches the playback.
    if (!tones || tones->empty())
        return {};
    return voiceChord(voicingStyle_, *tones, ChordTones::bass(chord)).allKeys;
}

// ---- WAV rendering ------------------------------------------------------------------------------

Pending<std::optional<QByteArray>> AudioEngine::renderSongWav()
{
    using Result = std::optional<QByteArray>;
    if (!song_ || disposed_)
        return Pending<Result>::completed(std::nullopt);
    if (wav_) {
        engineLog(QStringLiteral("WAV export refused: an export is already running"));
        return Pending<Result>::completed(std::nullopt);
    }
    const bool wasReady = ready_;
    // Does not ask unavailable_, because a render needs the bank but no sound output.
    if (!ensureReady() || !bank_)
        return Pending<Result>::completed(std::nullopt);
    if (wasReady)
        lookForChosenSoundFont();
    // The default options leave out the transport settings: loop, start beat and count-in are not
    // handed over.
    std::vector<playback::SeqEvent> events =
        playback::buildEvents(*song_, voicingStyle_, random_, playback::EventOptions{});
    if (events.empty())
        return Pending<Result>::completed(std::nullopt);
    // Its own synthesizer: the playing one and the previews are never touched by a render.
    wavSynth_ = bank_->makeSynth();
    if (!wavSynth_)
        return Pending<Result>::completed(std::nullopt);
    const int index = presetIndexForPatch(wavSynth_->presets(), instrumentPatch_);
    wavSynth_->selectPreset(playback::kChordChannel, index);
    wavSynth_->selectPreset(playback::kMelodyChannel, index);
    wavSynth_->selectPreset(playback::kClickChannel, presetIndexForPatch(wavSynth_->presets(), 128));
    wav_ = std::make_unique<WavRender>(*wavSynth_, std::move(events));
    Pending<Result> result;
    // A second hold on the result lets endWav() answer the caller if the render is cut short.
    wavResult_ = result;
    wavStep(result);
    return result;
}

void AudioEngine::wavStep(Pending<std::optional<QByteArray>> result)
{
    if (!wav_) {
        result.complete(std::nullopt);
        return;
    }
    if (!wav_->step(kWavBlocksPerStep)) {
        // The event loop gets its turn between steps; the window stays responsive.
        wavTimer_ = scheduler_.after(0ms, [this, result] { wavStep(result); });
        return;
    }
    // The order matters: the samples are turned into WAV bytes before endWav() destroys the
    // render, and wavResult_ is emptied first so that endWav() does not answer with nothing. The
    // caller is answered last, when a new export could already begin.
    QByteArray wav = wavFromPcm(wav_->pcm());
    wavResult_.reset();
    endWav();
    result.complete(std::move(wav));
}

void AudioEngine::endWav()
{
    // Goes from user to used: the timer that would step the render, the render, the synthesizer it
    // reads from, then the bank kept for it.
    wavTimer_.cancel();
    wav_.reset();
    wavSynth_.reset();
    wavBank_.reset();
    // A render cut short (the engine goes) still answers its caller.
    if (wavResult_) {
        // Copied and cleared before completing, so that a caller reacting to the answer cannot
        // have it completed a second time.
        Pending<std::optional<QByteArray>> result = *wavResult_;
        wavResult_.reset();
        result.complete(std::nullopt);
    }
}

// ---- Disposal -------------------------------------------------------------------------------------

void AudioEngine::dispose()
{
    if (disposed_)
        return;
    // Playback stops before anything goes, so no timer or stream outlives what it reads.
    if (playing_ || streamingStarted_)
        stop();
    // Set before endWav() answers a waiting export, so a play() or new export started from that
    // answer is refused.
    disposed_ = true;
    *alive_ = false;
    previewRelease_.cancel();
    // Needs the output still open and nativeReady_ still true to release its stream, so it
    // precedes the shutdown.
    stopAuditionStream();
    endWav();
    if (output_ && nativeReady_)
        output_->shutdown();
    nativeReady_ = false;
    // The synthesizers go before the bank that made them, in the same order as in installBank().
    songSynth_.reset();
    auditionSynth_.reset();
    metronomeSynth_.reset();
    bank_.reset();
    ready_ = false;
}

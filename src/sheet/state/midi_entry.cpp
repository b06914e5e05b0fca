/*
 * Turns key presses from a MIDI input into notes of the song, handed to the page at once in step
 * time or gathered as a take while the engine plays. In a take a note-on is kept twice: among the
 * held keys, until its release writes a quantised note, and among the recorded onsets, until its
 * bar closes and is searched for triplets. A triplet replaces what stands in its span, and its
 * onsets are remembered so that a later release of the same press writes nothing. Both paths share
 * the undo flag and the beat up to which the take has written.
 */
#include "sheet/state/midi_entry.h"

#include "audio/audio_engine_port.h"
#include "base/status_overlay_controller.h"
#include "i18n/qv_strings.h"
#include "model/bar_timing.h"
#include "model/edits/melody_rules.h"
#include "model/edits/song_normalize.h"
#include "settings/app_settings_controller.h"
#include "shell/midi_input_port.h"
#include "shell/note_edit_mode_controller.h"
#include "sheet/state/record_tuplets.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace {

// A bar is closed for triplets this long before its end, and each onset is looked at this much later,
// so that a note played a hair before a barline counts for the next bar.
constexpr double kBarCloseLead = 1.0 / 12.0;
// Frames the engine keeps between the position it publishes and what is heard, besides its output
// buffer, and its frame rate.
constexpr double kRecordExtraFrames = 256.0;
constexpr double kRecordFrameRate = 44100.0;
// Playback jumped back (a loop) when the position lies this far before the last onset.
constexpr double kJumpBackBeats = 1.0;
constexpr auto kRecordArmedDuration = std::chrono::seconds(5);

// The entry grid of recording: a subdivision setting that is no positive finite number counts as
// eighths.
double recordGridStep(double subdivisionsPerBeat)
{
    if (!std::isfinite(subdivisionsPerBeat) || subdivisionsPerBeat <= 0.0)
        return 0.5;
    // Four subdivisions give a grid of 0.25 beats.
    return 1.0 / subdivisionsPerBeat;
}

// The nearest multiple of the grid; an exact half goes away from zero.
double toRecordGrid(double beats, double grid) { return std::round(beats / grid) * grid; }

}  // namespace

// ---------------------------------------------------------------- mode and step time

void MidiEntryOps::midiInputChanged()
{
    // The mode is taken over silently: a following mode notification with the same mode then finds
    // no change and shows no status.
    const MidiInputPort* midi = page_.midiInput();
    rec_.lastMidiMode = midi ? std::optional<MidiInputMode>(midi->mode()) : std::nullopt;
}

void MidiEntryOps::onMidiModeChanged()
{
    if (!page_.mounted())
        return;
    MidiInputPort* midi = page_.midiInput();
    const std::optional<MidiInputMode> next = midi ? std::optional<MidiInputMode>(midi->mode()) : std::nullopt;
    MidiRecordState& rec = rec_;
    if (next == rec.lastMidiMode)
        return;
    // An input that has gone counts as leaving step time too, since an empty mode differs from it.
    if (rec.lastMidiMode == MidiInputMode::stepTime && next != MidiInputMode::stepTime && page_.noteEditModeOn())
        page_.exitKompass();
    AppSettingsController& settings = page_.settings();
    if ((next == MidiInputMode::stepTime || next == MidiInputMode::record) &&
        settings.settings().globalModus != SongModus::modeB) {
        settings.setShowNotationInModeB(true);
        settings.setGlobalModus(SongModus::modeB);
    }
    if (StatusOverlayController* status = page_.status(); status && next) {
        const QvStrings strings = page_.strings();
        if (*next == MidiInputMode::record)
            status->show(strings.midiRecordArmedStatus(), true, kRecordArmedDuration);
        else
            status->show(strings.midiInputModeHint(*next), false, StatusOverlayController::defaultDuration);
    }
    rec.lastMidiMode = next;
}

void MidiEntryOps::handleMidiStepNote(int key)
{
    if (!page_.mounted())
        return;
    page_.writeStepTimeNote(key);
}

// ---------------------------------------------------------------- live recording

double MidiEntryOps::latencyBeats() const
{
    // The result is in beats, so it grows with the tempo: 1024 output frames and no compensation
    // give 1280 / 44100 = 0.029 s, which at 0.5 s per beat is 0.058 beats. A tempo that is zero,
    // negative or not a number gives 0 rather than a division that would spoil every onset.
    const AudioEnginePort* engine = page_.audioEngine();
    if (engine == nullptr || engine->streamingActive())
        return 0.0;
    const double secondsPerBeat = engine->secondsPerBeat();
    if (!(secondsPerBeat > 0.0) || !std::isfinite(secondsPerBeat))
        return 0.0;
    const double seconds = (engine->outputLatencyFrames() + kRecordExtraFrames) / kRecordFrameRate +
                           engine->latencyCompensationSec();
    return seconds / secondsPerBeat;
}

void MidiEntryOps::onAudioStateChanged()
{
    const AudioEnginePort* engine = page_.audioEngine();
    const bool playing = engine != nullptr && engine->isPlaying();
    // Exchanged before the mounted check, so the page's record follows the engine even when
    // nothing else is done here.
    const bool was = page_.exchangeEnginePlaying(playing);
    if (!page_.mounted() || playing == was)
        return;
    MidiRecordState& rec = rec_;
    const MidiInputPort* midi = page_.midiInput();
    if (playing) {
        // The mode is looked at only on the change to playing: switching to record while the song
        // already plays starts no take.
        if (midi == nullptr || midi->mode() != MidiInputMode::record)
            return;
        rec.heldKeys.clear();
        rec.recordedOnsets.clear();
        rec.tupletOnsets.clear();
        rec.recording = true;
        rec.recordUndoPushed = false;
        rec.recordedUpTo.reset();
        return;
    }
    if (!rec.recording)
        return;
    // Triplets go first: they mark their onsets as written, and the flush then skips those keys if
    // they are still held.
    processRecordedBars();
    flushRecording();
    rec.recording = false;
}

void MidiEntryOps::onAudioPositionChanged()
{
    const AudioEnginePort* engine = page_.audioEngine();
    const MidiRecordState& rec = rec_;
    if (!page_.mounted() || engine == nullptr || !rec.recording || !engine->isPlaying())
        return;
    const double position = engine->position().get();
    if (!std::isfinite(position))
        return;
    // After a jump back the position would no longer reach the ends of the bars played before it,
    // so all waiting onsets are closed at once. With the last onset at 15.5, a position of 0.2
    // lies below 14.5 and counts as a jump; 15.0 does not.
    if (!rec.recordedOnsets.empty() && position < rec.recordedOnsets.back().beat - kJumpBackBeats)
        processRecordedBars();
    else
        processRecordedBars(position);
}

void MidiEntryOps::handleRecordNoteOn(double position, int key)
{
    MidiRecordState& rec = rec_;
    if (!rec.recording || !std::isfinite(position))
        return;
    // One entry per key: a second note-on without a release between them moves the start of the
    // held note instead of adding another.
    const auto held = std::find_if(rec.heldKeys.begin(), rec.heldKeys.end(),
                                   [key](const std::pair<int, double>& h) { return h.first == key; });
    if (held != rec.heldKeys.end())
        held->second = position;
    else
        rec.heldKeys.emplace_back(key, position);
    const double onset = std::max(0.0, position - latencyBeats());
    // Closed before the new onset is added, so that onsets from two passes of a loop are not
    // searched together as one bar.
    if (!rec.recordedOnsets.empty() && onset < rec.recordedOnsets.back().beat - kJumpBackBeats)
        processRecordedBars();
    rec.recordedOnsets.push_back(RecordedOnset{.beat = onset, .key = key, .raw = position});
}

void MidiEntryOps::handleRecordNoteOff(double position, int key)
{
    MidiRecordState& rec = rec_;
    if (!rec.recording)
        return;
    const auto held = std::find_if(rec.heldKeys.begin(), rec.heldKeys.end(),
                                   [key](const std::pair<int, double>& h) { return h.first == key; });
    // A release with no known press, such as a key already down when the take began, writes
    // nothing.
    if (held == rec.heldKeys.end())
        return;
    const double onset = held->second;
    rec.heldKeys.erase(held);
    // The onset is consumed even if the release position turns out not to be finite, so the check
    // comes after it.
    if (takeTupletOnset(key, onset))
        return;
    if (std::isfinite(position))
        placeRecordedNoteLive(key, onset, position);
}

void MidiEntryOps::placeRecordedNoteLive(int key, double rawOnset, double rawRelease)
{
    if (!page_.mounted())
        return;
    const Song& song = page_.song();
    MidiRecordState& rec = rec_;
    const double grid = recordGridStep(page_.settings().settings().subdivisionsPerBeat);
    const double onset = toRecordGrid(std::max(0.0, rawOnset - latencyBeats()), grid);
    // Latency would shift both ends alike, so the raw positions suffice for the length. At a grid
    // of 0.5 a key held for 0.1 beats rounds to 0 and is raised to one step, 0.5.
    const double length = std::max(grid, toRecordGrid(rawRelease - rawOnset, grid));
    if (!std::isfinite(onset) || !std::isfinite(length))
        return;
    const int count = barCount(song);
    const double songEnd = barStartBeat(song, count);
    // Only the bar of the onset decides whether the note is dropped here; bars reached by its tail
    // are checked one by one below.
    if (onset >= songEnd || !barIsEffectiveModeB(song, barIndexAtBeat(song, onset), page_.settings().settings().globalModus))
        return;
    const double end = std::min(onset + length, songEnd);
    if (end <= onset + 1e-9)
        return;
    // Pushed ahead of the first commit of the take and then not again, so one undo returns to the
    // song before the take.
    if (!rec.recordUndoPushed) {
        page_.pushUndo();
        rec.recordUndoPushed = true;
    }

    // Clearing starts where the take last wrote, so old notes in the rest between two recorded
    // notes go as well, while notes of the take before that beat stay. The first note of a take
    // clears from its own onset.
    std::vector<BarPtr> bars = barsWithManualNotesClearedInSpan(song, song.bars.toVector(), rec.recordedUpTo.value_or(onset), end);
    std::optional<int> firstWritten;
    // Bar by bar rather than beat by beat: a bar of no length (a careless time signature) is passed
    // over instead of holding the walk on one beat for ever.
    double o = onset;
    // With 4-beat bars, a note at 3.5 of length 1 becomes 3.5 to 4 in the first bar, tied, and 0
    // to 0.5 in the second, untied.
    for (int b = barIndexAtBeat(song, onset); b < count && o < end - 1e-6; ++b) {
        const double barStart = barStartBeat(song, b);
        const double barEnd = std::min(barStart + barLengthInBeatsAt(song, b), end);
        if (!(barEnd > o))
            continue;
        // A piece shorter than one grid step is left out, yet the walk still moves on to the next
        // bar.
        if (barIsEffectiveModeB(song, b, page_.settings().settings().globalModus) && barEnd - o >= grid - 1e-9) {
            Note piece;
            piece.startBeat = o - barStart;
            piece.lengthBeats = barEnd - o;
            piece.pitchMidi = key;
            piece.bowToNext = barEnd < end - 1e-6 ? BowToNext::tie : BowToNext::none;
            const Bar& target = *bars[static_cast<size_t>(b)];
            bars[static_cast<size_t>(b)] = target.copyShared(
                {.notes = notesWithOverlapCut(target.notes, piece),
                 .showNotation = page_.showNotationForContinuation(b)});
            if (!firstWritten)
                firstWritten = b;
        }
        o = barEnd;
    }
    if (firstWritten) {
        // A tied piece can end up without its continuation when the next bar was skipped, so the
        // flags of all bars are put in order before the commit.
        for (int b = 0; b < count; ++b)
            song_normalize::sanitizeTieFlags(bars, b, song);
        page_.commitMultiBarChange(std::move(bars), *firstWritten, false);
    }
    // Moves forward only: a shorter note released later must not pull the mark back, or the next
    // note would clear what is already recorded.
    if (!rec.recordedUpTo || *rec.recordedUpTo < end)
        rec.recordedUpTo = end;
}

void MidiEntryOps::processRecordedBars(std::optional<double> upTo)
{
    MidiRecordState& rec = rec_;
    if (!page_.mounted() || rec.recordedOnsets.empty())
        return;
    const Song& song = page_.song();
    const int count = barCount(song);
    const double songEnd = barStartBeat(song, count);

    // Ordered by bar, so the first triplet found also gives the lowest changed bar for the commit.
    std::map<int, std::vector<RecordedOnset>> complete;
    std::vector<RecordedOnset> pending;
    for (const RecordedOnset& onset : rec.recordedOnsets) {
        // In 4-beat bars an onset at 3.95 is looked up at 4.033 and belongs to the second bar,
        // where its relative beat is -0.05. The first bar closes at 3.917, the same point from
        // which onsets count for the next.
        const double nudged = onset.beat + kBarCloseLead;
        if (nudged >= songEnd)
            continue;
        const int bar = barIndexAtBeat(song, nudged);
        const bool closed = !upTo || *upTo >= barStartBeat(song, bar) + barLengthInBeatsAt(song, bar) - kBarCloseLead;
        if (closed)
            complete[bar].push_back(onset);
        else
            pending.push_back(onset);
    }
    // Onsets of closed bars leave the list here, before any check of the bar, so each is searched
    // at most once.
    rec.recordedOnsets = std::move(pending);
    if (complete.empty())
        return;

    std::vector<BarPtr> bars = song.bars.toVector();
    std::optional<int> firstTriplet;
    for (const auto& [bar, onsets] : complete) {
        if (!inSong(song, bar) || !barIsEffectiveModeB(song, bar, page_.settings().settings().globalModus))
            continue;
        const double barStart = barStartBeat(song, bar);
        std::vector<RecordedBarOnset> relative;
        relative.reserve(onsets.size());
        for (const RecordedOnset& o : onsets)
            relative.push_back(RecordedBarOnset{.beat = o.beat - barStart, .key = o.key});
        for (const RecordedTuplet& t : detectRecordedTuplets(relative, barLengthInBeatsAt(song, bar))) {
            // Three notes fill the time of two base values: a base of 0.5 spans 1 beat, with notes
            // at 0, 1/3 and 2/3 of it, each 1/3 long.
            const double from = barStart + t.start;
            const double to = from + 2.0 * t.base;
            // Also removes the quantised notes that keys released before the bar closed have
            // already written into this span.
            bars = barsWithManualNotesClearedInSpan(song, std::move(bars), from, to);
            std::vector<Note> notes = bars[static_cast<size_t>(bar)]->notes;
            for (int k = 0; k < 3; ++k) {
                Note n;
                n.startBeat = t.start + k * 2.0 / 3.0 * t.base;
                n.lengthBeats = 2.0 / 3.0 * t.base;
                n.pitchMidi = t.onsets[static_cast<size_t>(k)].key;
                n.tupletRatio = 3;
                n.tupletIndex = k;
                notes = notesWithOverlapCut(notes, n);
            }
            bars[static_cast<size_t>(bar)] = bars[static_cast<size_t>(bar)]->copyShared({.notes = std::move(notes)});
            for (const RecordedBarOnset& o : t.onsets) {
                // The raw position of the onset, found again by its beat and key in the bar's onsets.
                for (const RecordedOnset& r : onsets) {
                    if (r.key == o.key && r.beat - barStart == o.beat) {
                        rec.tupletOnsets.push_back(TupletOnset{.key = r.key, .raw = r.raw});
                        break;
                    }
                }
            }
            // Without this, the next released note could start its clearing before the end of the
            // triplet and delete it.
            if (!rec.recordedUpTo || *rec.recordedUpTo < to)
                rec.recordedUpTo = to;
            if (!firstTriplet)
                firstTriplet = bar;
        }
    }
    if (!firstTriplet)
        return;
    for (int b = 0; b < count; ++b)
        song_normalize::sanitizeTieFlags(bars, b, song);
    if (!rec.recordUndoPushed) {
        page_.pushUndo();
        rec.recordUndoPushed = true;
    }
    page_.commitMultiBarChange(std::move(bars), *firstTriplet, false);
}

bool MidiEntryOps::takeTupletOnset(int key, double raw)
{
    std::vector<TupletOnset>& onsets = rec_.tupletOnsets;
    // Exact comparison of the positions works because both are copies of the one value passed with
    // the note-on; the latency-corrected beat would not match.
    const auto it = std::find_if(onsets.begin(), onsets.end(),
                                 [&](const TupletOnset& t) { return t.raw == raw && t.key == key; });
    if (it == onsets.end())
        return false;
    onsets.erase(it);
    return true;
}

void MidiEntryOps::flushRecording()
{
    const AudioEnginePort* engine = page_.audioEngine();
    const double end = engine ? engine->lastPositionBeats() : 0.0;
    // The list is emptied before the writing starts, so no key stays held beyond the take. Without
    // an engine the end is 0, and a key pressed later than that gets the minimum length of one
    // grid step.
    const std::vector<std::pair<int, double>> held = std::exchange(rec_.heldKeys, {});
    for (const auto& [key, raw] : held) {
        if (!takeTupletOnset(key, raw))
            placeRecordedNoteLive(key, raw, end);
    }
}

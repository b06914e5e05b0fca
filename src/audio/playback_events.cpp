/*
 * Turns a song into a frame-sorted list of note-ons and note-offs, and works out where a playback
 * of it starts, loops and ends. buildTimeline settles the bar order and the starting beat, then
 * hands both to buildEvents. That function lays the bars end to end, collects chords, melody,
 * count-in and clicks one after another, and sorts them only at the end. Positions start as beats
 * in played order, are shifted by the count-in and the starting beat, and become frames last. Both
 * functions must derive the same count-in, or the loop and end frames would not match the events.
 */
#include "audio/playback_events.h"

#include "audio/chord_voicing.h"
#include "model/bar_timing.h"
#include "model/chord_tones.h"
#include "model/playback_order.h"
#include "model/value_ranges.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace playback {

namespace {

// Bar starts are sums of doubles, so an item exactly on the starting beat may come out a hair
// below it; this slack keeps it.
constexpr double kCutTolerance = 1e-6;
constexpr double kChordTieGap = 0.01;  // inclusive
constexpr double kMelodyTieGap = 0.01; // exclusive

// A chord laid out in order-space beats. In a run of tied chords the first carries mergedEnd and
// the others are marked consumed, so the run is struck once.
struct ChordCandidate {
    const ChordBar* chord = nullptr;
    std::vector<int> tones;
    double onB = 0.0;
    double offB = 0.0;
    bool consumed = false;
    std::optional<double> mergedEnd;
};

void addClick(std::vector<SeqEvent>& events, double beat, double spb, bool accented)
{
    // The click's length is fixed in frames, whatever the tempo: beat 1 at 0.5 seconds per beat
    // gives on 22050 and off 24255.
    const std::int64_t frame = frameOf(beat, spb);
    const int key = accented ? 76 : 77;
    events.push_back(SeqEvent{frame, true, kClickChannel, key, accented ? 118 : 100});
    events.push_back(SeqEvent{frame + kClickFrames, false, kClickChannel, key, 0});
}

}  // namespace

int playbackTempo(const Song& song)
{
    return heldTempoBpm(song.tempoBpm);
}

double secondsPerBeat(const Song& song)
{
    return 60.0 / playbackTempo(song);
}

std::int64_t frameOf(double beat, double spb)
{
    return std::llround(beat * spb * kSampleRate);
}

Random systemRandom()
{
    // std::function needs a copyable target, so the engine sits behind a shared pointer; copies of
    // the generator draw from one common sequence.
    auto engine = std::make_shared<std::mt19937>(std::random_device{}());
    return [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
}

std::vector<MelodyNote> mergeTiedMelody(const std::vector<MelodyNote>& sorted)
{
    std::vector<MelodyNote> merged;
    size_t i = 0;
    while (i < sorted.size()) {
        size_t last = i;
        // Each step looks at the tie of the last note joined, so ties chain: 0–1 tied, 1–2 tied
        // and 2–3 untied at one pitch give a single note 0–3. Only the direct neighbour in the
        // list is tried.
        while (sorted[last].tied && last + 1 < sorted.size() && sorted[last + 1].pitch == sorted[last].pitch &&
               std::abs(sorted[last + 1].onBeat - sorted[last].offBeat) < kMelodyTieGap)
            ++last;
        merged.push_back(MelodyNote{sorted[i].onBeat, sorted[last].offBeat, sorted[i].pitch, false});
        i = last + 1;
    }
    return merged;
}

std::vector<SeqEvent> buildEvents(const Song& song, ChordVoicingStyle style, const Random& random,
                                  const EventOptions& options)
{
    const int barCount = int(song.bars.size());
    std::vector<int> order;
    if (options.order) {
        // Indices outside the song are dropped here because the bars are indexed unchecked further
        // down.
        for (int b : *options.order)
            if (b >= 0 && b < barCount)
                order.push_back(b);
    } else {
        order.resize(size_t(barCount));
        for (int b = 0; b < barCount; ++b)
            order[size_t(b)] = b;
    }
    // Indexed by place in the order, not by bar: a four-beat bar played twice gets starts 0 and 4.
    std::vector<double> slotStart(order.size());
    double acc = 0.0;
    for (size_t j = 0; j < order.size(); ++j) {
        slotStart[j] = acc;
        acc += barLengthInBeatsAt(song, order[j]);
    }
    const double spb = secondsPerBeat(song);
    const int firstBar = order.empty() ? 0 : order.front();
    const double firstLength = barLengthInBeatsAt(song, firstBar);
    const double countIn = std::max(0.0, options.countInBars) * firstLength;
    const double startBeat = options.startBeat;
    const double cutOff = startBeat - kCutTolerance;
    // Order beat 8 with a starting beat of 8 and a four-beat count-in lands on timeline beat 4,
    // frame 88200 at 0.5 seconds per beat.
    const auto timelineFrame = [&](double orderBeat) { return frameOf(orderBeat + countIn - startBeat, spb); };

    std::vector<SeqEvent> events;

    // Chords: candidates in playing order, tied chords of the same text merged into one.
    std::vector<ChordCandidate> candidates;
    for (size_t j = 0; j < order.size(); ++j) {
        for (const ChordBar& chord : soundingChordsAt(song, order[j])) {
            const std::optional<std::vector<int>> tones = ChordTones::tones(chord.chord);
            if (!tones || tones->empty())
                continue;
            const double on = slotStart[j] + chord.startBeat;
            candidates.push_back(ChordCandidate{&chord, *tones, on, on + chord.lengthBeats, false, std::nullopt});
        }
    }
    for (size_t i = 0; i < candidates.size(); ++i) {
        ChordCandidate& first = candidates[i];
        if (first.consumed || first.chord->bowToNext != BowToNext::tie)
            continue;
        double end = first.offB;
        const ChordCandidate* current = &first;
        size_t next = i + 1;
        bool merged = false;
        while (current->chord->bowToNext == BowToNext::tie && next < candidates.size()) {
            ChordCandidate& following = candidates[next];
            // The text is compared with the head of the run, but the onset with the end reached so
            // far, so a run can grow over several bars.
            if (following.chord->chord != first.chord->chord || std::abs(following.onB - end) > kChordTieGap)
                break;
            following.consumed = true;
            end = following.offB;
            current = &following;
            merged = true;
            ++next;
        }
        if (merged)
            first.mergedEnd = end;
    }
    std::optional<std::vector<int>> prevUpper;
    for (const ChordCandidate& c : candidates) {
        // The test uses the written onset. A tied run that began before the starting beat is left
        // out whole, since its later chords are already consumed.
        if (c.consumed || c.onB < cutOff)
            continue;
        // An early chord moves forward by four beats per unit of preExtension, 0.125 being half a
        // beat, but not back into the count-in.
        const double onset = std::max(c.onB - 4.0 * c.chord->preExtension, startBeat);
        const double end = c.mergedEnd.value_or(c.offB);
        const std::int64_t onFrame = timelineFrame(onset);
        const std::int64_t offFrame = timelineFrame(end);
        const VoicedChord voiced = voiceChord(style, c.tones, ChordTones::bass(c.chord->chord), prevUpper);
        prevUpper = voiced.upperKeys;
        // One draw for the whole chord keeps its keys together; the delay is at most 265 frames.
        const std::int64_t jitter = std::llround(random() * 0.006 * kSampleRate);
        // A chord too short for the delay starts undelayed, so that the delay cannot push its
        // note-on to or past its note-off.
        const std::int64_t start = onFrame + jitter < offFrame ? onFrame + jitter : onFrame;
        for (int key : voiced.allKeys) {
            // Gives 85 to 90: a draw of 0.5 makes 88. The inner min holds the top even if the
            // generator returns exactly 1.
            const int velocity = std::clamp(85 + std::min(5, int(random() * 6.0)), 1, 127);
            events.push_back(SeqEvent{start, true, kChordChannel, key, velocity});
            events.push_back(SeqEvent{offFrame, false, kChordChannel, key, 0});
        }
    }

    // The melody: each bar's own pitched notes.
    if (!options.muteMelody) {
        std::vector<MelodyNote> notes;
        for (size_t j = 0; j < order.size(); ++j) {
            for (const Note& note : song.bars[size_t(order[j])]->notes) {
                if (note.isRest || !note.pitchMidi)
                    continue;
                if (slotStart[j] + note.startBeat < cutOff)
                    continue;
                // Count-in and starting beat are already applied here, so the frames below come
                // from frameOf; timelineFrame would shift them twice.
                const double on = slotStart[j] + note.startBeat + countIn - startBeat;
                notes.push_back(
                    MelodyNote{on, on + note.lengthBeats, *note.pitchMidi, note.bowToNext == BowToNext::tie});
            }
        }
        // Merging needs onset order. As the cut came first, the rest of a tied note that began
        // before the starting beat still sounds, unlike a tied chord.
        std::stable_sort(notes.begin(), notes.end(),
                         [](const MelodyNote& a, const MelodyNote& b) { return a.onBeat < b.onBeat; });
        for (const MelodyNote& n : mergeTiedMelody(notes)) {
            events.push_back(SeqEvent{frameOf(n.onBeat, spb), true, kMelodyChannel, n.pitch, 105});
            events.push_back(SeqEvent{frameOf(n.offBeat, spb), false, kMelodyChannel, n.pitch, 0});
        }
    }

    // The count-in, in the first bar's click unit; accents need at least one whole bar.
    const TimeSig firstSig = timeSigAt(song, firstBar);
    const double unit = beatUnitInBeats(firstSig.num, firstSig.den);
    int clicks = 0;
    int perBar = 1;
    if (unit > 0) {
        // Rounding absorbs floating-point error in the quotient. Half a bar of four one-beat units
        // gives two clicks, both unaccented.
        clicks = int(std::llround(countIn / unit));
        perBar = int(std::llround(firstLength / unit));
    }
    for (int k = 0; k < clicks; ++k)
        addClick(events, k * unit, spb, options.countInBars >= 1.0 && perBar > 0 && k % perBar == 0);

    if (options.withClicks) {
        for (size_t j = 0; j < order.size(); ++j) {
            const TimeSig sig = timeSigAt(song, order[j]);
            const double w = beatUnitInBeats(sig.num, sig.den);
            // Written as a negation so that NaN is skipped along with zero and negative units.
            if (!(w > 0))
                continue;
            const int m = int(std::llround(barLengthInBeatsAt(song, order[j]) / w));
            for (int l = 0; l < m; ++l) {
                const double beat = slotStart[j] + l * w;
                if (beat < cutOff)
                    continue;
                addClick(events, beat + countIn - startBeat, spb, l == 0);
            }
        }
    }

    // With the note-off first, a key struck again on the frame where it ends is not silenced by
    // its own earlier release.
    std::stable_sort(events.begin(), events.end(), [](const SeqEvent& a, const SeqEvent& b) {
        if (a.frame != b.frame)
            return a.frame < b.frame;
        return !a.on && b.on;
    });
    return events;
}

int firstEventAtOrAfter(const std::vector<SeqEvent>& events, std::int64_t frame)
{
    // The binary search relies on the events being sorted by frame.
    const auto it = std::lower_bound(events.begin(), events.end(), frame,
                                     [](const SeqEvent& e, std::int64_t f) { return e.frame < f; });
    return int(it - events.begin());
}

Timeline buildTimeline(const Song& song, const TimelineRequest& request, ChordVoicingStyle style, const Random& random)
{
    Timeline t;
    const int barCount = int(song.bars.size());
    // Both ends must be set before they are read, and a loop of 0.001 beat or less plays as an
    // ordinary run.
    t.looping = request.loopEnabled && request.loopStartBeat && request.loopEndBeat &&
                *request.loopEndBeat - *request.loopStartBeat > 0.001;
    std::optional<std::vector<int>> order;
    // A loop leaves the order unset, so buildEvents takes every stored bar, hidden ones included,
    // and order beats equal stored beats.
    if (!t.looping) {
        std::vector<int> base;
        if (request.repeatPlayback && !request.recording) {
            base = expandPlaybackOrder(song);
        } else {
            base.resize(size_t(barCount));
            for (int b = 0; b < barCount; ++b)
                base[size_t(b)] = b;
        }
        std::vector<int> shown;
        shown.reserve(base.size());
        for (int b : base)
            if (b >= 0 && b < barCount && !song.bars[size_t(b)]->hidden)
                shown.push_back(b);
        order = std::move(shown);
        t.playbackOrder = order;
    }

    if (t.looping) {
        t.playStartBeat = std::max(0.0, *request.loopStartBeat);
    } else {
        // Playback starts at the head of the bar holding the requested beat, at its first place in
        // the order. With four-beat bars played 0, 1, 0, 1, 2, a start in bar 2 gives beat 16. A
        // bar absent from the order leaves the start at 0.
        const int startBar = barIndexAtBeat(song, request.startBeat);
        double acc = 0.0;
        t.playStartBeat = 0.0;
        for (int b : *order) {
            if (b == startBar) {
                t.playStartBeat = acc;
                break;
            }
            acc += barLengthInBeatsAt(song, b);
        }
    }

    t.secondsPerBeat = secondsPerBeat(song);
    EventOptions options{.withClicks = true,
                         .countInBars = std::max(0.0, request.countInBars),
                         .muteMelody = request.recording,
                         .order = order,
                         .startBeat = t.playStartBeat};
    t.events = buildEvents(song, style, random, options);

    // Must pick the same bar as buildEvents does for its count-in.
    const int firstBar = order && !order->empty() ? order->front() : 0;
    t.countInBeats = options.countInBars * barLengthInBeatsAt(song, firstBar);
    t.countInFrames = t.countInBeats * t.secondsPerBeat * kSampleRate;
    if (t.looping) {
        // The loop begins after the count-in: four beats of each at 0.5 seconds per beat give
        // start 88200 and end 176400. Events beyond that end stay in the list.
        t.loopStartFrame = std::llround(t.countInFrames);
        t.endFrame = frameOf(*request.loopEndBeat - *request.loopStartBeat, t.secondsPerBeat) + t.loopStartFrame;
        t.loopStartEventIndex = firstEventAtOrAfter(t.events, t.loopStartFrame);
    } else {
        t.endFrame = t.events.empty() ? 0 : t.events.back().frame + kTailFrames;
        // The last event can fall short of the final bar line, so a take is held open for the full
        // length of the bars plus the tail.
        if (request.recording) {
            double length = 0.0;
            for (int b : *order)
                length += barLengthInBeatsAt(song, b);
            t.endFrame = std::max(t.endFrame, frameOf(t.countInBeats + length - t.playStartBeat, t.secondsPerBeat) +
                                                  kTailFrames);
        }
    }
    // A form that runs for hours (a jump loop cut at the expansion's limit) plays its first four.
    t.endFrame = std::min(t.endFrame, kMaxTimelineFrames);
    return t;
}

}  // namespace playback

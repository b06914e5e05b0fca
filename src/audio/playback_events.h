#pragma once

#include "model/song.h"
#include "settings/app_settings.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The song as timed synthesizer events: chords on channel 0, the user's melody on channel 1 and
// clicks on channel 9, after an optional count-in. Time is in frames at 44,100 per second from the
// start of the count-in. Beats of "order space" count along the bars as they are played, so a bar
// played twice takes two stretches of it.
namespace playback {

constexpr int kSampleRate = 44100;
constexpr int kChordChannel = 0;
constexpr int kMelodyChannel = 1;
constexpr int kAuditionChannel = 3;
constexpr int kClickChannel = 9;
constexpr int kClickFrames = 2205;   // 50 ms
constexpr int kTailFrames = 88200;   // two seconds after the last event
// The longest timeline a playback or a render runs: four hours, what one output stream holds.
constexpr std::int64_t kMaxTimelineFrames = std::int64_t(4) * 3600 * kSampleRate;

struct SeqEvent {
    std::int64_t frame = 0;
    bool on = false;
    int channel = 0;
    int key = 0;
    int velocity = 0;  // 1 … 127 for a note-on, 0 for a note-off

    friend bool operator==(const SeqEvent&, const SeqEvent&) = default;
};

// The song's tempo held to 20 … 400 BPM, and the seconds one beat lasts at it.
int playbackTempo(const Song& song);
double secondsPerBeat(const Song& song);

// A timeline beat to its frame, rounded half away from zero.
std::int64_t frameOf(double beat, double secondsPerBeat);

// A uniformly random real in [0, 1): spreads chord velocities and onsets.
using Random = std::function<double()>;
// An unseeded generator for the program.
Random systemRandom();

struct MelodyNote {
    double onBeat = 0.0;
    double offBeat = 0.0;
    int pitch = 0;
    bool tied = false;

    friend bool operator==(const MelodyNote&, const MelodyNote&) = default;
};

// Notes sorted by onset; a tied note and the next one of the same pitch that starts less than
// 0.01 beat after its end become one note.
std::vector<MelodyNote> mergeTiedMelody(const std::vector<MelodyNote>& sorted);

struct EventOptions {
    bool withClicks = false;
    double countInBars = 0.0;
    bool muteMelody = false;
    // Bar indices in playing order; none for every bar in stored order.
    std::optional<std::vector<int>> order{};
    // Order-space beat playback starts from: what starts before it is left out.
    double startBeat = 0.0;
};

// The sorted events of one playback or render; at equal frames note-offs come first.
std::vector<SeqEvent> buildEvents(const Song& song, ChordVoicingStyle style, const Random& random,
                                  const EventOptions& options);

// What play asks for.
struct TimelineRequest {
    bool loopEnabled = false;
    std::optional<double> loopStartBeat{};
    std::optional<double> loopEndBeat{};
    bool repeatPlayback = true;
    bool recording = false;
    double startBeat = 0.0;  // beats of the stored song
    double countInBars = 0.0;
};

// One playback's timeline: the order, where it starts, the count-in, the end and the loop.
struct Timeline {
    bool looping = false;
    std::optional<std::vector<int>> playbackOrder{};
    double playStartBeat = 0.0;
    double secondsPerBeat = 0.5;
    double countInBeats = 0.0;
    double countInFrames = 0.0;  // unrounded
    std::int64_t endFrame = 0;
    std::int64_t loopStartFrame = 0;
    int loopStartEventIndex = 0;
    std::vector<SeqEvent> events{};
};

Timeline buildTimeline(const Song& song, const TimelineRequest& request, ChordVoicingStyle style,
                       const Random& random);

// The index of the first event at or after the frame; the number of events when none is.
int firstEventAtOrAfter(const std::vector<SeqEvent>& events, std::int64_t frame);

}  // namespace playback

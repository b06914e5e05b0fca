#include "audio/playback_events.h"

#include "model/playback_order.h"
#include "support/song_form_builder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace playback_events_test {

using playback::SeqEvent;
using song_form_test::ending;
using song_form_test::formSong;
using song_form_test::pairOf;

playback::Random fixed(double r)
{
    return [r] { return r; };
}

std::vector<SeqEvent> onsOf(const std::vector<SeqEvent>& events, int channel)
{
    std::vector<SeqEvent> result;
    std::copy_if(events.begin(), events.end(), std::back_inserter(result),
                 [&](const SeqEvent& e) { return e.on && e.channel == channel; });
    return result;
}

Bar withNote(Bar bar, double start, double length, int pitch, BowToNext bow = BowToNext::none)
{
    bar.notes.push_back(Note{.startBeat = start, .lengthBeats = length, .pitchMidi = pitch, .bowToNext = bow});
    return bar;
}

// Repeat with two endings, segno, To Coda, D.S. al Coda and a coda, one whole-bar chord per bar, a
// one-bar count-in at 120 BPM: one beat is 22,050 frames, one bar 88,200.
Song formWithJumps()
{
    Song song = formSong("|:+S+c=C c=F+:| c=G+TC c=Am+DSC C+c=Dm", {pairOf({ending(1, 1, {1}), ending(2, 2, {2})})});
    song.bars.set(0, std::make_shared<const Bar>(withNote(*song.bars[0], 0, 1, 60)));
    song.bars.set(4, std::make_shared<const Bar>(withNote(*song.bars[4], 0, 1, 72)));
    return song;
}

TEST(PlaybackEvents, RepeatsEndingsDalSegnoAlCodaWithCountIn)
{
    const Song song = formWithJumps();
    const std::vector<int> order{0, 1, 0, 2, 3, 0, 2, 4};
    ASSERT_EQ(expandPlaybackOrder(song), order);

    const playback::Timeline t = playback::buildTimeline(
        song, playback::TimelineRequest{.countInBars = 1.0}, ChordVoicingStyle::smooth, fixed(0.0));
    EXPECT_EQ(t.playbackOrder, order);
    EXPECT_DOUBLE_EQ(t.countInBeats, 4.0);
    EXPECT_DOUBLE_EQ(t.countInFrames, 88200.0);

    // Bass keys (root + 48) come first of each chord: one per slot at its start, after the count-in.
    std::vector<std::pair<std::int64_t, int>> basses;
    for (const SeqEvent& e : onsOf(t.events, playback::kChordChannel)) {
        EXPECT_EQ(e.velocity, 85);
        if (basses.empty() || basses.back().first != e.frame)
            basses.emplace_back(e.frame, e.key);
    }
    const std::vector<std::pair<std::int64_t, int>> expectedBasses{
        {88200, 48}, {176400, 53}, {264600, 48}, {352800, 55}, {441000, 57}, {529200, 48}, {617400, 55}, {705600, 50}};
    EXPECT_EQ(basses, expectedBasses);

    // The melody of bar 0 on each of its three passes, the coda's note once; velocity 105.
    const std::vector<SeqEvent> melody{{88200, true, 1, 60, 105},  {264600, true, 1, 60, 105},
                                       {529200, true, 1, 60, 105}, {705600, true, 1, 72, 105}};
    EXPECT_EQ(onsOf(t.events, playback::kMelodyChannel), melody);
    const auto off = std::find_if(t.events.begin(), t.events.end(),
                                  [](const SeqEvent& e) { return !e.on && e.channel == 1 && e.key == 72; });
    ASSERT_NE(off, t.events.end());
    EXPECT_EQ(off->frame, 705600 + 22050);

    // Four count-in clicks (the first accented), then four per played bar, accented on the downbeat.
    const std::vector<SeqEvent> clicks = onsOf(t.events, playback::kClickChannel);
    ASSERT_EQ(clicks.size(), 4u + 8u * 4u);
    for (size_t k = 0; k < clicks.size(); ++k) {
        const bool accent = k % 4 == 0;
        EXPECT_EQ(clicks[k].frame, std::int64_t(k) * 22050) << k;
        EXPECT_EQ(clicks[k].key, accent ? 76 : 77) << k;
        EXPECT_EQ(clicks[k].velocity, accent ? 118 : 100) << k;
    }
    // The last event is the coda chord's release at the end of the ninth bar; two seconds of tail.
    EXPECT_EQ(t.events.back().frame, 9 * 88200);
    EXPECT_EQ(t.endFrame, 9 * 88200 + 88200);
    EXPECT_FALSE(t.looping);

    // Sorted by frame, note-offs before note-ons at the same frame.
    for (size_t i = 1; i < t.events.size(); ++i) {
        const SeqEvent& a = t.events[i - 1];
        const SeqEvent& b = t.events[i];
        EXPECT_TRUE(a.frame < b.frame || (a.frame == b.frame && !(a.on && !b.on))) << i;
    }
}

TEST(PlaybackEvents, StartInsideTheFormBeginsAtTheBarsFirstPass)
{
    const Song song = formWithJumps();
    // Bar 3 (beats 12 … 16 stored) first plays at slot 4: order-space beat 16.
    const playback::Timeline t = playback::buildTimeline(song, playback::TimelineRequest{.startBeat = 13.0},
                                                         ChordVoicingStyle::smooth, fixed(0.0));
    EXPECT_DOUBLE_EQ(t.playStartBeat, 16.0);
    const std::vector<SeqEvent> chords = onsOf(t.events, playback::kChordChannel);
    ASSERT_FALSE(chords.empty());
    EXPECT_EQ(chords.front().frame, 0);
    EXPECT_EQ(chords.front().key, 57);  // Am's bass, without a count-in

    // A hidden start bar starts at the beginning.
    Song hidden = song;
    Bar b3 = *hidden.bars[3];
    b3.hidden = true;
    hidden.bars.set(3, std::make_shared<const Bar>(b3));
    const playback::Timeline h = playback::buildTimeline(hidden, playback::TimelineRequest{.startBeat = 13.0},
                                                         ChordVoicingStyle::smooth, fixed(0.0));
    EXPECT_DOUBLE_EQ(h.playStartBeat, 0.0);
    EXPECT_EQ(h.playbackOrder, (std::vector<int>{0, 1, 0, 2, 0, 2, 4}));
}

struct ClickCase {
    const char* name;
    int num;
    int den;
    double countInBars;
    std::vector<std::int64_t> countInFrames;  // at 120 BPM
    std::vector<bool> accents;
    int songClicksInBar;
};

TEST(PlaybackEvents, CountInClicksAndClickUnits)
{
    const ClickCase cases[] = {
        {"4/4 one bar", 4, 4, 1.0, {0, 22050, 44100, 66150}, {true, false, false, false}, 4},
        {"4/4 two bars", 4, 4, 2.0, {0, 22050, 44100, 66150, 88200, 110250, 132300, 154350},
         {true, false, false, false, true, false, false, false}, 4},
        {"4/4 half a bar", 4, 4, 0.5, {0, 22050}, {false, false}, 4},
        // Dotted quarters: 1.5 beats = 33,075 frames.
        {"6/8 one bar", 6, 8, 1.0, {0, 33075}, {true, false}, 2},
        {"3/8 one bar", 3, 8, 1.0, {0, 11025, 22050}, {true, false, false}, 3},
        {"7/8 no count-in", 7, 8, 0.0, {}, {}, 7},
        {"5/4 no count-in", 5, 4, 0.0, {}, {}, 5},
    };
    for (const ClickCase& c : cases) {
        Song song = formSong(".");
        song.timeSigNumerator = c.num;
        song.timeSigDenominator = c.den;
        const auto events = playback::buildEvents(
            song, ChordVoicingStyle::smooth, fixed(0.0),
            playback::EventOptions{.withClicks = false, .countInBars = c.countInBars});
        const auto clicks = onsOf(events, playback::kClickChannel);
        ASSERT_EQ(clicks.size(), c.countInFrames.size()) << c.name;
        for (size_t k = 0; k < clicks.size(); ++k) {
            EXPECT_EQ(clicks[k].frame, c.countInFrames[k]) << c.name << " " << k;
            EXPECT_EQ(clicks[k].key, c.accents[k] ? 76 : 77) << c.name << " " << k;
        }
        const auto withSongClicks = playback::buildEvents(song, ChordVoicingStyle::smooth, fixed(0.0),
                                                          playback::EventOptions{.withClicks = true});
        EXPECT_EQ(int(onsOf(withSongClicks, playback::kClickChannel).size()), c.songClicksInBar) << c.name;
    }
}

TEST(PlaybackEvents, TiesMergeOnlyTheSameChordAndTheSamePitch)
{
    Song song = formSong("c=C c=C c=Cmaj7");
    auto tie = [&](int bar) {
        Bar b = *song.bars[size_t(bar)];
        b.chordBars[0].bowToNext = BowToNext::tie;
        song.bars.set(size_t(bar), std::make_shared<const Bar>(b));
    };
    tie(0);
    tie(1);
    const auto events =
        playback::buildEvents(song, ChordVoicingStyle::block, fixed(0.0), playback::EventOptions{});
    // C held over bars 0 and 1 (one on, one off per key), then Cmaj7 struck anew in bar 2.
    int cOns = 0;
    for (const SeqEvent& e : events)
        if (e.on && e.channel == 0 && e.key == 67)
            ++cOns;
    EXPECT_EQ(cOns, 2);
    const auto firstOff = std::find_if(events.begin(), events.end(),
                                       [](const SeqEvent& e) { return !e.on && e.key == 67; });
    ASSERT_NE(firstOff, events.end());
    EXPECT_EQ(firstOff->frame, 8 * 22050);

    // Melody: a gap of 0.005 beat still merges, 0.02 does not; the chord merge allows 0.01 itself.
    const std::vector<playback::MelodyNote> notes{{0.0, 1.0, 60, true},
                                                  {1.005, 2.0, 60, true},
                                                  {2.02, 3.0, 60, false},
                                                  {3.0, 4.0, 62, true},
                                                  {4.0, 5.0, 64, false}};
    const std::vector<playback::MelodyNote> merged{{0.0, 2.0, 60, false},
                                                   {2.02, 3.0, 60, false},
                                                   {3.0, 4.0, 62, false},
                                                   {4.0, 5.0, 64, false}};
    EXPECT_EQ(playback::mergeTiedMelody(notes), merged);

    Song gap = formSong("c=C c=C");
    Bar b0 = *gap.bars[0];
    b0.chordBars[0].bowToNext = BowToNext::tie;
    b0.chordBars[0].lengthBeats = 3.99;  // ends 0.01 before the next chord
    gap.bars.set(0, std::make_shared<const Bar>(b0));
    const auto gapEvents = playback::buildEvents(gap, ChordVoicingStyle::block, fixed(0.0), playback::EventOptions{});
    EXPECT_EQ(std::count_if(gapEvents.begin(), gapEvents.end(),
                            [](const SeqEvent& e) { return e.on && e.key == 60; }),
              1);
}

TEST(PlaybackEvents, PreExtensionSilenceAndHumanising)
{
    // A quarter-bar pre-extension sounds one beat early, but never before the start.
    Song song = formSong(". c=C");
    Bar b1 = *song.bars[1];
    b1.chordBars[0].preExtension = 0.25;
    b1.notes.push_back(Note{.startBeat = 0, .lengthBeats = 1, .isRest = true});
    b1.notes.push_back(Note{.startBeat = 1, .lengthBeats = 1});  // no pitch: silent here
    song.bars.set(1, std::make_shared<const Bar>(b1));
    auto events = playback::buildEvents(song, ChordVoicingStyle::block, fixed(0.0), playback::EventOptions{});
    EXPECT_EQ(onsOf(events, 0).front().frame, 3 * 22050);
    EXPECT_TRUE(onsOf(events, 1).empty());
    events = playback::buildEvents(song, ChordVoicingStyle::block, fixed(0.0), playback::EventOptions{.startBeat = 4.0});
    EXPECT_EQ(onsOf(events, 0).front().frame, 0);

    // A chord that began before the start beat stays silent.
    events = playback::buildEvents(formSong("c=C"), ChordVoicingStyle::block, fixed(0.0),
                                   playback::EventOptions{.startBeat = 2.0});
    EXPECT_TRUE(onsOf(events, 0).empty());

    // r just below 1: velocity 90 and a jitter of round(0.999 × 264.6) = 264 frames.
    events = playback::buildEvents(formSong("c=C"), ChordVoicingStyle::block, fixed(0.999), playback::EventOptions{});
    for (const SeqEvent& e : onsOf(events, 0)) {
        EXPECT_EQ(e.velocity, 90);
        EXPECT_EQ(e.frame, 264);
    }
    // No chords, only rests and pitchless notes: nothing.
    EXPECT_TRUE(playback::buildEvents(formSong("c=N.C. ."), ChordVoicingStyle::block, fixed(0.0),
                                      playback::EventOptions{})
                    .empty());
}

TEST(PlaybackEvents, LoopFramesAndEmptySongs)
{
    Song song = formSong("c=C c=F c=G c=C c=C c=F c=G c=C");
    const playback::Timeline t = playback::buildTimeline(
        song,
        playback::TimelineRequest{.loopEnabled = true, .loopStartBeat = 8.0, .loopEndBeat = 16.0, .countInBars = 1.0},
        ChordVoicingStyle::smooth, fixed(0.0));
    EXPECT_TRUE(t.looping);
    EXPECT_FALSE(t.playbackOrder);
    EXPECT_DOUBLE_EQ(t.playStartBeat, 8.0);
    EXPECT_EQ(t.loopStartFrame, 88200);
    EXPECT_EQ(t.endFrame, 264600);
    ASSERT_LT(t.loopStartEventIndex, int(t.events.size()));
    EXPECT_GE(t.events[size_t(t.loopStartEventIndex)].frame, 88200);
    EXPECT_LT(t.events[size_t(t.loopStartEventIndex - 1)].frame, 88200);

    // A loop of 0.001 beat or less does not loop.
    const playback::Timeline thin = playback::buildTimeline(
        song, playback::TimelineRequest{.loopEnabled = true, .loopStartBeat = 8.0, .loopEndBeat = 8.001},
        ChordVoicingStyle::smooth, fixed(0.0));
    EXPECT_FALSE(thin.looping);

    // No bars: the count-in alone, then two seconds.
    const playback::Timeline empty = playback::buildTimeline(Song{}, playback::TimelineRequest{.countInBars = 1.0},
                                                             ChordVoicingStyle::smooth, fixed(0.0));
    EXPECT_EQ(onsOf(empty.events, 9).size(), 4u);
    EXPECT_EQ(empty.endFrame, 66150 + 2205 + 88200);
}

TEST(PlaybackEvents, TempoIsHeldToItsRangeAndTheTimelineToFourHours)
{
    Song song = formSong("c=C");
    const std::pair<int, double> tempi[] = {{0, 3.0}, {-5, 3.0}, {19, 3.0}, {20, 3.0}, {400, 0.15}, {401, 0.15}, {9999, 0.15}};
    for (const auto& [tempo, spb] : tempi) {
        song.tempoBpm = tempo;
        EXPECT_DOUBLE_EQ(playback::secondsPerBeat(song), spb) << tempo;
    }
    // 20 BPM, one bar of 4 beats repeated by a four-thousand-bar song would run 13 hours.
    Song slow;
    slow.tempoBpm = 20;
    for (int i = 0; i < 4000; ++i)
        slow.bars.push_back(std::make_shared<const Bar>(song_form_test::formBar("c=C")));
    const playback::Timeline t =
        playback::buildTimeline(slow, playback::TimelineRequest{}, ChordVoicingStyle::block, fixed(0.0));
    EXPECT_EQ(t.endFrame, playback::kMaxTimelineFrames);
}

}  // namespace playback_events_test

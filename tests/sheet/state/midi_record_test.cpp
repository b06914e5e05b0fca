// Live recording from a MIDI keyboard against the playing engine: notes quantised to the entry grid,
// written on release, triplets found when a bar closes, one undo step per take.

#include "melody_fixture.h"

#include "settings/app_settings_controller.h"
#include "sheet/state/record_tuplets.h"

#include <cmath>
#include <limits>

// Checks live recording in two layers. The first tests hand detectRecordedTuplets bare onset lists
// and compare the triplets found, which PrintTo makes readable in a failure. The later ones use
// MidiRecordTest: startTake arms record mode and starts playback, on and off play keys at song
// beats, at moves the playing position so that bars close, and stopAt ends the take. The result is
// read back from the page's song as strings such as "1.5+0.5:65", meaning start, length and key
// within the bar, with "~" for a tie. A take has to be started before keys count, and the order of
// presses, releases and position changes decides what is written.
inline void PrintTo(const RecordedTuplet& t, std::ostream* os)
{
    *os << "triplet(base " << t.base << " at " << t.start << ": " << t.onsets[0].key << ' ' << t.onsets[1].key << ' '
        << t.onsets[2].key << ')';
}

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace midi_record_test {

using namespace melody_support;

// ---------------------------------------------------------------- triplet detection

std::vector<RecordedBarOnset> onsetsAt(std::initializer_list<double> beats)
{
    std::vector<RecordedBarOnset> out;
    // Keys count up from 60 in the order listed, so every onset of a list can be told apart by its
    // key.
    int key = 60;
    for (double b : beats)
        out.push_back(RecordedBarOnset{b, key++});
    return out;
}

TEST(RecordedTuplets, WhichOnsetsMakeATriplet)
{
    struct Case {
        const char* name;
        std::vector<RecordedBarOnset> onsets;
        std::vector<std::pair<double, double>> expected;  // (base, start)
    };
    // A triplet spans twice its base: base 0.5 fills one beat with slots near 0, 1/3 and 2/3, base
    // 1.0 fills two beats. In "uneven eighths" 0.34 and 0.66 lie near the thirds of beat 0 and
    // 1.83 falls outside that window. The reported start is the window's, not the played onset:
    // 0.95 gives 1.0. A fourth onset inside the window, like 0.25, rules the triplet out.
    const std::vector<Case> cases{
        {"uneven eighths", onsetsAt({0.0, 0.34, 0.66, 1.83}), {{0.5, 0.0}}},
        {"even eighths are no triplet", onsetsAt({0.0, 0.5, 1.0}), {}},
        {"even sixteenths are no triplet", onsetsAt({2.0, 2.25, 2.5, 2.75}), {}},
        {"quarter triplet", onsetsAt({0.0, 0.66, 1.34, 2.0}), {{1.0, 0.0}}},
        {"quarter triplet in the second half", onsetsAt({2.02, 2.68, 3.33}), {{1.0, 2.0}}},
        {"sixteenth triplet after a quarter", onsetsAt({0.0, 1.0, 1.17, 1.33}), {{0.25, 1.0}}},
        {"played a little early", onsetsAt({0.95, 1.31, 1.64}), {{0.5, 1.0}}},
        {"four onsets in the window", onsetsAt({0.0, 0.25, 0.34, 0.66}), {}},
        {"gaps too uneven", onsetsAt({0.0, 0.2, 0.66}), {}},
        {"two triplets", onsetsAt({0.0, 0.33, 0.67, 3.0, 3.33, 3.67}), {{0.5, 0.0}, {0.5, 3.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<double, double>> got;
        for (const RecordedTuplet& t : detectRecordedTuplets(c.onsets, 4.0))
            got.emplace_back(t.base, t.start);
        // Exact comparison of doubles works here because the expected bases and starts are
        // multiples of a quarter, which binary floating point holds exactly.
        EXPECT_EQ(got, c.expected);
    }
}

TEST(RecordedTuplets, TheTripletKeepsItsOnsetsInOrder)
{
    // The onsets go in out of time order on purpose; they must come back sorted by beat, each
    // still paired with its own key.
    const std::vector<RecordedTuplet> found =
        detectRecordedTuplets({{0.66, 64}, {0.0, 60}, {0.34, 62}}, 4.0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].onsets[0], (RecordedBarOnset{0.0, 60}));
    EXPECT_EQ(found[0].onsets[1], (RecordedBarOnset{0.34, 62}));
    EXPECT_EQ(found[0].onsets[2], (RecordedBarOnset{0.66, 64}));
}

// A window must fit into the bar; a bar of no length, a negative one or one that is no number has
// none, and a huge bar costs no more than its onsets.
TEST(RecordedTuplets, TheBarLengthBoundsTheWindows)
{
    const std::vector<RecordedBarOnset> eighths = onsetsAt({2.0, 2.34, 2.66});
    EXPECT_EQ(detectRecordedTuplets(eighths, 3.0).size(), 1u) << "the window 2 .. 3 fits exactly";
    EXPECT_TRUE(detectRecordedTuplets(eighths, 2.9).empty());
    for (double length : {0.0, -4.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(length);
        EXPECT_TRUE(detectRecordedTuplets(eighths, length).empty());
    }
    // Near 1e9 neighbouring doubles are about 1.2e-7 apart, so the thirds are still distinct. With
    // a bar of 1e15 beats, a search that tried every window from the bar's start would not finish
    // in reasonable time.
    const std::vector<RecordedTuplet> far = detectRecordedTuplets(onsetsAt({1e9, 1e9 + 1.0 / 3, 1e9 + 2.0 / 3}), 1e15);
    ASSERT_EQ(far.size(), 1u);
    EXPECT_EQ(far[0].start, 1e9);
}

// ---------------------------------------------------------------- a take

class MidiRecordTest : public MelodyFixture {
public:
    // Record armed, the song playing from its start; the engine streams (its position needs no
    // latency correction) unless a test says otherwise.
    void startTake(SongPtr song)
    {
        // Stopping first lets a test call startTake repeatedly: a take begins when playback
        // starts, so the engine must not be playing already.
        engine.setPlaying(false);
        startWith(std::move(song));
        modeB();
        // Record mode has to be set before playback starts; starting in another mode begins no
        // take.
        midi.setMode(MidiInputMode::record);
        engine.setPlaying(true);
    }
    void on(double position, int key) { midi.onRecordNoteOn(position, key); }
    void off(double position, int key) { midi.onRecordNoteOff(position, key); }
    void at(double position) { engine.positionBeats.set(position); }
    void stopAt(double lastPosition)
    {
        // The last position is set before the stop, because stopping writes the keys still held up
        // to that position.
        engine.lastPosition = lastPosition;
        engine.setPlaying(false);
    }
};

// Straight quarter, an eighth triplet a little unevenly played, and a late note: quantised to the
// eighths grid on release, the triplet written when the bar closes.
TEST_F(MidiRecordTest, APhraseWithATripletAndALateNote)
{
    // On the eighths grid 64 at 1.34 and 65 at 1.66 both round to 1.5, so the later release wins
    // until the bar closes. The raw onsets 1.0, 1.34 and 1.66 are kept besides the written notes,
    // which is how 64 can come back as the middle of the triplet.
    startTake(emptyBars(4));
    ASSERT_TRUE(page->midiRecord().recording);
    on(0.02, 60);
    at(0.5);
    off(0.93, 60);
    on(1.0, 62);
    off(1.3, 62);
    on(1.34, 64);
    off(1.62, 64);
    on(1.66, 65);
    at(1.9);
    off(1.95, 65);
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"0+1:60", "1+0.5:62", "1.5+0.5:65"}))
        << "written on release, to the nearest eighth; 65 replaces 64 at the same start";
    on(2.55, 67);
    at(3.0);
    off(3.5, 67);
    at(3.9);
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"0+1:60", "1+0.5:62", "1.5+0.5:65", "2.5+1:67"}))
        << "the bar is still open";
    at(3.95);
    EXPECT_EQ(notesOf(page->song(), 0),
              (QStringList{"0+1:60", "1+0.333333:62", "1.33333+0.333333:64", "1.66667+0.333333:65", "2.5+1:67"}))
        << "closed 1/12 beat before its end: the triplet replaces the eighths";
    const std::vector<Note>& notes = page->song().bars[0]->notes;
    // Index 0 is the straight quarter, so the triplet's notes are 1 to 3 in the bar, with tuplet
    // indices 0 to 2.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(notes[size_t(i)].tupletRatio, 3);
        EXPECT_EQ(notes[size_t(i)].tupletIndex, i - 1);
    }
    stopAt(4.2);
    EXPECT_FALSE(page->midiRecord().recording);
    EXPECT_EQ(undoDepth(), 1u) << "the take is one undo step";
    page->undo();
    EXPECT_TRUE(notesOf(page->song(), 0).isEmpty());
}

TEST_F(MidiRecordTest, QuantisingAfterTheLatency)
{
    struct Case {
        const char* name;
        double subdivisions;
        double rawOnset;
        double held;
        QString expected;
    };
    // 120 BPM, 4410 frames of output latency: (4410 + 256) / 44100 s = 0.2116 beat.
    const double latency = (4410.0 + 256.0) / 44100.0 / 0.5;
    // Onset and held time are rounded separately, not the release position. In "half a step goes
    // up" 1.25 becomes 1.5 and 0.75 held becomes 1, ending at 2.5 although the key was let go at
    // 2.0. A hold of 0.2 would round to nothing and is raised to one step of 0.5. An onset of 0.1
    // lies before the song once the latency is taken off, so it is held at 0.
    const std::vector<Case> cases{
        {"to the nearest eighth", 2.0, 1.3 + latency, 0.6, QStringLiteral("1.5+0.5:60")},
        {"at least one grid step", 2.0, 1.3 + latency, 0.2, QStringLiteral("1.5+0.5:60")},
        {"half a step goes up", 2.0, 1.25 + latency, 0.75, QStringLiteral("1.5+1:60")},
        {"sixteenths", 4.0, 1.3 + latency, 0.6, QStringLiteral("1.25+0.5:60")},
        {"never before the song", 2.0, 0.1, 1.0, QStringLiteral("0+1:60")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.setSubdivisionsPerBeat(c.subdivisions);
        startTake(emptyBars(2));
        // Only when the engine is not streaming is the latency taken off the reported position, so
        // the raw onsets above have it added beforehand.
        engine.streaming = false;
        engine.latencyFrames = 4410;
        EXPECT_NEAR(page->midiEntry().latencyBeats(), 0.2116, 1e-4);
        on(c.rawOnset, 60);
        off(c.rawOnset + c.held, 60);
        EXPECT_EQ(notesOf(page->song(), 0), QStringList{c.expected});
        engine.setPlaying(false);
    }
}

TEST_F(MidiRecordTest, TheLatencyInBeats)
{
    startTake(emptyBars(1));
    EXPECT_EQ(page->midiEntry().latencyBeats(), 0.0) << "a streaming engine's position is corrected";
    engine.streaming = false;
    engine.latencyFrames = 4410;
    engine.latencyMs = 50;
    // The extra 50 ms add 0.1 beat at 120 BPM, making about 0.3116 in all.
    EXPECT_NEAR(page->midiEntry().latencyBeats(), (4666.0 / 44100.0 + 0.05) / 0.5, 1e-9);
}

TEST_F(MidiRecordTest, ANoteOverABarlineIsTiedAndAModeABarIsSkipped)
{
    startTake(emptyBars(3));
    // Held 1.1 beats rounds to 1, so the note runs from 3.5 to 4.5 and is split at the barline at
    // 4.
    on(3.5, 60);
    off(4.6, 60);
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"3.5+0.5:60~"}));
    EXPECT_EQ(notesOf(page->song(), 1), (QStringList{"0+0.5:60"}));

    Song s = *emptyBars(3);
    s.bars.set(1, s.bars[1]->copyShared({.modus = BarModus::modeA}));
    startTake(std::make_shared<const Song>(s));
    on(3.5, 60);
    off(5.6, 60);
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"3.5+0.5:60"})) << "its tie falls away";
    EXPECT_TRUE(notesOf(page->song(), 1).isEmpty());
    EXPECT_TRUE(notesOf(page->song(), 2).isEmpty()) << "the note ends at 5.5";
    on(4.5, 62);
    off(5.0, 62);
    EXPECT_TRUE(notesOf(page->song(), 1).isEmpty()) << "an onset in a mode-A bar writes nothing";
}

TEST_F(MidiRecordTest, NotesAtTheSongEnd)
{
    startTake(emptyBars(2));
    on(7.5, 60);
    off(9.0, 60);
    EXPECT_EQ(notesOf(page->song(), 1), (QStringList{"3.5+0.5:60"})) << "cut at the song end";
    // 7.8 rounds up to 8.0, which is the end of two four-beat bars; the undo depth below stays at
    // the one step of the take.
    on(7.8, 62);
    off(8.5, 62);
    EXPECT_EQ(notesOf(page->song(), 1), (QStringList{"3.5+0.5:60"})) << "quantised onto the end: nothing";
    EXPECT_EQ(undoDepth(), 1u);
}

TEST_F(MidiRecordTest, KeysTogetherLeaveTheOneReleasedLast)
{
    startTake(emptyBars(1));
    on(1.0, 60);
    on(1.0, 64);
    // Releasing 60 first writes it at beat 1; the release of 64 then writes at the same start and
    // replaces it.
    off(1.5, 60);
    off(2.0, 64);
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"1+1:64"}));
}

TEST_F(MidiRecordTest, PlayingOverEarlierNotesReplacesThemFromTheFirstOnset)
{
    // The note at 0 ends where the first played note begins, and the one at 3 begins where the
    // last played note ends, so both survive.
    startTake(songOf({notesBar({noteAt(0.0, 1.0, 48), noteAt(1.0, 1.0, 50), noteAt(2.0, 1.0, 52), noteAt(3.0, 1.0, 53)})}));
    on(1.0, 60);
    off(1.5, 60);
    on(2.5, 62);
    off(3.0, 62);
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"0+1:48", "1+0.5:60", "2.5+0.5:62", "3+1:53"}))
        << "the note at 2, in the gap between the two played, is gone too";
}

// A bar closes 1/12 beat before its end; an onset 1/20 beat before a barline counts for the next bar.
TEST_F(MidiRecordTest, BarsCloseAlmostAtTheirEnd)
{
    startTake(emptyBars(3));
    // 3.95 is taken as the start of the bar at 4. The keys are never released, so whatever appears
    // comes from closing the bar alone.
    for (auto [beat, key] : {std::pair{3.95, 60}, {4.32, 62}, {4.67, 64}})
        on(beat, key);
    at(4.0 + 4.0 - 1.0 / 12.0 - 1e-6);
    EXPECT_TRUE(notesOf(page->song(), 1).isEmpty());
    at(4.0 + 4.0 - 1.0 / 12.0);
    EXPECT_EQ(notesOf(page->song(), 1), (QStringList{"0+0.333333:60", "0.333333+0.333333:62", "0.666667+0.333333:64"}));
    EXPECT_TRUE(notesOf(page->song(), 0).isEmpty());
}

TEST_F(MidiRecordTest, ATripletNoteStillHeldWhenItsBarClosesWritesNothingOnRelease)
{
    startTake(emptyBars(2));
    on(0.0, 60);
    on(0.34, 62);
    on(0.66, 64);
    at(3.95);
    const QStringList triplet{"0+0.333333:60", "0.333333+0.333333:62", "0.666667+0.333333:64"};
    EXPECT_EQ(notesOf(page->song(), 0), triplet);
    // Were this release written as an ordinary note, 60 held for 4.1 beats would become a whole
    // bar's note over the triplet. Key 64 stays down, so the stop has to leave it alone too.
    off(4.1, 60);
    off(4.1, 62);
    EXPECT_EQ(notesOf(page->song(), 0), triplet);
    stopAt(4.5);
    EXPECT_EQ(notesOf(page->song(), 0), triplet) << "nor at the stop";
    EXPECT_TRUE(notesOf(page->song(), 1).isEmpty());
}

TEST_F(MidiRecordTest, StoppingWithKeysHeldWritesThemToTheLastPosition)
{
    startTake(emptyBars(2));
    on(1.0, 60);
    on(1.1, 64);
    // 60 is held 1.6 beats and 64, from 1.1, 1.5 beats; both round to start 1 and length 1.5, so
    // the order of writing decides which remains.
    stopAt(2.6);
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"1+1.5:64"})) << "first press first, the later wins";
    EXPECT_EQ(undoDepth(), 1u);
}

TEST_F(MidiRecordTest, LoopingBackClosesThePendingBars)
{
    startTake(emptyBars(3));
    for (auto [beat, key] : {std::pair{8.0, 60}, {8.34, 62}, {8.66, 64}}) {
        on(beat, key);
        off(beat + 0.2, key);
    }
    at(9.0);
    ASSERT_EQ(page->song().bars[2]->notes.size(), 2u) << "written on release; the bar is still open";
    // A press at 0.5 after the position 9.0 means playback jumped back, which closes bar 2 before
    // the new onset is taken in.
    on(0.5, 70);
    // The notes are fetched after the press, since the edit puts a new bar into the song.
    const std::vector<Note>& notes = page->song().bars[2]->notes;
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[2].tupletIndex, 2);
    // Only the new press is still pending; the three onsets of the closed bar are gone.
    EXPECT_EQ(page->midiRecord().recordedOnsets.size(), 1u);
}

TEST_F(MidiRecordTest, APositionFarBeforeTheLastOnsetClosesEverything)
{
    startTake(emptyBars(3));
    for (auto [beat, key] : {std::pair{4.0, 60}, {4.34, 62}, {4.66, 64}})
        on(beat, key);
    at(5.0);
    EXPECT_TRUE(notesOf(page->song(), 1).isEmpty());
    // Here the position alone shows the jump, with no new press and the three keys still held.
    at(0.1);
    EXPECT_EQ(page->song().bars[1]->notes.size(), 3u);
}

TEST_F(MidiRecordTest, OnlyAStartInRecordModeBeginsATake)
{
    startWith(emptyBars(2));
    modeB();
    midi.setMode(MidiInputMode::stepTime);
    engine.setPlaying(true);
    EXPECT_FALSE(page->midiRecord().recording);
    // Without a take running, record presses and releases write nothing.
    midi.onRecordNoteOn(1.0, 60);
    midi.onRecordNoteOff(2.0, 60);
    EXPECT_TRUE(notesOf(page->song(), 0).isEmpty());
    // The mode changed during playback: the take ends only with the stop.
    engine.setPlaying(false);
    midi.setMode(MidiInputMode::record);
    engine.setPlaying(true);
    on(1.0, 60);
    midi.setMode(MidiInputMode::audition);
    EXPECT_TRUE(page->midiRecord().recording);
    stopAt(2.0);
    EXPECT_EQ(notesOf(page->song(), 0), (QStringList{"1+1:60"}));
}

TEST_F(MidiRecordTest, AReleaseWithoutAPressIsIgnored)
{
    startTake(emptyBars(1));
    off(2.0, 60);
    EXPECT_EQ(undoDepth(), 0u);
}

// A bar of no length (a time signature with numerator 0 that a careless import left) holds neither
// the writing of a note over it nor the closing of bars.
SongPtr songWithBarOfNumerator(int numerator)
{
    // Bars are shared and constant, so each is copied, changed and put back. The bar after the odd
    // one states 4/4 itself, which keeps it four beats long.
    Song s = *emptyBars(3);
    Bar odd = *s.bars[1];
    odd.timeSigNum = numerator;
    odd.timeSigDen = 4;
    s.bars.set(1, std::make_shared<const Bar>(odd));
    Bar back = *s.bars[2];
    back.timeSigNum = 4;
    back.timeSigDen = 4;
    s.bars.set(2, std::make_shared<const Bar>(back));
    return std::make_shared<const Song>(s);
}

TEST_F(MidiRecordTest, ABarOfNoLengthIsPassedOver)
{
    startTake(songWithBarOfNumerator(0));
    // The empty bar starts and ends at 4, so the third bar covers 4 to 8: the note leaves half a
    // beat in the first bar and 1.5 in the third.
    on(3.5, 60);
    off(5.5, 60);
    EXPECT_EQ(notesOf(page->song(), 0).size(), 1);
    EXPECT_EQ(notesOf(page->song(), 2), (QStringList{"0+1.5:60"}));
    for (auto [beat, key] : {std::pair{4.0, 62}, {4.34, 64}, {4.66, 65}})
        on(beat, key);
    stopAt(8.0);
    EXPECT_EQ(page->song().bars[2]->notes.size(), 3u) << "the triplet lands in the bar after the empty one";
}

// A negative length puts the next bar's start before its own: the take ends all the same.
TEST_F(MidiRecordTest, ABarOfNegativeLengthEndsTheWalk)
{
    // With -4 beats the second bar starts at 4 and the third at 0 again. The checks ask just that
    // the take ends and the first bar has notes, not which ones.
    startTake(songWithBarOfNumerator(-4));
    on(3.5, 60);
    off(5.5, 60);
    for (auto [beat, key] : {std::pair{1.0, 62}, {1.34, 64}, {1.66, 65}})
        on(beat, key);
    stopAt(8.0);
    EXPECT_FALSE(page->midiRecord().recording);
    EXPECT_FALSE(page->song().bars[0]->notes.empty());
}

}  // namespace midi_record_test

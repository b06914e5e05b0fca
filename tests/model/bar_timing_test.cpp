/*
 * Checks where bars lie on the beat axis and what sounds in them: bar starts and lookup by beat,
 * the time signature in force, click units, stepper clicks, chords taken over by repeat bars,
 * roots for notes without a pitch, and the rules for repeating a bar. Songs come from a short form
 * text or from bars put together by the small builders below. A finished bar is shared and const,
 * so a changed bar is a new object, and comparing addresses tells a reused bar from a copy. The
 * tests share no state; each one builds its own song.
 */
#include "model/bar_timing.h"

#include "support/song_form_builder.h"

#include <gtest/gtest.h>

#include "support/qstring_printer.h"

#include <cmath>
#include <limits>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace bar_timing_test {

using namespace song_form_test;

namespace {

// Start and length count quarter-note beats from the start of the bar, whatever the time
// signature; the default length fills half a 4/4 bar.
ChordBar chordAt(double start, const char* text, double length = 2.0)
{
    return ChordBar{.startBeat = start, .lengthBeats = length, .chord = QString::fromUtf8(text)};
}

// The pitch stays unset, which is what makes the root functions look for a chord to take it from.
Note pitchless(double start)
{
    return Note{.startBeat = start, .lengthBeats = 1.0};
}

// The bar is filled while still mutable and only then moved into a shared const object, since no
// field can be set through a BarPtr afterwards.
BarPtr barWith(std::vector<ChordBar> chords, std::vector<Note> notes = {}, bool repeatPrev = false)
{
    Bar bar;
    bar.chordBars = std::move(chords);
    bar.notes = std::move(notes);
    bar.repeatPrevBar = repeatPrev;
    return std::make_shared<const Bar>(std::move(bar));
}

// A repeat bar has the flag and no chords of its own. Each call makes a new object, so two results
// are equal in content but differ in address.
BarPtr repeatPrev()
{
    return barWith({}, {}, true);
}

// With no bars the song's own signature answers for any index, and the beat lookup still gives 0.
// An index from the lookup is therefore no proof that a bar exists.
TEST(BarTimingTest, SongWithoutBars)
{
    Song song;
    song.timeSigNumerator = 6;
    song.timeSigDenominator = 8;
    EXPECT_EQ(timeSigAt(song, 3), (TimeSig{6, 8}));
    EXPECT_EQ(barStartBeat(song, 5), 0.0);
    EXPECT_EQ(barIndexAtBeat(song, 7.0), 0);
    EXPECT_TRUE(soundingChordsAt(song, 0).empty());
    // 6/8 in quarter beats: 6 * 4 / 8 = 3.
    EXPECT_DOUBLE_EQ(barLengthInBeatsAt(song, 0), 3.0);
}

// The bars last 4, 4 and 3 beats, so they start at 0, 4 and 8 and the song ends at 11. The index
// one past the last bar gives that end, and indices further out are held to the two ends.
TEST(BarTimingTest, StartsAndBeatLookupAcrossAMetreChange)
{
    const Song song = formSong(". . ts3/4");
    EXPECT_EQ(barStartBeat(song, 3), 11.0);
    EXPECT_EQ(barStartBeat(song, 2), 8.0);
    EXPECT_EQ(barStartBeat(song, 99), 11.0);
    EXPECT_EQ(barStartBeat(song, -4), 0.0);
    struct Case {
        double beat;
        int bar;
    };
    // A beat a hair below a bar line counts as the next bar, so rounding errors in summed beats do
    // not throw a position back: 3.9999999999 is in bar 1, while 3.99 is still in bar 0. Beats
    // outside the song, and NaN, still give an index that exists.
    const Case cases[] = {{11.0, 2},        {3.9999999999, 1}, {3.99, 0}, {0.0, 0}, {-2.0, 0},
                          {8.0, 2},         {500.0, 2},       {std::numeric_limits<double>::quiet_NaN(), 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(barIndexAtBeat(song, c.beat), c.bar) << c.beat;
    }
}

// A signature holds from its bar until the next bar that carries a complete one: bar 2 inherits
// 3/4 from bar 1. Before the first one, and for a negative index, the song's own signature
// applies.
TEST(BarTimingTest, TimeSignatureInForce)
{
    Song song = formSong(". ts3/4 . ts6/8 .");
    auto bars = song.bars;
    bars.set(4, bars[4]->copyShared({.timeSigNumerator = 5}));  // only one half: carries none
    song.bars = bars;
    EXPECT_EQ(timeSigAt(song, 0), (TimeSig{4, 4}));
    EXPECT_EQ(timeSigAt(song, 2), (TimeSig{3, 4}));
    EXPECT_EQ(timeSigAt(song, 4), (TimeSig{6, 8}));
    EXPECT_EQ(timeSigAt(song, 40), (TimeSig{6, 8}));
    EXPECT_EQ(timeSigAt(song, -1), (TimeSig{4, 4}));
    EXPECT_DOUBLE_EQ(barLengthInBeatsAt(song, 3), 3.0);
    EXPECT_FALSE(showsTimeSigAt(song, 4));
}

// A signature is shown when it differs from the one in force just before, not when a bar merely
// carries one. The 4/4 of bar 4 shows because 3/4 came before it, though it equals the song's own.
TEST(BarTimingTest, ShowsOnlyARealChange)
{
    const Song song = formSong("ts4/4 ts3/4 ts3/4 . ts4/4");
    EXPECT_FALSE(showsTimeSigAt(song, 0));  // the song's own 4/4
    EXPECT_TRUE(showsTimeSigAt(song, 1));
    EXPECT_FALSE(showsTimeSigAt(song, 2));  // repeated
    EXPECT_FALSE(showsTimeSigAt(song, 3));
    EXPECT_TRUE(showsTimeSigAt(song, 4));
    EXPECT_FALSE(showsTimeSigAt(song, 5));
    EXPECT_FALSE(showsTimeSigAt(song, -1));
}

// A denominator that is zero or negative counts as a quarter, so the numerator alone gives the
// length.
TEST(BarTimingTest, ADenominatorOfZeroIsNeverDividedBy)
{
    Song song = formSong(". ts3/0 .");
    song.timeSigDenominator = 0;
    EXPECT_DOUBLE_EQ(barLengthInBeatsAt(song, 0), 4.0);
    EXPECT_DOUBLE_EQ(barLengthInBeatsAt(song, 1), 3.0);
    // Bar 2 inherits 3/0 from bar 1, so the lengths are 4 + 3 + 3 = 10, and beat 9 falls in bar 2,
    // which starts at 7.
    EXPECT_DOUBLE_EQ(barStartBeat(song, 3), 10.0);
    EXPECT_EQ(barIndexAtBeat(song, 9.0), 2);
    EXPECT_DOUBLE_EQ(beatUnitInBeats(4, 0), 1.0);
    EXPECT_DOUBLE_EQ(beatUnitInBeats(4, -8), 1.0);
}

// The click is one denominator note, 4 / den beats, except that 6/8, 9/8 and 12/8 click in dotted
// quarters of 1.5. 3/8 keeps its eighths, and 6/4 clicks in quarters.
TEST(BarTimingTest, MetronomeClickUnit)
{
    struct Case {
        int num;
        int den;
        double unit;
    };
    const Case cases[] = {{3, 8, 0.5}, {6, 8, 1.5}, {9, 8, 1.5}, {12, 8, 1.5}, {8, 8, 0.5},
                          {7, 8, 0.5}, {2, 2, 2.0}, {4, 4, 1.0}, {6, 4, 1.0}, {3, 16, 0.25}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(beatUnitInBeats(c.num, c.den), c.unit) << c.num << "/" << c.den;
    }
}

// One click of each stepper from each value: the numerator by one within 1 … 32, the denominator
// through the powers of two 1 … 16; a file's 32, and values no stepper shows, step back into range.
TEST(BarTimingTest, TimeSignatureStepperClicks)
{
    struct Case {
        int from;
        int up;
        int down;
    };
    // The step is taken first and the result then held to the range: 40 gives 41 or 39, and both
    // end at 32, while 0 stepped down ends at 1.
    const Case numerators[] = {{1, 2, 1}, {4, 5, 3}, {31, 32, 30}, {32, 32, 31}, {0, 1, 1}, {40, 32, 32}};
    for (const Case& c : numerators) {
        EXPECT_EQ(steppedTimeSigNumerator(c.from, 1), c.up) << c.from;
        EXPECT_EQ(steppedTimeSigNumerator(c.from, -1), c.down) << c.from;
    }
    // From 32 both directions land on 16, the highest value the stepper offers, so a click up
    // lowers the number there.
    const Case denominators[] = {{1, 2, 1},   {2, 4, 1},    {4, 8, 2},   {8, 16, 4},
                                 {16, 16, 8}, {32, 16, 16}, {0, 1, 1},   {-4, 1, 1}};
    for (const Case& c : denominators) {
        EXPECT_EQ(steppedTimeSigDenominator(c.from, 1), c.up) << c.from;
        EXPECT_EQ(steppedTimeSigDenominator(c.from, -1), c.down) << c.from;
    }
    // Only the sign of the direction counts, as the header's steppers pass it.
    EXPECT_EQ(steppedTimeSigNumerator(4, 7), 5);
    // A direction of zero counts as down: 4 becomes 2.
    EXPECT_EQ(steppedTimeSigDenominator(4, 0), 2);
    // Adding one to the largest int before limiting it would overflow, which is undefined for
    // signed numbers.
    EXPECT_EQ(steppedTimeSigNumerator(std::numeric_limits<int>::max(), 1), 32);
}

// Bar 2 has to look back through bar 1, itself a repeat, to reach the chords of bar 0.
TEST(BarTimingTest, RepeatPreviousBarsSoundTheChordsBeforeThem)
{
    Song song;
    song.bars = {barWith({chordAt(0, "C"), chordAt(2, "G7")}), repeatPrev(), repeatPrev(), barWith({chordAt(0, "F")})};
    // The result is a reference into the song's own bar, so it is good only as long as that bar
    // lives.
    EXPECT_EQ(&soundingChordsAt(song, 2), &song.bars[0]->chordBars);  // the bar's own list, no copy
    EXPECT_EQ(soundingChordsAt(song, 1).size(), 2u);
    EXPECT_EQ(soundingChordsAt(song, 3).front().chord, "F");
    EXPECT_TRUE(soundingChordsAt(song, 4).empty());
    EXPECT_TRUE(soundingChordsAt(song, -1).empty());

    // The list has one entry for each bar of the song. Bars with their own chords come back as the
    // same objects; a repeat bar is replaced by one that holds the sounding chords and keeps its
    // flag, so it can still be told from a written-out bar.
    const std::vector<BarPtr> sounding = soundingBars(song);
    ASSERT_EQ(sounding.size(), 4u);
    EXPECT_EQ(sounding[0].get(), song.bars[0].get());
    EXPECT_EQ(sounding[3].get(), song.bars[3].get());
    EXPECT_EQ(sounding[2]->chordBars, song.bars[0]->chordBars);
    EXPECT_TRUE(sounding[2]->repeatPrevBar);

    // A repeat in the first bar has nothing to look back to and sounds no chord.
    Song startsWithRepeat;
    startsWithRepeat.bars = {repeatPrev(), barWith({chordAt(0, "C")})};
    EXPECT_TRUE(soundingChordsAt(startsWithRepeat, 0).empty());
    EXPECT_TRUE(soundingBars(startsWithRepeat)[0]->chordBars.empty());
}

// The root is that of the last chord starting at or before the beat, looked for in earlier bars
// when the bar itself has none yet. A chord text without a root ends the search with no pitch: bar
// 2 does not fall back to the Am before it.
TEST(BarTimingTest, PitchlessNoteRoots)
{
    Song song;
    song.bars = {barWith({chordAt(0, "D"), chordAt(1, "Bb7"), chordAt(1, "Eb")}),
                 barWith({chordAt(2, "Am")}, {pitchless(0), pitchless(2.5)}),
                 barWith({chordAt(0, "N.C."), chordAt(2, "/")}),
                 repeatPrev()};
    struct Case {
        int bar;
        double beat;
        std::optional<int> pitch;
    };
    const Case cases[] = {
        {1, 0.0, 63},   // still sounding from the bar before: the later of two equal starts
        {1, 2.5, 69},   // A
        {1, 1.99995, 69},  // within the tolerance of the chord's start
        {0, 0.5, 62},
        {0, -1.0, std::nullopt},  // nothing before bar 0
        {2, 0.0, std::nullopt},   // N.C.
        {2, 3.0, std::nullopt},   // "/"
        {3, 0.0, std::nullopt},   // repeats bar 2's chords
        {4, 0.0, std::nullopt},   // one past the last bar: no bar to look back from
        {-1, 0.0, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rootMidiForPitchlessNote(song, c.bar, c.beat), c.pitch) << c.bar << " @" << c.beat;
    }
    // The bass clef puts the same root an octave lower: A is 69 - 12 = 57.
    song.clef = Clef::bass;
    EXPECT_EQ(rootMidiForPitchlessNote(song, 1, 2.5), 57);

    // The bar past the end must not borrow the last bar's chord.
    Song chordAtTheEnd;
    chordAtTheEnd.bars = {barWith({chordAt(0, "E")})};
    EXPECT_EQ(rootMidiForPitchlessNote(chordAtTheEnd, 0, 1.0), 64);
    EXPECT_EQ(rootMidiForPitchlessNote(chordAtTheEnd, 1, 0.0), std::nullopt);
}

// Only notes that have no pitch and are no rests are filled in. The rest lies under the G as well
// and must stay without a pitch, and the 72 must not be replaced by the root.
TEST(BarTimingTest, BarWithPitchlessRootsResolvesOnlyWhatItCan)
{
    Song song;
    Note rest = pitchless(3.0);
    rest.isRest = true;
    Note pitched = pitchless(3.5);
    pitched.pitchMidi = 72;
    song.bars = {barWith({chordAt(2, "G")}, {pitchless(0), pitchless(2), rest, pitched}),
                 barWith({chordAt(0, "C")}, {pitched})};
    const BarPtr resolved = barWithPitchlessRoots(song, 0);
    // A new bar is made only when at least one note gains a pitch. Otherwise the song's own bar
    // comes back, as the two address checks further down show.
    ASSERT_NE(resolved.get(), song.bars[0].get());
    ASSERT_EQ(resolved->notes.size(), 4u);
    EXPECT_EQ(resolved->notes[0].pitchMidi, std::nullopt);  // nothing sounds before beat 2 in bar 0
    EXPECT_EQ(resolved->notes[1].pitchMidi, 67);
    EXPECT_EQ(resolved->notes[2].pitchMidi, std::nullopt);
    EXPECT_EQ(resolved->notes[3].pitchMidi, 72);
    EXPECT_EQ(song.bars[0]->notes[1].pitchMidi, std::nullopt);  // the song is not changed

    EXPECT_EQ(barWithPitchlessRoots(song, 1).get(), song.bars[1].get());  // nothing pitchless

    Song unresolvable;
    unresolvable.bars = {barWith({chordAt(2, "G")}, {pitchless(0)})};
    EXPECT_EQ(barWithPitchlessRoots(unresolvable, 0).get(), unresolvable.bars[0].get());
    // An index outside the song still gives a bar that can be dereferenced, not a null pointer.
    EXPECT_TRUE(barWithPitchlessRoots(unresolvable, 5)->notes.empty());  // outside: an empty bar
}

TEST(BarTimingTest, EffectiveAutoChordNotesMode)
{
    Song song = formSong(". . . . . .");
    song.barsPerLine = 2;
    song.autoChordNotesMode = AutoChordNotesMode::root;
    song.lineAutoChordNotes = {{1, AutoChordNotesMode::triad}, {2, AutoChordNotesMode::none}};
    song.bars.set(1, song.bars[1]->copyShared({.autoChordNotesMode = AutoChordNotesMode::none}));
    song.bars.set(3, song.bars[3]->copyShared({.autoChordNotesMode = AutoChordNotesMode::root}));
    EXPECT_EQ(effectiveAutoChordNotesMode(song, 0), AutoChordNotesMode::root);
    EXPECT_EQ(effectiveAutoChordNotesMode(song, 1), AutoChordNotesMode::none);
    EXPECT_EQ(effectiveAutoChordNotesMode(song, 2), AutoChordNotesMode::triad);
    EXPECT_EQ(effectiveAutoChordNotesMode(song, 3), AutoChordNotesMode::root);
    EXPECT_EQ(effectiveAutoChordNotesMode(song, 4), AutoChordNotesMode::none);
    EXPECT_EQ(effectiveAutoChordNotesMode(song, 9), AutoChordNotesMode::root);  // outside: line 0
}

TEST(BarTimingTest, BarRepeatBlockReasons)
{
    Song song;
    // Bars 5 and 6 form one multi-bar rest: "M2" makes its head, and the empty bar after it is
    // covered by the rest. Bar 7 is the same kind of empty bar but lies outside it.
    song.bars = {barWith({chordAt(0, "C")}),
                 repeatPrev(),
                 barWith({chordAt(0, "  ")}),
                 repeatPrev(),
                 repeatPrev(),
                 std::make_shared<const Bar>(formBar("M2")),
                 std::make_shared<const Bar>(),
                 std::make_shared<const Bar>()};
    struct Case {
        int bar;
        std::optional<BarRepeatBlock> reason;
    };
    // The multi-rest reason comes before the missing chords: nothing sounds before bar 5 either,
    // yet inMultiRest is reported. Bars 1 and 3 show that a bar already being a repeat does not
    // change the answer.
    const Case cases[] = {
        {-1, BarRepeatBlock::outOfRange},
        {8, BarRepeatBlock::outOfRange},
        {0, BarRepeatBlock::firstBar},
        {1, std::nullopt},
        {2, std::nullopt},
        {3, BarRepeatBlock::nothingToRepeat},  // back to a bar of blank chord texts
        {4, BarRepeatBlock::nothingToRepeat},
        {5, BarRepeatBlock::inMultiRest},      // the head
        {6, BarRepeatBlock::inMultiRest},      // its follower
        {7, BarRepeatBlock::nothingToRepeat},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(barRepeatBlockReason(song, c.bar), c.reason) << c.bar;
    }
    EXPECT_EQ(debugText(BarRepeatBlock::nothingToRepeat), "BarRepeatBlock.nothingToRepeat");

    // Looking back through repeats must stop at the first bar even when no bar has chords.
    Song allRepeats;
    allRepeats.bars = {repeatPrev(), repeatPrev()};
    EXPECT_EQ(barRepeatBlockReason(allRepeats, 1), BarRepeatBlock::nothingToRepeat);
}

// The rules take the new bar first and the old one second. A chord text of "%", spaces around it
// ignored, turns the whole bar into a repeat and drops its other chords too, here the Dm.
TEST(BarTimingTest, RepeatRulesOnCommit)
{
    const BarPtr plainOld = barWith({chordAt(0, "C")});
    const BarPtr percent = barWith({chordAt(0, "Dm"), chordAt(2, " % ")});
    const BarPtr made = applyBarRepeatRules(percent, plainOld);
    EXPECT_TRUE(made->repeatPrevBar);
    EXPECT_TRUE(made->chordBars.empty());

    const BarPtr typedIntoRepeat = barWith({chordAt(0, "G")});
    const BarPtr ended = applyBarRepeatRules(typedIntoRepeat, repeatPrev());
    EXPECT_FALSE(ended->repeatPrevBar);
    EXPECT_EQ(ended->chordBars.size(), 1u);

    // A still-empty repeat bar stays one; an unrelated edit is the new bar itself.
    const BarPtr lyricsOnly = repeatPrev()->copyShared({.lyrics = QStringLiteral("la")});
    EXPECT_EQ(applyBarRepeatRules(lyricsOnly, repeatPrev()).get(), lyricsOnly.get());
    // A chord whose text is only spaces does not count as typed, so it does not end the repeat.
    const BarPtr blankChord = barWith({chordAt(0, " ")}, {}, true);
    EXPECT_TRUE(applyBarRepeatRules(blankChord, repeatPrev())->repeatPrevBar);
    EXPECT_EQ(applyBarRepeatRules(typedIntoRepeat, plainOld).get(), typedIntoRepeat.get());
}

}  // namespace

}  // namespace bar_timing_test

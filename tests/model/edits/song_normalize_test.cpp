#include "model/edits/song_normalize.h"

#include "model/song_lines.h"
#include "model/volta.h"
#include "support/chord_songs.h"
#include "support/qstring_printer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace song_normalize_test {

namespace {

using song_normalize::normalizeForTrailingPreExt;
using song_normalize::normalizeSong;
using sheet_test::barOf;

ChordBar chord(double start, double length, const QString& text, double preExt = 0.0)
{
    return ChordBar{.startBeat = start, .lengthBeats = length, .chord = text, .preExtension = preExt};
}

BarPtr barWithNotes(std::vector<Note> notes)
{
    Bar b;
    b.notes = std::move(notes);
    return std::make_shared<const Bar>(std::move(b));
}

Note note(double start, double length, std::optional<int> pitch, BowToNext bow = BowToNext::none)
{
    return Note{.startBeat = start, .lengthBeats = length, .pitchMidi = pitch, .bowToNext = bow};
}

double fourBeats(int) { return 4.0; }

// "C 0+2" for a chord at beat 0 lasting 2 beats.
std::vector<QString> describe(const Bar& bar)
{
    std::vector<QString> out;
    for (const ChordBar& c : bar.chordBars)
        out.push_back(QStringLiteral("%1 %2+%3").arg(c.chord).arg(c.startBeat).arg(c.lengthBeats));
    return out;
}

TEST(SongNormalize, TheNextBarsAnticipatedChordCutsThisBarAtThreeAndAHalf)
{
    // 0.125 of a whole note is half a beat: the tail of G begins at beat 3.5 of the bar before.
    const std::vector<BarPtr> bars = {
        barOf({chord(0, 2, "C"), chord(2, 2, "F"), }),
        barOf({chord(0, 4, "G", 0.125)}),
    };
    const std::vector<BarPtr> out = normalizeForTrailingPreExt(bars, fourBeats);
    EXPECT_EQ(describe(*out[0]), (std::vector<QString>{"C 0+2", "F 2+1.5"}));
    EXPECT_EQ(out[1], bars[1]) << "the next bar itself stays the same object";
}

TEST(SongNormalize, ChordsStartingInsideTheTailGo)
{
    struct Case {
        const char* name;
        std::vector<ChordBar> chords;
        std::vector<QString> kept;
    };
    const Case cases[] = {
        {"a chord at 3.5 is removed", {chord(0, 3.5, "C"), chord(3.5, 0.5, "D")}, {"C 0+3.5"}},
        {"within 0.0001 of 3.5 counts as 3.5", {chord(0, 3.49995, "C"), chord(3.49995, 0.50005, "D")},
         {"C 0+3.49995"}},
        {"0.0002 before 3.5 keeps a sliver", {chord(0, 3.4998, "C"), chord(3.4998, 0.5002, "D")},
         {"C 0+3.4998", "D 3.4998+0.0002"}},
        {"a chord ending at 3.5 + 0.0001 stays", {chord(0, 3.5001, "C")}, {"C 0+3.5001"}},
        {"one long chord is shortened", {chord(0, 4, "C")}, {"C 0+3.5"}},
    };
    for (const Case& c : cases) {
        const std::vector<BarPtr> bars = {barOf(c.chords), barOf({chord(0, 4, "G", 0.125)})};
        EXPECT_EQ(describe(*normalizeForTrailingPreExt(bars, fourBeats)[0]), c.kept) << c.name;
    }
}

TEST(SongNormalize, NothingToCutLeavesTheVeryList)
{
    struct Case {
        const char* name;
        ChordBar next;
    };
    const Case cases[] = {
        {"no pre-extension", chord(0, 4, "G", 0.0)},
        {"the next chord starts 0.0002 after the bar", chord(0.0002, 3, "G", 0.125)},
    };
    for (const Case& c : cases) {
        const std::vector<BarPtr> bars = {barOf({chord(0, 4, "C")}), barOf({c.next})};
        const std::vector<BarPtr> out = normalizeForTrailingPreExt(bars, fourBeats);
        EXPECT_EQ(out[0], bars[0]) << c.name;
    }
}

TEST(SongNormalize, TheSongsTimeSignaturesGiveTheBarLengths)
{
    // Bar 1 is in 3/4: a pre-extension of 0.125 cuts it at beat 2.5.
    Song song;
    Bar waltz;
    waltz.timeSigNum = 3;
    waltz.timeSigDen = 4;
    waltz.chordBars = {chord(0, 3, "Am")};
    song.bars = {barOf({chord(0, 4, "C")}), std::make_shared<const Bar>(waltz), barOf({chord(0, 3, "E", 0.125)})};
    const Song out = normalizeSong(song);
    EXPECT_EQ(describe(*out.bars[1]), std::vector<QString>{"Am 0+2.5"});
    EXPECT_EQ(out.bars[0], song.bars[0]);
}

TEST(SongNormalize, BowsThatNoLongerFitAreCleared)
{
    // A tie across the barline into another pitch, a slur into the same pitch and a tie inside the
    // bar into a rest go; the tie across into the same pitch stays.
    Song song;
    song.bars = {
        barWithNotes({note(0, 2, 60, BowToNext::tie), note(2, 2, 62, BowToNext::tie)}),
        barWithNotes({note(0, 2, 64, BowToNext::slur), note(2, 2, 64, BowToNext::tie)}),
        barWithNotes({note(0, 4, 64)}),
    };
    const Song out = normalizeSong(song);
    EXPECT_EQ(out.bars[0]->notes[0].bowToNext, BowToNext::none) << "tie into another pitch";
    EXPECT_EQ(out.bars[0]->notes[1].bowToNext, BowToNext::none) << "tie across into another pitch";
    EXPECT_EQ(out.bars[1]->notes[0].bowToNext, BowToNext::none) << "slur into the same pitch";
    EXPECT_EQ(out.bars[1]->notes[1].bowToNext, BowToNext::tie) << "tie across into the same pitch";
    EXPECT_EQ(out.bars[2], song.bars[2]);
}

TEST(SongNormalize, AMultiBarRestThatReceivedAChordLosesItsCount)
{
    Song song;
    Bar head;
    head.multiRestCount = 3;
    song.bars = {std::make_shared<const Bar>(head), barOf({chord(0, 4, "C")}), barOf({}), barOf({})};
    EXPECT_FALSE(normalizeSong(song).bars[0]->multiRestCount.has_value());
}

// The clean-up of one replaced bar in a clean song is the clean-up of the whole song: the bows into
// and out of the bar, the chords of the bar before a chord sounding early, the rest around it; and
// it leaves every bar beyond its neighbours the very object it was.
TEST(SongNormalize, AroundAReplacedBarAsOnTheWholeSong)
{
    Bar head;
    head.multiRestCount = 3;
    Song clean;
    clean.bars = {
        barWithNotes({note(0, 1, 60), note(1, 2, 62, BowToNext::tie)}),  // 0
        barWithNotes({note(0, 3, 62, BowToNext::tie)}),                  // 1: tied on into bar 2
        barWithNotes({note(0, 3, 62)}),                                  // 2
        barOf({chord(0, 4, "C")}),                                     // 3
        barOf({chord(0, 4, "F")}),                                     // 4
        std::make_shared<const Bar>(head),                               // 5: a rest of bars 5 … 7
        barOf({}),
        barOf({}),
        barOf({chord(0, 2, "G"), chord(2, 2, "D")}),                   // 8
        barOf({chord(0, 4, "A")}),                                     // 9
    };
    clean.timeSigNumerator = 3;  // bars of three beats: a tie must end where the bar ends
    clean = normalizeSong(clean);
    ASSERT_EQ(clean.bars[0]->notes[1].bowToNext, BowToNext::tie);
    ASSERT_EQ(clean.bars[1]->notes[0].bowToNext, BowToNext::tie);
    ASSERT_TRUE(clean.bars[5]->multiRestCount.has_value());
    struct Case {
        const char* name;
        int bar;
        BarPtr replacement;
    };
    const Case cases[] = {
        {"bar 2 starts on another pitch: the tie from bar 1 goes", 2, barWithNotes({note(0, 3, 64)})},
        {"bar 1 ends on another pitch: its tie into bar 2 goes", 1, barWithNotes({note(0, 3, 65, BowToNext::tie)})},
        {"bar 4's chord sounds early: bar 3's chord is cut", 4, barOf({chord(0, 3, "F", 0.125)})},
        {"bar 9's chord sounds early: bar 8's last chord is cut", 9, barOf({chord(0, 3, "A", 0.25)})},
        {"a chord in the rest's second bar: the rest goes", 6, barOf({chord(0, 3, "E")})},
        {"a note in the rest's head: the rest goes", 5, barWithNotes({note(0, 3, 60)})},
        {"bar 3 gets another chord: nothing else changes", 3, barOf({chord(0, 3, "Dm")})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Song edited = clean;
        edited.bars.set(size_t(c.bar), c.replacement);
        const Song whole = normalizeSong(edited);
        const Song around = song_normalize::normalizeAround(edited, c.bar, c.bar, clean);
        ASSERT_EQ(around.bars.size(), whole.bars.size());
        for (size_t b = 0; b < whole.bars.size(); ++b) {
            SCOPED_TRACE(b);
            EXPECT_EQ(describe(*around.bars[b]), describe(*whole.bars[b]));
            EXPECT_EQ(around.bars[b]->notes, whole.bars[b]->notes);
            EXPECT_EQ(around.bars[b]->multiRestCount, whole.bars[b]->multiRestCount);
            const bool near = int(b) >= c.bar - 1 && int(b) <= c.bar + 1;
            if (!near && !(c.bar >= 5 && c.bar <= 7 && b == 5))
                EXPECT_EQ(around.bars[b], edited.bars[b]) << "a bar beyond the edit's reach was replaced";
        }
    }
}

// A chord's stored span ends where the next chord of the song begins. X starts at beat 2 of bar 1 (4/4)
// and lasts nine beats, over bar 2 (2/4) and bar 3 (3/4) into bar 4 (3/4 still) up to its beat 2,
// with nothing under it. A chord placed where X still sounds ends it there, on the whole song and
// around the bar that received it alike; one placed where X has ended leaves it whole.
TEST(SongNormalize, AChordEndsWhereTheNextChordBegins)
{
    const auto sized = [](int num, int den) {
        Bar b;
        b.timeSigNum = num;
        b.timeSigDen = den;
        return std::make_shared<const Bar>(std::move(b));
    };
    Song clean;
    clean.bars = {barOf({chord(2, 9, "X")}), sized(2, 4), sized(3, 4), barOf({}), barOf({chord(0, 3, "Z")})};
    ASSERT_EQ(normalizeSong(clean).bars[0], clean.bars[0]) << "nothing lies under X";
    struct Case {
        const char* name;
        int bar;
        BarPtr replacement;
        std::vector<QString> first;
    };
    Bar third = *sized(3, 4);
    third.chordBars = {chord(0, 3, "Y")};
    const Case cases[] = {
        {"a chord at beat 1 of bar 4", 3, barOf({chord(1, 2, "Y")}), {"X 2+8"}},
        {"a chord on bar 3's first beat", 2, std::make_shared<const Bar>(third), {"X 2+4"}},
        {"a chord at beat 2 of bar 4, where X ends", 3, barOf({chord(2, 1, "Y")}), {"X 2+9"}},
        {"a chord under X in its own bar", 0, barOf({chord(2, 9, "X"), chord(3, 1, "Y")}), {"X 2+1", "Y 3+1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Song edited = clean;
        edited.bars.set(size_t(c.bar), c.replacement);
        const Song whole = normalizeSong(edited);
        const Song around = song_normalize::normalizeAround(edited, c.bar, c.bar, clean);
        EXPECT_EQ(describe(*whole.bars[0]), c.first);
        EXPECT_EQ(describe(*around.bars[0]), c.first);
        EXPECT_EQ(describe(*song_normalize::chordsEndingAtTheNext(edited, clean).bars[0]), c.first);
        for (size_t b = 1; b < whole.bars.size(); ++b)
            EXPECT_EQ(around.bars[b], edited.bars[b]) << "bar " << b + 1 << " stays as it was";
    }
}

// The clean-up around an edited bar of a long song reads the bars near it and takes the metre in
// force before them from the song the edit was made from, whose lines are worked out already (the
// page's song always has them): the song is not walked again. Bar 300 turns the song to 3/4, and X, the
// chord of the bar before the edited one, lasts six beats, three of them into the edited bar; a chord
// placed at beat 1 of the edited bar ends X at beat 4 of its own bar, as only a bar of three beats
// puts it.
TEST(SongNormalize, TheCleanUpAroundAnEditTakesTheMetreBeforeItWithoutWalkingTheSong)
{
    const int edits[] = {301, 450, 599};
    Song clean;
    for (int b = 0; b < 600; ++b) {
        Bar bar;
        bar.notes = {note(0, 1, 60), note(1, 2, 62)};
        if (b == 300) {
            bar.timeSigNum = 3;
            bar.timeSigDen = 4;
        }
        if (std::find(std::begin(edits), std::end(edits), b + 1) != std::end(edits))
            bar.chordBars = {chord(0, 6, "X")};
        clean.bars.push_back(std::make_shared<const Bar>(std::move(bar)));
    }
    clean = normalizeSong(clean);
    ASSERT_EQ(describe(*clean.bars[300]), std::vector<QString>{"X 0+6"}) << "nothing lies under X";
    ASSERT_EQ(lineCount(clean), 150);
    const auto aroundTheBar = [](const Song& edited, int bar, const Song& before) {
        return song_normalize::normalizeAround(edited, bar, bar, before);
    };
    const auto chordsOnly = [](const Song& edited, int, const Song& before) {
        return song_normalize::chordsEndingAtTheNext(edited, before);
    };
    struct CleanUp {
        const char* name;
        std::function<Song(const Song&, int, const Song&)> run;
    };
    const CleanUp cleanUps[] = {{"the clean-up of an edited bar", aroundTheBar},
                                {"the chord spans alone", chordsOnly}};
    for (const CleanUp& cleanUp : cleanUps) {
        for (const int bar : edits) {
            SCOPED_TRACE(testing::Message() << cleanUp.name << ", bar " << bar);
            Song edited = clean;
            Bar withChord = *clean.bars[size_t(bar)];
            withChord.chordBars = {chord(1, 2, "Y")};
            edited.bars.set(size_t(bar), std::make_shared<const Bar>(std::move(withChord)));
            const std::uint64_t walked = barsWalkedForLineIndexes();
            const Song cleaned = cleanUp.run(edited, bar, clean);
            EXPECT_EQ(barsWalkedForLineIndexes() - walked, 0u) << "the song's lines were worked out again";
            EXPECT_EQ(describe(*cleaned.bars[size_t(bar - 1)]), std::vector<QString>{"X 0+4"});
            EXPECT_EQ(describe(*cleaned.bars[size_t(bar)]), std::vector<QString>{"Y 1+2"});
        }
    }
}

// A hidden bar is neither drawn nor played: given chords, notes or the repeat of the bar before, it
// shows itself again; given nothing that sounds or shows (lyrics alone, a chord without text) it stays
// hidden, and a song that gave it nothing comes back as none.
TEST(SongNormalize, AHiddenBarGivenContentShowsItself)
{
    const BarPtr hidden = std::make_shared<const Bar>(Bar{.hidden = true});
    struct Case {
        const char* name;
        Bar::Patch given;
        bool shows;
    };
    const Case cases[] = {
        {"a chord", {.chordBars = std::vector<ChordBar>{chord(0, 4, "Am")}}, true},
        {"a note", {.notes = std::vector<Note>{note(0, 1, 60)}}, true},
        {"the repeat of the bar before", {.repeatPrevBar = true}, true},
        {"a chord without text", {.chordBars = std::vector<ChordBar>{chord(0, 4, " ")}}, false},
        {"lyrics alone", {.lyrics = QStringLiteral("la")}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Song before;
        before.bars = {barOf({chord(0, 4, "C")}), hidden, barOf({})};
        Song after = before;
        after.bars.set(1, hidden->copyShared(c.given));
        const std::optional<Song> shown = song_normalize::withFilledHiddenBarsShown(after, before);
        ASSERT_EQ(shown.has_value(), c.shows);
        if (!shown)
            continue;
        EXPECT_FALSE(shown->bars[1]->hidden);
        EXPECT_FALSE(shown->bars[1]->isBlank()) << "what it was given stays";
        EXPECT_EQ(shown->bars[0], before.bars[0]);
        EXPECT_EQ(shown->bars[2], before.bars[2]);
    }

    // Bars inserted before it move the filled bar: it is found at its new place.
    Song before;
    before.bars = {barOf({chord(0, 4, "C")}), hidden};
    Song longer = before;
    longer.bars.insert(longer.bars.begin(), barOf({}));
    longer.bars.set(2, hidden->copyShared({.notes = std::vector<Note>{note(0, 4, 69)}}));
    const std::optional<Song> shown = song_normalize::withFilledHiddenBarsShown(longer, before);
    ASSERT_TRUE(shown.has_value());
    EXPECT_FALSE(shown->bars[2]->hidden);
    EXPECT_FALSE(song_normalize::withFilledHiddenBarsShown(before, before).has_value());
}

// A hidden bar carries no sign: one that an edit gives a repeat sign, the start of a repeat (on the
// bar before it), the end of an ending, a jump, a double barline, a time signature or a section label
// shows itself again, with the sign; lyrics leave it hidden.
TEST(SongNormalize, AHiddenBarGivenASignShowsItself)
{
    const BarPtr hidden = std::make_shared<const Bar>(Bar{.hidden = true});
    const auto withBarline = [](Song& s, size_t bar, Barline b) {
        s.bars.set(bar, s.bars[bar]->copyShared({.endBarline = b}));
    };
    struct Case {
        const char* name;
        std::function<void(Song&)> edit;
        bool shows;
    };
    const Case cases[] = {
        {"a repeat end", [&](Song& s) { withBarline(s, 1, Barline::repeatEnd); }, true},
        {"a repeat start on the bar before", [&](Song& s) { withBarline(s, 0, Barline::repeatStart); }, true},
        {"an ending that ends on it",
         [](Song& s) { s.voltaPairs = {VoltaPair(std::vector{VoltaEnding{0, 1, std::nullopt, std::nullopt, {}}})}; },
         true},
        {"a jump", [](Song& s) { s.bars.set(1, s.bars[1]->copyShared({.jumpInstruction = JumpInstruction::dc})); }, true},
        {"a double barline", [&](Song& s) { withBarline(s, 1, Barline::doubleBarline); }, true},
        {"a time signature",
         [](Song& s) { s.bars.set(1, s.bars[1]->copyShared({.timeSigNumerator = 3, .timeSigDenominator = 4})); }, true},
        {"a section label", [](Song& s) { s.bars.set(1, s.bars[1]->copyShared({.sectionLabel = QStringLiteral("B")})); },
         true},
        {"lyrics", [](Song& s) { s.bars.set(1, s.bars[1]->copyShared({.lyrics = QStringLiteral("la")})); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Song before;
        before.bars = {barOf({chord(0, 4, "C")}), hidden, barOf({}), barOf({})};
        Song after = before;
        c.edit(after);
        const std::optional<Song> shown = song_normalize::withFilledHiddenBarsShown(after, before);
        ASSERT_EQ(shown.has_value(), c.shows);
        if (!shown)
            continue;
        EXPECT_FALSE(shown->bars[1]->hidden);
        EXPECT_EQ(shown->bars[1]->endBarline, after.bars[1]->endBarline) << "the sign stays";
        EXPECT_EQ(shown->voltaPairs, after.voltaPairs);
    }
}

// A multi-bar rest's slot draws the signs of its first bar's start and its last bar's end only: a rest
// one of whose other bars is given a sign (a repeat end, a segno, a volta ending) turns back into
// plain bars, which draw it; one given a sign its slot draws stays.
TEST(SongNormalize, ARestGivenASignItsSlotDoesNotDrawTurnsBackIntoBars)
{
    struct Case {
        const char* name;
        std::function<void(Song&)> edit;
        bool turnsBack;
    };
    const auto withBar = [](Song& s, size_t bar, Bar::Patch patch) { s.bars.set(bar, s.bars[bar]->copyShared(patch)); };
    const Case cases[] = {
        {"a repeat end on its first bar", [&](Song& s) { withBar(s, 1, {.endBarline = Barline::repeatEnd}); }, true},
        {"a segno on its second bar", [&](Song& s) { withBar(s, 2, {.segnoMarker = true}); }, true},
        {"a volta ending over its last bar",
         [](Song& s) { s.voltaPairs = {VoltaPair(std::vector{VoltaEnding{3, 4, std::nullopt, std::nullopt, {}}})}; },
         true},
        {"a repeat end on its last bar", [&](Song& s) { withBar(s, 3, {.endBarline = Barline::repeatEnd}); }, false},
        {"a repeat start before its first bar", [&](Song& s) { withBar(s, 0, {.endBarline = Barline::repeatStart}); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Song before;
        before.bars = {barOf({chord(0, 4, "C")}), std::make_shared<const Bar>(Bar{.multiRestCount = 3}), barOf({}),
                       barOf({}), barOf({chord(0, 4, "G")})};
        Song after = before;
        c.edit(after);
        const std::optional<Song> plain = song_normalize::withFilledRestsDissolved(after, before);
        ASSERT_EQ(plain.has_value(), c.turnsBack);
        if (plain)
            EXPECT_EQ(plain->bars[1]->multiRestCount, std::nullopt);
    }
}

// A multi-bar rest stands for bars of silence: where the chord after it sounds early, in the rest's
// last bar, the rest gives up that bar, and a rest of two bars turns back into plain bars; however the
// song came (an edit the sheet takes, a song cleaned up whole, the clean-up around the edited bar).
TEST(SongNormalize, ARestWhoseLastBarTheChordAfterItSoundsIntoGivesUpThatBar)
{
    struct Case {
        const char* name;
        int restBars;
        ChordBar after;  // the first chord of the bar after the rest
        std::optional<int> count;
    };
    const Case cases[] = {
        {"F two beats early after three bars' rest", 3, chord(0, 4, "F", 0.5), 2},
        {"F an eighth early after four bars' rest", 4, chord(0, 4, "F", 0.125), 3},
        {"F a whole bar early after three bars' rest", 3, chord(0, 4, "F", 1.0), 2},
        {"F a beat early after two bars' rest: no rest is left", 2, chord(0, 4, "F", 0.25), std::nullopt},
        {"F on the beat", 3, chord(0, 4, "F"), 3},
        {"F on beat 2, its tail no early sounding", 3, chord(2, 2, "F", 0.25), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Bar 0 holds C, bars 1 … restBars one rest, the bar after it F, then G.
        Song before;
        before.bars = {barOf({chord(0, 4, "C")}), std::make_shared<const Bar>(Bar{.multiRestCount = c.restBars})};
        for (int k = 1; k < c.restBars; ++k)
            before.bars.push_back(barOf({}));
        const size_t chordBar = before.bars.size();
        before.bars.push_back(barOf({chord(0, 4, "F")}));
        before.bars.push_back(barOf({chord(0, 4, "G")}));
        Song after = before;
        after.bars.set(chordBar, barOf({c.after}));

        const std::optional<Song> taken = song_normalize::withFilledRestsDissolved(after, before);
        EXPECT_EQ(taken.has_value(), c.count != c.restBars);
        EXPECT_EQ((taken ? *taken : after).bars[1]->multiRestCount, c.count) << "as the sheet takes it";
        EXPECT_EQ(normalizeSong(after).bars[1]->multiRestCount, c.count) << "cleaned up whole";
        EXPECT_EQ(song_normalize::normalizeAround(after, int(chordBar), int(chordBar), before).bars[1]->multiRestCount,
                  c.count)
            << "cleaned up around the edit";
        EXPECT_EQ((taken ? *taken : after).bars[chordBar]->chordBars, std::vector<ChordBar>{c.after})
            << "the chord stays as typed";
    }
}

}  // namespace

}  // namespace song_normalize_test

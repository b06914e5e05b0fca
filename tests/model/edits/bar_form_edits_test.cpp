#include "model/edits/bar_form_edits.h"

#include "model/bar.h"
#include "model/bar_list.h"
#include "model/form_rules.h"
#include "model/note.h"
#include "support/qstring_printer.h"
#include "support/song_form_builder.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace bar_form_edits_test {

namespace {

Note note(double start, double length, int pitch)
{
    Note n;
    n.startBeat = start;
    n.lengthBeats = length;
    n.pitchMidi = pitch;
    return n;
}

Note inTriplet(Note n, int slot)
{
    n.tupletRatio = 3;
    n.tupletIndex = slot;
    return n;
}

// A note as the checks read it: "start+length:pitch", and "/3.slot" for a triplet's note.
QString notesOf(const Bar& bar)
{
    QStringList out;
    for (const Note& n : bar.notes) {
        QString text = QStringLiteral("%1+%2:%3")
                           .arg(QString::number(n.startBeat, 'g', 4), QString::number(n.lengthBeats, 'g', 4))
                           .arg(n.pitchMidi.value_or(-1));
        if (n.tupletRatio)
            text += QStringLiteral("/%1.%2").arg(*n.tupletRatio).arg(n.tupletIndex.value_or(-1));
        out << text;
    }
    return out.join(u' ');
}

constexpr double kThird = 1.0 / 3.0;

using song_form_test::ending;
using song_form_test::endingsInWords;
using song_form_test::formSong;
using song_form_test::pairOf;

}  // namespace

// A 4/4 bar cut to a shorter length keeps a triplet that fits it whole and writes out one that runs
// past its end: its notes in the values they are written with (a quarter triplet's note as a quarter,
// an eighth triplet's as an eighth) one after the other from the triplet's start, then cut as any
// note; no triplet reaches past the bar's end.
TEST(BarCutTo, ATripletIsKeptWholeOrWrittenOutInsideTheBar)
{
    const Note half = note(0, 2, 67);
    const std::vector<Note> quarterTripletOnThree{half, inTriplet(note(2, 2 * kThird, 69), 0),
                                                  inTriplet(note(2 + 2 * kThird, 2 * kThird, 71), 1),
                                                  inTriplet(note(2 + 4 * kThird, 2 * kThird, 72), 2)};
    const std::vector<Note> eighthTripletOnThree{half, inTriplet(note(2, kThird, 69), 0),
                                                 inTriplet(note(2 + kThird, kThird, 71), 1),
                                                 inTriplet(note(2 + 2 * kThird, kThird, 72), 2)};
    struct Case {
        const char* name;
        std::vector<Note> notes;
        double length;
        const char* kept;
    };
    const Case cases[] = {
        {"3/4: the quarter triplet's first note as a quarter", quarterTripletOnThree, 3, "0+2:67 2+1:69"},
        {"7/8: its second note as an eighth up to the end", quarterTripletOnThree, 3.5, "0+2:67 2+1:69 3+0.5:71"},
        {"5/8: the eighth triplet's first note as an eighth", eighthTripletOnThree, 2.5, "0+2:67 2+0.5:69"},
        {"3/4: the eighth triplet fits whole", eighthTripletOnThree, 3,
         "0+2:67 2+0.3333:69/3.0 2.333+0.3333:71/3.1 2.667+0.3333:72/3.2"},
        {"3/4: a triplet that lacks its last note", {half, inTriplet(note(2, 2 * kThird, 69), 0),
                                                     inTriplet(note(2 + 2 * kThird, 2 * kThird, 71), 1)},
         3, "0+2:67 2+1:69"},
        {"2/4: a triplet past the end goes with it", quarterTripletOnThree, 2, "0+2:67"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bar bar;
        bar.notes = c.notes;
        const BarPtr cut = bar_form::barCutTo(std::make_shared<const Bar>(bar), c.length, 4.0);
        EXPECT_EQ(notesOf(*cut), QString::fromLatin1(c.kept));
    }
}

// The question before the cut counts every note of a triplet that runs past the new end, as all of
// them are written anew; a triplet that fits counts none.
TEST(BarCutTo, TheQuestionCountsEveryNoteOfATripletThatIsWrittenOut)
{
    Song song;
    Bar bar;
    bar.chordBars = {ChordBar{.startBeat = 0.0, .lengthBeats = 2.0, .chord = QStringLiteral("C")}};
    bar.notes = {note(0, 2, 67), inTriplet(note(2, 2 * kThird, 69), 0), inTriplet(note(2 + 2 * kThird, 2 * kThird, 71), 1),
                 inTriplet(note(2 + 4 * kThird, 2 * kThird, 72), 2)};
    song.bars = {std::make_shared<const Bar>(bar), std::make_shared<const Bar>()};
    EXPECT_EQ(bar_form::timeSigOverflow(song, 0, 1, 3.0), (std::vector<bar_form::TimeSigOverflow>{{1, 0, 3}}));
    EXPECT_TRUE(bar_form::timeSigOverflow(song, 0, 1, 4.0).empty());
}

// Deleting bars that end the song moves its closing barline (final, final double or double) to the
// new last bar, unless that bar has a barline of its own; a repeat end is no closing barline, and
// bars deleted before the end leave it where it is.
TEST(DeleteBars, TheSongsLastBarKeepsItsClosingBarline)
{
    struct Case {
        const char* name;
        Barline last;                   // the end barline of bar 8, the song's last
        Barline ownOfBar4;              // the end barline of bar 4
        std::set<int> deleted;          // from 0
        std::vector<Barline> expected;  // the end barlines of the bars left
    };
    const Barline n = Barline::normal;
    const Barline fd = Barline::finalDouble;
    const Case cases[] = {
        {"the last four bars", fd, n, {4, 5, 6, 7}, {n, n, n, fd}},
        {"the last bar alone", Barline::finalThin, n, {7}, {n, n, n, n, n, n, Barline::finalThin}},
        {"a double barline", Barline::doubleBarline, n, {6, 7}, {n, n, n, n, n, Barline::doubleBarline}},
        {"bars here and there with the last", fd, n, {1, 7}, {n, n, n, n, n, fd}},
        {"a new last bar with a repeat end of its own", fd, Barline::repeatEnd, {4, 5, 6, 7},
         {n, n, n, Barline::repeatEnd}},
        {"a repeat end is no closing barline", Barline::repeatEnd, n, {6, 7}, {n, n, n, n, n, n}},
        {"bars before the end", fd, n, {2, 3}, {n, n, n, n, n, fd}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Song song;
        for (int i = 0; i < 8; ++i)
            song.bars.push_back(std::make_shared<const Bar>());
        song.bars.set(7, song.bars[7]->copyShared({.endBarline = c.last}));
        song.bars.set(3, song.bars[3]->copyShared({.endBarline = c.ownOfBar4}));
        const std::optional<Song> next = bar_form::deleteBars(song, c.deleted);
        ASSERT_TRUE(next.has_value());
        std::vector<Barline> barlines;
        for (const BarPtr& bar : next->bars)
            barlines.push_back(bar->endBarline);
        EXPECT_EQ(barlines, c.expected);
    }
}

// A delete never leaves half a repeat. A repeat start sign belongs to the bar it opens, though the
// bar before carries it; a repeat whose start or end goes (with its bar, or with the volta group its
// end closed) loses its other sign in the same step; a repeat left whole keeps both, and an end that
// repeats from the beginning stays as it is.
TEST(DeleteBars, ARepeatKeepsBothSignsOrNone)
{
    struct Case {
        const char* name;
        const char* bars;
        std::vector<VoltaPair> voltas;
        std::set<int> deleted;
        const char* expected;  // endingsInWords of the song left
    };
    // Bar 2 of the song is index 1; a second ending closes with its double barline.
    const std::vector<VoltaPair> endings = {pairOf({ending(2, 2, {1}), ending(3, 3, {2})})};
    const Case cases[] = {
        {"the whole repeat", "rs . :| . . |]", {}, {1, 2}, "3 finalDouble"},
        {"the bar with the repeat end", "rs . . :| . |]", {}, {3}, "4 finalDouble"},
        {"the bar the repeat opens", "rs . . :| . |]", {}, {1}, "4 finalDouble"},
        {"the bar before the repeat", "rs . . :| . |]", {}, {0}, "0 |: | 2 repeatEnd×2 | 4 finalDouble"},
        {"the bar before the repeat, with one before it", ". rs . . :| |]", {}, {1},
         "0 repeatStart | 3 repeatEnd×2 | 4 finalDouble"},
        {"a bar inside the repeat", "rs . . :|3 . |]", {}, {2}, "0 repeatStart | 2 repeatEnd×3 | 4 finalDouble"},
        {"the first bar of a repeat from the start", "|: . :| . |]", {}, {0}, "3 finalDouble"},
        {"an end and the start of the next repeat", "|: :|: . :| . |]", {}, {1},
         "0 repeatStart | 2 repeatEnd×2 | 4 finalDouble"},
        {"bars on both sides of a repeat", ". rs . :| . |]", {}, {0, 4}, "0 repeatStart | 2 repeatEnd×2 | 3 finalDouble"},
        {"an end that repeats from the beginning", ". :| . . |]", {}, {0}, "0 repeatEnd×2 | 3 finalDouble"},
        {"the only bar of a second ending", "|: . :| || . |]", endings, {3}, "4 finalDouble"},
        {"the only bar of a first ending", "|: . :| || . |]", endings, {2}, "4 finalDouble"},
        {"a bar before the endings", "|: . :| || . |]", endings, {1},
         "0 |: | 1 repeatEnd×2 | 2 doubleBarline | 4 finalDouble | group 1-1 [1], 2-2 [2]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Song> next = bar_form::deleteBars(formSong(c.bars, c.voltas), c.deleted);
        ASSERT_TRUE(next.has_value());
        EXPECT_EQ(endingsInWords(*next), QString::fromUtf8(c.expected));
        EXPECT_TRUE(isFormWhole(*next));
    }
}

// Bars added after the song's last bar move its end: the closing barline goes to the new last bar
// and the old one ends plain again. A volta's closing barline goes to the end of its grown ending; a
// repeat end closes its repeat, not the song, and stays.
TEST(InsertBars, AfterTheLastBarTheClosingBarlineMoves)
{
    struct Case {
        const char* name;
        const char* bars;
        std::vector<VoltaPair> voltas;
        int after;
        int count;
        const char* expected;  // endingsInWords of the longer song
    };
    const Case cases[] = {
        {"one bar after the last", ". . . |]", {}, 3, 1, "4 finalDouble"},
        {"ten bars after the last", ". . . . . |]", {}, 5, 10, "15 finalDouble"},
        {"a thin final barline", ". . |", {}, 2, 2, "4 finalThin"},
        {"a double barline ending the song", ". . ||", {}, 2, 1, "3 doubleBarline"},
        {"bars before the last", ". . . |]", {}, 2, 2, "5 finalDouble"},
        {"a second ending that ends the song", "|: :| ||", {pairOf({ending(1, 1, {1}), ending(2, 2, {2})})}, 2, 2,
         "0 |: | 1 repeatEnd×2 | 4 doubleBarline | group 1-1 [1], 2-4 [2]"},
        {"a song ending in a repeat", ". |: . :|", {}, 3, 1, "1 |: | 3 repeatEnd×2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Song next = bar_form::insertBars(formSong(c.bars, c.voltas), c.after, c.count);
        EXPECT_EQ(endingsInWords(next), QString::fromUtf8(c.expected));
        EXPECT_TRUE(isFormWhole(next));
    }
}

// Whether a song keeps line breaks of its own, after each edit of a long song: a break set in the
// middle, the song the edit was made from, a second break, one of the two taken away, both, and
// manual line breaks on a song without a break. The song is asked through its kept traits: after the
// first question, the next reads no more than the runs of 64 bars in which its song differs from the
// one asked first.
TEST(OwnLineBreaks, AreFoundAfterEveryEditReadingOnlyTheRunsTheEditsCopied)
{
    Song plain;
    plain.bars = BarList(std::vector<BarPtr>(100000, std::make_shared<const Bar>()));
    const auto withBreak = [](const Song& song, size_t bar, bool on) {
        Song next = song;
        next.bars.set(bar, next.bars[bar]->copyShared({.breakAfter = on}));
        return next;
    };
    size_t read = BarList::barsReadForTraits();
    EXPECT_FALSE(bar_form::hasOwnLineBreaks(plain));
    EXPECT_EQ(BarList::barsReadForTraits() - read, 100000u) << "the first question reads every bar once";

    const Song oneBreak = withBreak(plain, 70000, true);
    const Song twoBreaks = withBreak(oneBreak, 12, true);
    const Song firstTakenAway = withBreak(twoBreaks, 70000, false);
    const Song noneLeft = withBreak(firstTakenAway, 12, false);
    Song manual = plain;
    manual.manualLineBreaks = true;
    struct Case {
        const char* name;
        const Song* song;
        bool breaks;
        size_t mostBarsRead;
    };
    const std::vector<Case> cases{
        {"a break in bar 70,001", &oneBreak, true, 64},
        {"the song it was made from", &plain, false, 0},
        {"a second break in bar 13", &twoBreaks, true, 128},
        {"the break of bar 70,001 taken away", &firstTakenAway, true, 128},
        {"both taken away", &noneLeft, false, 128},
        {"manual line breaks on", &manual, true, 0},
        {"the break of bar 70,001 asked again", &oneBreak, true, 0},
    };
    for (const Case& c : cases) {
        read = BarList::barsReadForTraits();
        EXPECT_EQ(bar_form::hasOwnLineBreaks(*c.song), c.breaks) << c.name;
        EXPECT_LE(BarList::barsReadForTraits() - read, c.mostBarsRead) << c.name;
    }
}

}  // namespace bar_form_edits_test

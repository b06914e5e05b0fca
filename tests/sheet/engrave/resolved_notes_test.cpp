#include "sheet/engrave/resolved_notes.h"
#include "sheet/engrave/note_row_layout.h"
#include "sheet/engrave/note_values.h"

#include "engraving_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace resolved_notes_test {

namespace {

using fx::chord;
using fx::note;
using fx::rest;
using fx::resolved;
using fx::triplet;
using List = std::vector<ResolvedNote>;

constexpr double kThird = 1.0 / 3.0;

TEST(ResolvedNotes, EmptyBarsAreRestsOfTheWholeBar)
{
    EXPECT_NOTES(resolvedNotes(fx::row(fx::bar({}))), (List{resolved(rest(0, 4))}));
    EXPECT_NOTES(resolvedNotes(fx::row(fx::bar({}), 3)), (List{resolved(rest(0, 2)), resolved(rest(2, 1))}));
    EXPECT_NOTES(resolvedNotes(fx::row(fx::bar({}), 3, 1.5)), (List{resolved(rest(0, 3))}));
}

TEST(ResolvedNotes, GapsAroundStoredNotesBecomeRests)
{
    // A lone note at beat 2: rest, note, rest.
    EXPECT_NOTES(resolvedNotes(fx::row(fx::bar({note(2, 1)}))),
                 (List{resolved(rest(0, 2)), resolved(note(2, 1)), resolved(rest(3, 1))}));
    // A stored rest is never merged with the gap after it.
    EXPECT_NOTES(resolvedNotes(fx::row(fx::bar({rest(0, 1), note(2, 1)}))),
                 (List{resolved(rest(0, 1)), resolved(rest(1, 1)), resolved(note(2, 1)), resolved(rest(3, 1))}));
    // Gaps of 0.01 beat or less are not rests.
    for (const ResolvedNote& r : resolvedNotes(fx::row(fx::bar({note(0, 1), note(1.009, 2.991)}))))
        EXPECT_FALSE(r.note.isRest) << fx::describe(r);
}

TEST(ResolvedNotes, NotesAreSpelledAndCarryTheirBows)
{
    // A dotted quarter at 1 is drawn as quarter and eighth; the slur leaves from the last piece.
    EXPECT_NOTES(resolvedNotes(fx::row(fx::bar({note(0, 1), note(1, 1.5, 72, BowToNext::slur), note(2.5, 1.5)}))),
                 (List{resolved(note(0, 1)), resolved(note(1, 1), true), resolved(note(2, 0.5, 72, BowToNext::slur)),
                       resolved(note(2.5, 1.5))}));
    // A tie to the next note stays on the last piece.
    EXPECT_NOTES(resolvedNotes(fx::row(fx::bar({note(0, 1, 72, BowToNext::tie), note(1, 3)}))),
                 (List{resolved(note(0, 1), true), resolved(note(1, 1), true), resolved(note(2, 2))}));
}

TEST(ResolvedNotes, TripletsAreCompletedWithTripletRests)
{
    // Only the third member of a triplet of eighths is stored.
    EXPECT_NOTES(resolvedNotes(fx::row(fx::bar({triplet(note(2 * kThird, kThird), 2)}))),
                 (List{resolved(triplet(rest(0, 0.5), 0)), resolved(triplet(rest(kThird, 0.5), 1)),
                       resolved(triplet(note(2 * kThird, 0.5), 2)), resolved(rest(1, 1)), resolved(rest(2, 2))}));
    // The last member is missing at the bar's end.
    EXPECT_NOTES(resolvedNotes(fx::row(fx::bar({note(0, 3), triplet(note(3, kThird), 0),
                                                triplet(note(3 + kThird, kThird), 1)}))),
                 (List{resolved(note(0, 3)), resolved(triplet(note(3, 0.5), 0)),
                       resolved(triplet(note(3 + kThird, 0.5), 1)), resolved(triplet(rest(3 + 2 * kThird, 0.5), 2))}));
    // A member that would end after the bar is not added; the rest is an ordinary rest.
    EXPECT_NOTES(resolvedNotes(fx::row(fx::bar({note(0, 3), triplet(note(3, 2 * kThird), 0)}))),
                 (List{resolved(note(0, 3)), resolved(triplet(note(3, 1), 0)), resolved(rest(3 + 2 * kThird, 0.25)),
                       resolved(rest(3 + 2 * kThird + 0.25, 0.25))}));
    // A gap that does not fall on a slot gets an ordinary rest.
    EXPECT_NOTES(resolvedNotes(fx::row(fx::bar({triplet(note(2.5, kThird), 1), triplet(note(2.5 + kThird, kThird), 2)}))),
                 (List{resolved(rest(0, 2)), resolved(rest(2, 0.5)), resolved(triplet(note(2.5, 0.5), 1)),
                       resolved(triplet(note(2.5 + kThird, 0.5), 2)), resolved(rest(2.5 + 2 * kThird, 0.75)),
                       resolved(rest(2.5 + 2 * kThird + 0.75, 0.25))}));
}

TEST(ResolvedNotes, ChordsStandInForAMissingMelody)
{
    NotesRow r = fx::row(fx::bar({}, {chord(0, 1, "N.C."), chord(2, 1, "/"), chord(3, 1, "")}));
    // N.C. and the gap after it merge into one half rest; the slash is a rest; the empty chord
    // leaves its beat empty.
    EXPECT_NOTES(resolvedNotes(r), (List{resolved(rest(0, 2)), resolved(rest(2, 1))}));

    r = fx::row(fx::bar({}, {chord(0, 2, "C"), chord(2, 2, "G7")}));
    EXPECT_NOTES(resolvedNotes(r), (List{resolved(note(0, 2, std::nullopt)), resolved(note(2, 2, std::nullopt))}));
    r.autoChordNotesMode = AutoChordNotesMode::root;
    EXPECT_NOTES(resolvedNotes(r), (List{resolved(note(0, 2, 60)), resolved(note(2, 2, 67))}));
    r.autoChordNotesMode = AutoChordNotesMode::triad;
    r.bar = fx::bar({}, {chord(0, 4, "C")});
    EXPECT_NOTES(resolvedNotes(r), (List{resolved(note(0, 4, 60)), resolved(note(0, 4, 64)), resolved(note(0, 4, 67))}));
    // A cached voicing wins.
    r.chordVoicings = {std::vector<int>{52, 60, 67}};
    EXPECT_NOTES(resolvedNotes(r), (List{resolved(note(0, 4, 52)), resolved(note(0, 4, 60)), resolved(note(0, 4, 67))}));
}

TEST(ResolvedNotes, ChordNotesRunIntoTheNextBarAndFollowAResize)
{
    NotesRow r = fx::row(fx::bar({}, {chord(0, 2, "C"), chord(2, 4, "F")}));
    r.autoChordNotesMode = AutoChordNotesMode::root;
    EXPECT_NOTES(resolvedNotes(r), (List{resolved(note(0, 2, 60)), resolved(note(2, 2, 65), true)}));

    r.bar = fx::bar({}, {chord(0, 1.75, "C")});
    EXPECT_NOTES(resolvedNotes(r), (List{resolved(note(0, 1.5, 60), true), resolved(note(1.5, 0.25, 60)),
                                         resolved(rest(1.75, 0.25)), resolved(rest(2, 2))}));
    r.chordResizing = true;
    EXPECT_NOTES(resolvedNotes(r), (List{resolved(note(0, 2, 60)), resolved(rest(2, 2))}));
}

// A chord's notes are written in values that add up to what it sounds, as the melody's are: one glyph
// for a chord that fills its bar where one glyph can show the bar's length, else the pieces the
// metre gives any long note.
TEST(ResolvedNotes, ChordNotesAddUpToWhatTheChordSounds)
{
    struct Case {
        const char* name;
        double barBeats, beatUnit;
        std::vector<ChordBar> chords;
        List expected;
    };
    const Case cases[] = {
        {"6/4, the whole bar: a dotted whole", 6, 1, {chord(0, 6, "C")}, {resolved(note(0, 6, 60))}},
        {"3/2, the whole bar: a dotted whole", 6, 2, {chord(0, 6, "C")}, {resolved(note(0, 6, 60))}},
        {"12/8, the whole bar: a dotted whole", 6, 1.5, {chord(0, 6, "C")}, {resolved(note(0, 6, 60))}},
        {"5/4, the whole bar: a whole tied to a quarter",
         5, 1, {chord(0, 5, "C")}, {resolved(note(0, 4, 60), true), resolved(note(4, 1, 60))}},
        {"7/4, the whole bar: a whole tied to a dotted half",
         7, 1, {chord(0, 7, "C")}, {resolved(note(0, 4, 60), true), resolved(note(4, 3, 60))}},
        {"9/8, the whole bar: a dotted quarter to each beat, tied",
         4.5, 1.5, {chord(0, 4.5, "C")},
         {resolved(note(0, 1.5, 60), true), resolved(note(1.5, 1.5, 60), true), resolved(note(3, 1.5, 60))}},
        {"5/8, the whole bar: an eighth to each beat, tied",
         2.5, 0.5, {chord(0, 2.5, "C")},
         {resolved(note(0, 0.5, 60), true), resolved(note(0.5, 0.5, 60), true), resolved(note(1, 0.5, 60), true),
          resolved(note(1.5, 0.5, 60), true), resolved(note(2, 0.5, 60))}},
        {"6/8, the whole bar: a dotted half", 3, 1.5, {chord(0, 3, "C")}, {resolved(note(0, 3, 60))}},
        {"2/2, the whole bar: a whole", 4, 2, {chord(0, 4, "C")}, {resolved(note(0, 4, 60))}},
        {"6/4, sounding on into the next bar: a dotted whole tied on",
         6, 1, {chord(0, 9, "C")}, {resolved(note(0, 6, 60), true)}},
        {"5/4, sounding on into the next bar: a whole and a quarter, tied on",
         5, 1, {chord(0, 7, "C")}, {resolved(note(0, 4, 60), true), resolved(note(4, 1, 60), true)}},
        {"4/4, cut off the beat: a dotted quarter, then an eighth tied to a half",
         4, 1, {chord(0, 1.5, "C"), chord(1.5, 2.5, "G")},
         {resolved(note(0, 1.5, 60)), resolved(note(1.5, 0.5, 67), true), resolved(note(2, 2, 67))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NotesRow r = fx::row(fx::bar({}, c.chords), c.barBeats, c.beatUnit);
        r.autoChordNotesMode = AutoChordNotesMode::root;
        EXPECT_NOTES(resolvedNotes(r), c.expected);
    }
}

// Every length a chord can sound on the sixteenths' grid, from every place in the bar, in the metres
// lead sheets use: its notes are glyphs of values a glyph shows, and add up to the chord's length in
// the bar.
TEST(ResolvedNotes, ChordNotesOfEveryLengthAddUpInEveryMetre)
{
    const std::pair<int, int> metres[] = {{4, 4}, {3, 4}, {2, 4}, {2, 2}, {3, 2}, {4, 2}, {5, 4}, {6, 4}, {7, 4},
                                          {9, 4}, {3, 8}, {5, 8}, {6, 8}, {7, 8}, {9, 8}, {12, 8}, {15, 16}};
    for (const auto& [num, den] : metres) {
        const double barBeats = num * 4.0 / den;
        const double beatUnit = den == 8 && num % 3 == 0 && num >= 6 ? 1.5 : 4.0 / den;
        const int sixteenths = int(std::lround(barBeats * 4));
        for (int from = 0; from < sixteenths; ++from)
            for (int to = from + 1; to <= sixteenths + 4; ++to) {
                const double start = from / 4.0;
                const double length = (to - from) / 4.0;
                NotesRow r = fx::row(fx::bar({}, {chord(start, length, "C")}), barBeats, beatUnit);
                r.autoChordNotesMode = AutoChordNotesMode::root;
                double written = 0.0;
                for (const ResolvedNote& n : resolvedNotes(r)) {
                    if (n.note.isRest)
                        continue;
                    written += n.note.lengthBeats;
                    EXPECT_TRUE(isStandardValue(n.note.lengthBeats) || n.note.lengthBeats == kDottedWhole)
                        << num << "/" << den << ", " << length << " from " << start << ": " << fx::describe(n);
                }
                EXPECT_NEAR(written, std::min(length, barBeats - start), 1e-9)
                    << num << "/" << den << ", " << length << " from " << start;
            }
    }
}

TEST(ResolvedNotes, ContinuationsAndPreExtensionsKeepTheirBeatsFree)
{
    NotesRow r = fx::row(fx::bar({}, {chord(2, 2, "C")}));
    r.autoChordNotesMode = AutoChordNotesMode::root;
    r.incomingContinuation = IncomingContinuation{chord(0, 6, "F"), 2.0, std::nullopt};
    EXPECT_NOTES(resolvedNotes(r), (List{resolved(note(2, 2, 60))}));

    r = fx::row(fx::bar({note(0, 1), note(3, 1)}));
    r.trailingPreExtensionBeats = 1;
    EXPECT_NOTES(resolvedNotes(r), (List{resolved(note(0, 1)), resolved(rest(1, 1)), resolved(rest(2, 1))}));
    r.bar = fx::bar({note(0, 2), note(2, 2)});
    EXPECT_NOTES(resolvedNotes(r), (List{resolved(note(0, 2)), resolved(note(2, 1))}));
}

TEST(ResolvedNotes, DamagedValuesNeverReachTheStaff)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    NotesRow r = fx::row(fx::bar({note(0, nan), note(inf, 1), note(1, -1), note(-1, 2), note(2, 1, 500)}));
    EXPECT_NOTES(resolvedNotes(r), (List{resolved(note(0, 1)), resolved(rest(1, 1)), resolved(note(2, 1, 127)),
                                         resolved(rest(3, 1))}));
    // A bar length that is not a positive number is drawn as 4/4; a huge one is held at 128 beats.
    EXPECT_NOTES(resolvedNotes(fx::row(fx::bar({}), nan)), (List{resolved(rest(0, 4))}));
    EXPECT_NOTES(resolvedNotes(fx::row(fx::bar({}), -3)), (List{resolved(rest(0, 4))}));
    EXPECT_EQ(resolvedNotes(fx::row(fx::bar({}), 1e12)).size(), 32u);
    // A forced accidental is one step at most.
    const List forcedNotes = resolvedNotes(fx::row(fx::bar({fx::forced(note(0, 4, 66), 9)})));
    ASSERT_EQ(forcedNotes.size(), 1u);
    EXPECT_EQ(forcedNotes[0].note.forcedAcc, 1);
    // Chords of no length add nothing.
    r = fx::row(fx::bar({}, {chord(0, 0, "C"), chord(0, nan, "D")}));
    EXPECT_NOTES(resolvedNotes(r), (List{resolved(rest(0, 4))}));
}

}  // namespace

}  // namespace resolved_notes_test

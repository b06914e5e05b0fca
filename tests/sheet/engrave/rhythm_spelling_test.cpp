/*
 * Checks how lengths in beats turn into drawable pieces: notes and rests split by metre, rests
 * found under a given beat, lengths snapped to standard values, and the labels and x positions
 * that line drawing takes from them. Cases are mostly tables of inputs and expected results, run
 * in a loop that puts the case name or input into the failure message. Lengths count quarters as
 * 1, so 1.5 is a dotted quarter, and a beat unit of 1.5 stands for the dotted beat of 6/8. The
 * tests share only the small builders at the top and keep no state, so they can run in any order.
 */
#include "sheet/engrave/rhythm_spelling.h"

#include "sheet/engrave/beat_spacing.h"
#include "sheet/engrave/row_measures.h"
#include "sheet/engrave/ties_slurs.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

// Readable failures: "(0.5 at 1.5)".
void PrintTo(const NotePiece& p, std::ostream* os)
{
    *os << "(" << p.length << " at " << p.start << ")";
}

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace rhythm_spelling_test {

namespace {

using Pieces = std::vector<NotePiece>;

// Joins the pieces into one string for failure messages, so a wrong split shows its whole sequence
// and not just the first difference. Each piece reads length first, then start.
std::string show(const Pieces& pieces)
{
    std::string out;
    for (const NotePiece& p : pieces)
        out += "(" + std::to_string(p.length) + " at " + std::to_string(p.start) + ")";
    return out;
}

// Builds a note with only the fields spelling needs. A rest keeps the default pitch, so the pitch
// of 67 marks sounding notes only.
Note note(double start, double length, bool rest = false)
{
    Note n;
    n.startBeat = start;
    n.lengthBeats = length;
    n.isRest = rest;
    if (!rest)
        n.pitchMidi = 67;
    return n;
}

// Start comes before length here, but each expected NotePiece is written length first: {0.5, 1.5}
// is an eighth at beat 1.5. Swapping the two in a new row still compiles.
struct SpellCase {
    const char* name;
    bool syncopation;
    double start, length, barBeats, beatUnit;
    Pieces expected;
};

// The same length splits differently by place and metre. A half at beat 1 hides the middle of 4/4
// and becomes quarter plus quarter, while in 3/4 it stays one glyph. In 6/8 a half from 1 is cut
// at the dotted beat, 1.5, giving 0.5 and 1.5. A dotted quarter in 4/4 stays whole while it ends
// by beat 2; from beat 1 it would end at 2.5, so it is cut at 2.
TEST(DecomposeNoteValue, PiecesByMetreAndPosition)
{
    // Lengths near zero have two outcomes: 0.1 is raised to a sixteenth, but 0.00005 gives no
    // piece at all.
    const SpellCase cases[] = {
        {"4/4 quarter at 0.5, syncopation on: one glyph", true, 0.5, 1, 4, 1, {{1, 0.5}}},
        {"4/4 quarter at 0.5, syncopation off", false, 0.5, 1, 4, 1, {{0.5, 0.5}, {0.5, 1}}},
        {"4/4 quarter at 1.5 crosses the middle, on", true, 1.5, 1, 4, 1, {{0.5, 1.5}, {0.5, 2}}},
        {"4/4 quarter at 1.5 crosses the middle, off", false, 1.5, 1, 4, 1, {{0.5, 1.5}, {0.5, 2}}},
        {"6/4 five beats at 1", true, 1, 5, 6, 1, {{4, 1}, {1, 5}}},
        {"4/4 dotted quarter at 0 ends by the middle", true, 0, 1.5, 4, 1, {{1.5, 0}}},
        {"4/4 dotted quarter at 0.5 ends at the middle", false, 0.5, 1.5, 4, 1, {{1.5, 0.5}}},
        {"4/4 dotted quarter at 1 would hide the middle", true, 1, 1.5, 4, 1, {{1, 1}, {0.5, 2}}},
        {"4/4 half at 1", true, 1, 2, 4, 1, {{1, 1}, {1, 2}}},
        {"4/4 half at 2", true, 2, 2, 4, 1, {{2, 2}}},
        {"3/4 half at 1 is one glyph", true, 1, 2, 3, 1, {{2, 1}}},
        {"3/4 dotted half fills the bar", true, 0, 3, 3, 1, {{3, 0}}},
        {"4/4 dotted half only at 0", true, 1, 3, 4, 1, {{1, 1}, {2, 2}}},
        {"4/4 off-beat half keeps a dotted quarter in the first half", true, 0.5, 2, 4, 1, {{1.5, 0.5}, {0.5, 2}}},
        {"5/4 note filling the bar: a whole tied to a quarter", true, 0, 5, 5, 1, {{4, 0}, {1, 4}}},
        {"6/4 note filling the bar: a dotted whole", true, 0, 6, 6, 1, {{6, 0}}},
        {"9/8 note filling the bar: a dotted quarter to each beat", true, 0, 4.5, 4.5, 1.5,
         {{1.5, 0}, {1.5, 1.5}, {1.5, 3}}},
        {"6/8 half from beat 1 reaches the dotted beat", true, 1, 2, 3, 1.5, {{0.5, 1}, {1.5, 1.5}}},
        {"6/8 half at 0 is one glyph", true, 0, 2, 3, 1.5, {{2, 0}}},
        {"3/8 quarter at 0.5", true, 0.5, 1, 1.5, 0.5, {{0.5, 0.5}, {0.5, 1}}},
        {"2/2 quarter across the half beat", true, 1.5, 1, 4, 2, {{0.5, 1.5}, {0.5, 2}}},
        {"a length under a sixteenth becomes one sixteenth", true, 0, 0.1, 4, 1, {{0.25, 0}}},
        {"quarter from 0.25, syncopation off", false, 0.25, 1, 4, 1, {{0.75, 0.25}, {0.25, 1}}},
        {"too short to draw", true, 1, 0.00005, 4, 1, {}},
    };
    for (const SpellCase& c : cases) {
        const Pieces got = decomposeNoteValue(c.syncopation, c.start, c.length, c.barBeats, c.beatUnit);
        EXPECT_EQ(got, c.expected) << c.name << ": " << show(got);
    }
}

// NaN, infinity and a zero beat unit must end in an empty list, not in a loop that never finishes.
// Finite but absurd lengths take the other way out: they are spelled until kMaxSpelledPieces is
// reached.
TEST(DecomposeNoteValue, InputsThatAreNotNumbersGiveNoPieces)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(decomposeNoteValue(true, nan, 1, 4, 1).empty());
    EXPECT_TRUE(decomposeNoteValue(true, 0, inf, 4, 1).empty());
    EXPECT_TRUE(decomposeNoteValue(true, 0, 1, 4, 0).empty());
    EXPECT_TRUE(decomposeRest(0, 1, inf, 1).empty());
    // A length far beyond any bar stops at the cap.
    EXPECT_EQ(int(decomposeRest(0, 1e9, 1e9, 1).size()), kMaxSpelledPieces);
}

// A note may cross a beat as one glyph only if the setting is on, the beat is a quarter and the
// crossed beat is not a protected middle. In 4/4 a quarter at 1.5 runs to 2.5 over the middle, 2,
// and is refused; at 2.5 it crosses 3 and is allowed. A note that stays inside one beat passes
// even with the setting off.
TEST(SyncopationSingleAllowed, OneBoundaryInQuarterMetresOutsideTheProtectedMiddle)
{
    struct Case {
        const char* name;
        bool setting;
        double beatUnit, barBeats, length, start;
        bool allowed;
    };
    // The columns follow the function's own parameter order, beat unit before bar length and
    // length before start, which is the reverse of SpellCase.
    const Case cases[] = {
        {"inside one beat, setting off", false, 1, 4, 0.5, 0.25, true},
        {"crosses beat 1, on", true, 1, 4, 1, 0.5, true},
        {"crosses beat 1, off", false, 1, 4, 1, 0.5, false},
        {"crosses the middle of 4/4", true, 1, 4, 1, 1.5, false},
        {"crosses beat 3 of 4/4", true, 1, 4, 1, 2.5, true},
        {"crosses the middle of 2/4, too short a bar to protect", true, 1, 2, 1, 0.5, true},
        {"3/4 has no whole middle", true, 1, 3, 1, 0.5, true},
        {"crosses the middle of 6/4", true, 1, 6, 1, 2.5, false},
        {"crosses beat 2 of 6/4", true, 1, 6, 1, 1.5, true},
        {"6/8 beat is not a quarter", true, 1.5, 3, 0.5, 1.25, false},
        {"3/8 beat is not a quarter", true, 0.5, 1.5, 0.5, 0.25, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(syncopationSingleAllowed(c.setting, c.beatUnit, c.barBeats, c.length, c.start), c.allowed)
            << c.name;
}

// Rests are split more strictly than notes. From 0.5 to 2 in 4/4 a note is one dotted quarter, but
// a rest becomes an eighth and a quarter so that beat 1 shows. Three beats of rest fill a 6/8 bar
// as one dotted half, yet a 3/4 bar gets a half and a quarter.
TEST(DecomposeRest, RestPiecesByMetre)
{
    struct Case {
        const char* name;
        double start, length, barBeats, beatUnit;
        Pieces expected;
    };
    const Case cases[] = {
        {"whole 4/4 bar", 0, 4, 4, 1, {{4, 0}}},
        {"whole 3/4 bar: half and quarter", 0, 3, 3, 1, {{2, 0}, {1, 2}}},
        {"whole 6/8 bar: one dotted-half rest", 0, 3, 3, 1.5, {{3, 0}}},
        {"whole 5/4 bar", 0, 5, 5, 1, {{4, 0}, {1, 4}}},
        {"whole 2/2 bar", 0, 4, 4, 2, {{4, 0}}},
        {"4/4 three beats from 0: never a dotted half", 0, 3, 4, 1, {{2, 0}, {1, 2}}},
        {"4/4 from beat 1 to the end", 1, 3, 4, 1, {{1, 1}, {2, 2}}},
        {"4/4 dotted quarter rest at 0", 0, 1.5, 4, 1, {{1.5, 0}}},
        {"4/4 from 0.5 to the middle", 0.5, 1.5, 4, 1, {{0.5, 0.5}, {1, 1}}},
        {"4/4 dotted eighth off the beat", 0.25, 0.75, 4, 1, {{0.75, 0.25}}},
        {"6/8 from 0.5 to the end", 0.5, 2.5, 3, 1.5, {{1, 0.5}, {1.5, 1.5}}},
        {"2/2 first half", 0, 2, 4, 2, {{2, 0}}},
    };
    for (const Case& c : cases) {
        const Pieces got = decomposeRest(c.start, c.length, c.barBeats, c.beatUnit);
        EXPECT_EQ(got, c.expected) << c.name << ": " << show(got);
    }
}

TEST(RestPieceAt, StoredRestsFirstThenPiecesOfGaps)
{
    // Beat 1.5 hits the stored rest and returns it as it is; beat 2.5 lies in the gap from 2 to 3,
    // whose piece is worked out from the notes around it.
    const std::vector<Note> notes = {note(0, 1), note(1, 1, true), note(3, 1)};
    EXPECT_EQ(restPieceAt(notes, 4, 1.5, 1), (NotePiece{1, 1}));
    EXPECT_EQ(restPieceAt(notes, 4, 2.5, 1), (NotePiece{1, 2}));
    EXPECT_EQ(restPieceAt(notes, 4, 0.5, 1), std::nullopt);  // under a note
    EXPECT_EQ(restPieceAt(notes, 4, 4, 1), std::nullopt);    // past the bar
    // The gap 1..4 is spelled quarter, half; beat 2.5 falls on the half.
    EXPECT_EQ(restPieceAt({note(0, 1)}, 4, 2.5, 1), (NotePiece{2, 2}));
    EXPECT_EQ(restPieceAt({note(0, 1)}, 4, 1.99995, 1), (NotePiece{2, 2}));  // just short of 2 counts as 2
    // A triplet rest is not offered as a rest piece.
    Note tripletRest = note(0, 1.0 / 3, true);
    // The ratio together with a member index makes this a triplet member. Beat 0.1 lies inside it,
    // so the empty answer comes from the triplet marking and not from a miss.
    tripletRest.tupletRatio = 3;
    tripletRest.tupletIndex = 0;
    EXPECT_EQ(restPieceAt({tripletRest}, 4, 0.1, 1), std::nullopt);
    // The notes need not be in order.
    EXPECT_EQ(restPieceAt({note(3, 1), note(0, 1)}, 4, 2.5, 1), (NotePiece{1, 2}));
}

TEST(StandardValues, SnapFloorAndSplit)
{
    struct Snap {
        double value, maxValue, gridStep, expected;
    };
    // The grid also filters the candidates: 0.6 is nearer to 0.5 than to 0.75, but 0.5 is no
    // multiple of 0.375, so 0.75 wins. The maximum caps the result, as 10 becomes 3.
    const Snap snaps[] = {
        {1.75, 4, 0.5, 2},  // equal distance to 1.5 and 2: the larger
        {1.75, 4, 0.25, 2},  {1.3, 4, 0.25, 1.5}, {1.4, 4, 0.5, 1.5}, {0.1, 4, 0.5, 0.5},
        {10, 3, 1, 3},       {0.6, 4, 0.375, 0.75},
        {1, 1.2, 2, 2},  // no standard value fits a grid step larger than the bar: the step
    };
    for (const Snap& s : snaps)
        EXPECT_EQ(snapToStandardNoteValue(s.value, s.maxValue, s.gridStep), s.expected)
            << s.value << " max " << s.maxValue << " grid " << s.gridStep;

    // Flooring allows a small tolerance, so 0.24995 and 2.99995 count as 0.25 and 3. A value of
    // 0.2 still yields 0.0625 rather than zero, and 100 stops at a whole note.
    const std::pair<double, double> floors[] = {{0.2, 0.0625}, {0.25, 0.25},   {0.24995, 0.25}, {0.3, 0.25},
                                                {2.9, 2},      {2.99995, 3},   {100, 4},        {1.6, 1.5}};
    for (const auto& [value, expected] : floors)
        EXPECT_EQ(floorToStandardNoteValue(value), expected) << value;

    EXPECT_EQ(splitToStandardValues(0, 4, 4), std::vector<double>{4});
    EXPECT_EQ(splitToStandardValues(1, 3, 4), std::vector<double>{3});
    // From beat 1 the first piece, 3, uses up the room before beat 4. The beat left over then
    // comes out in steps of 0.5, not as one quarter.
    EXPECT_EQ(splitToStandardValues(1, 4, 4), (std::vector<double>{3, 0.5, 0.5}));
    EXPECT_EQ(splitToStandardValues(0, 0.1, 4), std::vector<double>{0.5});
    EXPECT_EQ(splitToStandardValues(2.5, 1.5, 4), std::vector<double>{1.5});
    EXPECT_EQ(splitToStandardValues(0.5, 3.5, 4), (std::vector<double>{3, 0.5}));
    // The start already lies past the bar, so the piece cap is what ends the split.
    EXPECT_EQ(int(splitToStandardValues(8, 1e12, 4).size()), kMaxSpelledPieces);
}

TEST(NoteValueLabel, StandardValuesSumsAndDecimals)
{
    // Sums take the largest value first: 3.5 is 3 + 0.5 and 12 is three wholes. A remainder too
    // small for a value is dropped, so 0.6 reads as an eighth, while 0.1 has no value to begin
    // with and falls back to decimals.
    const std::pair<double, const char*> cases[] = {
        {4, "1/1"},          {3, "p1/2"},       {2, "1/2"},         {1.5, "p1/4"},        {1, "1/4"},
        {0.75, "p1/8"},      {0.5, "1/8"},      {0.375, "p1/16"},   {0.25, "1/16"},       {1.0005, "1/4"},
        {3.5, "p1/2+1/8"},   {2.5, "1/2+1/8"},  {5, "1/1+1/4"},     {1.25, "1/4+1/16"},   {12, "1/1+1/1+1/1"},
        {0.1, "0.10"},       {0.6, "1/8"},
    };
    for (const auto& [length, label] : cases)
        EXPECT_EQ(noteValueLabel(length), QString::fromLatin1(label)) << length;
    // Infinity has to be caught before the summing, since taking wholes away from it would never
    // bring it down.
    EXPECT_EQ(noteValueLabel(std::numeric_limits<double>::infinity()), QStringLiteral("inf"));
}

TEST(RestGlyphs, DottedRests)
{
    // The last value, 1.50005, shows that the match has a tolerance.
    for (double v : {3.0, 1.5, 0.75, 0.375, 1.50005})
        EXPECT_TRUE(isDottedRest(v)) << v;
    for (double v : {4.0, 2.0, 1.0, 0.5, 0.25, 1.25})
        EXPECT_FALSE(isDottedRest(v)) << v;
}

// The result is the largest of the grid and 1 / length over the note value and the notes, so a
// sixteenth, 0.25, raises 2 to 4. Zero and negative lengths are passed over, and a third of a beat
// gives 3.
TEST(EffectiveSubdivisionsPerBeat, TheFinestOfGridNoteValueAndNotes)
{
    EXPECT_EQ(effectiveSubdivisionsPerBeat({}, 1, 2), 2);
    EXPECT_EQ(effectiveSubdivisionsPerBeat({}, 0.25, 2), 4);
    EXPECT_EQ(effectiveSubdivisionsPerBeat({}, 0, 2), 2);
    EXPECT_EQ(effectiveSubdivisionsPerBeat({1, 0.25, 0.5}, 1, 2), 4);
    EXPECT_EQ(effectiveSubdivisionsPerBeat({0, -1}, 1, 2), 2);
    EXPECT_DOUBLE_EQ(effectiveSubdivisionsPerBeat({1.0 / 3}, 1, 2), 3);
    EXPECT_EQ(effectiveSubdivisionsPerBeat({1}, 1, 8), 8);
}

TEST(LineViewHelpers, LastDrawnSegmentSpreadAndHeadX)
{
    // A dotted quarter at 1 is drawn as quarter and eighth; the tie out of the bar leaves the eighth.
    EXPECT_EQ(lastDrawnSegmentStart(note(1, 1.5), true, 4, 1), 2);
    EXPECT_EQ(lastDrawnSegmentStart(note(0, 1), true, 4, 1), 0);
    // With no length there are no pieces, so the note's own start is returned.
    EXPECT_EQ(lastDrawnSegmentStart(note(2.5, 0), true, 4, 1), 2.5);
    // A note that runs past the barline is drawn only up to it.
    EXPECT_EQ(lastDrawnSegmentStart(note(3, 2), true, 4, 1), 3);
    // Clipped to the bar's 4 beats this is a single whole at 0, so the huge length never reaches
    // the piece cap.
    EXPECT_EQ(lastDrawnSegmentStart(note(0, 1e12), true, 4, 1), 0);

    // Both results are the product of the two arguments and 1.17, with the sign kept: 2 * 1 * 1.17
    // = 2.34.
    EXPECT_DOUBLE_EQ(chordBowSpreadAdj(2, 1), 2.34);
    EXPECT_DOUBLE_EQ(chordBowSpreadAdj(-4, 1.5), -7.02);

    // Screen: 4 px side inset; usable 208 - 8 - 14 = 186 px for 4 beats.
    EXPECT_DOUBLE_EQ(barNoteHeadX(false, {10, 4}, BeatSpacing(), 208, 1, 4), 4 + 10 + 46.5 + 7);
    // Print: no side inset; usable 194 px.
    EXPECT_DOUBLE_EQ(barNoteHeadX(true, {10, 4}, BeatSpacing(), 208, 1, 4), 10 + 48.5 + 7);
    // Here 20 - 8 - 14 is negative, so the usable width counts as 0 and beat 3 lands where beat 0
    // would. The next check expects the same place for a bar of 0 beats.
    EXPECT_DOUBLE_EQ(barNoteHeadX(false, {10, 4}, BeatSpacing(), 20, 3, 4), 4 + 10 + 7);
    EXPECT_DOUBLE_EQ(barNoteHeadX(false, {10, 4}, BeatSpacing(), 208, 3, 0), 4 + 10 + 7);
    // Evenly spaced, beat 2 would sit at 400 * 2 / 4 + 7 = 207. The proportional spacing puts it
    // at about 165, leaving more width to the second half, where 2, 2.5 and 3 lie.
    const BeatSpacing spaced = BeatSpacing::proportional({2, 2.5, 3}, 4);
    EXPECT_NEAR(barNoteHeadX(true, {0, 0}, spaced, 400, 2, 4), 1.580837 * 100 + 7, 1e-4);
}

}  // namespace

}  // namespace rhythm_spelling_test

#include "sheet/engrave/staff_positions.h"

#include "engraving_fixtures.h"
#include "sheet/engrave/beams.h"

#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace staff_positions_test {

namespace {

using fx::chord;
using fx::note;
using fx::rest;
using fx::resolved;
using List = std::vector<ResolvedNote>;

const AccidentalGlyph kNone;
const AccidentalGlyph kFlat = kFlatGlyph;
const AccidentalGlyph kSharp = kSharpGlyph;
const AccidentalGlyph kNatural = kNaturalGlyph;

Spelling chordBased(int clef = 0)
{
    return Spelling{AccidentalDisplayMode::chordBased, clef, 0, 0};
}

Spelling keyBased(int sharps = 0, int flats = 0)
{
    return Spelling{AccidentalDisplayMode::keyBased, 0, sharps, flats};
}

// One field of every note, for comparing whole bars at once.
template <typename F>
auto column(const StaffPositions& p, F field)
{
    std::vector<std::decay_t<decltype(field(p.notes[0]))>> out;
    for (const NoteOnStaff& n : p.notes)
        out.push_back(field(n));
    return out;
}

std::vector<AccidentalGlyph> signs(const StaffPositions& p)
{
    return column(p, [](const NoteOnStaff& n) { return n.accidental; });
}

std::vector<bool> merged(const StaffPositions& p)
{
    return column(p, [](const NoteOnStaff& n) { return n.merged; });
}

std::vector<bool> stemsDown(const StaffPositions& p)
{
    return column(p, [](const NoteOnStaff& n) { return n.stemDown; });
}

List singles(std::initializer_list<Note> notes)
{
    List out;
    for (const Note& n : notes)
        out.push_back(resolved(n));
    return out;
}

TEST(StaffPositions, BlackKeysFollowTheChordAtTheirStart)
{
    struct Case {
        const char* chordText;
        int clef;
        int step;
        AccidentalGlyph sign;
    };
    const Case cases[] = {
        {"Db", 0, -5, kFlat}, {"C#7", 0, -6, kSharp}, {"Db", 12, 7, kFlat}, {"C#7", 12, 6, kSharp},
    };
    for (const Case& c : cases) {
        const List notes = singles({note(0, 4, 61)});
        const BarChords chords({chord(0, 4, c.chordText)});
        const StaffPositions p = computeStaffPositions(notes, chords, true, chordBased(c.clef));
        EXPECT_EQ(p.steps[0], c.step) << c.chordText << " clef " << c.clef;
        EXPECT_EQ(p.notes[0].accidental, c.sign) << c.chordText << " clef " << c.clef;
        EXPECT_EQ(p.renderedSteps[0], c.step);
        EXPECT_EQ(posOfCont(61, QString::fromUtf8(c.chordText), chordBased(c.clef)).step, c.step);
    }
}

// A chord tone stands on the letter of its degree in both displays, whatever flag the chord's
// other black keys follow; a G minor key does not turn the F sharp of D7(b9) into a G flat.
TEST(StaffPositions, ChordTonesStandOnTheirDegreesLetter)
{
    const AccidentalGlyph kDoubleFlat = kDoubleFlatGlyph;
    const AccidentalGlyph kDoubleSharp = kDoubleSharpGlyph;
    struct Case {
        const char* chordText;
        int midi;
        int step;
        AccidentalGlyph sign;
    };
    const Case cases[] = {
        {"E7(b9)", 68, -2, kSharp},  // G sharp, not A flat
        {"Am6", 66, -3, kSharp},     // F sharp, not G flat
        {"D7(b9)", 66, -3, kSharp},
        {"C7b9#11", 66, -3, kSharp},
        {"Cdim7", 69, 0, kDoubleFlat},
        {"E7#9", 67, -3, kDoubleSharp},
        {"Bbm7b5", 64, -3, kFlat},  // F flat
        {"C#", 65, -4, kSharp},     // E sharp
    };
    for (const Case& c : cases) {
        const BarChords chords({chord(0, 4, c.chordText)});
        for (const Spelling& spelling : {chordBased(), keyBased(0, 2)}) {
            const StaffPositions p = computeStaffPositions(singles({note(0, 4, c.midi)}), chords, true, spelling);
            EXPECT_EQ(p.steps[0], c.step) << c.chordText << " " << c.midi;
            EXPECT_EQ(p.notes[0].accidental, c.sign) << c.chordText << " " << c.midi;
            EXPECT_EQ(posOfCont(c.midi, QString::fromUtf8(c.chordText), spelling).step, c.step) << c.chordText;
        }
    }
}

TEST(StaffPositions, AccidentalsCarryThroughTheBarByStep)
{
    const BarChords none({});
    // One sharp in the key: F sharp, F, F sharp on step -3 show no sign, a natural, a sharp.
    StaffPositions p = computeStaffPositions(singles({note(0, 1, 66), note(1, 1, 65), note(2, 1, 66)}), none, true,
                                             keyBased(1));
    EXPECT_EQ(p.steps, (std::vector<std::optional<int>>{-3, -3, -3}));
    EXPECT_EQ(signs(p), (std::vector<AccidentalGlyph>{kNone, kNatural, kSharp}));
    // No key: the second F sharp needs no sign.
    p = computeStaffPositions(singles({note(0, 1, 66), note(1, 1, 66)}), none, true, keyBased());
    EXPECT_EQ(signs(p), (std::vector<AccidentalGlyph>{kSharp, kNone}));
    // The chord-based display carries nothing; without a chord black keys are flats.
    p = computeStaffPositions(singles({note(0, 1, 66), note(1, 1, 66)}), none, true, chordBased());
    EXPECT_EQ(signs(p), (std::vector<AccidentalGlyph>{kFlat, kFlat}));
    EXPECT_EQ(p.steps, (std::vector<std::optional<int>>{-2, -2}));
    // A forced natural on F with one sharp in the key: drawn by the key-based carry only.
    p = computeStaffPositions(singles({fx::forced(note(0, 1, 65), 0)}), none, true, keyBased(1));
    EXPECT_EQ(p.notes[0].accidental, kNatural);
    p = computeStaffPositions(singles({fx::forced(note(0, 1, 65), 0)}), none, true, chordBased());
    EXPECT_EQ(p.notes[0].accidental, kNone);
    // A forced flat writes the natural above: 66 as G flat on step -2.
    p = computeStaffPositions(singles({fx::forced(note(0, 1, 66), -1)}), none, true, chordBased());
    EXPECT_EQ(p.steps[0], -2);
    EXPECT_EQ(p.notes[0].accidental, kFlat);
    // A chord note's sign counts for the notes after it on its step.
    List chordThenNote = {resolved(note(0, 1, 64)), resolved(note(0, 1, 61)), resolved(note(1, 1, 61))};
    p = computeStaffPositions(chordThenNote, none, true, keyBased());
    EXPECT_EQ(p.notes[0].chordAccidentals, std::vector<AccidentalGlyph>{kSharp});
    EXPECT_EQ(p.notes[2].accidental, kNone);
}

// A note tied on from the one before (a note cut into tied pieces, or tied to the next) is written
// as the note it continues and shows no sign of its own.
TEST(StaffPositions, ANoteTiedOnIsWrittenAsItsStartWithoutASignOfItsOwn)
{
    using fx::resolved;
    struct Case {
        const char* name;
        List notes;
        std::vector<ChordBar> chords;
        Spelling spelling;
        std::vector<std::optional<int>> steps;
        std::vector<AccidentalGlyph> signs;
    };
    const Case cases[] = {
        // D flat under Db, tied on past beat 2 where A7 would write it C sharp: still D flat.
        {"the chord changes under the tie",
         {resolved(note(1.5, 0.5, 61), true), resolved(note(2, 0.5, 61))},
         {chord(0, 2, "Db"), chord(2, 2, "A7")},
         keyBased(),
         {-5, -5},
         {kFlat, kNone}},
        // The chord-based display shows every black key's sign, but not again on its tied piece.
        {"chord-based: the sign once per tied note",
         {resolved(note(0, 1, 66), true), resolved(note(1, 0.25, 66)), resolved(note(1.25, 0.75, 66))},
         {},
         chordBased(),
         {-2, -2, -2},
         {kFlat, kNone, kFlat}},
        // The same tie, then C on beat 3: no C sharp was written, so the C needs no natural.
        {"key-based: a tied-on note sets no sign in force",
         {resolved(note(1.5, 0.5, 61), true), resolved(note(2, 0.5, 61)), resolved(note(3, 1, 60))},
         {chord(0, 2, "Db"), chord(2, 2, "A7")},
         keyBased(),
         {-5, -5, -6},
         {kFlat, kNone, kNone}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StaffPositions p = computeStaffPositions(c.notes, BarChords(c.chords), true, c.spelling);
        EXPECT_EQ(p.steps, c.steps);
        EXPECT_EQ(signs(p), c.signs);
    }
    // A chord tied to the same chord: D flat and G flat in the chord-based display, no signs the
    // second time, heads and chord notes alike.
    const List chords{resolved(note(0, 1, 61), true), resolved(note(0, 1, 66), true), resolved(note(1, 1, 61)),
                      resolved(note(1, 1, 66))};
    const StaffPositions p = computeStaffPositions(chords, BarChords({}), true, chordBased());
    EXPECT_EQ(p.notes[0].accidental, kFlat);
    EXPECT_EQ(p.notes[0].chordAccidentals, std::vector<AccidentalGlyph>{kFlat});
    EXPECT_EQ(p.notes[2].accidental, kNone);
    EXPECT_EQ(p.notes[2].chordAccidentals, std::vector<AccidentalGlyph>{kNone});
    EXPECT_EQ(p.steps[2], -5);
    EXPECT_EQ(p.notes[2].chordOffsets, std::vector<int>{3});
}

TEST(StaffPositions, ChordsAndSeconds)
{
    const BarChords none({});
    // C-D-E stored in this order: C is the head, D moves to the other side, E does not.
    StaffPositions p = computeStaffPositions(singles({note(0, 4, 60), note(0, 4, 62), note(0, 4, 64)}), none, true,
                                             chordBased());
    EXPECT_EQ(p.steps[0], -6);
    EXPECT_EQ(p.notes[0].chordOffsets, (std::vector<int>{1, 2}));
    EXPECT_FALSE(p.notes[0].headDisplaced);
    EXPECT_EQ(p.notes[0].chordDisplaced, (std::vector<int>{1, 0}));
    EXPECT_EQ(merged(p), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(column(p, [](const NoteOnStaff& n) { return n.headOf; }), (std::vector<int>{-1, 0, 0}));
    EXPECT_EQ(p.drawnStep(2), -4);
    // C-E-G: no displacement at all.
    p = computeStaffPositions(singles({note(0, 4, 60), note(0, 4, 64), note(0, 4, 67)}), none, true, chordBased());
    EXPECT_FALSE(p.notes[0].headDisplaced);
    EXPECT_TRUE(p.notes[0].chordDisplaced.empty());
    // E then D: the head is the upper note of the second and moves.
    p = computeStaffPositions(singles({note(0, 4, 64), note(0, 4, 62)}), none, true, chordBased());
    EXPECT_EQ(p.notes[0].chordOffsets, std::vector<int>{-1});
    EXPECT_TRUE(p.notes[0].headDisplaced);
    EXPECT_EQ(p.notes[0].chordDisplaced, std::vector<int>{0});
    // Different lengths, or a tuplet member, at the same start are separate glyphs.
    p = computeStaffPositions(singles({note(0, 1, 60), note(0, 2, 64)}), none, true, chordBased());
    EXPECT_EQ(merged(p), (std::vector<bool>{false, false}));
    EXPECT_EQ(p.steps, (std::vector<std::optional<int>>{-6, -4}));
    p = computeStaffPositions(singles({fx::triplet(note(0, 0.5, 60), 0), note(0, 0.5, 64)}), none, true, chordBased());
    EXPECT_EQ(merged(p), (std::vector<bool>{false, false}));
    EXPECT_EQ(p.steps, (std::vector<std::optional<int>>{-6, -4}));
}

// Of a second the upper note always stands right of the lower one: under a stem up the lowest note
// stays beside the stem, over a stem down the highest; two notes on one step stand apart too.
TEST(StaffPositions, SecondsStandAsideByTheStemsWay)
{
    const struct {
        const char* name;
        std::vector<int> offsets;  // of the further notes, from the head
        bool stemDown;
        int headAside;       // head widths across the stem
        std::vector<int> aside;
    } cases[] = {
        {"C-D, stem up: D right of the stem", {1}, false, 0, {1}},
        {"C-D, stem down: C left of the stem", {1}, true, 1, {0}},
        {"C-D-E, stem down: D left", {1, 2}, true, 0, {1, 0}},
        {"C-D-E-F, stem up: D and F right", {1, 2, 3}, false, 0, {1, 0, 1}},
        {"C-D-E-F, stem down: E and C left", {1, 2, 3}, true, 1, {0, 1, 0}},
        {"A♭ and A on one step, stem up: the second one aside", {0}, false, 0, {1}},
        {"C-E-G: none", {2, 4}, false, 0, {}},
        // Three notes within a second, as 7(♭9♯9) writes its A♭, A♯ and B: two columns cannot hold
        // them apart, so the one a second or on one step from notes on both sides stands a head
        // further out, still right of the lower ones under a stem up, left of the upper one over a
        // stem down.
        {"A♭, A♯ and B, stem up: A♯ right of the stem, B a head further right", {0, 1}, false, 0, {1, 2}},
        {"A♭, A♯ and B, stem down: A♭ left of the stem, A♯ a head further left", {0, 1}, true, 1, {2, 0}},
        // 13(♯11) with its eleventh, C D♭ D E♭ F G♭ A♭ B♭ from C: only the D needs the third column,
        // the rest alternate.
        {"C-D♭-D-E♭-F-G♭-A♭-B♭, stem up: D a head beyond D♭", {1, 1, 2, 3, 4, 5, 6}, false, 0,
         {1, 2, 0, 1, 0, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NoteOnStaff chord;
        chord.chordOffsets = c.offsets;
        placeSecondsAside(chord, c.stemDown);
        EXPECT_EQ(chord.headDisplaced, c.headAside);
        EXPECT_EQ(chord.chordDisplaced, c.aside);
    }
}

TEST(StaffPositions, ModeAHidesLaterNotesAtTheSameStart)
{
    const StaffPositions p = computeStaffPositions(
        singles({note(0, 1, 60), note(0, 2, 64), note(1, 1, std::nullopt), note(1, 1, std::nullopt), rest(2, 2)}),
        BarChords({}), false, chordBased());
    EXPECT_EQ(merged(p), (std::vector<bool>{false, true, false, false, false}));
    EXPECT_EQ(p.steps, (std::vector<std::optional<int>>(5)));
}

TEST(StaffPositions, StemsFollowBeamGroupsAndTheMiddleLine)
{
    // C5 quarter, E4 quarter, then eighths C4 and F5 beamed together.
    const List notes = singles({note(0, 1, 72), note(1, 1, 64), note(2, 0.5, 60), note(2.5, 0.5, 77)});
    StaffPositions p = computeStaffPositions(notes, BarChords({}), true, chordBased());
    assignStemDirections(p, balkenGruppen(notes, 1, 4), notes.size(), true);
    EXPECT_EQ(stemsDown(p), (std::vector<bool>{true, false, false, false}));
    // Three steps above and three below the middle line: down.
    const List wide = singles({note(0, 0.5, 65), note(0.5, 0.5, 76)});
    p = computeStaffPositions(wide, BarChords({}), true, chordBased());
    assignStemDirections(p, balkenGruppen(wide, 1, 4), wide.size(), true);
    EXPECT_EQ(stemsDown(p), (std::vector<bool>{true, true}));
    assignStemDirections(p, balkenGruppen(wide, 1, 4), wide.size(), false);
    EXPECT_EQ(stemsDown(p), (std::vector<bool>{false, false}));
}

TEST(StaffPositions, BarStartShiftOnlyForASignThatShows)
{
    const BarChords none({});
    const List sharpAtStart = singles({note(0, 1, 66)});
    StaffPositions p = computeStaffPositions(sharpAtStart, none, true, keyBased(1));  // cancelled by the key
    EXPECT_EQ(accBarStartShift(p, sharpAtStart, 0, false, std::nullopt, NoteStyle::bravura, 1.0), 0.0);
    p = computeStaffPositions(sharpAtStart, none, true, keyBased());
    EXPECT_EQ(accBarStartShift(p, sharpAtStart, 0, false, Barline::normal, NoteStyle::bravura, 1.0), 12.0);
    EXPECT_EQ(accBarStartShift(p, sharpAtStart, 0, false, Barline::repeatEnd, NoteStyle::bravura, 1.0), 18.0);
    EXPECT_EQ(accBarStartShift(p, sharpAtStart, 0, false, Barline::finalDouble, NoteStyle::bravura, 1.0), 18.0);
    EXPECT_EQ(accBarStartShift(p, sharpAtStart, 0, true, Barline::repeatStart, NoteStyle::bravura, 1.0), 0.0);
    const List later = singles({note(0.5, 1, 66)});
    p = computeStaffPositions(later, none, true, keyBased());
    EXPECT_EQ(accBarStartShift(p, later, 0, false, std::nullopt, NoteStyle::bravura, 1.0), 0.0);
    // A chord whose lower note carries the sign moves as a whole, members included.
    const List chordAtStart = singles({note(0, 1, 64), note(0, 1, 61)});
    p = computeStaffPositions(chordAtStart, none, true, keyBased());
    EXPECT_EQ(accBarStartShift(p, chordAtStart, 0, false, std::nullopt, NoteStyle::bravura, 1.0), 12.0);
    EXPECT_EQ(accBarStartShift(p, chordAtStart, 1, false, std::nullopt, NoteStyle::bravura, 1.0), 12.0);
    // D7(b9) as its chord notes stand at the bar's start: the flat of E♭ and the sharp of F♯ a step
    // apart take two columns, and the E♭'s head moves aside; the chord moves further right by as far
    // as its second column reaches past one sharp (Bravura at scale 1: a sharp 6 px wide and 1.5 px
    // of air, then the flat's 5.4 px, less the sharp: 6.9 px) and by the whole note's head width
    // (16 px at scale 1, 20 in print, where the head scale is 1.25).
    const List d7b9 = singles({note(0, 4, 62), note(0, 4, 63), note(0, 4, 66), note(0, 4, 69), note(0, 4, 72)});
    p = computeStaffPositions(d7b9, BarChords({chord(0, 4, "D7b9")}), true, chordBased());
    EXPECT_EQ(accBarStartShift(p, d7b9, 0, false, std::nullopt, NoteStyle::bravura, 1.0), 12.0 + 6.9 + 16.0);
    EXPECT_NEAR(accBarStartShift(p, d7b9, 2, false, std::nullopt, NoteStyle::bravura, 1.5), 12.0 + 6.9 * 1.5 + 20.0, 1e-9);
}

TEST(StaffPositions, LookupsForPeekMarkerAndCursor)
{
    const BarChords chords({chord(0, 2, "C"), chord(2, 1, "N.C."), chord(3, 1, "Db")});
    const std::set<int> cMajor = {0, 2, 4, 5, 7, 9, 11};
    EXPECT_EQ(isDiatonicNote(note(0, 1, 66), cMajor, chords), false);
    EXPECT_EQ(isDiatonicNote(note(0, 1, 67), cMajor, chords), true);
    EXPECT_EQ(isDiatonicNote(rest(0, 1), cMajor, chords), std::nullopt);
    EXPECT_EQ(isDiatonicNote(note(0, 1, 64), std::nullopt, chords), true);
    EXPECT_EQ(isDiatonicNote(note(1, 1, 62), std::nullopt, chords), false);
    EXPECT_EQ(isDiatonicNote(note(2, 1, 60), std::nullopt, chords), std::nullopt);  // N.C.
    EXPECT_EQ(isDiatonicNote(note(0, 1, std::nullopt), std::nullopt, chords), std::nullopt);

    EXPECT_EQ(selectedNoteMarkerStep(note(3, 1, 61), chords, chordBased()), -5);
    EXPECT_EQ(selectedNoteMarkerStep(rest(3, 1), chords, chordBased()), 0);
    EXPECT_EQ(selectedNoteMarkerStep(note(3, 1, std::nullopt), chords, chordBased()), 0);

    const std::vector<Note> own = {note(3, 1, 61)};
    EXPECT_TRUE(cursorOnExistingNote(own, 3, -5, chords, keyBased()));
    EXPECT_FALSE(cursorOnExistingNote(own, 3, -6, chords, keyBased()));
    EXPECT_FALSE(cursorOnExistingNote(own, 2.5, -5, chords, keyBased()));
    EXPECT_TRUE(cursorOnExistingNote({fx::forced(note(3, 1, 61), 1)}, 3, -6, chords, keyBased()));
}

TEST(BarChords, FlatPreferenceAndTonesAtABeat)
{
    const BarChords chords({chord(0, 1, "E"), chord(1, 1, "N.C."), chord(1, 2, "Bb"), chord(3, 1, "")});
    EXPECT_FALSE(chords.preferFlatForChordAt(0.5));
    EXPECT_TRUE(chords.preferFlatForChordAt(1.5));  // N.C. is the first chord there
    EXPECT_EQ(chords.tonesForChordAt(1.5), (std::vector<int>{2, 5, 10}));  // N.C. is passed over
    EXPECT_EQ(chords.tonesForChordAt(3.5), std::nullopt);
    EXPECT_TRUE(chords.preferFlatForChordAt(3.5));
    EXPECT_TRUE(chords.preferFlatForChordAt(7));
    // Just short of beat 1 already counts as beat 1.
    EXPECT_EQ(chords.tonesForChordAt(0.99995), (std::vector<int>{2, 5, 10}));
}

}  // namespace

}  // namespace staff_positions_test

#include "model/bar.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

#include "support/enum_name_rows.h"
#include "support/qstring_printer.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace bar_test {

namespace {

BarPtr makeBar(Bar bar = {})
{
    return std::make_shared<const Bar>(std::move(bar));
}

}  // namespace

TEST(BarTest, DefaultsMatchANewBar)
{
    const Bar bar;
    EXPECT_FALSE(bar.repeatPrevBar);
    EXPECT_FALSE(bar.multiRestCount.has_value());
    EXPECT_FALSE(bar.hasTimeSigChange());
    EXPECT_EQ(bar.modus, BarModus::inheritFromGlobal);
    EXPECT_EQ(bar.endBarline, Barline::normal);
    EXPECT_EQ(bar.repeatCount, 2);
    EXPECT_EQ(bar.sectionLabelSize, SectionLabelSize::medium);
    EXPECT_FALSE(bar.autoChordNotesMode.has_value());
    EXPECT_FALSE(bar.hidden);
}

TEST(BarTest, WithVerseBuildsAndTrimsFurtherVerses)
{
    const BarPtr bar = makeBar();
    const BarPtr second = Bar::withVerse(bar, 2, "drei");
    EXPECT_EQ(second->moreVerses, (std::vector<QString>{"", "drei"}));
    EXPECT_TRUE(Bar::withVerse(second, 2, "")->moreVerses.empty());

    const BarPtr full = makeBar({.moreVerses = {"zwei", "drei"}});
    EXPECT_EQ(Bar::withVerse(full, 1, "")->moreVerses, (std::vector<QString>{"", "drei"}));
    EXPECT_EQ(Bar::withVerse(full, 3, "vier")->moreVerses, (std::vector<QString>{"zwei", "drei", "vier"}));

    const BarPtr first = Bar::withVerse(full, 0, "eins");
    EXPECT_EQ(first->lyrics, "eins");
    EXPECT_EQ(first->moreVerses, full->moreVerses);
    EXPECT_NE(first.get(), full.get());
}

TEST(BarTest, WithVerseOutsideTheVersesGivesTheSameObject)
{
    const BarPtr bar = makeBar({.lyrics = "la"});
    EXPECT_EQ(Bar::withVerse(bar, 4, "x").get(), bar.get());
    EXPECT_EQ(Bar::withVerse(bar, -1, "x").get(), bar.get());
}

TEST(BarTest, ClearFlagsWinOverValues)
{
    const Bar bar{.multiRestCount = 3,
                  .timeSigNum = 3,
                  .timeSigDen = 4,
                  .jumpInstruction = JumpInstruction::dsAlCoda,
                  .sectionLabel = "A",
                  .sectionLabelOffset = Offset{1, 1},
                  .autoChordNotesMode = AutoChordNotesMode::root,
                  .jumpInstructionOffset = Offset{2, 2},
                  .segnoOffset = Offset{3, 3},
                  .codaOffset = Offset{4, 4},
                  .fineOffset = Offset{5, 5}};

    EXPECT_FALSE(bar.copyWith({.sectionLabel = "B", .clearSectionLabel = true}).sectionLabel.has_value());
    const Bar noTimeSig = bar.copyWith({.timeSigNumerator = 3, .clearTimeSig = true});
    EXPECT_FALSE(noTimeSig.timeSigNum.has_value());
    EXPECT_FALSE(noTimeSig.timeSigDen.has_value());

    const Bar noJump = bar.copyWith({.clearJumpInstruction = true});
    EXPECT_FALSE(noJump.jumpInstruction.has_value());
    EXPECT_EQ(noJump.jumpInstructionOffset, (Offset{2, 2}));

    const Bar cleared = bar.copyWith({.clearAutoChordNotesMode = true,
                                      .clearCodaOffset = true,
                                      .clearFineOffset = true,
                                      .clearMultiRest = true,
                                      .clearSectionLabelOffset = true,
                                      .clearSegnoOffset = true});
    EXPECT_FALSE(cleared.autoChordNotesMode.has_value());
    EXPECT_FALSE(cleared.codaOffset.has_value());
    EXPECT_FALSE(cleared.fineOffset.has_value());
    EXPECT_FALSE(cleared.multiRestCount.has_value());
    EXPECT_FALSE(cleared.sectionLabelOffset.has_value());
    EXPECT_FALSE(cleared.segnoOffset.has_value());
    EXPECT_EQ(cleared.sectionLabel, "A");
    EXPECT_EQ(cleared.timeSigNum, 3);
}

TEST(BarTest, CopyWithSetsFieldsAndKeepsBindingOverride)
{
    const Bar bar{.lyrics = "la", .bindingOverride = true};
    const Bar copy = bar.copyWith({.timeSigNumerator = 6,
                                   .timeSigDenominator = 8,
                                   .chordBars = std::vector<ChordBar>{{.startBeat = 0, .lengthBeats = 3, .chord = "C"}},
                                   .endBarline = Barline::repeatEnd,
                                   .repeatCount = 3,
                                   .segnoMarker = true,
                                   .hidden = true});
    EXPECT_EQ(copy.timeSigNum, 6);
    EXPECT_EQ(copy.timeSigDen, 8);
    ASSERT_EQ(copy.chordBars.size(), 1u);
    EXPECT_EQ(copy.endBarline, Barline::repeatEnd);
    EXPECT_EQ(copy.repeatCount, 3);
    EXPECT_TRUE(copy.segnoMarker);
    EXPECT_TRUE(copy.hidden);
    EXPECT_EQ(copy.lyrics, "la");
    EXPECT_EQ(copy.bindingOverride, true);
}

TEST(BarTest, Blankness)
{
    const Bar blanks{.chordBars = {{.startBeat = 0, .lengthBeats = 4, .chord = "  "}}};
    EXPECT_TRUE(blanks.isBlank());
    EXPECT_FALSE(blanks.isBlankForMultiRest());

    const Bar empty;
    EXPECT_TRUE(empty.isBlank());
    EXPECT_TRUE(empty.isBlankForMultiRest());

    const Bar withNote{.notes = {{.startBeat = 0, .lengthBeats = 4, .isRest = true}}};
    EXPECT_FALSE(withNote.isBlank());
    EXPECT_FALSE(withNote.isBlankForMultiRest());

    const Bar withChord{.chordBars = {{.startBeat = 0, .lengthBeats = 4, .chord = "C"}}};
    EXPECT_FALSE(withChord.isBlank());

    // No chord of its own, but it sounds the chords of the bar before.
    const Bar repeatOfPrevious{.repeatPrevBar = true};
    EXPECT_FALSE(repeatOfPrevious.isBlank());
}

TEST(BarTest, EffectiveSlashes)
{
    EXPECT_TRUE(Bar{.slashes = BarSlashes::on}.effectiveSlashes(false));
    EXPECT_FALSE(Bar{.slashes = BarSlashes::off}.effectiveSlashes(true));
    EXPECT_TRUE(Bar{}.effectiveSlashes(true));
    EXPECT_FALSE(Bar{}.effectiveSlashes(false));
}

// What the sheet's layout reads of a bar: onsets to a thousandth of a beat, the latest note counted,
// the last chord, the highest verse with text and the flags, worked out by hand.
TEST(BarSheetFacts, GatherWhatTheLayoutReads)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 1.0004 and 1.0003 round to the same thousandth; a rest has an onset; starts a damaged file may
    // carry (no number, infinite, a trillion beats away) have none.
    const Bar notes{.chordBars = {{.startBeat = 0, .lengthBeats = 2, .chord = "C"},
                                  {.startBeat = 2, .lengthBeats = 1.5, .chord = "G"}},
                    .notes = {{.startBeat = 0},
                              {.startBeat = 1.0004},
                              {.startBeat = 1.0003},
                              {.startBeat = 2.5, .isRest = true},
                              {.startBeat = nan},
                              {.startBeat = -inf},
                              {.startBeat = 2e12}}};
    const BarSheetFacts f = sheetFactsOf(notes);
    EXPECT_EQ(f.onsets, 3);
    EXPECT_EQ(f.latestOnsetNoteStart, 2.5);
    EXPECT_TRUE(f.hasChords);
    EXPECT_EQ(f.lastChordStart, 2.0);
    EXPECT_EQ(f.lastChordLength, 1.5);

    // Without notes the chords' starts are the onsets, and no note is the latest.
    const Bar chords{.chordBars = {{.startBeat = 0, .lengthBeats = 2, .chord = "C"},
                                   {.startBeat = 2, .lengthBeats = 1, .chord = "F"},
                                   {.startBeat = 2.0004, .lengthBeats = 1, .chord = "G"}}};
    const BarSheetFacts c = sheetFactsOf(chords);
    EXPECT_EQ(c.onsets, 2);
    EXPECT_EQ(c.latestOnsetNoteStart, -inf);
    EXPECT_EQ(c.lastChordStart, 2.0004);

    // The highest verse with text: the lyrics are verse 1, empty verses below it count as verses.
    const std::pair<Bar, int> verses[] = {
        {Bar{}, 0},
        {Bar{.lyrics = "la"}, 1},
        {Bar{.moreVerses = {"", "drei"}}, 3},
        {Bar{.lyrics = "la", .moreVerses = {"zwei", "", "vier"}}, 4},
    };
    for (const auto& [bar, count] : verses)
        EXPECT_EQ(sheetFactsOf(bar).verses, count) << bar.lyrics.toStdString() << " + " << bar.moreVerses.size();

    // A change of metre needs both figures; an empty label is none.
    const BarSheetFacts half = sheetFactsOf(Bar{.timeSigNum = 3, .sectionLabel = QString()});
    EXPECT_FALSE(half.hasTimeSigChange);
    EXPECT_FALSE(half.hasSectionLabel);
    EXPECT_FALSE(half.headsMultiRest);
    EXPECT_FALSE(sheetFactsOf(Bar{.multiRestCount = 1}).headsMultiRest);
    const BarSheetFacts full = sheetFactsOf(Bar{.multiRestCount = 4,
                                                .timeSigNum = 3,
                                                .timeSigDen = 8,
                                                .slashes = BarSlashes::off,
                                                .endBarline = Barline::repeatEnd,
                                                .leadingRepeat = true,
                                                .fineMarker = true,
                                                .jumpInstruction = JumpInstruction::dc,
                                                .sectionLabel = QString("A"),
                                                .hidden = true});
    EXPECT_TRUE(full.hasTimeSigChange);
    EXPECT_EQ(full.timeSigNum, 3);
    EXPECT_EQ(full.timeSigDen, 8);
    EXPECT_TRUE(full.headsMultiRest);
    EXPECT_EQ(full.slashes, BarSlashes::off);
    EXPECT_EQ(full.endBarline, Barline::repeatEnd);
    EXPECT_TRUE(full.leadingRepeat);
    EXPECT_TRUE(full.hasMarker);
    EXPECT_TRUE(full.hasJump);
    EXPECT_TRUE(full.hasSectionLabel);
    EXPECT_TRUE(full.hidden);
}

// What bounds the room of a bar's notes on a staff, counted by hand: a note that stays inside a beat
// as one glyph, a longer one as a glyph per beat of its length, one more from off the beat; notes
// that start together stand at one beat. Rests take no column; without notes, the chords' automatic
// notes stand where the chords sound, a rest for "no chord" and the slash. Rests, up to where the
// notes end (counted in sixteenths), take as many glyphs as a note there would, and one more; a gap
// at the bar's start one more again, for a chord of the bar before that may sound on into it.
TEST(BarSheetFacts, WhatBoundsTheRoomOfTheNotes)
{
    const auto note = [](double start, double length) {
        return Note{.startBeat = start, .lengthBeats = length, .pitchMidi = 72};
    };
    std::vector<Note> sixteenths;
    for (int k = 0; k < 16; ++k)
        sixteenths.push_back(note(0.25 * k, 0.25));
    std::vector<Note> triplet;
    for (int k = 0; k < 3; ++k)
        triplet.push_back(Note{.startBeat = k / 3.0, .lengthBeats = 1.0 / 3.0, .pitchMidi = 72, .tupletRatio = 3,
                               .tupletIndex = k});
    const struct {
        const char* name;
        Bar bar;
        int columns;
        int chord;
        bool dotted;
        bool whole;
        int rests;
        int end;
    } cases[] = {
        {"sixteen sixteenths", Bar{.notes = sixteenths}, 16, 1, false, false, 0, 16},
        {"a chord of three, then a quarter", Bar{.notes = {note(0, 1), note(0, 1), note(0, 1), note(1, 1)}}, 2, 3, false,
         false, 0, 8},
        // The half two, the dotted quarter two, the eighth one.
        {"a half, a dotted quarter, an eighth", Bar{.notes = {note(0, 2), note(2, 1.5), note(3.5, 0.5)}}, 5, 1, true,
         false, 0, 16},
        {"a whole note", Bar{.notes = {note(0, 4)}}, 4, 1, true, true, 0, 16},
        {"a dotted eighth and a sixteenth", Bar{.notes = {note(0, 0.75), note(0.75, 0.25)}}, 2, 1, true, false, 0, 4},
        // From the half beat: one to the beat, one for the beat after it. The eighth rest: one, and
        // one more.
        {"a rest, then a quarter off the beat",
         Bar{.notes = {Note{.lengthBeats = 0.5, .isRest = true}, note(0.5, 1)}}, 2, 1, true, false, 2, 6},
        {"a triplet", Bar{.notes = triplet}, 3, 1, true, false, 0, 4},
        {"a note off the grid of sixteenths", Bar{.notes = {note(0.1, 1)}}, -1, 1, false, false, 0, 0},
        // No chord and the slash: a quarter each, and one more each.
        {"chords: C for two beats, no chord, a slash",
         Bar{.chordBars = {{.startBeat = 0, .lengthBeats = 2, .chord = "C"},
                           {.startBeat = 2, .lengthBeats = 1, .chord = "N.C."},
                           {.startBeat = 3, .lengthBeats = 1, .chord = "/"}}},
         2, 0, true, false, 4, 16},
        // The quarter before the first note: one, one more, and one for a chord sounding on into it;
        // the quarter from the half beat between the notes: two, and one more.
        {"gaps before and between two eighths",
         Bar{.notes = {note(1, 0.5), note(2.5, 0.5)}}, 2, 1, false, false, 3 + 3, 12},
        {"nothing", Bar{}, 0, 0, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BarSheetFacts f = sheetFactsOf(c.bar);
        EXPECT_EQ(f.roomColumns, c.columns);
        if (c.columns < 0)
            continue;
        EXPECT_EQ(f.roomChord, c.chord);
        EXPECT_EQ(bool(f.roomDotted), c.dotted);
        EXPECT_EQ(bool(f.roomWhole), c.whole);
        EXPECT_EQ(f.roomRests, c.rests);
        EXPECT_EQ(f.roomEnd, c.end);
    }
}

// Room for a whole note is kept where the staff writes one: a note whose written value lies within the
// beat tolerance (1e-4) of four beats. A triplet's note is written one and a half times as long as it
// sounds.
TEST(BarSheetFacts, RoomForAWholeNoteWhereTheStaffWritesOne)
{
    const struct {
        const char* name;
        Note note;
        bool whole;
    } cases[] = {
        {"four beats", Note{.lengthBeats = 4.0, .pitchMidi = 72}, true},
        {"three beats", Note{.lengthBeats = 3.0, .pitchMidi = 72}, false},
        // Written 4 beats.
        {"a triplet's note of 8/3", Note{.lengthBeats = 8.0 / 3.0, .pitchMidi = 72, .tupletRatio = 3}, true},
        // Written 3.999945 beats: 0.000055 short of four.
        {"a triplet's note of 2.66663", Note{.lengthBeats = 2.66663, .pitchMidi = 72, .tupletRatio = 3}, true},
        // Written 3.99975 beats: 0.00025 short of four.
        {"a triplet's note of 2.6665", Note{.lengthBeats = 2.6665, .pitchMidi = 72, .tupletRatio = 3}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bool(sheetFactsOf(Bar{.notes = {c.note}}).roomWhole), c.whole);
    }
}

// A bar keeps its facts once they were asked for; a bar copied from it, through copyWith or by hand,
// answers with facts of its own, never with those the bar it came from keeps.
TEST(BarSheetFacts, ACopyAnswersWithItsOwnFacts)
{
    const BarPtr bar = makeBar({.lyrics = "la"});
    ASSERT_EQ(bar->sheetFacts().verses, 1);
    EXPECT_TRUE(bar->copyShared({.hidden = true})->sheetFacts().hidden);
    EXPECT_EQ(Bar::withVerse(bar, 2, "drei")->sheetFacts().verses, 3);

    Bar copied = *bar;
    copied.lyrics.clear();
    EXPECT_EQ(copied.sheetFacts().verses, 0);
    Bar assigned;
    ASSERT_EQ(assigned.sheetFacts().endBarline, Barline::normal);
    assigned = *bar;
    assigned.endBarline = Barline::repeatEnd;
    EXPECT_EQ(assigned.sheetFacts().endBarline, Barline::repeatEnd);
    EXPECT_EQ(assigned.sheetFacts().verses, 1);
    EXPECT_EQ(bar->sheetFacts().endBarline, Barline::normal);
}

TEST(BarTest, EnumNames)
{
    EXPECT_EQ(debugText(JumpInstruction::dsAlCoda), "JumpInstruction.dsAlCoda");
    EXPECT_EQ(jumpInstructionLabel(JumpInstruction::dcAlFine), "D.C. al Fine");
    EXPECT_EQ(jumpInstructionLabel(JumpInstruction::toCoda), "To Coda");
}

// The names song files (and the preferences, for the display mode) hold, each pinned by hand.
TEST(BarTest, StoredNamesOfEveryValue)
{
    const NameRow<SongModus> modus[] = {{SongModus::modeA, "modeA"}, {SongModus::modeB, "modeB"}};
    expectStoredNames("SongModus", modus, songModusFromName);

    const NameRow<AutoChordNotesMode> autoNotes[] = {
        {AutoChordNotesMode::none, "none"}, {AutoChordNotesMode::root, "root"}, {AutoChordNotesMode::triad, "triad"}};
    expectStoredNames("AutoChordNotesMode", autoNotes, autoChordNotesModeFromName);

    const NameRow<BarModus> barModus[] = {
        {BarModus::inheritFromGlobal, "inheritFromGlobal"}, {BarModus::modeA, "modeA"}, {BarModus::modeB, "modeB"}};
    expectStoredNames("BarModus", barModus, barModusFromName);

    const NameRow<BarShowNotation> notation[] = {{BarShowNotation::inheritFromGlobal, "inheritFromGlobal"},
                                                 {BarShowNotation::on, "on"},
                                                 {BarShowNotation::off, "off"}};
    expectStoredNames("BarShowNotation", notation, barShowNotationFromName);

    const NameRow<BarSlashes> slashes[] = {
        {BarSlashes::inheritFromGlobal, "inheritFromGlobal"}, {BarSlashes::on, "on"}, {BarSlashes::off, "off"}};
    expectStoredNames("BarSlashes", slashes, barSlashesFromName);

    const NameRow<Barline> barlines[] = {
        {Barline::normal, "normal"},           {Barline::finalThin, "finalThin"},
        {Barline::doubleBarline, "doubleBarline"}, {Barline::finalDouble, "finalDouble"},
        {Barline::repeatStart, "repeatStart"}, {Barline::repeatEnd, "repeatEnd"},
        {Barline::repeatBoth, "repeatBoth"},
    };
    expectStoredNames("Barline", barlines, barlineFromName);

    const NameRow<JumpInstruction> jumps[] = {
        {JumpInstruction::dc, "dc"},           {JumpInstruction::dcAlFine, "dcAlFine"},
        {JumpInstruction::dcAlCoda, "dcAlCoda"}, {JumpInstruction::ds, "ds"},
        {JumpInstruction::dsAlFine, "dsAlFine"}, {JumpInstruction::dsAlCoda, "dsAlCoda"},
        {JumpInstruction::toCoda, "toCoda"},
    };
    expectStoredNames("JumpInstruction", jumps, jumpInstructionFromName);

    const NameRow<SectionLabelSize> labelSizes[] = {
        {SectionLabelSize::small, "small"}, {SectionLabelSize::medium, "medium"}, {SectionLabelSize::large, "large"}};
    expectStoredNames("SectionLabelSize", labelSizes, sectionLabelSizeFromName);

    expectRejectedNames<Barline>("Barline", {"final", "FinalThin", "finalthin", " normal", "", "double"},
                                 barlineFromName);
    expectRejectedNames<JumpInstruction>("JumpInstruction", {"DC", "dcalfine", "D.C."}, jumpInstructionFromName);
    expectRejectedNames<BarModus>("BarModus", {"inherit", "ModeA"}, barModusFromName);
    expectRejectedNames<SongModus>("SongModus", {"modeC", "modea"}, songModusFromName);
}

}  // namespace bar_test

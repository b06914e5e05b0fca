/*
 * Checks the song model: the defaults of a new Song, partial copies through copyWith, bar lookup,
 * the per-line overrides in LineAutoChordNotes and the text names of its enums. Each test builds
 * its own values, so they share no state and can run in any order. Edits go through copies, and
 * several tests then look back at the source object to see that it kept its old content.
 */
#include "model/song.h"

#include <gtest/gtest.h>

#include "support/enum_name_rows.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace song_test {

// These defaults also fill the fields that the designated initialisers in the tests below leave
// out.
TEST(SongTest, DefaultsMatchANewSong)
{
    const Song song;
    EXPECT_EQ(song.tempoBpm, 120);
    EXPECT_EQ(song.timeSigNumerator, 4);
    EXPECT_EQ(song.timeSigDenominator, 4);
    EXPECT_EQ(song.keyName, "C-Dur");
    EXPECT_EQ(song.clef, Clef::violin);
    EXPECT_EQ(song.barsPerLine, 4);
    EXPECT_EQ(song.modus, SongModus::modeA);
    EXPECT_EQ(song.style, ChordStyle::balken);
    EXPECT_EQ(song.autoChordNotesMode, AutoChordNotesMode::none);
    EXPECT_TRUE(song.bars.empty());
    EXPECT_TRUE(song.lineAutoChordNotes.empty());
}

TEST(SongTest, CopyWithNeverChangesTheWholeSongFields)
{
    // Modus, style and the line overrides differ from the defaults, so a copy that reset them
    // instead of carrying them over would fail below.
    const Song song{.title = "Alt",
                    .firstLineBarsPerLine = 2,
                    .modus = SongModus::modeB,
                    .style = ChordStyle::slashRhythmic,
                    .lineAutoChordNotes = {{1, AutoChordNotesMode::triad}}};
    const Song copy = song.copyWith({.title = "Neu",
                                     .composer = "Jemand",
                                     .tempoBpm = 90,
                                     .barsPerLine = 6,
                                     .autoChordNotesMode = AutoChordNotesMode::root,
                                     .transpose = -2});
    EXPECT_EQ(copy.title, "Neu");
    EXPECT_EQ(copy.composer, "Jemand");
    EXPECT_EQ(copy.tempoBpm, 90);
    EXPECT_EQ(copy.barsPerLine, 6);
    EXPECT_EQ(copy.autoChordNotesMode, AutoChordNotesMode::root);
    EXPECT_EQ(copy.transpose, -2);
    EXPECT_EQ(copy.firstLineBarsPerLine, 2);
    EXPECT_EQ(copy.modus, SongModus::modeB);
    EXPECT_EQ(copy.style, ChordStyle::slashRhythmic);
    EXPECT_EQ(copy.lineAutoChordNotes, song.lineAutoChordNotes);
}

TEST(SongTest, ChangingOneBarKeepsTheOtherBarObjects)
{
    const Song song{.bars = {std::make_shared<const Bar>(), std::make_shared<const Bar>()}};
    auto bars = song.bars;
    // The bars are pointers to const, so a bar is changed by putting a new object in its slot of
    // the local list.
    bars.set(1, bars[1]->copyShared({.lyrics = "neu"}));
    const Song changed = song.copyWith({.bars = bars});
    // Comparing addresses rather than contents proves that the untouched bar is shared, not
    // duplicated.
    EXPECT_EQ(changed.bars[0].get(), song.bars[0].get());
    EXPECT_NE(changed.bars[1].get(), song.bars[1].get());
    EXPECT_EQ(song.bars[1]->lyrics, "");
}

TEST(SongTest, BarAtOutsideTheSongIsNull)
{
    const Song song{.bars = {std::make_shared<const Bar>()}};
    // With one bar, 0 is the only valid index; 1 is the first past the end.
    EXPECT_EQ(song.barAt(0).get(), song.bars[0].get());
    EXPECT_EQ(song.barAt(1), nullptr);
    EXPECT_EQ(song.barAt(-1), nullptr);
}

TEST(SongTest, LineOverridesKeepInsertionOrderAndReplaceInPlace)
{
    LineAutoChordNotes map;
    map.set(5, AutoChordNotesMode::root);
    map.set(1, AutoChordNotesMode::none);
    map.set(5, AutoChordNotesMode::triad);
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.entries()[0], (LineAutoChordNotes::Entry{5, AutoChordNotesMode::triad}));
    EXPECT_EQ(map.entries()[1], (LineAutoChordNotes::Entry{1, AutoChordNotesMode::none}));
    EXPECT_EQ(map.find(1), AutoChordNotesMode::none);
    EXPECT_FALSE(map.find(2).has_value());
}

TEST(SongTest, EnumNames)
{
    // The debug text carries the enum's type name as a prefix, unlike the stored names below.
    EXPECT_EQ(debugText(Clef::bass), "Clef.bass");
    EXPECT_EQ(debugText(ChordStyle::slashRhythmic), "ChordStyle.slashRhythmic");
}

// The names a song's header is stored under in song files, each pinned by hand.
TEST(SongTest, StoredNamesOfEveryValue)
{
    const NameRow<SongFeel> feels[] = {
        {SongFeel::none, "none"}, {SongFeel::swing, "swing"}, {SongFeel::straight, "straight"}};
    expectStoredNames("SongFeel", feels, songFeelFromName);
    const NameRow<Clef> clefs[] = {{Clef::violin, "violin"}, {Clef::bass, "bass"}};
    expectStoredNames("Clef", clefs, clefFromName);
    const NameRow<ChordStyle> styles[] = {
        {ChordStyle::balken, "balken"}, {ChordStyle::slashFree, "slashFree"}, {ChordStyle::slashRhythmic, "slashRhythmic"}};
    expectStoredNames("ChordStyle", styles, chordStyleFromName);

    // Names must match exactly: "Bass" differs only in case, and "slash" is just the beginning of
    // two valid style names.
    expectRejectedNames<Clef>("Clef", {"Bass", "treble", ""}, clefFromName);
    expectRejectedNames<SongFeel>("SongFeel", {"Swing", "shuffle"}, songFeelFromName);
    expectRejectedNames<ChordStyle>("ChordStyle", {"slashfree", "slash"}, chordStyleFromName);
}

TEST(SongTest, LineOverridesCopyIndependentlyAndCompareByEntries)
{
    LineAutoChordNotes map;
    // Lines go in as 0 to 999, so each entry's index equals its line number; the check of
    // entries()[500] relies on this.
    for (int line = 0; line < 1000; ++line) {
        map.set(line, AutoChordNotesMode::root);
    }
    LineAutoChordNotes copy = map;
    copy.set(500, AutoChordNotesMode::triad);
    // A new line is appended even when its number is the smallest, so -1 ends up at the back.
    copy.set(-1, AutoChordNotesMode::none);
    EXPECT_EQ(map.find(500), AutoChordNotesMode::root);
    EXPECT_FALSE(map.find(-1).has_value());
    EXPECT_EQ(copy.find(500), AutoChordNotesMode::triad);
    EXPECT_EQ(copy.entries()[500], (LineAutoChordNotes::Entry{500, AutoChordNotesMode::triad}));
    EXPECT_EQ(copy.entries().back(), (LineAutoChordNotes::Entry{-1, AutoChordNotesMode::none}));
    EXPECT_NE(copy, map);

    // Equality depends on the entries alone: a separately filled object with the same pairs in the
    // same order equals the source.
    LineAutoChordNotes rebuilt;
    for (const LineAutoChordNotes::Entry& entry : map) {
        rebuilt.set(entry.first, entry.second);
    }
    EXPECT_EQ(rebuilt, map);
}

}  // namespace song_test

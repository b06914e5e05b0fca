/*
 * Pins the behaviour of the small value types a song is built from: chords, notes, volta endings
 * and pairs, and free texts. For them it checks equality and hashing, copies that change only the
 * named fields, the text form used in messages, and the answers a volta pair gives about its bar
 * ranges. The last tests fix the names of the enum values, including those that song files store
 * and that must be read back exactly.
 */
#include "model/chord_bar.h"
#include "model/free_text.h"
#include "model/note.h"
#include "model/volta.h"

#include <gtest/gtest.h>

#include "support/enum_name_rows.h"
#include "support/qstring_printer.h"

#include <unordered_set>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace records_test {

// Equal chords must have equal hashes in both qHash and std::hash, since the hashed containers of
// Qt and of the standard library rely on that.
TEST(ChordBarTest, EqualityAndHashCoverEveryField)
{
    const ChordBar base{.startBeat = 0, .lengthBeats = 2, .chord = "Am7"};
    const ChordBar same{.startBeat = 0.0, .lengthBeats = 2.0, .chord = QStringLiteral("Am7")};
    EXPECT_EQ(base, same);
    EXPECT_EQ(qHash(base), qHash(same));
    EXPECT_EQ(std::hash<ChordBar>{}(base), std::hash<ChordBar>{}(same));

    // Each variant differs from the base in one field, so a field left out of the comparison makes
    // its own row fail. A new field needs a row here and a higher set size below.
    const ChordBar variants[] = {
        base.copyWith({.startBeat = 1}),
        base.copyWith({.lengthBeats = 1}),
        base.copyWith({.chord = "Am"}),
        base.copyWith({.preExtension = 0.125}),
        base.copyWith({.hideInPrintMode = true}),
        base.copyWith({.bowToNext = BowToNext::tie}),
        base.copyWith({.ctId = "ct1"}),
    };
    for (const ChordBar& variant : variants) {
        EXPECT_NE(base, variant) << variant.toString().toStdString();
    }
    // -0.0 and 0.0 compare equal but have different bits. A hash taken from the raw bits would
    // give two equal chords different hashes, and a set could then hold both.
    const ChordBar negativeZero{.startBeat = -0.0, .lengthBeats = 2, .chord = "Am7"};
    EXPECT_EQ(base, negativeZero);
    EXPECT_EQ(qHash(base), qHash(negativeZero));

    std::unordered_set<ChordBar> set(std::begin(variants), std::end(variants));
    set.insert(base);
    set.insert(same);
    // Seven variants and the base; `same` equals the base and is not added again.
    EXPECT_EQ(set.size(), 8u);
}

// copyWith replaces the fields that are named and keeps the others. Leaving out ctId means "keep
// it", so emptying it needs the separate flag clearCtId, which wins even when a new ctId is given
// along with it.
TEST(ChordBarTest, CopyWithKeepsUnnamedFieldsAndClearWins)
{
    const ChordBar chord{.startBeat = 1, .lengthBeats = 3, .chord = "G7", .preExtension = 0.25,
                         .hideInPrintMode = true, .bowToNext = BowToNext::slur, .ctId = "ct7"};
    const ChordBar moved = chord.copyWith({.startBeat = 2});
    EXPECT_EQ(moved.startBeat, 2);
    EXPECT_EQ(moved.lengthBeats, 3);
    EXPECT_EQ(moved.chord, "G7");
    EXPECT_EQ(moved.ctId, "ct7");
    EXPECT_EQ(moved.bowToNext, BowToNext::slur);

    EXPECT_FALSE(chord.copyWith({.ctId = "other", .clearCtId = true}).ctId.has_value());
    EXPECT_EQ(chord.copyWith({}), chord);
}

// The whole text must match, with upper and lower case treated alike for "n.c.". A trailing space,
// a missing dot or an added 7 makes it an ordinary chord text, and a slash with a space before it
// is no slash.
TEST(ChordBarTest, SpecialTexts)
{
    for (const char* noChord : {"n.c.", "N.C.", "N.c."})
        EXPECT_TRUE(ChordBar{.chord = noChord}.isNoChord()) << noChord;
    for (const char* chord : {"NC", "N.C", "N.C. ", "N.C.7", "M.C.", ""})
        EXPECT_FALSE(ChordBar{.chord = chord}.isNoChord()) << chord;
    EXPECT_TRUE(ChordBar{.chord = "/"}.isSlash());
    EXPECT_FALSE(ChordBar{.chord = " /"}.isSlash());
}

// Whole beats are written with ".0", and fields at their defaults are left out. A preExtension
// below zero is left out as well, so the text is the same as without one. A third comes out with
// 16 digits, enough to read back the same double.
TEST(ChordBarTest, TextForm)
{
    const ChordBar plain{.startBeat = 0, .lengthBeats = 4, .chord = "C"};
    EXPECT_EQ(plain.toString(), "ChordBar(start: 0.0, len: 4.0, chord: \"C\")");
    EXPECT_EQ(plain.copyWith({.preExtension = -0.25}).toString(), "ChordBar(start: 0.0, len: 4.0, chord: \"C\")");
    const ChordBar full{.startBeat = 1.5, .lengthBeats = 1.0 / 3, .chord = "D-", .preExtension = 0.25,
                        .hideInPrintMode = true, .bowToNext = BowToNext::tie, .ctId = "ct2"};
    EXPECT_EQ(full.toString(),
              "ChordBar(start: 1.5, len: 0.3333333333333333, chord: \"D-\", pre: 0.25, hidden, tie, ct: ct2)");
}

TEST(NoteTest, EqualityHashAndCopy)
{
    const Note note{.startBeat = 0, .lengthBeats = 1, .pitchMidi = 60, .tupletRatio = 3, .tupletIndex = 0};
    const Note same{.startBeat = 0, .lengthBeats = 1, .pitchMidi = 60, .tupletRatio = 3, .tupletIndex = 0};
    EXPECT_EQ(note, same);
    EXPECT_EQ(qHash(note), qHash(same));
    // A forcedAcc of 0 is a value of its own and differs from having none, so the field must not
    // be tested for being non-zero.
    EXPECT_NE(note, note.copyWith({.forcedAcc = 0}));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_NE(note, (Note{.startBeat = 0, .lengthBeats = 1, .pitchMidi = 60, .tupletRatio = 3, .tupletIndex = 1}));
    EXPECT_NE(note, (Note{.startBeat = 0, .lengthBeats = 1, .pitchMidi = 60}));
    EXPECT_NE((Note{.lengthBeats = 1}), (Note{.lengthBeats = 1, .isRest = true}));

    const Note copy = note.copyWith({.startBeat = 2, .pitchMidi = 62, .bowToNext = BowToNext::tie});
    EXPECT_EQ(copy.startBeat, 2);
    EXPECT_EQ(copy.pitchMidi, 62);
    EXPECT_EQ(copy.tupletRatio, 3);
    EXPECT_EQ(copy.tupletIndex, 0);
    // As with ctId on a chord, the clear flag wins over a value given in the same call.
    EXPECT_FALSE(note.copyWith({.forcedAcc = 1, .clearForcedAcc = true}).forcedAcc.has_value());
    EXPECT_EQ(note.copyWith({.forcedAcc = -1}).forcedAcc, -1);
}

// A rest shows "rest" in place of its pitch. "tup3[2]" is the tupletRatio 3 followed by the
// tupletIndex 2. The forcedAcc of the second note does not appear in the text.
TEST(NoteTest, TextForm)
{
    EXPECT_EQ((Note{.startBeat = 0, .lengthBeats = 0.5, .isRest = true}).toString(),
              "Note(start: 0.0, len: 0.5, rest)");
    EXPECT_EQ((Note{.startBeat = 1, .lengthBeats = 1.0 / 3, .pitchMidi = 64, .bowToNext = BowToNext::slur,
                    .tupletRatio = 3, .tupletIndex = 2, .forcedAcc = 1})
                  .toString(),
              "Note(start: 1.0, len: 0.3333333333333333, pitch: 64, slur, tup3[2])");
}

// The four numbers are the first and last bar of the first ending, then those of the second, which
// get passes 1 and 2. The next four are the second segments in the same order, and each may be
// missing on its own: `split` has a lastBar2 of 12 in its second ending but no firstBar2.
TEST(VoltaTest, LegacyConstructorBuildsTwoEndings)
{
    const VoltaPair pair(4, 5, 6, 7);
    ASSERT_EQ(pair.endings.size(), 2u);
    EXPECT_EQ(pair.endings[0].firstBar, 4);
    EXPECT_EQ(pair.endings[0].lastBar, 5);
    EXPECT_EQ(pair.endings[0].passes, std::vector<int>{1});
    EXPECT_EQ(pair.endings[1].firstBar, 6);
    EXPECT_EQ(pair.endings[1].lastBar, 7);
    EXPECT_EQ(pair.endings[1].passes, std::vector<int>{2});
    EXPECT_EQ(pair.volta1FirstBar(), 4);
    EXPECT_EQ(pair.volta2FirstBar(), 6);

    const VoltaPair split(1, 2, 3, 4, 9, 10, std::nullopt, 12);
    EXPECT_EQ(split.volta1FirstBar2(), 9);
    EXPECT_EQ(split.endings[0].lastBar2, 10);
    EXPECT_FALSE(split.volta2FirstBar2().has_value());
    EXPECT_EQ(split.endings[1].lastBar2, 12);
}

TEST(VoltaTest, SingleEndingAndSegments)
{
    // With only one ending, volta2FirstBar falls back to that ending's first bar, 4, and not to 0.
    const VoltaPair single(std::vector<VoltaEnding>{VoltaEnding{.firstBar = 4, .lastBar = 5}});
    EXPECT_EQ(single.volta1FirstBar(), 4);
    EXPECT_EQ(single.volta2FirstBar(), 4);

    // A second segment with a start but no end counts only half: bar 8 is a segment start, but no
    // bar is a continuation and the definitive last bar stays 4.
    const VoltaEnding halfSecond{.firstBar = 3, .lastBar = 4, .firstBar2 = 8};
    const VoltaPair pair(std::vector<VoltaEnding>{halfSecond});
    EXPECT_TRUE(pair.isSegmentStart(3));
    EXPECT_TRUE(pair.isSegmentStart(8));
    EXPECT_FALSE(pair.isSegmentStart(4));
    for (int bar = 0; bar < 12; ++bar) {
        EXPECT_FALSE(pair.isContinuationSegment(bar)) << bar;
    }
    EXPECT_EQ(halfSecond.definitiveLastBar(), 4);

    // With both ends set, bars 8 and 9 are the continuation, both included, and the definitive
    // last bar moves from 4 to 9.
    const VoltaEnding twoSegments{.firstBar = 3, .lastBar = 4, .firstBar2 = 8, .lastBar2 = 9};
    const VoltaPair full = pair.copyWith({twoSegments});
    EXPECT_EQ(twoSegments.definitiveLastBar(), 9);
    EXPECT_FALSE(full.isContinuationSegment(7));
    EXPECT_TRUE(full.isContinuationSegment(8));
    EXPECT_TRUE(full.isContinuationSegment(9));
    EXPECT_FALSE(full.isContinuationSegment(10));

    // copyWith on an ending takes the new passes and keeps the bar ranges, unlike copyWith on a
    // pair, which takes the new endings.
    const VoltaEnding withPasses = twoSegments.copyWith({1, 3});
    EXPECT_EQ(withPasses.passes, (std::vector<int>{1, 3}));
    EXPECT_EQ(withPasses.lastBar2, 9);
}

// The first-bar queries answer 0 when there is no ending, so a 0 alone does not prove that an
// ending starts on bar 0; isSegmentStart tells the two apart.
TEST(VoltaTest, PairWithoutEndingsAnswersNeutrally)
{
    const VoltaPair empty;
    EXPECT_EQ(empty.volta1FirstBar(), 0);
    EXPECT_EQ(empty.volta2FirstBar(), 0);
    EXPECT_FALSE(empty.volta1FirstBar2().has_value());
    EXPECT_FALSE(empty.volta2FirstBar2().has_value());
    EXPECT_FALSE(empty.isSegmentStart(0));
}

// The id and the link to a bar survive a change of position, text and size, so the copy still
// stands for the same annotation. A single link field can be changed by itself.
TEST(FreeTextTest, CopyKeepsIdentityFieldsAndLink)
{
    const FreeTextAnnotation text{.id = "t1", .position = {10, 20}, .text = "Intro", .linkedBarIdx = 3,
                                  .linkedBeatPos = 1.5, .linkedOffset = Offset{1, 2}, .isChordTextblock = true};
    const FreeTextAnnotation copy =
        text.copyWith({.position = Offset{5, 6}, .text = "Outro", .size = FreeTextSize::large});
    EXPECT_EQ(copy.id, "t1");
    EXPECT_EQ(copy.position, (Offset{5, 6}));
    EXPECT_EQ(copy.text, "Outro");
    EXPECT_EQ(copy.size, FreeTextSize::large);
    EXPECT_EQ(copy.linkedBarIdx, 3);
    EXPECT_EQ(copy.linkedBeatPos, 1.5);
    EXPECT_EQ(copy.linkedOffset, (Offset{1, 2}));
    EXPECT_TRUE(copy.isChordTextblock);
    EXPECT_EQ(text.copyWith({.linkedBarIdx = 7}).linkedBarIdx, 7);
}

TEST(RecordEnumsTest, NamesAndTextForms)
{
    EXPECT_EQ(debugText(BowToNext::tie), "BowToNext.tie");
    // `delete` is a C++ keyword, so the enumerator carries an underscore that its name as text
    // must not show.
    EXPECT_EQ(valueName(ChordAction::delete_), "delete");
    EXPECT_EQ(debugText(SelectionMode::extend), "SelectionMode.extend");
    EXPECT_EQ(debugText(FreeTextSize::small), "FreeTextSize.small");
}

// The names chords, notes and free texts are stored under in song files, each pinned by hand.
TEST(RecordEnumsTest, StoredNamesOfEveryValue)
{
    const NameRow<BowToNext> bows[] = {{BowToNext::none, "none"}, {BowToNext::tie, "tie"}, {BowToNext::slur, "slur"}};
    expectStoredNames("BowToNext", bows, bowToNextFromName);
    const NameRow<FreeTextSize> sizes[] = {
        {FreeTextSize::small, "small"}, {FreeTextSize::medium, "medium"}, {FreeTextSize::large, "large"}};
    expectStoredNames("FreeTextSize", sizes, freeTextSizeFromName);

    // Reading a name is exact: another case, a longer or shorter word, a trailing space or an
    // empty text is rejected.
    expectRejectedNames<BowToNext>("BowToNext", {"Tie", "tied", "", "slur "}, bowToNextFromName);
    expectRejectedNames<FreeTextSize>("FreeTextSize", {"Large", "mid", ""}, freeTextSizeFromName);
}

}  // namespace records_test

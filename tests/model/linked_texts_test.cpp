/*
 * Exercises the link between chords and free texts: a chord's ctId names the text block that
 * stands for it, and a block whose id no chord holds is an orphan, placed by its linked bar and
 * beat. The tests build small songs with the helpers below and inspect what one function returns,
 * from making ids and finding places to restoring a chord and keeping links right when bars are
 * pasted, inserted or deleted. Bars are held by pointer, so some checks compare pointers to show
 * that an untouched bar was not rebuilt.
 */
#include "model/linked_texts.h"

#include "support/song_form_builder.h"

#include <gtest/gtest.h>

#include "support/qstring_printer.h"

#include <QRegularExpression>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace linked_texts_test {

using namespace song_form_test;

namespace {

ChordBar chord(double start, const char* text, std::optional<QString> ctId = std::nullopt)
{
    return ChordBar{.startBeat = start, .lengthBeats = 1.0, .chord = QString::fromUtf8(text), .ctId = std::move(ctId)};
}

// Fills the bar while it is still mutable, then moves it into a const object that songs can share.
BarPtr barWithChords(std::vector<ChordBar> chords)
{
    Bar bar;
    bar.chordBars = std::move(chords);
    return std::make_shared<const Bar>(std::move(bar));
}

// The text is derived from the id, so a test can tell whether it survived a move. A missing bar
// means no link, and a missing beat is kept apart from beat 0.
FreeTextAnnotation linkedText(const char* id, std::optional<int> bar, bool block = false,
                              std::optional<double> beat = std::nullopt)
{
    FreeTextAnnotation text;
    text.id = QString::fromUtf8(id);
    text.text = QStringLiteral("text of ") + text.id;
    text.linkedBarIdx = bar;
    text.linkedBeatPos = beat;
    text.isChordTextblock = block;
    return text;
}

// Keeps the list order and the empty links, so one comparison shows moved, dropped and unlinked
// texts.
std::vector<std::optional<int>> linksOf(const std::vector<FreeTextAnnotation>& texts)
{
    std::vector<std::optional<int>> links;
    for (const FreeTextAnnotation& t : texts) {
        links.push_back(t.linkedBarIdx);
    }
    return links;
}

TEST(LinkedTextsTest, NewCtIdSkipsTakenCounters)
{
    Song song;
    song.bars = {barWithChords({chord(0, "C", QStringLiteral("1733000000000000_ct0"))})};
    // The second argument is where the counter starts, the third the timestamp. A counter is taken
    // if a chord's ctId or a free text's id uses it: with _ct0 on the chord the answer is _ct1,
    // and once a text holds that, _ct2.
    EXPECT_EQ(newCtIdAt(song, 0, 1733000000000000), "1733000000000000_ct1");
    song.freeTexts = {linkedText("1733000000000000_ct1", std::nullopt)};
    EXPECT_EQ(newCtIdAt(song, 0, 1733000000000000), "1733000000000000_ct2");
    EXPECT_EQ(newCtIdAt(song, 5, 1733000000000000), "1733000000000000_ct5");

    static const QRegularExpression idForm(QStringLiteral("^\\d{16,}_ct3$"));
    EXPECT_TRUE(idForm.match(newCtId(Song{}, 3)).hasMatch());
}

TEST(LinkedTextsTest, FindCtChordTakesTheFirstInBarAndListOrder)
{
    Song song;
    song.bars = {barWithChords({chord(0, "C")}),
                 barWithChords({chord(0, "F"), chord(2.5, "G", QStringLiteral("x")), chord(3, "A", QStringLiteral("x"))}),
                 barWithChords({chord(0, "D", QStringLiteral("x"))})};
    // Three chords share the id x. The match is the second chord of bar 1, ahead of the one at
    // beat 3 and the one in bar 2.
    EXPECT_EQ(findCtChord(song, QStringLiteral("x")), (CtChordRef{1, 2.5, 1}));
    EXPECT_EQ(findCtChord(song, QStringLiteral("y")), std::nullopt);
}

TEST(LinkedTextsTest, ChordHasCtBoxOwnOrOrphanAtItsPlace)
{
    Song song;
    // All six entries point to one empty bar; set then replaces the pointer at a single index.
    song.bars = std::vector<BarPtr>(6, barWithChords({}));
    song.bars.set(1, barWithChords({chord(0, "C", QStringLiteral("own"))}));
    song.bars.set(2, barWithChords({chord(0, "C", QStringLiteral("live"))}));
    song.freeTexts = {linkedText("own", std::nullopt, true), linkedText("orphan", 5, true, 2.0004),
                      linkedText("live", 3, true, 1.0), linkedText("plain", 4, false, 1.0)};
    EXPECT_TRUE(chordHasCtBox(song, 1, song.bars[1]->chordBars[0]));
    // This chord has no ctId and is matched by place: 2.0 and the orphan's 2.0004 count as the
    // same beat, while 2.002 is 0.0016 away and does not.
    EXPECT_TRUE(chordHasCtBox(song, 5, chord(2.0, "G")));
    EXPECT_FALSE(chordHasCtBox(song, 5, chord(2.002, "G")));
    EXPECT_FALSE(chordHasCtBox(song, 4, chord(2.0, "G")));
    // A block whose chord lives elsewhere, or a plain text, is not an orphan.
    EXPECT_FALSE(chordHasCtBox(song, 3, chord(1.0, "G")));
    EXPECT_FALSE(chordHasCtBox(song, 4, chord(1.0, "G")));

    song.freeTexts.push_back(linkedText("unbeat", 0, true));
    EXPECT_TRUE(chordHasCtBox(song, 0, chord(0.0, "G")));  // no beat counts as beat 0
}

TEST(LinkedTextsTest, TextAnchorFollowsTheChordThenTheLink)
{
    Song song;
    song.bars = {barWithChords({}), barWithChords({chord(1.5, "C", QStringLiteral("block"))})};
    // The block links to bar 0, beat 3, but the chord carrying its id stands in bar 1 at beat 1.5,
    // and the chord's place wins.
    EXPECT_EQ(textAnchor(song, linkedText("block", 0, true, 3.0)), (TextAnchor{1, 1.5}));
    EXPECT_EQ(textAnchor(song, linkedText("orphan", 0, true, 3.0)), (TextAnchor{0, 3.0}));
    EXPECT_EQ(textAnchor(song, linkedText("plain", 1)), (TextAnchor{1, 0.0}));
    EXPECT_EQ(textAnchor(song, linkedText("free", std::nullopt)), std::nullopt);
    // A plain text with an id equal to a chord's ctId is no block and keeps its own link.
    EXPECT_EQ(textAnchor(song, linkedText("block", 0, false, 2.0)), (TextAnchor{0, 2.0}));
}

TEST(LinkedTextsTest, RestoringABlockPrintsItsChordOrTheChordAtItsLinkedPlace)
{
    const auto hidden = [](double start, const char* text, std::optional<QString> id) {
        ChordBar c = chord(start, text, std::move(id));
        c.hideInPrintMode = true;
        return c;
    };
    struct Case {
        const char* name;
        std::vector<ChordBar> bar1;
        FreeTextAnnotation block;
        int changedChord;  // -1: the song comes back unchanged
        bool keepsId;
    };
    // Beats match with a small tolerance: 2.0005 is taken as 2.0 and 2.01 is not. A missing beat
    // matches no chord here, even one at beat 0, unlike in chordHasCtBox.
    const std::vector<Case> cases = {
        {"its own chord prints again and drops the id",
         {hidden(0, "C", std::nullopt), hidden(2, "Am7", QStringLiteral("9_ct0"))},
         linkedText("9_ct0", 1, true, 2.0),
         1,
         false},
        // The block's chord was deleted; another chord now stands at the linked beat.
        {"the chord at the linked beat prints again and keeps its id",
         {hidden(0, "C", std::nullopt), hidden(2.0005, "F", QStringLiteral("other"))},
         linkedText("9_ct0", 1, true, 2.0),
         1,
         true},
        {"nothing at the linked beat", {hidden(0, "C", std::nullopt), hidden(2.01, "F", std::nullopt)}, linkedText("9_ct0", 1, true, 2.0), -1, false},
        {"a link into a bar that is gone", {hidden(2, "F", std::nullopt)}, linkedText("9_ct0", 5, true, 2.0), -1, false},
        {"no linked beat", {hidden(0, "F", std::nullopt)}, linkedText("9_ct0", 1, true), -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Song song;
        // Bar 0 holds a hidden chord at the same beat 2, so a search that ignored the linked bar
        // would be caught.
        song.bars = {barWithChords({hidden(2, "G", std::nullopt)}), barWithChords(c.bar1)};
        const Song out = restoreLinkedChord(song, c.block);
        EXPECT_EQ(out.bars[0], song.bars[0]) << "other bars stay the same objects";
        if (c.changedChord < 0) {
            EXPECT_EQ(out.bars[1], song.bars[1]);
            continue;
        }
        const std::vector<ChordBar>& chords = out.bars[1]->chordBars;
        for (size_t i = 0; i < chords.size(); ++i) {
            // Starts from the input chord and applies just the wanted change, so a change to
            // another field or chord fails too.
            ChordBar expected = c.bar1[i];
            if (int(i) == c.changedChord) {
                expected.hideInPrintMode = false;
                if (!c.keepsId)
                    expected.ctId.reset();
            }
            EXPECT_EQ(chords[i], expected) << "chord " << i;
        }
    }
}

TEST(LinkedTextsTest, PasteGivesPastedChordsTheirOwnBlocks)
{
    Song old;
    old.bars = {barWithChords({chord(0, "C", QStringLiteral("src")), chord(2, "G7", QStringLiteral("bare"))}),
                barWithChords({chord(1, "F", QStringLiteral("over"))}),
                barWithChords({chord(0, "Am")})};
    FreeTextAnnotation source = linkedText("src", 0, true, 0.0);
    source.text = QStringLiteral("C (tacet)");
    source.size = FreeTextSize::large;
    source.linkedOffset = Offset{3.0, -4.0};
    source.position = Offset{50.0, 60.0};
    old.freeTexts = {source, linkedText("over", 1, true, 1.0), linkedText("stale", 2, true, 0.0),
                     linkedText("note", 1)};

    // Bar 0 is pasted over bar 1.
    std::vector<BarPtr> pasted = old.bars.toVector();
    // Both indices now point to one bar object, so source and copy carry the same ctIds until
    // ctLinksAfterPaste gives the copy new ones.
    pasted[1] = old.bars[0];
    // The list names the pasted bars; 7 and -1 lie outside the three bars and have no effect.
    const auto [bars, texts] = ctLinksAfterPaste(pasted, {1, 7, -1}, old);

    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[0].get(), old.bars[0].get());  // the source chord keeps its block
    EXPECT_EQ(bars[2].get(), old.bars[2].get());
    const std::vector<ChordBar>& chords = bars[1]->chordBars;
    ASSERT_EQ(chords.size(), 2u);
    ASSERT_TRUE(chords[0].ctId && chords[1].ctId);
    EXPECT_NE(*chords[0].ctId, *chords[1].ctId);
    EXPECT_TRUE(chords[0].ctId->endsWith(QStringLiteral("_ct0")));
    EXPECT_TRUE(chords[1].ctId->endsWith(QStringLiteral("_ct1")));
    EXPECT_EQ(chords[0].chord, "C");

    // "over" lost its chord and goes; the orphan "stale" and the plain text stay.
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0].id, "src");
    EXPECT_EQ(texts[1].id, "stale");
    EXPECT_EQ(texts[2].id, "note");
    // New blocks follow the kept texts in chord order. The copy takes text, size and offset from
    // the source block, but links to the pasted chord and has its position reset.
    const FreeTextAnnotation& copied = texts[3];
    EXPECT_EQ(copied.id, *chords[0].ctId);
    EXPECT_EQ(copied.text, "C (tacet)");
    EXPECT_EQ(copied.size, FreeTextSize::large);
    EXPECT_EQ(copied.linkedOffset, (Offset{3.0, -4.0}));
    EXPECT_EQ(copied.position, (Offset{0.0, 0.0}));
    EXPECT_EQ(copied.linkedBarIdx, 1);
    EXPECT_EQ(copied.linkedBeatPos, 0.0);
    EXPECT_TRUE(copied.isChordTextblock);
    const FreeTextAnnotation& made = texts[4];  // no source block: the chord's own text
    EXPECT_EQ(made.id, *chords[1].ctId);
    EXPECT_EQ(made.text, "G7");
    EXPECT_EQ(made.size, FreeTextSize::medium);
    EXPECT_EQ(made.linkedOffset, std::nullopt);
    EXPECT_EQ(made.linkedBeatPos, 2.0);
}

TEST(LinkedTextsTest, InsertMovesLinksAtAndAfterThePosition)
{
    const std::vector<FreeTextAnnotation> texts = {linkedText("a", 3), linkedText("b", 7), linkedText("c", 2),
                                                   linkedText("d", std::nullopt)};
    // Two bars go in at index 3, so 3 becomes 5 and 7 becomes 9, while bar 2 lies before the gap.
    EXPECT_EQ(linksOf(shiftLinkedTextsForInsert(texts, 3, 2)),
              (std::vector<std::optional<int>>{5, 9, 2, std::nullopt}));
    EXPECT_EQ(linksOf(shiftLinkedTextsForInsert(texts, 3, 0)), linksOf(texts));
    EXPECT_EQ(shiftLinkedTextsForInsert(texts, 3, 2)[0].text, "text of a");
}

TEST(LinkedTextsTest, DeleteMovesDropsAndClampsLinks)
{
    const std::vector<FreeTextAnnotation> texts = {linkedText("after", 8), linkedText("inside", 4),
                                                   linkedText("block", 4, true), linkedText("before", 2),
                                                   linkedText("free", std::nullopt)};
    // Bars 3 to 5 go, both ends included, and 7 bars remain. The link to 8 drops by 3 to 5. The
    // plain text inside the range moves to its start, 3, while the block inside it is removed.
    const std::vector<FreeTextAnnotation> middle = shiftLinkedTextsForDelete(texts, 3, 5, 7);
    EXPECT_EQ(linksOf(middle), (std::vector<std::optional<int>>{5, 3, 2, std::nullopt}));
    EXPECT_EQ(middle[1].id, "inside");

    // The link would move to the start of the range, 7, but with 7 bars left the last index is 6.
    const std::vector<FreeTextAnnotation> tail = shiftLinkedTextsForDelete({linkedText("t", 8)}, 7, 9, 7);
    EXPECT_EQ(linksOf(tail), (std::vector<std::optional<int>>{6}));

    // With no bar left the link is held at 0 instead of reaching -1.
    const std::vector<FreeTextAnnotation> everything = shiftLinkedTextsForDelete({linkedText("t", 1)}, 0, 3, 0);
    EXPECT_EQ(linksOf(everything), (std::vector<std::optional<int>>{0}));

    // A range whose end lies before its start removes no text.
    EXPECT_EQ(shiftLinkedTextsForDelete(texts, 5, 3, 7).size(), texts.size());
}

}  // namespace

}  // namespace linked_texts_test

/*
 * Tests the model that turns a verse into editable text and back, and the functions that tie it to
 * a song. In the text a line stands for a line of bars and a colon parts the bars' slots; a
 * backslash escapes a colon, a line break or another backslash. Data runs from the song through
 * its slot list into the editor input and the model, then as edited text back to slots and into
 * new bars. Before an edit is accepted, the model trims or refuses it, and the tests hold it to
 * one rule: what the field shows is what Apply stores.
 */
#include "shell/dialogs/lyrics_editor.h"

#include "i18n/qv_strings.h"
#include "model/vrn_file.h"
#include "support/qstring_printer.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <optional>
#include <ostream>

// Read by the test's failures: what a paste left out, written out.
inline void PrintTo(const LyricsLeftOut& left, std::ostream* out)
{
    *out << "{bars " << left.bars << ", lines " << left.lines << (left.shortened ? ", shortened" : "")
         << (left.all ? ", all" : "") << "}";
}

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace lyrics_editor_test {

namespace {

using Slots = std::vector<QString>;

// Gives one slot per argument, read as UTF-8. An empty literal is an empty slot and still counts,
// so the number of arguments has to match the slots of the model under test.
Slots slotTexts(std::initializer_list<const char*> texts)
{
    Slots out;
    for (const char* t : texts)
        out.push_back(QString::fromUtf8(t));
    return out;
}

// Two lines of four slots; verse 1 holds the given texts.
LyricsEditorModel twoLinesOfFour(const Slots& verse)
{
    // The verse passed in should have eight entries, as the two lines below take four each.
    LyricsEditorInput in;
    in.verses[0] = verse;
    // Verses after the first get as many empty slots as the first, so that every verse covers the
    // same bars.
    for (int v = 1; v < kLyricsVerses; ++v)
        in.verses[size_t(v)] = Slots(verse.size());
    in.slotsPerLine = {4, 4};
    in.barsPerLine = 4;
    return LyricsEditorModel(in);
}

TEST(LyricsEditor, VersesSurviveTheTextAndAnUntouchedApply)
{
    struct Case {
        const char* name;
        Slots verse;
        const char* text;  // as the editor shows it
    };
    // Between two slots stands a blank, a colon and a blank, also around empty ones: four slots
    // with just the second filled give " : one :  : ". Characters that would be read as structure
    // are escaped, so Time: 10 becomes Time\: 10. A verse with no text at all gives an empty field
    // instead of bare colons.
    const Case cases[] = {
        {"plain words with hyphens and extenders", slotTexts({"Ama-", "zing", "grace", "how", "sweet_", "__", "the", "sound"}),
         "Ama- : zing : grace : how\nsweet_ : __ : the : sound"},
        {"empty slots between and at the ends", slotTexts({"", "one", "", "", "", "", "two", ""}),
         " : one :  : \n :  : two : "},
        {"a colon inside a text", slotTexts({"Time: 10", "a:b", "", "", "", "", "", ""}),
         "Time\\: 10 : a\\:b :  : \n :  :  : "},
        {"a line break inside a text", slotTexts({"two\nlines", "", "", "", "", "", "", "end"}),
         "two\\nlines :  :  : \n :  :  : end"},
        {"a backslash of the text's own", slotTexts({"a\\b", "", "", "", "", "", "", ""}),
         "a\\\\b :  :  : \n :  :  : "},
        {"spaces around a text", slotTexts({" la ", "", "", "", "", "", "", ""}), " la  :  :  : \n :  :  : "},
        {"nothing at all", Slots(8), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LyricsEditorModel model = twoLinesOfFour(c.verse);
        // Serialising and reading back alone would lose the blanks around " la ", since reading
        // trims. resultFor gets the exact slots back because it recognises a line the user has not
        // touched and keeps its stored texts.
        const QString text = model.serializeLyrics(0);
        EXPECT_EQ(text, QString::fromUtf8(c.text));
        EXPECT_EQ(model.resultFor(0, text), c.verse) << "Apply without an edit";
    }
}

TEST(LyricsEditor, AnEditedLineIsReadAgainAndTheOthersKeepTheirTexts)
{
    // Uses texts that reading would alter, so it shows whether a line was kept or read again.
    const LyricsEditorModel model = twoLinesOfFour(slotTexts({" la ", "a:b", "", "", "x", "", "", ""}));
    // The second line is rewritten: its parts are trimmed; the first keeps " la " as it was.
    const QString edited = model.serializeLyrics(0).split(QLatin1Char('\n'))[0] + QStringLiteral("\n  new :  : z\\:y");
    // The first line equals what the model would write itself, so its stored texts stay. The
    // second is read anew: new, an empty part and z\:y, which loses its backslash; the fourth slot
    // has no part and becomes empty, and the old x is gone.
    EXPECT_EQ(model.resultFor(0, edited), slotTexts({" la ", "a:b", "", "", "new", "", "z:y", ""}));
    // Rewritten, the first line's spaces go.
    EXPECT_EQ(model.resultFor(0, QStringLiteral(" la  : a\\:b")), slotTexts({"la", "a:b", "", "", "", "", "", ""}));
}

TEST(LyricsEditor, ReadingCutsAndPadsToTheSlots)
{
    // Lines of 3 and 2 slots.
    LyricsEditorInput in;
    // Five slots for lines of three and two. The lines differ in length so that a mix-up of line
    // and slot counts would show.
    in.verses[0] = Slots(5);
    in.slotsPerLine = {3, 2};
    in.barsPerLine = 4;
    const LyricsEditorModel model(in);
    struct Case {
        const char* name;
        const char* text;
        Slots expected;
    };
    // A surplus part does not flow on into the next line: in the first row d is dropped and e
    // still lands in slot four, the first of line two. In the same way a short line leaves its
    // remaining slots empty rather than pulling up the next line's parts.
    const Case cases[] = {
        {"extra parts of a line are dropped", "a : b : c : d\ne", slotTexts({"a", "b", "c", "e", ""})},
        {"fewer parts clear the rest of the line", "a\nd : e", slotTexts({"a", "", "", "d", "e"})},
        {"missing lines clear the rest", "a : b : c", slotTexts({"a", "b", "c", "", ""})},
        {"extra lines are ignored", "a:b:c\nd:e\nf", slotTexts({"a", "b", "c", "d", "e"})},
        {"spaces around a colon make no difference", "  a:b   :c", slotTexts({"a", "b", "c", "", ""})},
        {"an empty text clears every slot", "", Slots(5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(model.parseLyrics(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST(LyricsEditor, ALineWithoutSlotsCountsTheBarsPerLineBothWays)
{
    // The middle line lies under a multi-bar rest: its text line still takes three slots.
    LyricsEditorInput in;
    in.verses[0] = slotTexts({"a", "b", "c", "d"});
    // The zero is replaced by barsPerLine when text is laid out, so the middle line takes up to
    // three slots here.
    in.slotsPerLine = {2, 0, 2};
    in.barsPerLine = 3;
    const LyricsEditorModel model(in);
    // The first line takes a and b. The middle one may take three but finds just c and d, and with
    // the verse used up no third line is written.
    EXPECT_EQ(model.serializeLyrics(0), QStringLiteral("a : b\nc : d"));
    // The middle line offers c, d and e, but the verse has four slots in all, so e is cut; f comes
    // after the last slot and is ignored.
    EXPECT_EQ(model.parseLyrics(QStringLiteral("a : b\nc : d : e\nf")), slotTexts({"a", "b", "c", "d"}));
    // Offset 19 is the very end: six characters up to and including the line break, then thirteen.
    // Three colons precede it, which would make bar 4, but the line counts three slots and the
    // answer stays at 3.
    EXPECT_EQ(model.cursorPosition(QStringLiteral("a : b\nc : d : e : f"), 19), std::make_pair(2, 3));
}

TEST(LyricsEditor, ASongWithoutBarsPerLineStillEndsItsVerse)
{
    LyricsEditorInput in;
    in.verses[0] = slotTexts({"a", "b"});
    // With no slots per line and no bars per line, a line would take nothing and the layout could
    // never reach the end of the verse. The expected text shows one slot on each line instead.
    in.barsPerLine = 0;
    const LyricsEditorModel model(in);
    EXPECT_EQ(model.serializeLyrics(0), QStringLiteral("a\nb"));
}

TEST(LyricsEditor, TheCursorPositionFollowsLinesAndColons)
{
    const LyricsEditorModel model = twoLinesOfFour(Slots(8));
    struct Case {
        const char* name;
        const char* text;
        qsizetype offset;
        std::pair<int, int> lineAndBar;
    };
    // Lines and bars count from 1, and the bar is one more than the unescaped colons before the
    // offset on that line. Offset 17 in the second row has two colons before it and gives bar 3.
    // Offset 11 in the third has five, but the line has four slots and the answer is 4. Offsets
    // outside the text are moved to its nearer end.
    const Case cases[] = {
        {"at the start", "one : two", 0, {1, 1}},
        {"end of a line of three parts", "one : two : three", 17, {1, 3}},
        {"never beyond the line's slots", "a:b:c:d:e:f", 11, {1, 4}},
        {"second line", "x\ny : z", 7, {2, 2}},
        {"an escaped colon separates nothing", "a\\: b", 5, {1, 1}},
        {"an offset past the end counts as the end", "a : b", 99, {1, 2}},
        {"a negative offset as the start", "a : b", -3, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(model.cursorPosition(QString::fromUtf8(c.text), c.offset), c.lineAndBar);
    }
}

// Bars are shared and const, so a test that needs a special one builds it separately and swaps it
// in with set.
Song songOfBars(int n)
{
    Song s;
    for (int i = 0; i < n; ++i)
        s.bars.push_back(std::make_shared<const Bar>());
    return s;
}

TEST(LyricsEditor, BarsUnderAMultiBarRestHaveNoSlotAndKeepTheirLyrics)
{
    // Eight bars, four to a line; bars 4 to 7 form one rest, bar 5 holds lyrics of its own.
    Song song = songOfBars(8);
    Bar head;
    // The count sits on the first bar of the rest and includes it: 4 on bar 4 covers bars 4, 5, 6
    // and 7.
    head.multiRestCount = 4;
    song.bars.set(4, std::make_shared<const Bar>(head));
    Bar inside;
    inside.lyrics = QStringLiteral("kept");
    song.bars.set(5, std::make_shared<const Bar>(inside));
    const LyricsSlots slotList = lyricsSlotsOf(song);
    // Maps a slot to its bar: slot 2 belongs to bar 2, and the bars of the rest are absent.
    EXPECT_EQ(slotList.bars, (std::vector<int>{0, 1, 2, 3}));
    // The second line has no slots left but keeps its entry with 0. Dropping it would shift the
    // lines that follow against the lines of the score.
    EXPECT_EQ(slotList.slotsPerLine, (std::vector<int>{4, 0}));
    const LyricsEditorInput in = lyricsEditorInputOf(song, slotList);
    EXPECT_TRUE(in.hasMultiRestBars);
    // Passes the text of one verse alone, four entries for the four slots.
    const auto bars = barsWithLyrics(song, slotList, {slotTexts({"a", "b", "c", "d"})});
    ASSERT_TRUE(bars.has_value());
    EXPECT_EQ((*bars)[0]->lyrics, QStringLiteral("a"));
    // Bar 5 has no slot, so writing back must pass it by. Treating a missing slot as empty text
    // would erase its lyrics.
    EXPECT_EQ((*bars)[5]->lyrics, QStringLiteral("kept"));
    // The counterpart: a song without a rest must not raise the flag.
    EXPECT_FALSE(lyricsEditorInputOf(songOfBars(4), lyricsSlotsOf(songOfBars(4))).hasMultiRestBars);
}

TEST(LyricsEditor, TheShortestMultiBarRestHasNoSlotEither)
{
    // Eight bars, four to a line; bars 6 and 7 form a rest of two bars, the shortest there is.
    Song song = songOfBars(8);
    Bar head;
    // Two is the boundary: a bar whose count is 2 already loses its slot, together with the one
    // after it.
    head.multiRestCount = 2;
    song.bars.set(6, std::make_shared<const Bar>(head));
    const LyricsSlots slotList = lyricsSlotsOf(song);
    EXPECT_EQ(slotList.bars, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // Bars 4 and 5 still have slots on the second line, so a line can be covered by a rest in
    // part.
    EXPECT_EQ(slotList.slotsPerLine, (std::vector<int>{4, 2}));
    EXPECT_TRUE(lyricsEditorInputOf(song, slotList).hasMultiRestBars);
}

TEST(LyricsEditor, WritingBackPadsAndDropsFurtherVerses)
{
    Song song = songOfBars(2);
    Bar b;
    b.lyrics = QStringLiteral("one");
    // Verse 1 lives in lyrics and the others in moreVerses, so verse 3, index 2 in the editor, is
    // entry 1 here.
    b.moreVerses = {QStringLiteral("two"), QStringLiteral("three")};
    song.bars.set(0, std::make_shared<const Bar>(b));
    const LyricsSlots slotList = lyricsSlotsOf(song);
    const LyricsEditorInput in = lyricsEditorInputOf(song, slotList);
    EXPECT_EQ(in.verses[2][0], QStringLiteral("three"));
    // The bar stores three verses. The fourth is read as empty, not as an error.
    EXPECT_EQ(in.verses[3][0], QString());

    struct Case {
        const char* name;
        int verse;
        QString text;
        std::vector<QString> moreVerses;
    };
    // Empty verses are dropped from the end alone. Clearing verse 3 leaves two and two empties,
    // which shrinks to two. Clearing verse 2 must leave an empty entry, or three would move up and
    // become verse 2.
    const Case cases[] = {
        {"verse 3 cleared while verse 4 is empty: both go", 2, QString(), {QStringLiteral("two")}},
        {"verse 2 cleared while verse 3 holds text: kept empty", 1, QString(),
         {QString(), QStringLiteral("three")}},
        {"verse 4 written: padded to it", 3, QStringLiteral("four"),
         {QStringLiteral("two"), QStringLiteral("three"), QStringLiteral("four")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from the texts as they were read and changes a single slot, so that any other
        // difference in the result comes from the writing back.
        LyricsEditorResult result(kLyricsVerses);
        for (int v = 0; v < kLyricsVerses; ++v)
            result[size_t(v)] = in.verses[size_t(v)];
        result[size_t(c.verse)][0] = c.text;
        const auto bars = barsWithLyrics(song, slotList, result);
        ASSERT_TRUE(bars.has_value());
        EXPECT_EQ((*bars)[0]->moreVerses, c.moreVerses);
        EXPECT_EQ((*bars)[0]->lyrics, QStringLiteral("one"));
    }
    // With every text as it was read, the function answers with no bars at all instead of an equal
    // copy, which lets the caller tell that there is nothing to apply.
    LyricsEditorResult same(in.verses.begin(), in.verses.end());
    EXPECT_FALSE(barsWithLyrics(song, slotList, same).has_value()) << "nothing changed";
}

TEST(LyricsEditor, APastedVerseIsKeptAsFarAsTheSongFileKeepsIt)
{
    Song song = songOfBars(2);
    LyricsEditorResult result(kLyricsVerses, Slots(2));
    // Three characters over the bound; the stored text must end at 2,000.
    result[0][0] = QString(2003, u'a');
    // The musical symbol takes two UTF-16 units and begins right after the bound, so it has to
    // vanish whole. Verse index 3 is entry 2 of moreVerses, which is why two empty entries are
    // expected before it.
    result[3][1] = QString(2000, u'd') + QStringLiteral("\U0001F3B5");
    const auto bars = barsWithLyrics(song, lyricsSlotsOf(song), result);
    ASSERT_TRUE(bars.has_value());
    EXPECT_EQ((*bars)[0]->lyrics, QString(2000, u'a'));
    EXPECT_EQ((*bars)[1]->moreVerses, (std::vector<QString>{QString(), QString(), QString(2000, u'd')}));
}

// What Apply stores for a verse's text: each slot's text cut to what the song file keeps.
Slots storedSlots(const LyricsEditorModel& model, const QString& text)
{
    // Reads the text as the editor does and then cuts each slot. The tests compare this with the
    // uncut reading: the two are equal exactly when no slot holds more than the song file keeps.
    Slots out = model.parseLyrics(text);
    for (QString& slot : out)
        slot = boundedSongText(slot, VrnTextBounds::kLyrics);
    return out;
}

QString times(const QString& piece, int n) { return piece.repeated(n); }

// A text typed or pasted into the editor keeps of each part no more than its slot stores, counted with
// what the part already holds around it, and as much as fits: what the editor shows is what Apply
// stores. A huge paste keeps so little that laying it out costs nothing.
TEST(LyricsEditor, AnInsertionKeepsWhatItsSlotStores)
{
    const LyricsEditorModel model = twoLinesOfFour(Slots(8));
    // One character but two units of a QString, used to see that a cut never leaves half of it
    // behind.
    const QString note = QStringLiteral("\U0001F3B5");
    const QString a2000(2000, u'a');
    struct Case {
        const char* name;
        QString before;  // the verse's text before the insertion point
        QString inserted;
        QString after;  // and after it
        QString kept;  // a null text: only as much as the verse's slots can hold
    };
    // Room is what the whole part leaves free: with ab before and de after, 1,996 of 5,000 letters
    // fit. An escape counts as the one character it stands for, so 2,000 of them fit although they
    // take 4,000 units. Blanks at the end of a part are free because reading trims them, but one
    // inside a full part would count. A backslash just before the insertion changes its first
    // character: ab, the escaped colon and 1,997 letters make 2,000.
    const Case cases[] = {
        {"lyrics as they come", QString(), QStringLiteral("Ama- : zing : grace\nhow : sweet"), QString(),
         QStringLiteral("Ama- : zing : grace\nhow : sweet")},
        {"typed at the end of a full part", a2000, QStringLiteral("b"), QStringLiteral(" : x"), QStringLiteral("")},
        {"typed into a part one short of full", QString(1999, u'a'), QStringLiteral("bc"), QString(),
         QStringLiteral("b")},
        {"typed inside a full part", QStringLiteral("ab"), QStringLiteral("x"), QString(1998, u'c') + QStringLiteral(" : y"),
         QStringLiteral("")},
        {"a blank typed at the end of a full part", a2000, QStringLiteral(" "), QString(), QStringLiteral(" ")},
        {"a blank typed inside a full part", QStringLiteral("ab "), QStringLiteral(" "), QString(1997, u'c'),
         QStringLiteral("")},
        {"a colon typed into a full part", QStringLiteral("ab"), QStringLiteral(":"), QString(1998, u'c'),
         QStringLiteral(":")},
        {"a line far longer than a slot", QString(), QString(200000, u'a'), QStringLiteral(" : b"), a2000},
        {"a character across a slot's bound", QString(), QString(1999, u'a') + note + QString(9000, u'b'),
         QStringLiteral(" : z"), QString(1999, u'a')},
        {"escapes that count one unit each", QString(), times(QStringLiteral("\\:"), 4000) + QStringLiteral(" : x"),
         QString(), times(QStringLiteral("\\:"), 2000) + QStringLiteral(": x")},
        {"white space before the words", QStringLiteral("w : "), QString(100000, u' ') + QStringLiteral("word : next"),
         QString(), QString(2002, u' ') + QStringLiteral("word : next")},
        {"into the middle of a word", QStringLiteral("ab"), QString(5000, u'c'), QStringLiteral("de : f"),
         QString(1996, u'c')},
        {"a backslash before the paste takes its colon", QStringLiteral("ab\\"), QStringLiteral(":") + QString(5000, u'x'),
         QStringLiteral(" : y"), QStringLiteral(":") + QString(1997, u'x')},
        {"a backslash at the paste's end takes the colon after it", QString(), QString(5000, u'x') + QStringLiteral("\\"),
         QStringLiteral(": y : z"), QString(1997, u'x') + QStringLiteral("\\")},
        {"a flood of short lines", QString(), times(QStringLiteral("la\n"), 70000), QString(), QString()},
        {"a flood of parts on one line", QStringLiteral("x\n"), times(QStringLiteral("la:"), 70000),
         QStringLiteral("\nlast"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString kept = model.insertionKept(c.before, c.inserted, c.after);
        const QString shown = c.before + kept + c.after;
        // The rule behind all rows: after the edit, no part on show is longer than its slot
        // stores, including the text that was there before.
        EXPECT_EQ(storedSlots(model, shown), model.parseLyrics(shown)) << "Apply stores what the editor shows";
        // Rows with a null text are the floods, checked by size alone: 210,000 pasted characters
        // must shrink to fewer than 48,064. An empty text that is not null goes to the exact
        // comparison.
        if (c.kept.isNull())
            EXPECT_LT(kept.size(), 8 * 6008) << "no more than eight slots' worth";
        else
            EXPECT_EQ(kept, c.kept);
    }
}

// An edit that takes a stretch away, or puts a text in its place, is not taken at all when the parts on
// either side would join into more than a slot stores; otherwise it keeps what an insertion keeps.
TEST(LyricsEditor, AnEditThatWouldJoinTwoPartsPastTheBoundIsNotTaken)
{
    const LyricsEditorModel model = twoLinesOfFour(Slots(8));
    const QString a1500(1500, u'a');
    const QString b1500(1500, u'b');
    const QString a900(900, u'a');
    const QString b900(900, u'b');
    struct Case {
        const char* name;
        QString before;  // the verse's text before the stretch
        QString inserted;
        QString after;  // and after it
        // No value means that the edit is refused and the field stays as it was. An empty text
        // means that the edit is taken, so the stretch goes away, with nothing put in its place.
        std::optional<QString> kept;
    };
    // Blanks that end up inside the joined part count, those at its ends do not: 1,000 plus two
    // blanks plus 999 is 2,001 and refused. A separator in the inserted text keeps both sides
    // apart, and each is then filled on its own: 1,490 leaves room for 510 and 1,493 for 507.
    // Backslashes can join parts too, as one placed before a colon turns it into text: the colon,
    // a blank and 2,000 letters make 2,002. A line break parts the text even after a backslash.
    const Case cases[] = {
        {"the colon between two parts of 1,500", a1500 + u' ', QString(), u' ' + b1500, std::nullopt},
        {"the colon between two parts of 900: 1,802 together", a900 + u' ', QString(), u' ' + b900, QString()},
        {"the colon between parts that make 2,000 with its blanks", QString(999, u'a') + u' ', QString(),
         u' ' + QString(999, u'b'), QString()},
        {"one more makes 2,001", QString(1000, u'a') + u' ', QString(), u' ' + QString(999, u'b'), std::nullopt},
        {"the blanks at the ends of the joined part do not count", QStringLiteral("x :   ") + QString(1000, u'a'),
         QString(), QString(1000, u'b') + QStringLiteral("   : y"), QString()},
        {"the line break between two lines", QStringLiteral("x : ") + a1500, QString(), b1500 + QStringLiteral(" : y"),
         std::nullopt},
        {"a stretch over the colon", QString(1490, u'a'), QString(), QString(1493, u'b'), std::nullopt},
        {"a letter typed over it", QString(1490, u'a'), QStringLiteral("x"), QString(1493, u'b'), std::nullopt},
        {"a colon typed over it keeps the parts apart", QString(1490, u'a'), QStringLiteral(":"),
         QString(1493, u'b'), QStringLiteral(":")},
        {"a line break typed over it", QString(1490, u'a'), QStringLiteral("\n"), QString(1493, u'b'),
         QStringLiteral("\n")},
        {"a paste over it whose parts are cut", QString(1490, u'a'), QString(600, u'x') + u':' + QString(600, u'y'),
         QString(1493, u'b'), QString(510, u'x') + u':' + QString(507, u'y')},
        {"one of two backslashes before the colon taken away escapes it", a1500 + u'\\', QString(),
         QStringLiteral(": ") + b1500, std::nullopt},
        {"a backslash typed before a colon escapes it", QStringLiteral("x : "), QStringLiteral("\\"),
         QStringLiteral(": ") + QString(2000, u'b'), std::nullopt},
        {"a paste whose last part ends in a backslash before a colon escapes it", QString(),
         QStringLiteral("x : \\"), QStringLiteral(": ") + QString(2000, u'b'), std::nullopt},
        {"a line break after a backslash parts the text all the same", a1500, QStringLiteral("\\\n"), b1500,
         QStringLiteral("\\\n")},
        {"the backslash of an escaped colon taken away parts the text", a1500, QString(), QStringLiteral(": ") + b1500,
         QString()},
        {"a stretch inside a full part", QString(1000, u'a'), QString(), QString(900, u'a') + QStringLiteral(" : b"),
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> kept = model.replacementKept(c.before, c.inserted, c.after);
        EXPECT_EQ(kept, c.kept);
        // A refused edit has no new text to look at; a taken one must again show what Apply
        // stores.
        if (kept) {
            const QString shown = c.before + *kept + c.after;
            EXPECT_EQ(storedSlots(model, shown), model.parseLyrics(shown)) << "Apply stores what the editor shows";
        }
    }
}

// The words of a verse's text as it shows them and as Apply stores them: every part that is not blank.
QStringList wordsShown(const QString& text)
{
    // Splits at every colon and line break and knows nothing of escapes, so it suits texts without
    // backslashes, such as those in the table below.
    QStringList out;
    for (const QString& line : text.split(QLatin1Char('\n')))
        for (const QString& part : line.split(QLatin1Char(':')))
            if (!part.trimmed().isEmpty())
                out << part.trimmed();
    return out;
}

QStringList wordsStored(const LyricsEditorModel& model, const QString& text)
{
    // Parts come out of parseLyrics trimmed already, so a check for empty is enough to pass over
    // blank slots. The order is that of the bars, which lets the list be compared with wordsShown
    // directly.
    QStringList out;
    for (const QString& slot : model.parseLyrics(text))
        if (!slot.isEmpty())
            out << slot;
    return out;
}

// Two lines of four bars: a line takes no more parts than its bars, and no edit moves a word past the
// verse's bars, neither by a colon, a line break or a join, nor by a paste: what the field shows is
// what Apply stores.
TEST(LyricsEditor, AnEditLeavesNoWordWithoutABar)
{
    const LyricsEditorModel model = twoLinesOfFour(Slots(8));
    struct Case {
        const char* name;
        QString before;  // the verse's text before the stretch
        QString inserted;
        QString after;  // and after it
        std::optional<QString> kept;
    };
    // Parts are counted over the whole resulting line: with a before and d after, two of the three
    // pasted parts fit into four bars. When a part is dropped its colon goes too, but the blank
    // before it stays, as in "1 : 2 : 3 : 4 ". Empty parts may be pushed past the verse, words may
    // not. Joining a : b : c with d : e : f gives five parts, a, b, cd, e and f, and is refused; a
    // : b with c : d gives three and is taken.
    const Case cases[] = {
        {"a colon typed past the line's four parts", QStringLiteral("a : b : c : d"), QStringLiteral(":"), QString(),
         QString()},
        {"a colon typed before the line's last two parts", QStringLiteral("a : b"), QStringLiteral(":"),
         QStringLiteral(" : c : d"), QString()},
        {"a colon typed where the line has room", QStringLiteral("a : b"), QStringLiteral(":"), QStringLiteral(" : c"),
         QStringLiteral(":")},
        {"a paste with more parts than its lines have", QString(), QStringLiteral("1 : 2 : 3 : 4 : 5\n6 : 7 : 8 : 9 : 10"),
         QString(), QStringLiteral("1 : 2 : 3 : 4 \n6 : 7 : 8 : 9 ")},
        {"a paste into a line, counted with the part after it", QStringLiteral("a"), QStringLiteral(" : x : y : z"),
         QStringLiteral(" : d"), QStringLiteral(" : x : y ")},
        {"a line break that pushes the second line past the verse", QStringLiteral("a : b : c : d"),
         QStringLiteral("\n"), QStringLiteral("\ne : f"), std::nullopt},
        {"a line break that pushes only empty parts past it", QStringLiteral("a : b : c : d"), QStringLiteral("\n"),
         QStringLiteral("\n :  :  : "), QStringLiteral("\n")},
        {"a line break at the end of the last line", QStringLiteral("a\ne"), QStringLiteral("\n"), QString(),
         QStringLiteral("\n")},
        {"a line break that carries a word past the last line", QStringLiteral("a\ne"), QStringLiteral("\n"),
         QStringLiteral(" f"), QString()},
        {"typing past the last line", QStringLiteral("a\ne\n"), QStringLiteral("x"), QString(), QString()},
        {"a join of two lines into five parts", QStringLiteral("a : b : c"), QString(), QStringLiteral("d : e : f"),
         std::nullopt},
        {"a join of two lines that fits the bars", QStringLiteral("a : b"), QString(), QStringLiteral("c : d"),
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> kept = model.replacementKept(c.before, c.inserted, c.after);
        EXPECT_EQ(kept, c.kept);
        if (kept) {
            const QString shown = c.before + *kept + c.after;
            // Compares the words themselves and their order. One that is visible but has no bar
            // would be missing from the stored list.
            EXPECT_EQ(wordsStored(model, shown), wordsShown(shown)) << "Apply stores what the editor shows";
        }
    }
}


// A paste says what it leaves out, counted in words: the bar texts with words that found no bar on
// their line, the lines with words past the verse's last line, a part shortened to what its bar
// stores; blanks and empty parts are nothing lost, and a paste not taken at all is said as such.
TEST(LyricsEditor, APasteCountsTheWordsItLeavesOut)
{
    const LyricsEditorModel model = twoLinesOfFour(Slots(8));
    // A second model whose last line has two bars instead of four, for the row in which a line
    // break moves parts onto a line with less room.
    LyricsEditorInput shorter;
    shorter.verses[0] = Slots(6);
    for (int v = 1; v < kLyricsVerses; ++v)
        shorter.verses[size_t(v)] = Slots(6);
    shorter.slotsPerLine = {4, 2};
    const LyricsEditorModel fourThenTwo(shorter);
    struct Case {
        const char* name;
        // A reference, so both models have to be built before the table and live as long as it
        // does.
        const LyricsEditorModel& model;
        QString before;
        QString pasted;
        QString after;
        LyricsLeftOut left;
    };
    // Lost lines count once however many words they hold: after w, x fills line two, and y and z :
    // zz make 2. In the mixed row e finds no fifth bar, f takes line two, and g and h are the two
    // lost lines. With four and two bars, line two would have to hold yb, c and d, one more than
    // it can. Blanks never count, so 2,000 letters followed by 5,000 blanks lose nothing. In the
    // last row c : d would slide to a third line, so the whole paste is refused.
    const Case cases[] = {
        {"a paste that fits", model, QString(), QStringLiteral("a : b : c : d\ne : f"), QString(), {}},
        {"lines past the last line", model, QStringLiteral("w\n"), QStringLiteral("x\ny\nz : zz"), QString(),
         {.lines = 2}},
        {"blank lines past the last line", model, QStringLiteral("w\n"), QStringLiteral("x\n \n\n"), QString(), {}},
        {"from a line past the last line", model, QStringLiteral("w\nv\n"), QStringLiteral("x\ny"), QString(),
         {.lines = 2}},
        {"parts past the line's bars", model, QString(), QStringLiteral("a : b : c : d : e : f"), QString(),
         {.bars = 2}},
        {"empty parts past the line's bars", model, QString(), QStringLiteral("a : b : c : d :  : "), QString(), {}},
        {"parts past the bars and lines past the last", model, QString(),
         QStringLiteral("a : b : c : d : e\nf\ng\nh"), QString(), {.bars = 1, .lines = 2}},
        {"counted with the parts after the paste", model, QStringLiteral("a"), QStringLiteral(" : x : y : z"),
         QStringLiteral(" : d"), {.bars = 1}},
        {"a line break onto a line with fewer bars", fourThenTwo, QStringLiteral("a : "), QStringLiteral("x\ny"),
         QStringLiteral("b : c : d"), {.bars = 1}},
        {"a part longer than a bar stores", model, QString(), QString(2100, u'a') + QStringLiteral(" : b"), QString(),
         {.shortened = true}},
        {"only blanks past what a bar stores", model, QString(), QString(2000, u'a') + QString(5000, u' '), QString(),
         {}},
        {"a line break that would push words past the last line", model, QStringLiteral("a"),
         QStringLiteral("x\n"), QStringLiteral(" : b\nc : d"), {.all = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.model.pasteLeftOut(c.before, c.pasted, c.after), c.left);
    }
}

// What was left out, in the four languages: one and several alike.
TEST(LyricsEditor, WhatAPasteLeftOutIsSaidInEveryLanguage)
{
    // One of the first kind and three of the second, so a single sentence pair covers both the
    // singular and the plural wording.
    const LyricsLeftOut left{.bars = 1, .lines = 3};
    EXPECT_EQ(lyricsLeftOutText(left, QvStrings(AppLanguage::de)),
              QStringLiteral("Ein eingefügter Takttext wurde weggelassen: Seine Zeile hat keinen Takt mehr dafür. "
                             "3 eingefügte Zeilen wurden weggelassen: Der Song hat keine weiteren Zeilen."));
    EXPECT_EQ(lyricsLeftOutText(left, QvStrings(AppLanguage::en)),
              QStringLiteral("One pasted bar text was left out: its line has no bar left for it. "
                             "3 pasted lines were left out: the song has no more lines."));
    // The other way round, several bar texts and one line, to reach the remaining two wordings.
    EXPECT_EQ(lyricsLeftOutText(LyricsLeftOut{.bars = 2, .lines = 1}, QvStrings(AppLanguage::es)),
              QStringLiteral("Se han omitido 2 textos de compás pegados: sus líneas no tienen más compases. "
                             "Se ha omitido una línea pegada: la canción no tiene más líneas."));
    // With no lines lost, their sentence is left out and the one about the shortened text follows
    // directly.
    EXPECT_EQ(lyricsLeftOutText(LyricsLeftOut{.bars = 2, .shortened = true}, QvStrings(AppLanguage::it)),
              QStringLiteral("2 testi di battuta incollati sono stati tralasciati: le loro righe non hanno altre "
                             "battute. Il testo incollato più lungo di quanto contiene una battuta è stato accorciato."));
    // A refused paste gets this one sentence, without counts.
    EXPECT_EQ(lyricsLeftOutText(LyricsLeftOut{.all = true}, QvStrings(AppLanguage::en)),
              QStringLiteral("The pasted text was not taken: it does not fit the bars here."));
    // Nothing left out gives an empty text, so a caller can tell from it that there is nothing to
    // say.
    EXPECT_EQ(lyricsLeftOutText(LyricsLeftOut{}, QvStrings(AppLanguage::en)), QString());
}

}  // namespace

}  // namespace lyrics_editor_test

#include "sheet/layout/sheet_layout.h"

#include "base/fake_text_metrics.h"
#include "model/bar.h"
#include "model/note.h"
#include "model/song_lines.h"
#include "model/volta.h"
#include "support/song_form_builder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace sheet_layout_reuse_test {

namespace {

using song_form_test::formSong;

// Six lines of four bars with a chord each; the song is in 4/4 and bar 17 states 4/4 once more.
Song sixLines()
{
    return formSong("c=C c=F c=G c=C  c=Am c=Dm c=G c=C  c=C c=F c=G c=C  c=Am c=Dm c=G c=C  "
                    "c=C c=F+ts4/4 c=G c=C  c=Am c=Dm c=G c=C");
}

void replaceBar(Song& song, int bar, const Bar::Patch& patch)
{
    song.bars.set(size_t(bar), song.bars[size_t(bar)]->copyShared(patch));
}

// Every line and bar of the two layouts, the sheet's height and the header.
void expectSame(const SheetLayout& made, const SheetLayout& fresh)
{
    ASSERT_EQ(made.lineCount(), fresh.lineCount());
    ASSERT_EQ(made.barCount(), fresh.barCount());
    for (int l = 0; l < fresh.lineCount(); ++l)
        EXPECT_TRUE(made.line(l) == fresh.line(l)) << "line " << l;
    for (int b = 0; b < fresh.barCount(); ++b)
        EXPECT_TRUE(*made.bar(b) == *fresh.bar(b)) << "bar " << b;
    EXPECT_EQ(made.heightPx(), fresh.heightPx());
    ASSERT_EQ(made.headBar().has_value(), fresh.headBar().has_value());
    if (fresh.headBar())
        EXPECT_EQ(made.headBar()->box, fresh.headBar()->box);
}

}  // namespace

// A layout made from the one before an edit is the layout of the edited song, however the edit
// reaches the lines below; it lays out only the lines the edit reaches.
TEST(SheetLayoutAfterAnEdit, EqualsTheLayoutOfTheEditedSongAndLaysOutOnlyTheLinesItReaches)
{
    const FakeTextMetrics metrics;
    struct Case {
        const char* name;
        std::function<void(Song&)> edit;
        int laidOut;  // -1: every line
    };
    const Case cases[] = {
        {"another chord in bar 9", [](Song& s) { replaceBar(s, 9, {.chordBars = std::vector<ChordBar>{
                                                                        {.lengthBeats = 4.0, .chord = "Dm7"}}}); },
         1},
        {"a verse in bar 9 makes its line taller: the lines below move",
         [](Song& s) { replaceBar(s, 9, {.lyrics = QStringLiteral("la")}); }, 4},
        {"bar 11's chord reaches into the next line",
         [](Song& s) { replaceBar(s, 11, {.chordBars = std::vector<ChordBar>{{.lengthBeats = 6.0, .chord = "C"}}}); },
         2},
        {"a hidden bar 9 numbers every bar after it anew",
         [](Song& s) { replaceBar(s, 9, {.hidden = true}); }, 4},
        {"3/4 from bar 9 up to bar 17's own 4/4",
         [](Song& s) { replaceBar(s, 9, {.timeSigNumerator = 3, .timeSigDenominator = 4}); }, 3},
        {"the same bars in a new song", [](Song&) {}, 0},
        {"a line break after bar 5: other lines", [](Song& s) { replaceBar(s, 5, {.breakAfter = true}); }, -1},
        {"a double barline closing line 0 is line 1's opening barline",
         [](Song& s) { replaceBar(s, 3, {.endBarline = Barline::doubleBarline}); }, 2},
        {"a final barline closing line 2", [](Song& s) { replaceBar(s, 11, {.endBarline = Barline::finalDouble}); },
         2},
    };
    for (const bool print : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (print ? ", print" : ", screen"));
            const auto song = std::make_shared<const Song>(sixLines());
            const SheetLayout before(song, AppSettings::defaults(), print, metrics);
            Song edited = *song;
            c.edit(edited);
            const auto after = std::make_shared<const Song>(edited);
            // As the page's history hands it over on a commit.
            carryLineIndex(*song, *after);
            const SheetLayout made(before, after, AppSettings::defaults(), print, metrics);
            const SheetLayout fresh(after, AppSettings::defaults(), print, metrics);
            expectSame(made, fresh);
            EXPECT_EQ(made.linesLaidOut(), c.laidOut < 0 ? fresh.lineCount() : c.laidOut);
        }
    }
}

// What a line opens with comes from the line before it: its last bar's end barline, its metre, its
// numbering, a chord or a tie reaching over the break. Edits at the ends of lines, one after the
// other and then taken back one by one as undo does, each give the layout of the song they make, on
// screen, in print and in print with a header on every line.
TEST(SheetLayoutAfterAnEdit, EditsAtLineEndsAndTheirUndoGiveTheLayoutOfTheSongTheyMake)
{
    const FakeTextMetrics metrics;
    struct Step {
        const char* name;
        std::function<void(Song&)> edit;
    };
    const auto endBarline = [](int bar, Barline b) { return [bar, b](Song& s) { replaceBar(s, bar, {.endBarline = b}); }; };
    const Step steps[] = {
        {"repeat start closing line 0", endBarline(3, Barline::repeatStart)},
        {"repeat end and start there", endBarline(3, Barline::repeatBoth)},
        {"repeat end there", endBarline(3, Barline::repeatEnd)},
        {"double barline there", endBarline(3, Barline::doubleBarline)},
        {"final barline there", endBarline(3, Barline::finalDouble)},
        // Line 3 opens with the section label B: a repeat start before it takes the place of its double line.
        {"repeat start closing line 2, before the label", endBarline(11, Barline::repeatStart)},
        {"3/4 from the last bar of line 1", [](Song& s) { replaceBar(s, 7, {.timeSigNumerator = 3, .timeSigDenominator = 4}); }},
        {"the last bar of line 3 hidden", [](Song& s) { replaceBar(s, 15, {.hidden = true}); }},
        {"a tie from line 1 into line 2",
         [](Song& s) {
             replaceBar(s, 7, {.notes = std::vector<Note>{{.startBeat = 2.0, .lengthBeats = 1.0, .pitchMidi = 64,
                                                          .bowToNext = BowToNext::tie}}});
         }},
        {"a chord of line 3 held into line 4",
         [](Song& s) { replaceBar(s, 15, {.chordBars = std::vector<ChordBar>{{.lengthBeats = 8.0, .chord = "F"}}}); }},
        {"line 0 closed by a plain barline again", endBarline(3, Barline::normal)},
        {"a first ending from line 1 into line 2, the second after it",
         [](Song& s) { s.voltaPairs = {VoltaPair(7, 8, 9, 9)}; }},
        {"a two-bar rest closing line 0 draws bar 4 up into it",
         [](Song& s) { replaceBar(s, 2, {.multiRestCount = 2}); }},
    };
    AppSettings headers = AppSettings::defaults();
    headers.showRepeatedHeaders = true;
    const struct {
        const char* name;
        bool print;
        AppSettings settings;
    } sheets[] = {{"screen", false, AppSettings::defaults()},
                  {"print", true, AppSettings::defaults()},
                  {"print with a header on every line", true, headers}};
    for (const auto& sheet : sheets) {
        Song start = sixLines();
        replaceBar(start, 12, {.sectionLabel = QStringLiteral("B")});
        std::vector<std::shared_ptr<const Song>> songs{std::make_shared<const Song>(start)};
        auto layout = std::make_shared<const SheetLayout>(songs.back(), sheet.settings, sheet.print, metrics);
        const auto step = [&](const std::shared_ptr<const Song>& song, const std::string& name) {
            SCOPED_TRACE(std::string(sheet.name) + ": " + name);
            layout = std::make_shared<const SheetLayout>(*layout, song, sheet.settings, sheet.print, metrics);
            expectSame(*layout, SheetLayout(song, sheet.settings, sheet.print, metrics));
        };
        for (const Step& s : steps) {
            Song edited = *songs.back();
            s.edit(edited);
            auto next = std::make_shared<const Song>(edited);
            carryLineIndex(*songs.back(), *next);
            songs.push_back(next);
            step(next, s.name);
        }
        // Undo hands the songs before back, the very objects, one by one; redo the ones after.
        for (int k = int(songs.size()) - 2; k >= 0; --k)
            step(songs[size_t(k)], std::string("undo of ") + steps[k].name);
        for (size_t k = 1; k < songs.size(); ++k)
            step(songs[k], std::string("redo of ") + steps[k - 1].name);
    }
}

// A bar's notes take their room as they are written, and a note tied into a bar over the barline is
// written without its sign: a tie taken away at the end of a line gives the first bar of the next its
// sign back, and with it the width its notes need, as a layout of the edited song gives it.
TEST(SheetLayoutAfterAnEdit, ATieIntoTheNextLineGivesItsFirstBarTheWidthItsNotesNeed)
{
    const FakeTextMetrics metrics;
    AppSettings settings = AppSettings::defaults();
    settings.globalModus = SongModus::modeB;
    std::vector<Note> run;
    for (int k = 0; k < 16; ++k)
        run.push_back({.startBeat = 0.25 * k, .lengthBeats = 0.25, .pitchMidi = k % 2 == 0 ? 61 : 60});
    Song tied = formSong(". . . . . . . .  . . . . . . . .");
    tied.barsPerLine = 8;
    replaceBar(tied, 7, {.notes = std::vector<Note>{{.startBeat = 2.0, .lengthBeats = 2.0, .pitchMidi = 61,
                                                    .bowToNext = BowToNext::tie}}});
    replaceBar(tied, 8, {.notes = run});
    for (const bool print : {false, true}) {
        SCOPED_TRACE(print ? "print" : "screen");
        const auto song = std::make_shared<const Song>(tied);
        const SheetLayout before(song, settings, print, metrics);
        Song untied = tied;
        replaceBar(untied, 7, {.notes = std::vector<Note>{{.startBeat = 2.0, .lengthBeats = 2.0, .pitchMidi = 61}}});
        const auto after = std::make_shared<const Song>(untied);
        carryLineIndex(*song, *after);
        const SheetLayout made(before, after, settings, print, metrics);
        const SheetLayout fresh(after, settings, print, metrics);
        ASSERT_NE(before.bar(8)->rect.width(), fresh.bar(8)->rect.width()) << "the sign makes no difference here";
        expectSame(made, fresh);
    }
}

// In print a line stands as far below the line above as its ink needs: an edit that changes how
// deep a line's ink reaches, or how high the ink of the line below it rises, moves the lines below
// it, as a layout of the edited song places them.
TEST(SheetLayoutAfterAnEdit, PrintedLinesMakeRoomForTheInkOfTheLineAbove)
{
    const FakeTextMetrics metrics;
    AppSettings compact = AppSettings::defaults();
    compact.printRowDensity = PrintRowDensity::compact;
    FreeTextAnnotation rit;
    rit.id = QStringLiteral("rit");
    rit.text = QStringLiteral("rit.");
    rit.linkedBarIdx = 13;
    struct Case {
        const char* name;
        std::vector<FreeTextAnnotation> texts;  // the song's before the edit
        std::function<void(Song&)> edit;
        int moved;  // the first line that stands elsewhere
    };
    FreeTextAnnotation higher = rit;
    higher.linkedOffset = Offset{0.0, -20.0};
    const Case cases[] = {
        {"a repeat's end closing line 1 hangs its flags lower", {},
         [](Song& s) { replaceBar(s, 7, {.endBarline = Barline::repeatEnd}); }, 2},
        {"a section label in bar 12 rises above line 3", {},
         [](Song& s) { replaceBar(s, 12, {.sectionLabel = QStringLiteral("B")}); }, 3},
        {"a text following bar 13 rises above line 3", {}, [&rit](Song& s) { s.freeTexts = {rit}; }, 3},
        {"that text moved up further", {rit}, [&higher](Song& s) { s.freeTexts = {higher}; }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Song start = sixLines();
        start.freeTexts = c.texts;
        const auto song = std::make_shared<const Song>(start);
        const SheetLayout before(song, compact, true, metrics);
        Song edited = *song;
        c.edit(edited);
        const auto after = std::make_shared<const Song>(edited);
        carryLineIndex(*song, *after);
        const SheetLayout made(before, after, compact, true, metrics);
        const SheetLayout fresh(after, compact, true, metrics);
        expectSame(made, fresh);
        // The edit did move the lines from there on, and only from there.
        EXPECT_EQ(fresh.line(c.moved - 1).top, before.line(c.moved - 1).top);
        EXPECT_GT(fresh.line(c.moved).top, before.line(c.moved).top);
    }
}

// Settings, the print flag and the song's own fields are read by every line: a change lays the
// whole sheet out again.
TEST(SheetLayoutAfterAnEdit, OtherSettingsOrSongFieldsLayOutEveryLine)
{
    const FakeTextMetrics metrics;
    const auto song = std::make_shared<const Song>(sixLines());
    const SheetLayout before(song, AppSettings::defaults(), false, metrics);
    AppSettings modeB = AppSettings::defaults();
    modeB.globalModus = SongModus::modeB;
    EXPECT_EQ(SheetLayout(before, song, modeB, false, metrics).linesLaidOut(), 6);
    EXPECT_EQ(SheetLayout(before, song, AppSettings::defaults(), true, metrics).linesLaidOut(), 6);
    const auto inThree = std::make_shared<const Song>(song->copyWith({.timeSigNumerator = 3}));
    const SheetLayout made(before, inThree, AppSettings::defaults(), false, metrics);
    EXPECT_EQ(made.linesLaidOut(), 6);
    expectSame(made, SheetLayout(inThree, AppSettings::defaults(), false, metrics));
}

// The header beside the first line is measured again only when what it shows or where it stands
// changed: an edit of the bars keeps the one laid out before.
TEST(SheetLayoutAfterAnEdit, KeepsTheHeaderUnlessItsSongFieldsOrSettingsChanged)
{
    struct CountingMetrics : FakeTextMetrics {
        double width(const QString& text, const TextStyle& style) const override
        {
            ++calls;
            return FakeTextMetrics::width(text, style);
        }
        mutable int calls = 0;
    };
    struct Case {
        const char* name;
        std::function<Song(const Song&)> edit;
        AppSettings settings;
        bool measured;
    };
    AppSettings english = AppSettings::defaults();
    english.language = english.language == AppLanguage::en ? AppLanguage::de : AppLanguage::en;
    const auto barNine = [](const Song& s) {
        Song out = s;
        replaceBar(out, 9, {.chordBars = std::vector<ChordBar>{{.lengthBeats = 4.0, .chord = "Dm7"}}});
        return out;
    };
    const Case cases[] = {
        {"another chord in bar 9", barNine, AppSettings::defaults(), false},
        {"the same bars in a new song", [](const Song& s) { return s; }, AppSettings::defaults(), false},
        {"a key signature", [](const Song& s) { return s.copyWith({.keySigSharps = 2}); }, AppSettings::defaults(), true},
        {"another language", [](const Song& s) { return s; }, english, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CountingMetrics metrics;
        const auto song = std::make_shared<const Song>(sixLines());
        const SheetLayout before(song, AppSettings::defaults(), false, metrics);
        const auto after = std::make_shared<const Song>(c.edit(*song));
        carryLineIndex(*song, *after);
        metrics.calls = 0;
        const SheetLayout made(before, after, c.settings, false, metrics);
        EXPECT_EQ(metrics.calls > 0, c.measured) << metrics.calls << " texts measured";
        const SheetLayout fresh(after, c.settings, false, metrics);
        ASSERT_TRUE(made.headBar() && fresh.headBar());
        EXPECT_EQ(made.headBar()->keyName, fresh.headBar()->keyName);
        EXPECT_EQ(made.headBar()->keySigAt, fresh.headBar()->keySigAt);
        EXPECT_EQ(made.headBar()->origin, fresh.headBar()->origin);
    }
}

}  // namespace sheet_layout_reuse_test

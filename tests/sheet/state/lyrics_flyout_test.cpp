#include "sheet/state/page_sheet_fixture.h"

#include "shell/dialogs/lyrics_editor.h"
#include "shell/document_services.h"
#include "shell/song_tools_bus.h"
#include "shell/text_tool_controller.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <set>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace lyrics_flyout_test {

namespace {

using namespace sheet_test;

class LyricsFlyoutTest : public PageSheetFixture {
protected:
    LyricsFlyoutTest() { documents = &docs; }

    // Eight bars, four to a line; bar 1 sings "Ti: me" over two lines of its own.
    void startOnLyrics()
    {
        Song song = *songWithChords(8);
        Bar b = *song.bars[1];
        b.lyrics = QStringLiteral("Ti: me\nagain");
        b.moreVerses = {QStringLiteral("x")};
        song.bars.set(1, std::make_shared<const Bar>(b));
        startWith(std::make_shared<const Song>(std::move(song)));
    }

    // Applies the verses as opened, with the changes made by the function.
    void apply(const std::function<void(LyricsEditorResult&)>& change)
    {
        LyricsEditorResult result(dialogs.lyricsInput.verses.begin(), dialogs.lyricsInput.verses.end());
        change(result);
        dialogs.lyricsResult.complete(result);
    }

    FakeDialogs dialogs;
    DocumentServices docs{.dialogs = &dialogs};
};

TEST_F(LyricsFlyoutTest, TheLyricsActionOpensTheEditorOnEverySlotAndEndsTheTextTool)
{
    startOnLyrics();
    tab.textToolController.activate();
    tab.songToolsBus.request(SongToolAction::lyrics);
    ASSERT_EQ(dialogs.opened, QStringList{QStringLiteral("lyrics")});
    EXPECT_FALSE(tab.textToolController.active());
    const LyricsEditorInput& in = dialogs.lyricsInput;
    EXPECT_EQ(in.slotsPerLine, (std::vector<int>{4, 4}));
    EXPECT_EQ(in.verses[0][1], QStringLiteral("Ti: me\nagain"));
    EXPECT_EQ(in.verses[1][1], QStringLiteral("x"));
    EXPECT_FALSE(in.hasMultiRestBars);
}

TEST_F(LyricsFlyoutTest, ApplyingWithoutAChangeLeavesTheSongAndTheHistory)
{
    startOnLyrics();
    const SongPtr before = page->songPtr();
    page->openLyricsFlyout();
    apply([](LyricsEditorResult&) {});
    EXPECT_EQ(page->songPtr(), before);
    EXPECT_TRUE(page->history().undoStack().empty());
    EXPECT_FALSE(tab.songInfoBus.dirty());
}

TEST_F(LyricsFlyoutTest, ChangesInSeveralVersesAreOneUndoStep)
{
    startOnLyrics();
    page->openLyricsFlyout();
    apply([](LyricsEditorResult& r) {
        r[0][0] = QStringLiteral("la");
        r[0][7] = QStringLiteral("end");
        r[2][3] = QStringLiteral("three");
    });
    EXPECT_EQ(page->song().bars[0]->lyrics, QStringLiteral("la"));
    EXPECT_EQ(page->song().bars[7]->lyrics, QStringLiteral("end"));
    EXPECT_EQ(page->song().bars[3]->moreVerses, (std::vector<QString>{QString(), QStringLiteral("three")}));
    EXPECT_EQ(page->history().undoStack().size(), 1u);
    EXPECT_TRUE(tab.songInfoBus.dirty());
    page->undo();
    EXPECT_EQ(page->song().bars[0]->lyrics, QString());
    EXPECT_TRUE(page->song().bars[3]->moreVerses.empty());
}

// The editor lists the bars the sheet shows: a hidden bar has no place in its line and takes no text,
// so the words typed go to the bars shown and the hidden bar stays empty, and hidden. Eight empty
// bars, four to a line; the text is typed into verse 1 and applied.
TEST_F(LyricsFlyoutTest, AHiddenBarTakesNoLyrics)
{
    const struct Case {
        const char* name;
        std::set<int> hidden;
        const char* typed;
        std::vector<int> slotsPerLine;
        const char* lyrics;  // bar by bar, "-" for none
    } cases[] = {
        {"bar 2 hidden", {1}, "a : b : c", {3, 4}, "a - b c - - - -"},
        {"the first bar of the second line hidden", {4}, "a : b : c : d\ne : f : g", {4, 3}, "a b c d - e f g"},
        {"the last bar hidden", {7}, "\ne : f : g : h", {4, 3}, "- - - - e f g -"},
        {"a bar of each line hidden", {0, 6}, "a : b : c\ne : f : g", {3, 3}, "- a b c e f - g"},
        {"a whole line hidden", {4, 5, 6, 7}, "a : b : c : d\ne : f : g : h", {4, 0}, "a b c d - - - -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (page)
            page->dispose();
        Song song;
        for (int i = 0; i < 8; ++i)
            song.bars.push_back(std::make_shared<const Bar>());
        startWith(std::make_shared<const Song>(std::move(song)));
        page->barEdit().setBarsHidden(c.hidden, true);

        page->openLyricsFlyout();
        const LyricsEditorInput in = dialogs.lyricsInput;
        EXPECT_EQ(in.slotsPerLine, c.slotsPerLine);
        EXPECT_FALSE(in.hasMultiRestBars) << "no multi-bar rest to tell of";
        const LyricsEditorModel model(in);
        apply([&](LyricsEditorResult& r) { r[0] = model.parseLyrics(QString::fromLatin1(c.typed)); });

        QStringList lyrics;
        std::set<int> hidden;
        for (int b = 0; b < 8; ++b) {
            const Bar& bar = *page->song().bars[size_t(b)];
            lyrics << (bar.lyrics.isEmpty() ? QStringLiteral("-") : bar.lyrics);
            if (bar.hidden)
                hidden.insert(b);
        }
        EXPECT_EQ(lyrics.join(QLatin1Char(' ')), QString::fromLatin1(c.lyrics));
        EXPECT_EQ(hidden, c.hidden) << "the hidden bars stay hidden";
    }
}

TEST_F(LyricsFlyoutTest, CancellingChangesNothing)
{
    startOnLyrics();
    const SongPtr before = page->songPtr();
    page->openLyricsFlyout();
    dialogs.lyricsResult.complete(std::nullopt);
    EXPECT_EQ(page->songPtr(), before);
    EXPECT_TRUE(page->history().undoStack().empty());
}

}  // namespace

}  // namespace lyrics_flyout_test

#include "page_sheet_fixture.h"

#include "sheet/state/sheet_dialog_port.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace manual_notes_help_test {

namespace {

using namespace sheet_test;

Note noteAt(double start, int pitch)
{
    return Note{.startBeat = start, .lengthBeats = 1.0, .pitchMidi = pitch};
}

// Bars 0 and 2 hold their own notes; bar 0 has a chord, bar 2 none.
SongPtr songWithNotes()
{
    Song song;
    for (int i = 0; i < 4; ++i)
        song.bars.push_back(std::make_shared<const Bar>());
    song.bars.set(0, song.bars[0]->copyShared({.chordBars = std::vector<ChordBar>{ChordBar{.startBeat = 0,
                                                                                         .lengthBeats = 4,
                                                                                         .chord = "C"}},
                                             .notes = std::vector<Note>{noteAt(0, 64), noteAt(1, 65)}}));
    song.bars.set(2, song.bars[2]->copyShared({.notes = std::vector<Note>{noteAt(2, 67)}}));
    return std::make_shared<const Song>(song.copyWith({.barsPerLine = 4}));
}

class ManualNotesHelp : public PageSheetFixture {
protected:
    PageSheetState& open()
    {
        startWith(songWithNotes());
        page->songForm().setDialogs(&dialogs);
        return *page;
    }
    size_t undoDepth() const { return page->history().undoStack().size(); }

    FakeSheetDialogs dialogs;
};

}  // namespace

// "Remove own notes" takes the bar's notes in one undo step, also in a bar without chords; Close
// changes nothing; either way the sheet takes the keyboard back.
TEST_F(ManualNotesHelp, RemoveTakesTheBarsOwnNotesAsOneUndoStep)
{
    struct Case {
        const char* name;
        int bar;
        bool remove;
    };
    const Case cases[] = {{"bar with a chord", 0, true}, {"bar without chords", 2, true}, {"closed", 0, false}};
    for (const Case& c : cases) {
        open();
        const BarPtr other = page->song().bars[size_t(2 - c.bar)];
        focusLog.clear();
        bool closed = false;
        page->openManualNotesHelpDialog(c.bar).then([&closed](const Done&) { closed = true; });
        ASSERT_EQ(dialogs.manualNotesHelpAnswers.size(), 1u) << c.name;
        EXPECT_FALSE(closed) << c.name;
        dialogs.manualNotesHelpAnswers[0].complete(c.remove);
        EXPECT_TRUE(closed) << c.name;
        scheduler.flush();
        EXPECT_TRUE(focusLog.contains(QStringLiteral("request"))) << c.name;
        EXPECT_EQ(page->song().bars[size_t(2 - c.bar)], other) << c.name << ": the other bar keeps its notes";
        if (!c.remove) {
            EXPECT_FALSE(page->song().bars[size_t(c.bar)]->notes.empty()) << c.name;
            EXPECT_EQ(undoDepth(), 0u) << c.name;
            continue;
        }
        EXPECT_TRUE(page->song().bars[size_t(c.bar)]->notes.empty()) << c.name;
        EXPECT_EQ(page->song().bars[size_t(c.bar)]->chordBars.size(), c.bar == 0 ? 1u : 0u) << c.name;
        EXPECT_EQ(undoDepth(), 1u) << c.name;
        page->undo();
        EXPECT_FALSE(page->song().bars[size_t(c.bar)]->notes.empty()) << c.name;
        page->dispose();
        page.reset();
        dialogs = FakeSheetDialogs{};
    }
}

// The page gone while the help is open: the answer changes nothing.
TEST_F(ManualNotesHelp, AnAnswerAfterThePageEndedDoesNothing)
{
    open();
    page->openManualNotesHelpDialog(0);
    page->dispose();
    focusLog.clear();
    dialogs.manualNotesHelpAnswers[0].complete(true);
    EXPECT_FALSE(page->song().bars[0]->notes.empty());
    EXPECT_TRUE(focusLog.isEmpty());
}

TEST_F(ManualNotesHelp, NoHelpForABarOutsideTheSong)
{
    open();
    page->openManualNotesHelpDialog(4);
    page->openManualNotesHelpDialog(-1);
    EXPECT_TRUE(dialogs.manualNotesHelpAnswers.empty());
}

}  // namespace manual_notes_help_test

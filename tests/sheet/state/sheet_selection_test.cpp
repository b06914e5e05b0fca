/*
 * Checks how chord, bar, section and barline selections on a sheet page change, and what they pass
 * on to playback and views. One test calls loopRangeOf directly; the others drive a page through
 * the fixture, whose fake engine, keyboard, scheduler and tab record the effects. A request
 * changes the page's selection first; publishing then reaches the notifier, whose signals are
 * counted, and sets the engine's loop and start beat. The tests read both ends, so a correct
 * selection published too often or too early still fails.
 */
#include "page_sheet_fixture.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace sheet_selection_test {

namespace {

using namespace sheet_test;

TEST(SheetSelectionLoop, ABarSelectionLoopsFromItsFirstBarToTheEndOfItsLast)
{
    // Bar 3 is in 3/4: bars start at beats 0, 4, 8, 12, 15, 19, 23.
    Song song = *songWithChords(7);
    song.bars.set(3, song.bars[3]->copyShared({.timeSigNumerator = 3, .timeSigDenominator = 4}));
    // A signature holds until the next change, so 4/4 is set again here; without it bars 4 to 6
    // would also last three beats and start at 15, 18 and 21.
    song.bars.set(4, song.bars[4]->copyShared({.timeSigNumerator = 4, .timeSigDenominator = 4}));
    // Bar 2 starts at beat 8 and bar 5 ends where bar 6 starts, at 23; the unselected bars 3 and 4
    // lie inside the one range.
    EXPECT_EQ(loopRangeOf(song, {2, 5}), std::make_optional(std::make_pair(8.0, 23.0))) << "the gap loops too";
    EXPECT_EQ(loopRangeOf(song, {3}), std::make_optional(std::make_pair(12.0, 15.0)));
    EXPECT_EQ(loopRangeOf(song, {}), std::nullopt);
}

class PageSheetSelection : public PageSheetFixture {
protected:
    void SetUp() override
    {
        startWith(songWithChords(6, 2));
        // Connected after the start, so the count leaves out anything published while the page is
        // set up.
        QObject::connect(&page->selectionNotifier(), &Observable::changed, [this] { ++published; });
    }
    std::vector<ChordRef> selected() const { return page->selection().selectedChords.items(); }

    int published = 0;
};

TEST_F(PageSheetSelection, ClickingTheOnlySelectedChordAgainPublishesNothing)
{
    page->setSingleSelection(1, 0);
    EXPECT_EQ(published, 1);
    // No bar starts at -1, so the value survives only if the second click leaves the start beat
    // alone.
    engine.startBeat = -1;
    const int updates = stateUpdates;
    page->handleSelectionRequest(1, 0, SelectionMode::single);
    EXPECT_EQ(published, 1);
    EXPECT_EQ(engine.startBeat, -1) << "not even the engine was told";
    EXPECT_EQ(stateUpdates, updates);
}

TEST_F(PageSheetSelection, ShiftClickSelectsEveryChordOfTheBarsBetweenAndKeepsThePrimary)
{
    page->setSingleSelection(1, 1);
    page->handleSelectionRequest(3, 0, SelectionMode::extend);
    EXPECT_EQ(selected(), (std::vector<ChordRef>{{1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}}));
    EXPECT_EQ(page->selection().primaryChord, (ChordRef{1, 1}));

    // The new range replaces the old one: the primary is still in bar 1, so bars 0 to 1 are taken
    // and bars 2 and 3 drop out.
    page->handleSelectionRequest(0, 0, SelectionMode::extend);
    EXPECT_EQ(selected(), (std::vector<ChordRef>{{0, 0}, {0, 1}, {1, 0}, {1, 1}})) << "backwards from the primary";
}

TEST_F(PageSheetSelection, ShiftClickWithoutAPrimarySelectsTheChordAlone)
{
    page->handleSelectionRequest(4, 1, SelectionMode::extend);
    EXPECT_EQ(selected(), std::vector<ChordRef>({{4, 1}}));
    EXPECT_EQ(page->selection().primaryChord, (ChordRef{4, 1}));
}

TEST_F(PageSheetSelection, TogglingOffThePrimaryHandsItToTheLatestChord)
{
    page->handleSelectionRequest(0, 0, SelectionMode::toggle);
    page->handleSelectionRequest(4, 0, SelectionMode::toggle);
    // The order of adding is (0, 0), (4, 0), (2, 1), which differs from sheet order, so the
    // handover below can tell "latest" from both "lowest" and "highest remaining bar before it".
    page->handleSelectionRequest(2, 1, SelectionMode::toggle);
    EXPECT_EQ(page->selection().primaryChord, (ChordRef{2, 1}));
    page->handleSelectionRequest(2, 1, SelectionMode::toggle);
    EXPECT_EQ(page->selection().primaryChord, (ChordRef{4, 0})) << "added last, not the lowest";
    page->handleSelectionRequest(0, 0, SelectionMode::toggle);
    EXPECT_EQ(page->selection().primaryChord, (ChordRef{4, 0})) << "a chord that was not primary";
    page->handleSelectionRequest(4, 0, SelectionMode::toggle);
    EXPECT_FALSE(page->selection().primaryChord.has_value());
}

TEST_F(PageSheetSelection, BarsLoopTheEngineAndNoBarsPlayFromTheCurrentBar)
{
    keyboard.press(Qt::ControlModifier | Qt::ShiftModifier);
    page->onTaktKlick({500, 60});  // bar 1
    page->onTaktKlick({1000, 200});  // bar 5
    EXPECT_EQ(page->selection().selectedBars, (std::set<int>{1, 2, 3, 4, 5}));
    // In 4/4 bar 1 starts at 1 × 4 = 4, and bar 5, the song's last, ends at 6 × 4 = 24.
    EXPECT_EQ(engine.loopStart, std::optional<double>(4.0));
    EXPECT_EQ(engine.loopEnd, std::optional<double>(24.0));
    EXPECT_EQ(engine.startBeat, 4.0);
    EXPECT_TRUE(tab.hasBarSelection.get());

    page->clearSelection();
    EXPECT_EQ(engine.loopStart, std::nullopt);
    EXPECT_EQ(engine.loopEnd, std::nullopt);
    EXPECT_FALSE(tab.hasBarSelection.get());

    page->updateBar(3, page->song().bars[3]->copyShared({.lyrics = QStringLiteral("la")}));
    // With no bars selected, publishing takes the start from the current bar, which the edit moved
    // to bar 3: 3 × 4 = 12.
    page->publishSelection();
    EXPECT_EQ(engine.startBeat, 12.0) << "the bar last edited";
}

TEST_F(PageSheetSelection, SelectingAChordLeavesNoteEditMode)
{
    tab.noteEditModeController.activate();
    page->setSingleSelection(2, 0);
    EXPECT_FALSE(tab.noteEditModeController.active());
}

TEST_F(PageSheetSelection, ASingleSelectionClearsChordsAndBarsAndTheOtherSingles)
{
    page->setSingleSelection(2, 0);
    page->setSelectedSection(3);
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(page->selection().selectedSection, std::optional<int>(3));

    page->setSelectedBarline(4);
    EXPECT_EQ(page->selection().selectedBarline, std::optional<int>(4));
    EXPECT_FALSE(page->selection().selectedSection.has_value());

    page->setSingleSelection(1, 0);
    EXPECT_FALSE(page->selection().selectedBarline.has_value()) << "a chord drops the barline";
}

TEST_F(PageSheetSelection, PublishingDuringAFrameWaitsForItsEnd)
{
    page->setBuildingFrame(true);
    page->setSingleSelection(2, 0);
    EXPECT_EQ(published, 0);
    // Ending the frame is followed by a flush, since the held publication is delivered through the
    // scheduler.
    page->setBuildingFrame(false);
    scheduler.flush();
    EXPECT_EQ(published, 1);
    EXPECT_EQ(page->selectionNotifier().get().primaryChord(), (ChordRef{2, 0}));
}

TEST_F(PageSheetSelection, OnlyTheChordViewsConcernedAreWoken)
{
    SelectionModel& model = page->selectionModel();
    int wokenA = 0;
    int wokenB = 0;
    const auto a = model.addDependent([&] { ++wokenA; });
    const auto b = model.addDependent([&] { ++wokenB; });
    // The answers are dropped on purpose: asking with a dependent's handle is what ties it to that
    // chord. Only (2, 0) changes state below, so b, which asked about (3, 0), stays asleep.
    model.isSelected(a, 2, 0);
    model.isSelected(b, 3, 0);
    page->setSingleSelection(2, 0);
    EXPECT_EQ(wokenA, 1);
    EXPECT_EQ(wokenB, 0);
}

}  // namespace

}  // namespace sheet_selection_test

#include "page_sheet_fixture.h"

#include "shell/bar_mutation_bus.h"
#include "support/song_form_builder.h"

#include <set>
#include <utility>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace bar_marking_test {

namespace {

using namespace sheet_test;
using song_form_test::formSong;

// Bars 0 … 7: bar 1 hidden, bars 2 to 4 one multi-bar rest, bar 5 with a chord, bar 6 hidden. The
// bars the marking can stand on: 0, 2, 5 and 7.
constexpr const char* kSong = ". H M3 . . c=G H .";

KeyStroke typed(const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    KeyStroke k;
    k.text = text;
    k.modifiers = modifiers;
    return k;
}

const QString kBack = QStringLiteral("<");
const QString kForward = QStringLiteral(">");
const QString kBackWider = QStringLiteral("\u2264");
const QString kForwardWider = QStringLiteral("\u2265");

class BarMarking : public PageSheetFixture {
protected:
    PageSheetState& startSong(const char* tokens = kSong)
    {
        startWith(std::make_shared<const Song>(formSong(tokens)));
        page->setRevealBar([this](int bar, bool forward) { reveals.emplace_back(bar, forward); });
        return *page;
    }
    // Every key must be taken by the sheet.
    void press(const QString& text)
    {
        EXPECT_TRUE(page->handleBarMarkingKey(typed(text))) << text.toStdString();
    }
    const std::set<int>& bars() const { return page->selection().selectedBars; }

    std::vector<std::pair<int, bool>> reveals;
};

TEST_F(BarMarking, StepsAndExtendsOverTheMarkableBars)
{
    struct Step {
        QString key;
        std::set<int> marked;
        int current;
    };
    struct Case {
        const char* name;
        std::set<int> selectedFirst;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"nothing selected: the first markable bar, without a step", {}, {{kForward, {0}, 0}}},
        {"nothing selected, backwards too", {}, {{kBack, {0}, 0}}},
        {"forward over the hidden bar and the rest's followers, held at the end",
         {0},
         {{kForward, {2}, 2}, {kForward, {5}, 5}, {kForward, {7}, 7}, {kForward, {7}, 7}}},
        {"back, held at the start", {5}, {{kBack, {2}, 2}, {kBack, {0}, 0}, {kBack, {0}, 0}}},
        {"extending keeps the anchor on both sides of it; a plain step then moves on from the focus",
         {5},
         {{kForwardWider, {5, 6, 7}, 5}, {kBackWider, {5}, 5}, {kBackWider, {2, 3, 4, 5}, 2}, {kForward, {5}, 5}}},
        {"several bars without a marking step from their far end forward", {2, 3}, {{kForward, {5}, 5}}},
        {"… and from their near end back", {2, 3}, {{kBack, {0}, 0}}},
        {"… keeping the far end when extending back", {5, 6, 7}, {{kBackWider, {2, 3, 4, 5, 6, 7}, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startSong();
        if (!c.selectedFirst.empty())
            page->barEdit().selectBars(c.selectedFirst);
        for (const Step& s : c.steps) {
            press(s.key);
            EXPECT_EQ(bars(), s.marked) << s.key.toStdString();
            EXPECT_EQ(page->aktuellerTaktIndex(), s.current) << s.key.toStdString();
        }
        page->dispose();
        page.reset();
    }
}

TEST_F(BarMarking, AMarkingTheUserReplacedIsNotSteppedFrom)
{
    startSong();
    page->barEdit().selectBars({5});
    press(kForwardWider);
    ASSERT_EQ(bars(), (std::set<int>{5, 6, 7}));
    ASSERT_EQ(page->playbackCursor().markingAnchor, 5);
    ASSERT_EQ(page->playbackCursor().markingFocus, 7);
    // A click selects bar 0: the old anchor is no longer selected, so the step starts at bar 0.
    page->barEdit().selectBars({0});
    press(kForwardWider);
    EXPECT_EQ(bars(), (std::set<int>{0, 1, 2}));
    EXPECT_EQ(page->playbackCursor().markingAnchor, 0);
    EXPECT_EQ(page->playbackCursor().markingFocus, 2);
}

TEST_F(BarMarking, TheMarkingMovesWithItsBarsWhenABarIsInsertedBeforeThem)
{
    startSong(". . . . . . . .");
    page->barEdit().selectBars({5});
    press(kBackWider);
    press(kBackWider);
    press(kBackWider);
    ASSERT_EQ(bars(), (std::set<int>{2, 3, 4, 5}));
    // A new bar before bar 2: the marking is bars 3 to 6 now, its anchor 6, its focus 3.
    tab.barMutationBus.request(BarMutationIntent::insertBarBefore);
    ASSERT_EQ(bars(), (std::set<int>{3, 4, 5, 6}));
    EXPECT_EQ(page->playbackCursor().markingAnchor, 6);
    EXPECT_EQ(page->playbackCursor().markingFocus, 3);
    press(kForwardWider);
    EXPECT_EQ(bars(), (std::set<int>{4, 5, 6}));
}

TEST_F(BarMarking, TheChordsBarIsWhereAStepStartsAndTheMarkingReplacesEveryOtherSelection)
{
    startSong();
    // A selected barline goes; with no current bar the first markable bar is marked.
    page->setSelectedBarline(3);
    press(kForward);
    EXPECT_EQ(page->selection().selectedBarline, std::nullopt);
    EXPECT_EQ(bars(), (std::set<int>{0}));

    page->handleSelectionRequest(5, 0, SelectionMode::single);
    ASSERT_TRUE(bars().empty());
    focusLog.clear();
    reveals.clear();
    press(kForward);
    EXPECT_EQ(bars(), (std::set<int>{7}));
    EXPECT_TRUE(page->selection().selectedChords.empty());
    EXPECT_EQ(page->selection().primaryChord, std::nullopt);
    // Published: playback starts at bar 7 (7 × 4 beats) and loops over it.
    EXPECT_EQ(engine.startBeat, 28.0);
    EXPECT_EQ(engine.loopStart, 28.0);
    EXPECT_EQ(engine.loopEnd, 32.0);
    EXPECT_TRUE(tab.hasBarSelection.get());
    // The sheet keeps the keys, and the bar is brought into view moving forward.
    EXPECT_EQ(focusLog, QStringList{QStringLiteral("request")});
    EXPECT_EQ(reveals, (std::vector<std::pair<int, bool>>{{7, true}}));
    press(kBack);
    EXPECT_EQ(reveals.back(), std::make_pair(5, false));
}

TEST_F(BarMarking, TheFirstBarShownWhenTheSongStartsHidden)
{
    startSong("H H . .");
    press(kBack);
    EXPECT_EQ(bars(), (std::set<int>{2}));
}

TEST_F(BarMarking, ASongWithoutBarsChangesNothing)
{
    startSong();
    page->setSong(std::make_shared<const Song>());
    const int updates = stateUpdates;
    press(kForward);
    EXPECT_TRUE(bars().empty());
    EXPECT_EQ(stateUpdates, updates);
    EXPECT_TRUE(reveals.empty());
}

TEST_F(BarMarking, KeysTheSheetLeavesToOthers)
{
    startSong();
    page->barEdit().selectBars({2});
    // Alt with the plain character extends, where the keyboard has no "≥".
    EXPECT_TRUE(page->handleBarMarkingKey(typed(kForward, Qt::AltModifier)));
    EXPECT_EQ(bars(), (std::set<int>{2, 3, 4, 5}));
    EXPECT_FALSE(page->handleBarMarkingKey(typed(QStringLiteral("a"))));
    KeyStroke released = typed(kForward);
    released.phase = KeyPhase::up;
    EXPECT_FALSE(page->handleBarMarkingKey(released));
    // While a section label is typed, "<" belongs to the label.
    page->setEditingSection(0);
    EXPECT_FALSE(page->handleBarMarkingKey(typed(kBack)));
    EXPECT_EQ(bars(), (std::set<int>{2, 3, 4, 5}));
}

// The bar bus's requests that are no bar edits reach the page by the program's own wiring.
TEST_F(BarMarking, TheStartBarButtonsOnTheBarBus)
{
    startSong();
    page->barEdit().selectBars({2});
    tab.barMutationBus.request(BarMutationIntent::startTaktVor);
    EXPECT_EQ(bars(), (std::set<int>{5}));
    tab.barMutationBus.request(BarMutationIntent::startTaktZurueck);
    tab.barMutationBus.request(BarMutationIntent::startTaktZurueck);
    EXPECT_EQ(bars(), (std::set<int>{0}));
    EXPECT_FALSE(tab.barMutationBus.intent());
}

class BarBusDialogs : public PageSheetFixture {
protected:
    BarBusDialogs() { documents = &docs; }

    FakeDialogs dialogs;
    DocumentServices docs{.dialogs = &dialogs};
};

TEST_F(BarBusDialogs, EachDialogRequestOpensItsDialogOnce)
{
    struct Case {
        BarMutationIntent intent;
        const char* dialog;
    };
    const Case cases[] = {
        {BarMutationIntent::openHarmonyAnalysis, "harmonyAnalysis"},
        {BarMutationIntent::openSongHeader, "headerSettings"},
        {BarMutationIntent::openArrangementCheck, "arrangementCheck"},
    };
    startWith(songWithChords(4));
    for (const Case& c : cases) {
        dialogs.opened.clear();
        tab.barMutationBus.request(c.intent);
        EXPECT_EQ(dialogs.opened, QStringList{QString::fromLatin1(c.dialog)});
    }
    // Closing the header dialog untouched leaves no undo step.
    dialogs.headerClosed.complete({});
    EXPECT_FALSE(page->history().canUndo());

    // A value no sender knows opens nothing.
    dialogs.opened.clear();
    tab.barMutationBus.request(static_cast<BarMutationIntent>(99));
    EXPECT_TRUE(dialogs.opened.isEmpty());
}

// A finding clicked in the arrangement check marks its bars (those still in the song) and brings the
// first into sight from its start; closing it otherwise only gives the sheet the keyboard back.
TEST_F(BarBusDialogs, AFindingClickedInTheCheckMarksItsBars)
{
    startWith(songWithChords(6));
    std::vector<std::pair<int, bool>> reveals;
    page->setRevealBar([&](int bar, bool forward) { reveals.emplace_back(bar, forward); });

    page->openArrangementCheck();
    focusLog.clear();
    dialogs.arrangementClosed.complete({4, 2, 9});
    EXPECT_EQ(page->selection().selectedBars, (std::set<int>{2, 4}));
    EXPECT_EQ(page->selection().currentBar, 2);
    EXPECT_EQ(reveals, (std::vector<std::pair<int, bool>>{{2, false}}));
    EXPECT_EQ(focusLog, QStringList{QStringLiteral("request")});
    EXPECT_FALSE(page->history().canUndo());

    page->openArrangementCheck();
    focusLog.clear();
    dialogs.arrangementClosed.complete({});
    EXPECT_EQ(page->selection().selectedBars, (std::set<int>{2, 4}));
    EXPECT_EQ(reveals.size(), 1u);
    EXPECT_EQ(focusLog, QStringList{QStringLiteral("request")});

    // Only bars past the song's end: nothing is marked.
    page->openArrangementCheck();
    dialogs.arrangementClosed.complete({6, 7});
    EXPECT_EQ(page->selection().selectedBars, (std::set<int>{2, 4}));
    EXPECT_EQ(reveals.size(), 1u);
}

// The analysis hands back a whole song: installed as one undo step, even when nothing in it changed;
// Cancel leaves no step.
TEST_F(BarBusDialogs, TheAnalysedSongIsOneUndoStep)
{
    startWith(songWithChords(3));
    page->openHarmonyAnalysis();
    dialogs.harmonyResult.complete(std::nullopt);
    EXPECT_FALSE(page->history().canUndo());
    EXPECT_EQ(page->song().bars[0]->chordBars.at(0).chord, QStringLiteral("C0"));

    page->openHarmonyAnalysis();
    focusLog.clear();
    Song analysed = page->song().copyWith({.keySigSharps = 1, .keyName = QStringLiteral("G-Dur")});
    analysed.bars.set(1, analysed.bars[1]->copyShared({.chordBars = std::vector<ChordBar>{chordAt(0.0, 4.0, QStringLiteral("D7"))}}));
    dialogs.harmonyResult.complete(analysed);
    EXPECT_EQ(page->song().keyName, QStringLiteral("G-Dur"));
    EXPECT_EQ(page->song().bars[1]->chordBars.at(0).chord, QStringLiteral("D7"));
    EXPECT_EQ(page->history().undoStack().size(), 1u);
    EXPECT_EQ(focusLog, QStringList{QStringLiteral("request")});

    page->openHarmonyAnalysis();
    dialogs.harmonyResult.complete(page->song());
    EXPECT_EQ(page->history().undoStack().size(), 2u);
    page->undo();
    page->undo();
    EXPECT_EQ(page->song().keyName, QStringLiteral("C-Dur"));
    EXPECT_EQ(page->song().bars[1]->chordBars.at(0).chord, QStringLiteral("C1"));
}

}  // namespace

}  // namespace bar_marking_test

/*
 * Runs the edits that work on whole bars (inserting, deleting, cutting, pasting, hiding, display
 * modes and the bar menu) against a real page and checks what they leave behind. A test builds a
 * song from short tokens, starts a page on it, selects bars or chords and triggers an edit through
 * the mutation bus, a key intent or the operations directly. It then compares the song, the
 * selection, the messages and the depth of the undo stack. The page outlives a single edit, so
 * tests that loop over cases dispose of it and start a new one for each round.
 */
#include "page_sheet_fixture.h"

#include "model/arrangement_check.h"
#include "model/playback_order.h"
#include "model/song_lines.h"
#include "model/vrn_file.h"
#include "shell/bar_mutation_bus.h"
#include "sheet/state/song_form_ops.h"
#include "support/barline_printer.h"
#include "support/song_form_builder.h"

#include <cstddef>
#include <functional>
#include <set>
#include <utility>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace bar_edit_ops_test {

namespace {

using namespace sheet_test;
using song_form_test::ending;
using song_form_test::formSong;
using song_form_test::pairOf;

// The chord texts of every bar, one token per bar ("-" for a bar without chords).
QString chordLine(const Song& song)
{
    QStringList out;
    for (const BarPtr& b : song.bars) {
        QStringList chords;
        for (const ChordBar& c : b->chordBars)
            chords << c.chord;
        out << (chords.isEmpty() ? QStringLiteral("-") : chords.join(QLatin1Char(',')));
    }
    return out.join(QLatin1Char(' '));
}

// Wraps the clipboard's bars in a scratch song so that they print in the same form as a page's
// bars.
QString clipboardLine(const NotenAblage& ablage)
{
    Song s;
    s.bars = ablage.takte();
    return chordLine(s);
}

class BarEditOpsTest : public PageSheetFixture {
protected:
    // Messages and menu rows are compared as English text, so the language must not depend on the
    // default.
    BarEditOpsTest() { settings.setLanguage(AppLanguage::en); }

    // Takes one token per bar, separated by spaces, with the parts of a token joined by a plus:
    // "c=D+n+:|" is one bar with a chord, a note and a repeat end. Bar numbers in the tests are
    // token positions counted from 0.
    PageSheetState& startForm(const char* tokens, std::vector<VoltaPair> voltas = {})
    {
        return startWith(std::make_shared<const Song>(formSong(tokens, std::move(voltas))));
    }
    BarEditOps& ops() { return page->barEdit(); }
    // Undoing takes a step off this stack. A count of 1 after an edit shows that all its changes
    // go back together, and 0 that a refused edit recorded nothing.
    size_t undoDepth() const { return page->history().undoStack().size(); }
    Barline barline(int bar) const { return page->song().bars[static_cast<size_t>(bar)]->endBarline; }
};

// ---------------------------------------------------------------- intents

TEST_F(BarEditOpsTest, AChordOfBarFiveInsertsBeforeItAndTheChordStaysOnItsBar)
{
    startWith(songWithChords(8));
    // Only a chord is selected, no bar, so the intents below have to take their bar from the
    // chord. The blank bar lands at index 5, C5 moves to 6, and the chord reference must follow it
    // there.
    page->handleSelectionRequest(5, 0, SelectionMode::single);
    tab.barMutationBus.request(BarMutationIntent::insertBarBefore);

    EXPECT_EQ(chordLine(page->song()), QStringLiteral("C0 C1 C2 C3 C4 - C5 C6 C7"));
    EXPECT_EQ(page->selection().primaryChord, (ChordRef{6, 0}));
    EXPECT_TRUE(page->selection().selectedChords.contains(ChordRef{6, 0}));
    EXPECT_EQ(undoDepth(), 1u);
    // The bus must be empty once the page has handled the request; an intent left on it would
    // still be pending.
    EXPECT_FALSE(tab.barMutationBus.intent().has_value());

    // The focus goes back to the sheet after the menu: released after one frame, requested after two.
    focusLog.clear();
    scheduler.flush();
    EXPECT_EQ(focusLog.back(), QStringLiteral("request"));

    // The same selection, now on bar 6, is what the delete intent removes.
    tab.barMutationBus.request(BarMutationIntent::deleteSelectedBars);
    EXPECT_EQ(chordLine(page->song()), QStringLiteral("C0 C1 C2 C3 C4 - C6 C7"));
    EXPECT_TRUE(page->selection().selectedChords.empty());
}

TEST_F(BarEditOpsTest, EveryWayOfDeletingSelectedBarsDeletesExactlyThoseBars)
{
    // The menu path opens on bar 5 with a count of 2. The result must still be bars 2 and 5 from
    // the selection, not two bars counted on from bar 5.
    const std::vector<std::pair<const char*, std::function<void()>>> paths = {
        {"intent", [this] { tab.barMutationBus.request(BarMutationIntent::deleteSelectedBars); }},
        {"bar menu", [this] { ops().runBarOp(5, BarOp{BarOpKind::delete_}, 2); }},
        {"cut key", [this] { EXPECT_TRUE(page->runIntent(ClipCutIntent{})); }},
    };
    for (const auto& [name, run] : paths) {
        SCOPED_TRACE(name);
        // The page of the previous round is still there from the second round on and is closed
        // before the next one starts.
        if (page)
            page->dispose();
        startWith(songWithChords(8));
        // The two bars are not neighbours: a delete that took the whole span from 2 to 5 would
        // lose C3 and C4 as well and fail the comparison.
        ops().selectBars({2, 5});
        run();
        EXPECT_EQ(chordLine(page->song()), QStringLiteral("C0 C1 C3 C4 C6 C7"));
        EXPECT_TRUE(page->selection().selectedBars.empty());
        EXPECT_EQ(undoDepth(), 1u);
        page->undo();
        EXPECT_EQ(chordLine(page->song()), QStringLiteral("C0 C1 C2 C3 C4 C5 C6 C7"));
    }
    // The cut put exactly the two bars on the clipboard.
    EXPECT_EQ(clipboardLine(ablage), QStringLiteral("C2 C5"));
}

TEST_F(BarEditOpsTest, CuttingEveryBarIsRefusedInThePillAndCopiesNothing)
{
    startWith(songWithChords(3));
    ops().selectBars({0, 1, 2});
    // The intent counts as handled although nothing is cut, so the result alone does not tell a
    // refusal; the status message and the untouched clipboard do.
    EXPECT_TRUE(page->runIntent(ClipCutIntent{}));
    EXPECT_EQ(status.message(), std::optional<QString>(QStringLiteral("A song keeps at least one bar: not every bar can be cut.")));
    EXPECT_TRUE(ablage.takte().empty());
    EXPECT_EQ(page->song().bars.size(), 3u);
    EXPECT_EQ(undoDepth(), 0u);
}

TEST_F(BarEditOpsTest, IntentsWithoutSelectionHintAndAnUnknownIntentDoesNothing)
{
    startWith(songWithChords(4));
    const SongPtr before = page->songPtr();
    for (BarMutationIntent i : {BarMutationIntent::insertBarBefore, BarMutationIntent::insertBarAfter,
                                BarMutationIntent::deleteSelectedBars}) {
        tab.barMutationBus.request(i);
    }
    // One hint for each of the three intents: a repeated hint is not swallowed.
    ASSERT_EQ(messages.messages.size(), 3u);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("Select a bar or chord first."));
    EXPECT_EQ(messages.messages[0].duration, std::chrono::milliseconds(2000));

    // Hiding needs selected bars and says nothing without them.
    tab.barMutationBus.request(BarMutationIntent::toggleBarHidden);
    EXPECT_EQ(messages.messages.size(), 3u);

    // A value no sender knows: nothing opens, nothing changes, the selection stays.
    ops().selectBars({1});
    tab.barMutationBus.request(static_cast<BarMutationIntent>(99));
    EXPECT_TRUE(menus.opened.isEmpty());
    // Compares the pointers, not the contents: even replacing the song with an equal copy would
    // fail here.
    EXPECT_EQ(page->songPtr(), before);
    EXPECT_EQ(page->selection().selectedBars, (std::set<int>{1}));
    EXPECT_EQ(undoDepth(), 0u);

    // The start-bar step goes on to the page's marking (see bar_marking_test for the rest).
    tab.barMutationBus.request(BarMutationIntent::startTaktVor);
    // The step starts from the selected bar 1 and moves the selection on to bar 2.
    EXPECT_EQ(page->selection().selectedBars, (std::set<int>{2}));
}

TEST_F(BarEditOpsTest, HidingToggleShowsWhenAllAreHidden)
{
    // Bar 3 starts hidden and bar 4 visible. A mixed selection is hidden as a whole first; only
    // when every selected bar is hidden does the toggle show them.
    startForm(". . . H . .");
    ops().selectBars({3, 4});
    tab.barMutationBus.request(BarMutationIntent::toggleBarHidden);
    EXPECT_TRUE(page->song().bars[3]->hidden);
    EXPECT_TRUE(page->song().bars[4]->hidden);
    // Selected anew because hiding can pass the selection on to the next bar, which would make the
    // second toggle act on another one.
    ops().selectBars({3, 4});
    tab.barMutationBus.request(BarMutationIntent::toggleBarHidden);
    EXPECT_FALSE(page->song().bars[3]->hidden);
    EXPECT_FALSE(page->song().bars[4]->hidden);
}

TEST_F(BarEditOpsTest, ModeActionsWriteTheirFourValuesInOneUndoStep)
{
    Song song = formSong(". . . .");
    // Bars are shared and constant, so a change means a copy with the named fields replaced, put
    // back in the bar's place. Bar 1 starts with a mode of its own here, to show that the action
    // overwrites it.
    song.bars.set(1, song.bars[1]->copyShared({.autoChordNotesMode = AutoChordNotesMode::root}));
    startWith(std::make_shared<const Song>(song));
    ops().applyModeAction({1, 2, 3}, ChordAction::setModeBWithTriad);
    const Bar& b = *page->song().bars[1];
    EXPECT_EQ(b.modus, BarModus::modeB);
    EXPECT_EQ(b.showNotation, BarShowNotation::on);
    EXPECT_EQ(b.slashes, BarSlashes::off);
    EXPECT_EQ(b.autoChordNotesMode, std::optional<AutoChordNotesMode>(AutoChordNotesMode::triad));
    // This mode has no automatic chord notes: the triad set just before must be cleared, not left
    // behind.
    ops().applyModeAction({1}, ChordAction::setModeAWithNotes);
    EXPECT_EQ(page->song().bars[1]->autoChordNotesMode, std::nullopt);
    EXPECT_EQ(page->song().bars[1]->modus, BarModus::modeA);
    // The first action wrote four values into three bars and still counts as one step, the second
    // as another.
    EXPECT_EQ(undoDepth(), 2u);
    page->undo();
    page->undo();
    // Bar 3 was touched by the first action alone, so it shows that the second undo reached that
    // step. The stack is now empty, which the last check of this test relies on.
    EXPECT_EQ(page->song().bars[3]->modus, BarModus::inheritFromGlobal);

    // Actions that are no display mode change nothing.
    ops().selectBars({1});
    ops().handleBarAction(ChordAction::toggleOwnNotes);
    EXPECT_EQ(undoDepth(), 0u);
}

TEST_F(BarEditOpsTest, TheChordMenusDeleteClearsTheSelectedBarsAndKeepsTheRest)
{
    // Bar 1 carries a chord, a note, lyrics and a repeat end, so the test can tell what the delete
    // takes from what it leaves.
    Song song = formSong("c=C c=D+n+:| c=E c=F");
    song.bars.set(1, song.bars[1]->copyShared({.lyrics = QStringLiteral("la")}));
    startWith(std::make_shared<const Song>(song));
    ops().selectBars({1, 2});
    // Unlike the intent that deletes selected bars, this one removes only the chords: the song
    // keeps its four bars, and the notes, lyrics and barline of bar 1 stay.
    ops().handleBarAction(ChordAction::delete_);
    EXPECT_EQ(chordLine(page->song()), QStringLiteral("C - - F"));
    EXPECT_EQ(page->song().bars[1]->notes.size(), 1u);
    EXPECT_EQ(page->song().bars[1]->lyrics, QStringLiteral("la"));
    EXPECT_EQ(barline(1), Barline::repeatEnd);
    // The first chord after the cleared bars takes the selection.
    EXPECT_EQ(page->selection().primaryChord, (ChordRef{3, 0}));
    EXPECT_TRUE(page->selection().selectedBars.empty());
}

// ---------------------------------------------------------------- inserting and deleting

TEST_F(BarEditOpsTest, InsertingAfterAFirstEndingGrowsItAndMovesItsRepeatEnd)
{
    // Bars 6 and 7 are the first ending, 8 and 9 the second. Two bars inserted after bar 7 become
    // 8 and 9 and join the first ending, which now runs from 6 to 9, while the second moves to 10
    // and 11.
    Song song = formSong(". . . . . . . :| . . . .", {VoltaPair(6, 7, 8, 9)});
    song.bars.set(9, song.bars[9]->copyShared({.endBarline = Barline::doubleBarline}));
    startWith(std::make_shared<const Song>(song));
    ops().insertBarsAt(7, 2);

    ASSERT_EQ(page->song().voltaPairs.size(), 1u);
    const VoltaPair& p = page->song().voltaPairs[0];
    EXPECT_EQ(p.endings[0].firstBar, 6);
    EXPECT_EQ(p.endings[0].lastBar, 9);
    EXPECT_EQ(p.endings[1].firstBar, 10);
    EXPECT_EQ(p.endings[1].lastBar, 11);
    EXPECT_EQ(p.endings[1].passes, std::vector<int>({2}));
    // The repeat end has to close the ending, so it leaves bar 7 for bar 9. Left behind, it would
    // send the player back before the two new bars.
    EXPECT_EQ(barline(7), Barline::normal);
    EXPECT_EQ(barline(9), Barline::repeatEnd);
    EXPECT_EQ(barline(11), Barline::doubleBarline);
    // The bars, the ending and the barline return in one undo, so the bracket and its repeat end
    // cannot drift apart.
    page->undo();
    EXPECT_EQ(page->song().voltaPairs[0].endings[0].lastBar, 7);
    EXPECT_EQ(barline(7), Barline::repeatEnd);
}

// A repeat count belongs to its repeat end barline. Ten bars repeat three times: bars 5 and 6 are
// the first ending, played on passes 1 and 2, bar 7 the second, played on pass 3; the arrangement
// check finds nothing. Whatever an edit does to the bars around it, the saved song keeps exactly one
// repeat end, of three passes, on the bar that closes the first ending, and the check still finds
// nothing: a count of 2 left there would skip the second ending and leave its bar unplayed.
TEST_F(BarEditOpsTest, ARepeatCountStaysWithItsRepeatEndThroughEveryEdit)
{
    const auto base = [] {
        Song song = formSong(". . . . . . :|3 . . .", {pairOf({ending(5, 6, {1, 2}), ending(7, 7, {3})})});
        song.bars.set(7, song.bars[7]->copyShared({.endBarline = Barline::doubleBarline}));
        return song;
    };
    // The unedited song must pass the check, otherwise a finding further down could not be blamed
    // on the edit.
    ASSERT_TRUE(checkArrangement(base()).issues.empty());
    // The repeat ends of a song as "bar:count".
    const auto repeatEnds = [](const Song& song) {
        QStringList out;
        for (size_t i = 0; i < song.bars.size(); ++i)
            if (song.bars[i]->endBarline == Barline::repeatEnd || song.bars[i]->endBarline == Barline::repeatBoth)
                out << QStringLiteral("%1:%2").arg(i).arg(song.bars[i]->repeatCount);
        return out.join(QLatin1Char(' '));
    };
    // The repeat end starts on bar 6. insertBarsAt puts the new bars after the bar it is given,
    // and -1 puts them before the first. One bar after 6 gives 7, two give 8, and a blank line of
    // four bars gives 10. Deleting bar 2 gives 5, while deleting bar 9 behind it leaves 6.
    const struct Case {
        const char* edit;
        std::function<void(PageSheetState&)> run;
        const char* repeatEnd;
    } cases[] = {
        {"one bar inserted after the first ending's last bar", [](PageSheetState& p) { p.barEdit().insertBarsAt(6, 1); },
         "7:3"},
        {"two bars inserted there", [](PageSheetState& p) { p.barEdit().insertBarsAt(6, 2); }, "8:3"},
        {"a bar inserted inside the first ending", [](PageSheetState& p) { p.barEdit().insertBarsAt(5, 1); }, "7:3"},
        {"a bar inserted before the song", [](PageSheetState& p) { p.barEdit().insertBarsAt(-1, 1); }, "7:3"},
        {"a line inserted after the first ending", [](PageSheetState& p) { p.barEdit().insertBlankLineAt(6); },
         "10:3"},
        {"a bar deleted before the endings", [](PageSheetState& p) { p.barEdit().deleteBarRange(2, 2); }, "5:3"},
        {"a bar deleted after the endings", [](PageSheetState& p) { p.barEdit().deleteBarRange(9, 9); }, "6:3"},
        {"a plain bar pasted over the first ending's last bar",
         [](PageSheetState& p) {
             // Bar 1 has no repeat end and no count of its own. The target keeps both of its own,
             // as an overwrite takes over the content and leaves the form of the bar.
             p.barEdit().copyBarsToClipboard({1});
             p.barEdit().selectBars({6});
             p.barEdit().pasteBarsOverwrite();
         },
         "6:3"},
        {"the first ending's last bar pasted past the end",
         [](PageSheetState& p) {
             // Two bars pasted on the last one overwrite it and append one more. The expected list
             // still names bar 6 alone, so its copy must arrive without the repeat end and the
             // count.
             p.barEdit().copyBarsToClipboard({8, 6});
             p.barEdit().selectBars({9});
             p.barEdit().pasteBarsOverwrite();
         },
         "6:3"},
        {"the first ending's end dragged back a bar",
         [](PageSheetState& p) {
             // The ending shrinks to bar 5 alone, and its repeat end moves from bar 6 to 5
             // together with its count of 3. The resize is framed by begin and end, as in a real
             // drag.
             p.songForm().handleVoltaResizeBegin();
             p.songForm().handleVoltaChanged(p.song().voltaPairs[0], pairOf({ending(5, 5, {1, 2}), ending(7, 7, {3})}));
             p.songForm().handleVoltaResizeEnd();
         },
         "5:3"},
        {"the first ending's end dragged back and forth in one drag",
         [](PageSheetState& p) {
             p.songForm().handleVoltaResizeBegin();
             // Returns the pair as it stands after this step. The next step has to name that one
             // as the old pair, because the pair the drag started from is no longer in the song.
             const std::optional<VoltaPair> shorter = p.songForm().handleVoltaChanged(
                 p.song().voltaPairs[0], pairOf({ending(5, 5, {1, 2}), ending(7, 7, {3})}));
             // On failure this leaves only the lambda, so the checks after the run still execute
             // for this case.
             ASSERT_TRUE(shorter.has_value());
             p.songForm().handleVoltaChanged(*shorter, pairOf({ending(5, 6, {1, 2}), ending(7, 7, {3})}));
             p.songForm().handleVoltaResizeEnd();
         },
         "6:3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        if (page)
            page->dispose();
        startWith(std::make_shared<const Song>(base()));
        c.run(*page);
        // Checks the song as it would be opened again, so a count that was right on the page but
        // lost in writing or reading would show up too.
        const Song saved = VrnFile::decode(VrnFile::encode(page->song(), VrnEditorState{}));
        EXPECT_EQ(repeatEnds(saved), QString::fromLatin1(c.repeatEnd));
        const std::vector<ArrangementIssue> issues = checkArrangement(saved).issues;
        // The text after the check is evaluated only when the check fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(issues.empty()) << issues.size() << " findings, the first at bar "
                                    << issues.front().bar.value_or(-1);
    }
}

// The song's opening repeat is the first bar's own; a repeat start before any later bar is the barline
// before it, which the sheet draws. Edits that move the first bar on, or copy it past the end, leave the
// song so: what plays is what is drawn, and what is saved opens as it was.
TEST_F(BarEditOpsTest, OnlyTheFirstBarKeepsARepeatStartOfItsOwn)
{
    // With one bar put in front, the old first bar becomes bar 1 and its repeat start becomes the
    // end barline of the new bar 0. The order is then 0, the repeated pair 1 2 1 2, and 3 4. With
    // two bars in front, the sign sits on bar 1 and the pair is 2 and 3.
    const struct Case {
        const char* edit;
        std::function<void(PageSheetState&)> run;
        bool firstOpens;  // bar 0 keeps the song's opening repeat
        std::vector<Barline> barlines;
        std::vector<int> played;
    } cases[] = {
        {"a bar inserted before the song", [](PageSheetState& p) { p.barEdit().insertBarsAt(-1, 1); }, false,
         {Barline::repeatStart, Barline::normal, Barline::repeatEnd, Barline::normal, Barline::normal},
         {0, 1, 2, 1, 2, 3, 4}},
        {"two bars inserted before the song", [](PageSheetState& p) { p.barEdit().insertBarsAt(-1, 2); }, false,
         {Barline::normal, Barline::repeatStart, Barline::normal, Barline::repeatEnd, Barline::normal, Barline::normal},
         {0, 1, 2, 3, 2, 3, 4, 5}},
        {"the first bar pasted past the end",
         [](PageSheetState& p) {
             // The paste overwrites bar 3 and appends bar 4. Neither may bring along the opening
             // repeat of bar 0, so bars 0 and 1 are still the only ones played twice.
             p.barEdit().copyBarsToClipboard({3, 0});
             p.barEdit().selectBars({3});
             p.barEdit().pasteBarsOverwrite();
         },
         true, {Barline::normal, Barline::repeatEnd, Barline::normal, Barline::normal, Barline::normal},
         {0, 1, 0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        if (page)
            page->dispose();
        // Bars 0 and 1 repeated, two bars after them.
        startForm("|: :| . .");
        c.run(*page);
        const Song& song = page->song();
        std::vector<Barline> barlines;
        for (int i = 0; i < barCount(song); ++i) {
            // After an insert in front even bar 0 must not have the flag: the sign has become a
            // barline, and keeping both would mark the repeat twice.
            EXPECT_EQ(song.bars[size_t(i)]->leadingRepeat, i == 0 && c.firstOpens) << "bar " << i;
            barlines.push_back(barline(i));
        }
        EXPECT_EQ(barlines, c.barlines);
        EXPECT_EQ(expandPlaybackOrder(song), c.played);
        const Song saved = VrnFile::decode(VrnFile::encode(song, VrnEditorState{}));
        EXPECT_EQ(expandPlaybackOrder(saved), c.played);
        // In the insert of one bar, bar 1 is the old first bar; reading the file must not turn the
        // barline before it back into a flag of its own.
        EXPECT_FALSE(saved.bars[1]->leadingRepeat);
    }
}

TEST_F(BarEditOpsTest, DeletingInsideAndAtTheEndOfAnEnding)
{
    // The first ending covers bars 2 to 5 and the second 6 to 9, and both close with a repeat end.
    // Each part of the test starts over from this song because the deletes change the brackets.
    const auto start = [this] {
        Song song = formSong(". . . . . :| . . . :| . .", {VoltaPair(2, 5, 6, 9)});
        if (page)
            page->dispose();
        startWith(std::make_shared<const Song>(song));
    };
    // Bar 8 lies inside the second ending: it shrinks.
    start();
    ops().deleteBarRange(8, 8);
    ASSERT_EQ(page->song().voltaPairs.size(), 1u);
    EXPECT_EQ(page->song().voltaPairs[0].endings[1].lastBar, 8);

    // Bar 9 ends the second ending: the group goes and the first ending's repeat end with it.
    start();
    ops().deleteBarRange(9, 9);
    EXPECT_TRUE(page->song().voltaPairs.empty());
    EXPECT_EQ(barline(5), Barline::normal);

    // Bars between two endings close the gap.
    start();
    // Endings on bars 1 to 2 and 5 to 6 leave bars 3 and 4 between them. With those gone, the
    // second ending moves up by two and follows the first directly.
    page->setSong(std::make_shared<const Song>(formSong(". . . . . . . .", {VoltaPair(1, 2, 5, 6)})));
    ops().deleteBarRange(3, 4);
    const VoltaPair& p = page->song().voltaPairs.at(0);
    EXPECT_EQ(p.endings[1].firstBar, 3);
    EXPECT_EQ(p.endings[1].lastBar, 4);
}

TEST_F(BarEditOpsTest, DeletingEveryBarDoesNothingAndOneBarAlwaysStays)
{
    startWith(songWithChords(4));
    const SongPtr before = page->songPtr();
    // Four requests that must leave the song untouched: the full range, the full set, a range
    // whose end lies before its start, and one that starts before the first bar.
    ops().deleteBarRange(0, 3);
    ops().deleteBars({0, 1, 2, 3});
    ops().deleteBarRange(3, 1);
    ops().deleteBarRange(-1, 2);
    EXPECT_EQ(page->songPtr(), before);
    EXPECT_EQ(undoDepth(), 0u);
    // The largest delete still allowed: three of the four bars go and the first one stays.
    ops().deleteBarRange(1, 3);
    EXPECT_EQ(chordLine(page->song()), QStringLiteral("C0"));
}

TEST_F(BarEditOpsTest, InsertingAndDeletingCarryTheSelectionsAlong)
{
    Song song = formSong(". . . . . . S . . :| . .", {VoltaPair(8, 9, 10, 11)});
    // The segno's bar gets a chord so that a chord and a marker can be selected on the same bar
    // and followed together.
    song.bars.set(6, song.bars[6]->copyShared({.chordBars = std::vector<ChordBar>{chordAt(0, 4, "G")}}));
    startWith(std::make_shared<const Song>(song));
    page->setSelectedVolta(page->song().voltaPairs[0]);
    EXPECT_TRUE(page->selection().selectedVolta.has_value());
    page->songForm().setSelectedMarker(MarkerRef{6, MarkerKind::segno});
    page->handleSelectionRequest(6, 0, SelectionMode::single);

    // Two bars in front move everything by two: the chord and the segno from bar 6 to 8, and the
    // first ending from 8 to 10.
    ops().insertBarsAt(-1, 2);
    EXPECT_EQ(page->selection().primaryChord, (ChordRef{8, 0}));
    EXPECT_EQ(page->selection().selectedMarker, (MarkerRef{8, MarkerKind::segno}));

    page->setSelectedVolta(page->song().voltaPairs[0]);
    // Takes the two bars out again. The selected volta must follow from bar 10 back to 8, or it
    // would no longer match the pair in the song.
    ops().deleteBars({0, 1});
    ASSERT_TRUE(page->selection().selectedVolta.has_value());
    EXPECT_EQ(page->selection().selectedVolta->endings[0].firstBar, 8);

    // The bar of a selected chord goes: the chord selection goes with it.
    page->handleSelectionRequest(6, 0, SelectionMode::single);
    ops().deleteBarRange(6, 6);
    EXPECT_TRUE(page->selection().selectedChords.empty());
    EXPECT_EQ(page->selection().primaryChord, std::nullopt);
}

TEST_F(BarEditOpsTest, LinesAtTheEndCarryTheClosingBarlineAndTheirBreaks)
{
    // Breaks are written only in a song that sets its lines by hand; the other round shows that
    // none appear in a song without them.
    for (bool manual : {false, true}) {
        SCOPED_TRACE(manual);
        if (page)
            page->dispose();
        Song song = formSong(". . . . . .");
        song.bars.set(5, song.bars[5]->copyShared({.endBarline = Barline::finalDouble}));
        song.manualLineBreaks = manual;
        if (manual)
            song.bars.set(3, song.bars[3]->copyShared({.breakAfter = true}));
        startWith(std::make_shared<const Song>(song));
        ops().insertLinesAtEnd(2);
        // Two lines add eight bars to the six, so a line is four bars long here.
        ASSERT_EQ(page->song().bars.size(), 14u);
        EXPECT_EQ(barline(5), Barline::normal);
        EXPECT_EQ(barline(13), Barline::finalDouble);
        std::vector<int> breaks;
        for (int i = 0; i < 14; ++i) {
            if (page->song().bars[static_cast<size_t>(i)]->breakAfter)
                breaks.push_back(i);
        }
        // Bar 3 keeps its own break. Bar 5, until now the last, gets one so that the new bars
        // start on a fresh line, and bar 9 ends the first new line. Bar 13 ends the song and needs
        // none.
        EXPECT_EQ(breaks, manual ? std::vector<int>({3, 5, 9}) : std::vector<int>{});
        EXPECT_EQ(undoDepth(), 1u);
    }
}

TEST_F(BarEditOpsTest, LinesAtTheEndOfASongWithoutBars)
{
    Song song;
    startWith(std::make_shared<const Song>(song));
    ops().insertLinesAtEnd(1);
    EXPECT_EQ(page->song().bars.size(), 4u);
    EXPECT_EQ(undoDepth(), 1u);
    // A count of zero adds nothing.
    ops().insertLinesAtEnd(0);
    EXPECT_EQ(page->song().bars.size(), 4u);
}

TEST_F(BarEditOpsTest, BlankLinesBeforeTheFirstAndAfterTheLastLineWithManualBreaks)
{
    Song song = formSong(". . . . . . . .");
    song.manualLineBreaks = true;
    song.bars.set(3, song.bars[3]->copyShared({.breakAfter = true}));
    startWith(std::make_shared<const Song>(song));
    // Bar 1 lies in the middle of the first line, yet the new bars go in front of the whole line.
    // They take the indices 0 to 3 with a break after bar 3, and the old line keeps its own break,
    // now after bar 7.
    ops().insertLineBeforeBar(1);
    EXPECT_EQ(page->song().bars.size(), 12u);
    EXPECT_TRUE(page->song().bars[3]->breakAfter);
    EXPECT_EQ(lineCount(page->song()), 3);
    ops().insertLineAfterBar(11);
    EXPECT_EQ(page->song().bars.size(), 16u);
    EXPECT_FALSE(page->song().bars[15]->breakAfter);
    EXPECT_EQ(lineCount(page->song()), 3);
}

// ---------------------------------------------------------------- clipboard and hiding

TEST_F(BarEditOpsTest, PastingKeepsTheTargetsFormAndAppendsPastTheEnd)
{
    Song song = formSong("c=Am7+n+ts6/8+L=B . ts3/4+L=A+:| .");
    song.bars.set(0, song.bars[0]->copyShared({.lyrics = QStringLiteral("la"), .slashes = BarSlashes::off,
                                             .endBarline = Barline::doubleBarline}));
    song.bars.set(2, song.bars[2]->copyShared({.slashes = BarSlashes::on}));
    startWith(std::make_shared<const Song>(song));
    ops().selectBars({0});
    EXPECT_TRUE(page->runIntent(ClipCopyIntent{}));
    ops().selectBars({2});
    EXPECT_TRUE(page->runIntent(ClipPasteIntent{}));

    // Chords, notes and lyrics come from the clipboard bar. The repeat end, the label A, the 3/4
    // signature and the slashes are the target's own, although the source has a different value
    // for each of them.
    const Bar& t = *page->song().bars[2];
    EXPECT_EQ(chordLine(page->song()), QStringLiteral("Am7 - Am7 -"));
    EXPECT_EQ(t.notes.size(), 1u);
    EXPECT_EQ(t.lyrics, QStringLiteral("la"));
    EXPECT_EQ(t.endBarline, Barline::repeatEnd);
    EXPECT_EQ(t.sectionLabel, std::optional<QString>(QStringLiteral("A")));
    EXPECT_EQ(t.timeSigNum, std::optional<int>(3));
    EXPECT_EQ(t.timeSigDen, std::optional<int>(4));
    EXPECT_EQ(t.slashes, BarSlashes::on);
    EXPECT_EQ(page->selection().selectedBars, (std::set<int>{2}));

    // Past the end a new bar carries everything of its clipboard bar but the end barline.
    ops().selectBars({1, 2});
    // Bar 1 overwrites bar 3, and bar 2 has no target left and is appended as bar 4. There is no
    // form to protect there, so the label, the signature and the slashes come along, but not the
    // repeat end, which would open a second repeat.
    page->runIntent(ClipCopyIntent{});
    ops().selectBars({3});
    page->runIntent(ClipPasteIntent{});
    ASSERT_EQ(page->song().bars.size(), 5u);
    const Bar& appended = *page->song().bars[4];
    EXPECT_EQ(appended.chordBars.size(), 1u);
    EXPECT_EQ(appended.sectionLabel, std::optional<QString>(QStringLiteral("A")));
    EXPECT_EQ(appended.timeSigNum, std::optional<int>(3));
    EXPECT_EQ(appended.slashes, BarSlashes::on);
    EXPECT_EQ(appended.endBarline, Barline::normal);
    EXPECT_EQ(page->selection().selectedBars, (std::set<int>{3, 4}));
    // Copying records no step; only the two pastes do.
    EXPECT_EQ(undoDepth(), 2u);
}

TEST_F(BarEditOpsTest, ThreeBarsPastedOnTheLastBarTakeTheFinalBarlineToTheNewEnd)
{
    // Pasting three bars on the last of four overwrites it and appends two: the song now ends two
    // bars later, and so does its closing barline, as when lines are added at the end. A repeat end
    // is no closing barline: it stays where it is.
    for (const Barline closing : {Barline::finalDouble, Barline::finalThin, Barline::doubleBarline, Barline::repeatEnd}) {
        SCOPED_TRACE(int(closing));
        if (page)
            page->dispose();
        Song song = formSong("c=C c=F c=G .");
        song.bars.set(3, song.bars[3]->copyShared({.endBarline = closing}));
        startWith(std::make_shared<const Song>(song));
        ops().selectBars({0, 1, 2});
        page->runIntent(ClipCopyIntent{});
        ops().selectBars({3});
        page->runIntent(ClipPasteIntent{});
        ASSERT_EQ(page->song().bars.size(), 6u);
        // The three closing barlines leave bar 3 for bar 5, the new last bar. A repeat end marks
        // where a passage is repeated rather than where the song ends, so moving it would change
        // what is played.
        const bool moves = closing != Barline::repeatEnd;
        EXPECT_EQ(barline(3), moves ? Barline::normal : closing);
        EXPECT_EQ(barline(4), Barline::normal);
        EXPECT_EQ(barline(5), moves ? closing : Barline::normal);
        EXPECT_EQ(chordLine(page->song()), QStringLiteral("C F G C F G"));
        // The moved barline belongs to the paste's own step, so one undo restores both.
        EXPECT_EQ(undoDepth(), 1u);
    }
}

TEST_F(BarEditOpsTest, HidingOnlyTakesEmptyBarsAndSelectsTheNextBar)
{
    startForm(". . . . . c=G . .");
    // Bar 5 holds a chord. The request is not refused as a whole: bar 4 is hidden, bar 5 stays
    // visible, and a single message gives the reason.
    ops().setBarsHidden({4, 5}, true);
    EXPECT_TRUE(page->song().bars[4]->hidden);
    EXPECT_FALSE(page->song().bars[5]->hidden);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text,
              QStringLiteral("Only empty bars can be hidden (bars with content stay visible)."));
    // Bar 4 can no longer carry the selection once it is hidden, so the next bar takes it.
    EXPECT_EQ(page->selection().selectedBars, (std::set<int>{5}));
}

// A bar that carries a sign (a repeat sign, the song's closing barline, a double barline, a time
// signature, a section label) is refused and told so; with a bar that holds content among them, the
// content is the reason given. The plain bars between are hidden.
TEST_F(BarEditOpsTest, HidingABarThatCarriesASignIsRefusedWithTheReason)
{
    const QString sign =
        QStringLiteral("A bar that carries a sign (a barline, a volta bracket, a jump, a time signature, a section label) "
                       "stays visible.");
    const QString content = QStringLiteral("Only empty bars can be hidden (bars with content stay visible).");
    const struct {
        std::set<int> bars;
        QString said;
    } rows[] = {
        {{0}, sign}, {{2}, sign}, {{3}, sign}, {{5}, sign}, {{6}, sign}, {{8}, sign}, {{6, 7}, content},
    };
    // Bars 1 and 4 are the plain ones. Bar 7 holds the chord, and the others each carry one sign:
    // repeat start, repeat end, double barline, time signature, label and final barline.
    startForm("|: . :| || . ts3/4 L=Chorus c=C |]");
    for (const auto& r : rows) {
        // Emptied for each row, as the size check expects the message of this request alone. The
        // page is kept, because a refused request leaves the song as it was.
        messages.messages.clear();
        ops().setBarsHidden(r.bars, true);
        EXPECT_FALSE(page->song().bars[size_t(*r.bars.begin())]->hidden) << *r.bars.begin();
        ASSERT_EQ(messages.messages.size(), 1u) << *r.bars.begin();
        EXPECT_EQ(messages.messages[0].text, r.said) << *r.bars.begin();
    }
    // A refusal must not leave an empty step that the user would have to undo.
    EXPECT_EQ(undoDepth(), 0u);
    messages.messages.clear();
    ops().setBarsHidden({1, 4}, true);
    EXPECT_TRUE(page->song().bars[1]->hidden);
    EXPECT_TRUE(page->song().bars[4]->hidden);
    EXPECT_TRUE(messages.messages.empty());
}

// A deleted signature change goes on at the bar after the deleted ones: where that bar is hidden, it
// shows itself with the signature, which rules the bars after it.
TEST_F(BarEditOpsTest, AHiddenBarThatADeleteGivesATimeSignatureShowsItself)
{
    startForm(". c=C ts6/8+c=G . . H c=A .");
    ops().selectBars({1, 2, 3, 4});
    // Bar 2 sets 6/8 and is among the deleted bars. The hidden bar 5 moves up to index 1 and takes
    // over the signature; if it stayed hidden, the change of meter would apply without being seen.
    ops().deleteBarRange(1, 4);
    ASSERT_EQ(page->song().bars.size(), 4u);
    EXPECT_TRUE(page->song().bars[1]->hasTimeSigChange());
    EXPECT_FALSE(page->song().bars[1]->hidden);
}

// ---------------------------------------------------------------- bar menu

TEST_F(BarEditOpsTest, MenuCountsAreHeldInTheirRange)
{
    // The result lies between 1 and the given maximum. Text that is empty or no number, and values
    // below 1, give 1; 1500 with a maximum of 999 gives 999, and 100 with a maximum of 99 gives
    // 99.
    const struct {
        const char* text;
        int max;
        int count;
    } rows[] = {{"1500", 999, 999}, {"", 99, 1}, {"0", 99, 1}, {"-3", 99, 1}, {"x", 99, 1},
                {"1", 99, 1},       {"99", 99, 99}, {"100", 99, 99}, {"10", 99, 10}, {"999", 999, 999}};
    for (const auto& r : rows)
        EXPECT_EQ(parseMenuCount(QString::fromLatin1(r.text), r.max), r.count) << r.text;
}

TEST_F(BarEditOpsTest, TheBarMenuNamesItsCountAndOffersWhatTheBarAllows)
{
    startForm(". . . ts3/4 . . . . H");
    const auto labels = [](const BarMenuModel& m) {
        QStringList out;
        for (const BarMenuRow& r : m.rows)
            out << (r.kind == BarMenuRow::Kind::divider ? QStringLiteral("--") : r.label);
        return out;
    };
    // Nothing is selected, so the menu speaks of bar 7 alone. The labels name a single bar, and
    // the entries for a multi-bar rest and for removing a signature are absent.
    const BarMenuModel one = ops().barMenuModel(7);
    EXPECT_EQ(one.count, 1);
    EXPECT_EQ(labels(one), QStringList({"Insert empty before", "Insert empty after", "Hide bar",
                                        "Repeat previous bar (%)", "Time signature from here…", "Copy bar",
                                        "Delete bar", "--", "Clear own notes", "--", "Line:", "Insert before",
                                        "Insert after"}));

    // The menu bar belongs to the selection, so the count becomes 3 and appears in the labels. Bar
    // 3 carries the 3/4 signature, which brings up the entry to remove it.
    ops().selectBars({3, 4, 5});
    const BarMenuModel three = ops().barMenuModel(3);
    EXPECT_EQ(three.count, 3);
    EXPECT_TRUE(labels(three).contains(QStringLiteral("Combine 3 bars as multi-bar rest")));
    EXPECT_TRUE(labels(three).contains(QStringLiteral("Remove time signature change")));
    EXPECT_TRUE(labels(three).contains(QStringLiteral("Delete 3 bars")));
    EXPECT_TRUE(labels(ops().barMenuModel(8)).contains(QStringLiteral("Show 3 bars")));

    // The inserts take the header's count.
    ops().runBarOp(3, BarOp{BarOpKind::insertAfter}, 10);
    EXPECT_EQ(page->song().bars.size(), 19u);
    EXPECT_TRUE(page->song().bars[3]->hasTimeSigChange());
    EXPECT_EQ(page->selection().selectedBars, (std::set<int>{3, 4, 5}));
}

// The entries that name a count take a selected multi-bar rest with all its bars, as the sheet draws
// it selected.
TEST_F(BarEditOpsTest, TheBarMenuCountsASelectedRestWithAllItsBars)
{
    // The rest on bar 1 stands for four bars. Selected alone it counts 4, together with bar 5 it
    // counts 4 + 1 = 5, although the selection holds only two entries. The hidden bar 6 counts as
    // one and is offered to be shown.
    startForm(". M4 . . . . H");
    const struct {
        std::set<int> selected;
        int bar;
        QStringList rows;
    } cases[] = {
        {{1}, 1, {"Hide 4 bars", "Copy 4 bars", "Delete 4 bars"}},
        {{1, 5}, 5, {"Hide 5 bars", "Copy 5 bars", "Delete 5 bars"}},
        {{6}, 6, {"Show bar", "Copy bar", "Delete bar"}},
    };
    for (const auto& c : cases) {
        ops().selectBars(c.selected);
        QStringList counted;
        // Keeps only the entries for hiding, copying and deleting, in the order of the menu, so
        // the test does not depend on the other rows.
        for (const BarMenuRow& r : ops().barMenuModel(c.bar).rows)
            if (r.op.kind == BarOpKind::toggleHidden || r.op.kind == BarOpKind::copy || r.op.kind == BarOpKind::delete_)
                counted << r.label;
        EXPECT_EQ(counted, c.rows) << c.bar;
    }
}

}  // namespace

}  // namespace bar_edit_ops_test

#include "page_sheet_fixture.h"

#include "model/form_rules.h"
#include "model/vrn_file.h"
#include "sheet/state/bar_edit_ops.h"
#include "sheet/state/song_form_ops.h"
#include "support/song_dump.h"
#include "support/song_form_builder.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace whole_form_edits_test {

namespace {

using namespace sheet_test;
using song_form_test::ending;
using song_form_test::endingsInWords;
using song_form_test::formSong;
using song_form_test::pairOf;

// What the bars hold, for the bars that hold something: a signature change, each chord at its start
// and length, each note, a multi-bar rest, a hidden bar, the repeat of the bar before, the marks of
// the form (segno, coda, fine, a jump).
QString contentInWords(const Song& song)
{
    QStringList out;
    for (size_t i = 0; i < song.bars.size(); ++i) {
        const Bar& b = *song.bars[i];
        QStringList parts;
        if (b.hasTimeSigChange())
            parts << QStringLiteral("%1/%2").arg(*b.timeSigNum).arg(*b.timeSigDen);
        for (const ChordBar& c : b.chordBars)
            parts << QStringLiteral("%1@%2+%3").arg(c.chord).arg(c.startBeat).arg(c.lengthBeats);
        for (const Note& n : b.notes)
            parts << QStringLiteral("note@%1+%2").arg(n.startBeat).arg(n.lengthBeats);
        if (b.multiRestCount)
            parts << QStringLiteral("rest of %1").arg(*b.multiRestCount);
        if (b.hidden)
            parts << QStringLiteral("hidden");
        if (b.repeatPrevBar)
            parts << QStringLiteral("%");
        parts << song_form_test::marksOf(b);
        if (!parts.isEmpty())
            out << QStringLiteral("%1 %2").arg(i).arg(parts.join(u' '));
    }
    return out.join(QStringLiteral(" | "));
}

Bar withChord(Bar bar, const char* chord, double start, double length)
{
    bar.chordBars.push_back(ChordBar{.startBeat = start, .lengthBeats = length, .chord = QString::fromLatin1(chord)});
    return bar;
}

Bar withNote(Bar bar, double start)
{
    bar.notes.push_back(Note{.startBeat = start, .lengthBeats = 1.0, .pitchMidi = 67});
    return bar;
}

Song fromBars(std::vector<Bar> bars)
{
    Song song;
    for (Bar& b : bars)
        song.bars.push_back(std::make_shared<const Bar>(std::move(b)));
    return song;
}

Bar sig(int num, int den)
{
    return Bar{.timeSigNum = num, .timeSigDen = den};
}

const Bar kFinal{.endBarline = Barline::finalDouble};

// The bars copied with Ctrl+C and pasted with Ctrl+V from the bar selected.
void copyAndPaste(PageSheetState& page, const std::set<int>& copied, int onto)
{
    page.barEdit().selectBars(copied);
    page.barEdit().clipCopy();
    page.barEdit().selectBars({onto});
    page.barEdit().clipPaste();
}

struct Case {
    const char* name;
    std::function<Song()> song;
    std::function<void(PageSheetState&, NotenAblage&)> edit;
    const char* form;     // endingsInWords
    const char* content;  // contentInWords
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class WholeFormEdits : public PageSheetFixture, public ::testing::WithParamInterface<Case> {};

}  // namespace

// Faults the random edit sequences found, each at its smallest: after the edit the form is whole and
// the song, saved and opened again, is the same song.
TEST_P(WholeFormEdits, LeaveAWholeFormThatReadsBackTheSame)
{
    const Case& c = GetParam();
    startWith(std::make_shared<const Song>(c.song()));
    c.edit(*page, ablage);
    scheduler.flush();
    const Song& song = page->song();
    EXPECT_EQ(endingsInWords(song), QString::fromUtf8(c.form));
    EXPECT_EQ(contentInWords(song), QString::fromUtf8(c.content));
    EXPECT_EQ(formFlaws(song), std::vector<FormFlaw>{});

    PageSheetRig reopened;
    reopened.start();
    reopened.page->replaceSong(VrnFile::decodeUtf8(VrnFile::encodeUtf8(song, {})), std::nullopt);
    EXPECT_EQ(song_dump::dump(reopened.page->song()), song_dump::dump(song)) << "saved and opened again";
}

const Case kCases[] = {
    {"ARepeatEndDeletedTakesItsCountAlong", [] { return formSong(". :|3 . |]"); },
     [](PageSheetState& p, NotenAblage&) { p.songForm().handleBarlineDelete(1); }, "3 finalDouble", ""},
    {"BarsPastedPastTheEndLeaveTheCopiedCountBehind", [] { return formSong(". :|3 |]"); },
     [](PageSheetState& p, NotenAblage&) { copyAndPaste(p, {0, 1}, 2); },
     "1 repeatEnd×3 | 3 finalDouble", ""},
    {"ASecondEndingLosingARepeatStartKeepsItsDoubleBarline",
     [] { return formSong("|: :| rs . :| |]", {pairOf({ending(1, 1, {1}), ending(2, 2, {2})})}); },
     [](PageSheetState& p, NotenAblage&) { p.barEdit().deleteBarRange(4, 4); },
     "0 |: | 1 repeatEnd×2 | 2 doubleBarline | 4 finalDouble | group 1-1 [1], 2-2 [2]", ""},
    {"ADeletedVoltaGroupTakesTheStartItsRepeatEndClosed",
     [] { return formSong("|: . :| || |]", {pairOf({ending(2, 2, {1}), ending(3, 3, {2})})}); },
     [](PageSheetState& p, NotenAblage&) { p.songForm().handleVoltaDelete(p.song().voltaPairs.front()); },
     "4 finalDouble", ""},
    {"TheRepeatToolTakingAFirstEndingsRepeatEndTakesItsGroup",
     [] { return formSong(". . :| || |]", {pairOf({ending(2, 2, {1}), ending(3, 3, {2})})}); },
     [](PageSheetState& p, NotenAblage&) { p.songForm().placeMarkerAt(2, MarkerKind::wdhEnd); }, "4 finalDouble", ""},
    {"AFirstEndingIsNotDraggedBeforeItsRepeatsStart",
     [] { return formSong(". rs :| || |]", {pairOf({ending(1, 2, {1}), ending(3, 3, {2})})}); },
     [](PageSheetState& p, NotenAblage&) {
         const VoltaPair pair = p.song().voltaPairs.front();
         p.songForm().handleVoltaResizeBegin();
         p.songForm().handleVoltaChanged(pair, pairOf({ending(1, 1, {1}), ending(2, 2, {2})}));
         p.songForm().handleVoltaResizeEnd();
     },
     "1 repeatStart | 2 repeatEnd×2 | 3 doubleBarline | 4 finalDouble | group 1-2 [1], 3-3 [2]", ""},
    {"AFirstEndingIsNotDraggedPastTheNextRepeatsStart",
     [] { return formSong("|: . :|: || :| |]", {pairOf({ending(2, 2, {1}), ending(3, 3, {2})})}); },
     [](PageSheetState& p, NotenAblage&) {
         const VoltaPair pair = p.song().voltaPairs.front();
         p.songForm().handleVoltaResizeBegin();
         p.songForm().handleVoltaChanged(pair, pairOf({ending(2, 3, {1}), ending(4, 4, {2})}));
         p.songForm().handleVoltaResizeEnd();
     },
     "0 |: | 2 repeatBoth×2 | 3 doubleBarline | 4 repeatEnd×2 | 5 finalDouble | group 2-2 [1], 3-3 [2]", ""},
    {"BarsPastedAfterASecondEndingEndingTheSongLeaveItsDoubleBarline",
     [] { return formSong("|: :| ||", {pairOf({ending(1, 1, {1}), ending(2, 2, {2})})}); },
     [](PageSheetState& p, NotenAblage&) { copyAndPaste(p, {0, 1}, 2); },
     "0 |: | 1 repeatEnd×2 | 2 doubleBarline | group 1-1 [1], 2-2 [2]", ""},
    {"BarsPastedAfterASecondEndingWithTheFinalBarlineMoveItOn",
     [] { return formSong("|: :| |]", {pairOf({ending(1, 1, {1}), ending(2, 2, {2})})}); },
     [](PageSheetState& p, NotenAblage&) { copyAndPaste(p, {0, 1}, 2); },
     "0 |: | 1 repeatEnd×2 | 2 doubleBarline | 3 finalDouble | group 1-1 [1], 2-2 [2]", ""},
    {"AChordPastedIntoARestTurnsItBackIntoBars", [] { return formSong("M3 . . |]"); },
     [](PageSheetState& p, NotenAblage& clipboard) {
         clipboard.akkordeMerken({ChordBar{.startBeat = 0.0, .lengthBeats = 4.0, .chord = QStringLiteral("G7")}});
         p.barEdit().pasteIntoSlot(0, 0.0, 4.0);
     },
     "3 finalDouble", "0 G7@0+4"},
    {"NoChordPlacedOnARestTurnsItBackIntoBars", [] { return formSong("M3 . . |]"); },
     [](PageSheetState& p, NotenAblage&) { p.songForm().placeMarkerAt(0, MarkerKind::noChord); }, "3 finalDouble",
     "0 N.C.@0+4"},
    {"AChordPastedIntoARepeatOfTheBarBeforeEndsTheRepeat",
     [] { return fromBars({withChord({}, "C", 0.0, 4.0), Bar{.repeatPrevBar = true}, kFinal}); },
     [](PageSheetState& p, NotenAblage& clipboard) {
         clipboard.akkordeMerken({ChordBar{.startBeat = 0.0, .lengthBeats = 4.0, .chord = QStringLiteral("G7")}});
         p.barEdit().pasteIntoSlot(1, 0.0, 4.0);
     },
     "2 finalDouble", "0 C@0+4 | 1 G7@0+4"},
    {"ABarPastedIntoAShorterMetreKeepsToIt",
     [] { return fromBars({withNote(withChord({}, "C", 2.0, 2.0), 3.0), sig(2, 4), kFinal}); },
     [](PageSheetState& p, NotenAblage&) { copyAndPaste(p, {0}, 1); },
     "2 finalDouble", "0 C@2+2 note@3+1 | 1 2/4"},
    {"DeletingABarWithASignatureKeepsTheMetreOfTheBarsAfter",
     [] { return fromBars({sig(3, 4), sig(4, 4), withNote(withChord({}, "C", 0.0, 4.0), 3.0), kFinal}); },
     [](PageSheetState& p, NotenAblage&) { p.barEdit().deleteBarRange(1, 1); }, "2 finalDouble",
     "0 3/4 | 1 4/4 C@0+4 note@3+1"},
    {"DeletingTheLastBarAfterADoubleBarlineKeepsTheFinalBarline", [] { return formSong(". . || |]"); },
     [](PageSheetState& p, NotenAblage&) { p.barEdit().deleteBarRange(3, 3); }, "2 finalDouble", ""},
    // The first ending dragged a bar on moves the second ending's first segment onto its continuation
    // on the next line: the second ending runs on in one piece.
    {"AFirstEndingDraggedOnTakesTheSecondEndingsContinuationIn",
     [] {
         Song song = formSong("|: . :| . . || . |]", {pairOf({ending(2, 2, {1}), VoltaEnding{3, 3, 4, 5, {2}}})});
         song.barsPerLine = 4;
         return song;
     },
     [](PageSheetState& p, NotenAblage&) {
         const VoltaPair pair = p.song().voltaPairs.front();
         p.songForm().handleVoltaResizeBegin();
         p.songForm().handleVoltaChanged(pair, pairOf({ending(2, 3, {1}), VoltaEnding{4, 4, 4, 5, {2}}}));
         p.songForm().handleVoltaResizeEnd();
     },
     "0 |: | 3 repeatEnd×2 | 5 doubleBarline | 7 finalDouble | group 2-3 [1], 4-5 [2]", ""},
    // A sign that ends a bar, put on a multi-bar rest's slot, ends the slot: it goes on the rest's last
    // bar, whose barline the slot draws, and the rest stays whole; the same tool there takes it away.
    {"ARepeatEndPlacedOnARestEndsItsSlot", [] { return formSong("rs M3 . . . |]"); },
     [](PageSheetState& p, NotenAblage&) { p.songForm().placeMarkerAt(1, MarkerKind::wdhEnd); },
     "0 repeatStart | 3 repeatEnd×2 | 5 finalDouble", "1 rest of 3"},
    {"ARepeatEndPlacedTwiceOnARestIsTakenAway", [] { return formSong(". M3 . . . |]"); },
     [](PageSheetState& p, NotenAblage&) {
         p.songForm().placeMarkerAt(1, MarkerKind::wdhEnd);
         p.songForm().placeMarkerAt(1, MarkerKind::wdhEnd);
     },
     "5 finalDouble", "1 rest of 3"},
    {"ARepeatEndPlacedOnARestBeforeARepeatStartMakesBoth", [] { return formSong(". M3 . rs :| |]"); },
     [](PageSheetState& p, NotenAblage&) { p.songForm().placeMarkerAt(1, MarkerKind::wdhEnd); },
     "3 repeatBoth×2 | 4 repeatEnd×2 | 5 finalDouble", "1 rest of 3"},
    {"ADoubleBarlinePlacedOnARestEndingTheSong", [] { return formSong(". M3 . |]"); },
     [](PageSheetState& p, NotenAblage&) { p.songForm().placeMarkerAt(1, MarkerKind::strichDouble); },
     "3 doubleBarline", "1 rest of 3"},
    {"AFinalBarlinePlacedOnARestEndingTheSong", [] { return formSong(". M3 . ||"); },
     [](PageSheetState& p, NotenAblage&) { p.songForm().placeMarkerAt(1, MarkerKind::strichFinal); },
     "3 finalDouble", "1 rest of 3"},
    // Fine and the jumps are read once their bar has sounded: put on a rest's slot, they go on the
    // rest's last bar, where its slot draws them, and the rest stays whole; the same mark there again
    // takes it away. A segno or coda, read where its bar begins, goes on the rest's first bar.
    {"AFinePlacedOnARestEndsItsSlot", [] { return formSong(". M3 . . . |]"); },
     [](PageSheetState& p, NotenAblage&) { p.songForm().placeMarkerAt(1, MarkerKind::fine); }, "5 finalDouble",
     "1 rest of 3 | 3 fine"},
    {"AFinePlacedTwiceOnARestIsTakenAway", [] { return formSong(". M3 . . . |]"); },
     [](PageSheetState& p, NotenAblage&) {
         p.songForm().placeMarkerAt(1, MarkerKind::fine);
         p.songForm().placeMarkerAt(1, MarkerKind::fine);
     },
     "5 finalDouble", "1 rest of 3"},
    {"AJumpPlacedOnARestEndsItsSlot", [] { return formSong(". M3 . . . |]"); },
     [](PageSheetState& p, NotenAblage&) { p.songForm().placeMarkerAt(1, MarkerKind::toCoda); }, "5 finalDouble",
     "1 rest of 3 | 3 toCoda"},
    {"AJumpPlacedOnARestEndingTheSongEndsItsSlot", [] { return formSong("S . M3 . ."); },
     [](PageSheetState& p, NotenAblage&) { p.songForm().placeMarkerAt(2, MarkerKind::dalSegnoFine); }, "",
     "0 segno | 2 rest of 3 | 4 dsAlFine"},
    {"ACodaPlacedOnARestOpensItsSlot", [] { return formSong(". M3 . . . |]"); },
     [](PageSheetState& p, NotenAblage&) { p.songForm().placeMarkerAt(1, MarkerKind::coda); }, "5 finalDouble",
     "1 rest of 3 coda"},
    // A repeat start put on a rest stands before its first bar, which its slot draws.
    {"ARepeatStartPlacedOnARestOpensItsSlot", [] { return formSong(". M3 . :| |]"); },
     [](PageSheetState& p, NotenAblage&) { p.songForm().placeMarkerAt(1, MarkerKind::wdhStart); },
     "0 repeatStart | 3 repeatEnd×2 | 4 finalDouble", "1 rest of 3"},
    {"NoChordPlacedWhereAChordSoundsOnEndsThatChord",
     [] { return fromBars({withChord(sig(3, 4), "C", 2.0, 2.0), Bar{}, kFinal}); },
     [](PageSheetState& p, NotenAblage&) { p.songForm().placeMarkerAt(1, MarkerKind::noChord); }, "2 finalDouble",
     "0 3/4 C@2+1 | 1 N.C.@0+3"},
    {"DeletingTheLastBarEndsAChordThatReachedIntoIt",
     [] { return fromBars({withChord({}, "C", 0.0, 6.0), Bar{.endBarline = Barline::finalDouble}}); },
     [](PageSheetState& p, NotenAblage&) { p.barEdit().deleteBarRange(1, 1); }, "0 finalDouble", "0 C@0+4"},
};

INSTANTIATE_TEST_SUITE_P(Faults, WholeFormEdits, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace whole_form_edits_test

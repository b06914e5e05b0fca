#include "page_sheet_fixture.h"

#include "model/song_lines.h"
#include "shell/marker_place_controller.h"
#include "shell/volta_mode_controller.h"
#include "sheet/state/sheet_dialog_port.h"
#include "support/song_form_builder.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace song_form_ops_test {

namespace {

using namespace sheet_test;
using song_form_test::formSong;

class SongFormOpsTest : public PageSheetFixture {
protected:
    SongFormOpsTest() { settings.setLanguage(AppLanguage::en); }

    PageSheetState& startForm(const char* tokens, std::vector<VoltaPair> voltas = {})
    {
        startWith(std::make_shared<const Song>(formSong(tokens, std::move(voltas))));
        page->songForm().setDialogs(&dialogs);
        return *page;
    }
    SongFormOps& form() { return page->songForm(); }
    const Bar& bar(int i) const { return *page->song().bars[static_cast<size_t>(i)]; }
    size_t undoDepth() const { return page->history().undoStack().size(); }
    void dragVolta(int from, int to)
    {
        form().voltaPressOnBar(from);
        form().voltaDragToBar(to);
        form().onVoltaPointerUp();
    }

    FakeSheetDialogs dialogs;
};

// ---------------------------------------------------------------- barlines and repeats

TEST_F(SongFormOpsTest, ARepeatBracketOverScatteredBarsTakesTheOuterOnes)
{
    startForm(". . . . . . . . . .");
    page->barEdit().selectBars({5, 3, 7});
    const BarPtr inner = page->song().bars[5];
    form().applyRepeatBothToSelection();
    EXPECT_EQ(bar(2).endBarline, Barline::repeatStart);
    EXPECT_EQ(bar(7).endBarline, Barline::repeatEnd);
    EXPECT_EQ(bar(3).endBarline, Barline::normal);
    EXPECT_EQ(page->song().bars[5], inner);
    EXPECT_EQ(undoDepth(), 1u);

    // Asked again nothing changes and no undo step is left.
    form().applyRepeatBothToSelection();
    EXPECT_EQ(undoDepth(), 1u);
    page->barEdit().selectBars({4});
    form().applyRepeatBothToSelection();
    EXPECT_EQ(messages.messages.back().text, QStringLiteral("Repeat bracket needs at least two selected bars."));
}

TEST_F(SongFormOpsTest, EndBarlinesOnTheSelection)
{
    const struct {
        Barline before;
        Barline asked;
        Barline after;
        bool undoStep;
    } rows[] = {
        {Barline::repeatStart, Barline::repeatEnd, Barline::repeatBoth, true},
        {Barline::repeatBoth, Barline::repeatEnd, Barline::repeatBoth, false},
        {Barline::repeatEnd, Barline::doubleBarline, Barline::doubleBarline, true},
        {Barline::doubleBarline, Barline::doubleBarline, Barline::doubleBarline, false},
        {Barline::repeatBoth, Barline::finalDouble, Barline::finalDouble, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(debugText(r.before).toStdString() + " + " + debugText(r.asked).toStdString());
        if (page)
            page->dispose();
        Song song = formSong(". . .");
        song.bars.set(1, song.bars[1]->copyShared({.endBarline = r.before}));
        startWith(std::make_shared<const Song>(song));
        page->barEdit().selectBars({1});
        form().applyEndBarlineToSelection(r.asked);
        EXPECT_EQ(bar(1).endBarline, r.after);
        EXPECT_EQ(undoDepth(), r.undoStep ? 1u : 0u);
    }
}

TEST_F(SongFormOpsTest, ARepeatStartOnBarZeroIsItsLeadingRepeat)
{
    startForm(":| . .");
    page->barEdit().selectBars({0, 2});
    form().applyRepeatStartToSelection();
    EXPECT_TRUE(bar(0).leadingRepeat);
    form().applyRepeatStartToSelection();
    EXPECT_EQ(undoDepth(), 1u);
    page->barEdit().selectBars({1});
    form().applyRepeatStartToSelection();
    EXPECT_EQ(bar(0).endBarline, Barline::repeatBoth);
}

TEST_F(SongFormOpsTest, DeletingABarlineThatClosesAVoltaGroup)
{
    const auto start = [this](Barline first) {
        if (page)
            page->dispose();
        Song song = formSong(". . . . . .", {VoltaPair(1, 2, 3, 4)});
        song.bars.set(2, song.bars[2]->copyShared({.endBarline = first}));
        song.bars.set(4, song.bars[4]->copyShared({.endBarline = Barline::doubleBarline}));
        startWith(std::make_shared<const Song>(song));
    };
    start(Barline::repeatEnd);
    form().handleBarlineDelete(2);
    EXPECT_TRUE(page->song().voltaPairs.empty());
    EXPECT_EQ(bar(4).endBarline, Barline::normal);

    start(Barline::repeatBoth);
    form().handleBarlineDelete(4);
    EXPECT_TRUE(page->song().voltaPairs.empty());
    EXPECT_EQ(bar(2).endBarline, Barline::repeatStart);

    // A repeat both deleted on its own becomes normal, not a repeat start.
    start(Barline::repeatBoth);
    form().handleBarlineDelete(2);
    EXPECT_EQ(bar(2).endBarline, Barline::normal);
    EXPECT_EQ(undoDepth(), 1u);
}

TEST_F(SongFormOpsTest, TenStepperClicksAreOneUndoStep)
{
    startForm(". :| .");
    RepeatCountEdit edit{1};
    for (int i = 0; i < 10; ++i)
        form().setRepeatCount(edit, bar(1).repeatCount + 1);
    EXPECT_EQ(bar(1).repeatCount, 12);
    EXPECT_EQ(undoDepth(), 1u);
    form().setRepeatCount(edit, 150);
    EXPECT_EQ(bar(1).repeatCount, 99);
    form().setRepeatCount(edit, 1);
    EXPECT_EQ(bar(1).repeatCount, 2);
    page->undo();
    EXPECT_EQ(bar(1).repeatCount, 2);
    EXPECT_EQ(undoDepth(), 0u);

    // A second popup is a new step; a popup for a bar no longer in the song does nothing.
    RepeatCountEdit second{1};
    form().setRepeatCount(second, 3);
    RepeatCountEdit stale{7};
    form().setRepeatCount(stale, 3);
    EXPECT_EQ(undoDepth(), 1u);
}

// ---------------------------------------------------------------- voltas

TEST_F(SongFormOpsTest, PlacingAVoltaGroupAcrossAHiddenBar)
{
    startForm(". rs . . . . H . . . . .");
    tab.voltaModeController.activate();
    dragVolta(4, 5);
    EXPECT_EQ(bar(5).endBarline, Barline::repeatEnd);
    EXPECT_EQ(page->placing().voltaStatusText,
              std::optional<QString>(QStringLiteral("Repeat barline added automatically at bar 6.")));
    EXPECT_EQ(tab.voltaModeController.state(), VoltaModeState::settingVolta2);
    // The first ending shows; its partner ends far past any song and is never stored.
    ASSERT_EQ(form().effectiveVoltaPairs().size(), 1u);
    EXPECT_EQ(form().effectiveVoltaPairs()[0].endings[1].lastBar, SongFormOps::kProvisionalEnd);
    EXPECT_TRUE(page->song().voltaPairs.empty());

    dragVolta(8, 9);
    EXPECT_EQ(page->placing().voltaStatusText,
              std::optional<QString>(QStringLiteral("Volta 2 must start directly after Volta 1 (bar 8).")));
    EXPECT_EQ(tab.voltaModeController.state(), VoltaModeState::settingVolta2);

    // One bar early (the hidden one) is taken as the right start.
    dragVolta(6, 8);
    ASSERT_EQ(page->song().voltaPairs.size(), 1u);
    const VoltaPair& p = page->song().voltaPairs[0];
    EXPECT_EQ(p.endings[0].firstBar, 4);
    EXPECT_EQ(p.endings[0].lastBar, 5);
    EXPECT_EQ(p.endings[1].firstBar, 7);
    EXPECT_EQ(p.endings[1].lastBar, 8);
    EXPECT_EQ(bar(8).endBarline, Barline::doubleBarline);
    EXPECT_EQ(tab.voltaModeController.state(), VoltaModeState::idle);
    EXPECT_EQ(page->placing().voltaStatusText, std::nullopt);
    EXPECT_EQ(undoDepth(), 2u);
}

TEST_F(SongFormOpsTest, UndoEndsAPendingVoltaPlacement)
{
    startForm(". . . . . .");
    tab.voltaModeController.activate();
    dragVolta(1, 2);
    ASSERT_EQ(tab.voltaModeController.state(), VoltaModeState::settingVolta2);
    page->undo();
    EXPECT_EQ(tab.voltaModeController.state(), VoltaModeState::idle);
    EXPECT_EQ(page->placing().voltaStatusText, std::nullopt);
    EXPECT_EQ(form().effectiveVoltaPairs().size(), 0u);
    // The first ending needs a following bar.
    tab.voltaModeController.activate();
    dragVolta(4, 5);
    EXPECT_EQ(page->placing().voltaStatusText,
              std::optional<QString>(QStringLiteral("Volta 1 needs at least one following bar for Volta 2.")));
    EXPECT_EQ(undoDepth(), 0u);
}

TEST_F(SongFormOpsTest, ResizingAFirstEndingMovesItsRepeatEndAndKeepsThePasses)
{
    Song song = formSong(". . . . . :| . . . . . .");
    song.voltaPairs = {VoltaPair(std::vector<VoltaEnding>{VoltaEnding{4, 5, std::nullopt, std::nullopt, {1, 2, 3}},
                                                          VoltaEnding{7, 8, std::nullopt, std::nullopt, {4}}})};
    startWith(std::make_shared<const Song>(song));
    const VoltaPair current = page->song().voltaPairs[0];
    form().handleVoltaResizeBegin();
    const std::optional<VoltaPair> grown =
        form().handleVoltaChanged(current, VoltaPair(4, 6, 7, 8));
    ASSERT_TRUE(grown.has_value());
    EXPECT_EQ(bar(5).endBarline, Barline::normal);
    EXPECT_EQ(bar(6).endBarline, Barline::repeatEnd);
    EXPECT_EQ(page->song().voltaPairs[0].endings[0].passes, std::vector<int>({1, 2, 3}));
    EXPECT_EQ(page->song().voltaPairs[0].endings[1].passes, std::vector<int>({4}));

    // Reaching into the second ending is refused and marks the group.
    EXPECT_FALSE(form().handleVoltaChanged(*grown, VoltaPair(4, 7, 7, 8)).has_value());
    EXPECT_TRUE(page->placing().rejectedVolta.has_value());
    form().handleVoltaResizeEnd();
    EXPECT_FALSE(page->placing().rejectedVolta.has_value());
    EXPECT_EQ(undoDepth(), 1u);
}

// An ending is a sign a multi-bar rest's slot does not draw: the volta tool refuses the rest with the
// reason, for either ending, and changes nothing; a bracket dragged onto the rest is refused too.
TEST_F(SongFormOpsTest, AnEndingOverAMultiBarRestIsRefused)
{
    const QString said = QStringLiteral("A volta bracket cannot stand over a multi-bar rest: split the rest first.");
    const std::string asStarted = song_form_test::endingsInWords(formSong(". M3 . . . . :| . . ")).toStdString();
    const struct {
        const char* name;
        int first;  // the first ending, dragged from this bar to the next; -1 for none
        int second;
    } rows[] = {{"FirstEndingOnTheRest", 1, -1},
                {"FirstEndingReachingIntoTheRest", 0, -1},
                {"SecondEndingOnTheRest", -2, 1}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        startForm(". M3 . . . . :| . .");
        tab.voltaModeController.activate();
        if (r.first == -2) {
            dragVolta(0, 0);
            ASSERT_EQ(tab.voltaModeController.state(), VoltaModeState::settingVolta2);
            dragVolta(r.second, r.second);
            EXPECT_EQ(tab.voltaModeController.state(), VoltaModeState::settingVolta2);
        } else {
            dragVolta(r.first, r.first + 1);
            EXPECT_EQ(tab.voltaModeController.state(), VoltaModeState::settingVolta1);
            EXPECT_EQ(undoDepth(), 0u);
            EXPECT_EQ(song_form_test::endingsInWords(page->song()).toStdString(), asStarted);
        }
        EXPECT_EQ(page->placing().voltaStatusText, std::optional<QString>(said));
        EXPECT_EQ(page->song().bars[1]->multiRestCount, std::optional<int>(3));
        EXPECT_TRUE(page->song().voltaPairs.empty());
        tab.voltaModeController.cancel();
    }

    Song song = formSong("|: . :| . M3 . . .");
    song.voltaPairs = {VoltaPair(2, 2, 3, 3)};
    startWith(std::make_shared<const Song>(song));
    const VoltaPair current = page->song().voltaPairs[0];
    form().handleVoltaResizeBegin();
    EXPECT_FALSE(form().handleVoltaChanged(current, VoltaPair(2, 2, 3, 4)).has_value());
    EXPECT_TRUE(page->placing().rejectedVolta.has_value());
    form().handleVoltaResizeEnd();
    EXPECT_EQ(page->song().voltaPairs[0].endings[1].lastBar, 3);
    EXPECT_EQ(page->song().bars[4]->multiRestCount, std::optional<int>(3));
}

// ---------------------------------------------------------------- markers

TEST_F(SongFormOpsTest, OnePlacementOfEachKind)
{
    const struct {
        MarkerKind kind;
        const char* tokens;
        std::function<bool(const Song&)> holds;
    } rows[] = {
        {MarkerKind::segno, ". . .", [](const Song& s) { return s.bars[1]->segnoMarker; }},
        {MarkerKind::segno, ". S .", [](const Song& s) { return !s.bars[1]->segnoMarker; }},
        {MarkerKind::coda, ". . .", [](const Song& s) { return s.bars[1]->codaMarker; }},
        {MarkerKind::fine, ". F .", [](const Song& s) { return !s.bars[1]->fineMarker; }},
        {MarkerKind::noChord, ". ts3/4 .",
         [](const Song& s) {
             const auto& c = s.bars[1]->chordBars;
             return c.size() == 1 && c[0].chord == QLatin1String("N.C.") && c[0].startBeat == 0.0
                 && c[0].lengthBeats == 3.0;
         }},
        {MarkerKind::wdhStart, ":| . .", [](const Song& s) { return s.bars[0]->endBarline == Barline::repeatBoth; }},
        {MarkerKind::wdhStart, "DC+:| . .",
         [](const Song& s) { return s.bars[0]->endBarline == Barline::repeatBoth && !s.bars[1]->leadingRepeat; }},
        {MarkerKind::wdhEnd, ". rs .", [](const Song& s) { return s.bars[1]->endBarline == Barline::repeatBoth; }},
        {MarkerKind::wdhEnd, ". :| .", [](const Song& s) { return s.bars[1]->endBarline == Barline::normal; }},
        {MarkerKind::daCapoFine, ". . .",
         [](const Song& s) { return s.bars[1]->jumpInstruction == JumpInstruction::dcAlFine; }},
        {MarkerKind::dalSegno, ". DC .", [](const Song& s) { return s.bars[1]->jumpInstruction == JumpInstruction::ds; }},
        {MarkerKind::toCoda, ". TC .", [](const Song& s) { return !s.bars[1]->jumpInstruction.has_value(); }},
        {MarkerKind::strichDouble, ". :| .",
         [](const Song& s) { return s.bars[1]->endBarline == Barline::doubleBarline; }},
        {MarkerKind::strichFinal, ". :| .", [](const Song& s) { return s.bars[1]->endBarline == Barline::finalDouble; }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.tokens) + " / kind " + std::to_string(static_cast<int>(r.kind)));
        if (page)
            page->dispose();
        startForm(r.tokens);
        tab.markerPlaceController.activate(r.kind);
        form().placeMarkerAt(1, r.kind);
        EXPECT_TRUE(r.holds(page->song()));
        EXPECT_EQ(undoDepth(), 1u);
        EXPECT_EQ(tab.markerPlaceController.state(), MarkerPlaceState::idle);
    }
    // The time signature kind places nothing.
    form().placeMarkerAt(1, MarkerKind::timeSig);
    EXPECT_EQ(undoDepth(), 1u);
}

TEST_F(SongFormOpsTest, DeletingAJustPlacedRepeatSignTakesOnlyThatHalf)
{
    // A repeat start next to a repeat end that closes a first ending: removing the start keeps the
    // end and its volta group.
    Song song = formSong(". . :| . . .", {VoltaPair(1, 2, 3, 4)});
    song.bars.set(4, song.bars[4]->copyShared({.endBarline = Barline::doubleBarline}));
    startWith(std::make_shared<const Song>(song));
    form().placeMarkerAt(3, MarkerKind::wdhStart);
    EXPECT_EQ(bar(2).endBarline, Barline::repeatBoth);
    ASSERT_EQ(page->selection().lastPlacedMarker, (MarkerRef{2, MarkerKind::wdhStart}));
    form().removeMarker(2, MarkerKind::wdhStart);
    EXPECT_EQ(bar(2).endBarline, Barline::repeatEnd);
    EXPECT_EQ(page->song().voltaPairs.size(), 1u);
    EXPECT_EQ(bar(4).endBarline, Barline::doubleBarline);

    // A repeat end placed on a repeat start: removing it leaves the start.
    form().placeMarkerAt(5, MarkerKind::wdhStart);
    form().placeMarkerAt(4, MarkerKind::wdhEnd);
    EXPECT_EQ(bar(4).endBarline, Barline::repeatBoth);
    form().removeMarker(4, MarkerKind::wdhEnd);
    EXPECT_EQ(bar(4).endBarline, Barline::repeatStart);

    // On bar 0 the leading repeat goes, and bar 0's own barline stays.
    form().placeMarkerAt(0, MarkerKind::wdhStart);
    EXPECT_TRUE(bar(0).leadingRepeat);
    ASSERT_EQ(page->selection().lastPlacedMarker, (MarkerRef{-1, MarkerKind::wdhStart}));
    form().removeMarker(-1, MarkerKind::wdhStart);
    EXPECT_FALSE(bar(0).leadingRepeat);
    EXPECT_EQ(page->selection().lastPlacedMarker, std::nullopt);

    // A repeat end that really goes takes the group whose first ending it closed.
    form().removeMarker(2, MarkerKind::wdhEnd);
    EXPECT_EQ(bar(2).endBarline, Barline::normal);
    EXPECT_TRUE(page->song().voltaPairs.empty());
}

TEST_F(SongFormOpsTest, SelectionTogglesTakeTheLowestOrTheHighestBar)
{
    startForm(". . . . . . . .");
    page->barEdit().selectBars({2, 5});
    form().applyJumpToSelection(JumpInstruction::ds);
    form().applyMarkerToggleToSelection(BarMarker::segno);
    EXPECT_EQ(bar(5).jumpInstruction, std::optional<JumpInstruction>(JumpInstruction::ds));
    EXPECT_TRUE(bar(2).segnoMarker);
    form().applyJumpToSelection(JumpInstruction::ds);
    EXPECT_FALSE(bar(5).jumpInstruction.has_value());
}

TEST_F(SongFormOpsTest, AJumpDraggedFarAwayStaysOnTheSheet)
{
    geometry.lines[0].bars = LineBarGeometry{294.0, 0.0, {0.0, 294.0, 588.0, 882.0, 1176.0}};
    startForm(". DC . . . . . .");
    form().handleMarkerDragStart(1, MarkerKind::daCapo);
    form().handleMarkerDragUpdate(1, MarkerKind::daCapo, QPointF(-10000, -10000));
    // Its text (right end 6 px inside a 294 px box) stops 20 px into the line; the box at the sheet's top.
    EXPECT_EQ(bar(1).jumpInstructionOffset, (Offset{20.0 - 582.0, -(49.0 + 82.0)}));
    form().handleMarkerDragUpdate(1, MarkerKind::daCapo, QPointF(20000, 20000));
    EXPECT_EQ(bar(1).jumpInstructionOffset, (Offset{1176.0 - 582.0, 21.0}));
    form().handleMarkerDragEnd(1, MarkerKind::daCapo);
    EXPECT_EQ(undoDepth(), 1u);
}

TEST_F(SongFormOpsTest, ASegnoDraggedIntoTheNextBarMovesThere)
{
    geometry.lines[0].bars = LineBarGeometry{294.0, 0.0, {0.0, 294.0, 588.0, 882.0, 1176.0}};
    startForm(". S . S . . . .");
    form().handleMarkerDragStart(1, MarkerKind::segno);
    form().handleMarkerDragUpdate(1, MarkerKind::segno, QPointF(300, 0));
    EXPECT_FALSE(bar(1).segnoMarker);
    ASSERT_TRUE(bar(2).segnoMarker);
    // Same place on the sheet: 294 + 4 + 300 = 598 = 588 + 4 + 6.
    EXPECT_EQ(bar(2).segnoOffset, (Offset{6.0, 0.0}));
    EXPECT_EQ(page->selection().selectedMarker, (MarkerRef{2, MarkerKind::segno}));
    // Bar 3 has its own segno: the glyph stays in bar 2.
    form().handleMarkerDragUpdate(2, MarkerKind::segno, QPointF(300, 0));
    EXPECT_TRUE(bar(2).segnoMarker);
    EXPECT_EQ(bar(2).segnoOffset, (Offset{306.0, 0.0}));
    page->undo();
    EXPECT_TRUE(bar(1).segnoMarker);
    EXPECT_FALSE(bar(2).segnoMarker);
}

// A multi-bar rest's slot stands for its bars: a mark dragged over it belongs to the bar of the rest it
// is read at, a fine to its last, a segno to its first, and a fine moved within the slot stays on its
// bar. The rest stays whole.
TEST_F(SongFormOpsTest, AMarkDraggedOverARestTakesTheRestsBarItIsReadAt)
{
    struct Case {
        const char* name;
        const char* bars;
        int bar;
        MarkerKind kind;
        double dx;
        int landsOn;
        double offset;  // the mark's horizontal offset from its default place in the bar it lands on
    };
    // Line 0: bar 0 (x 0 to 294 of the bar area), the rest of bars 1 to 3 (294 to 588), bars 4 and 5.
    // A fine's default place begins 44 before its bar's end, a segno's 4 after its start.
    const std::vector<Case> cases{
        {"a fine moved within the rest", ". M3 . F . . . .", 3, MarkerKind::fine, -30.0, 3, -30.0},
        {"a fine moved onto the rest", "F M3 . . . . . .", 0, MarkerKind::fine, 300.0, 3, 250.0 + 300.0 - 544.0},
        {"a fine moved off the rest", ". M3 . F . . . .", 3, MarkerKind::fine, 300.0, 4, 544.0 + 300.0 - 838.0},
        {"a segno moved onto the rest", "S M3 . . . . . .", 0, MarkerKind::segno, 300.0, 1, 4.0 + 300.0 - 298.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        geometry.lines[0].bars = LineBarGeometry{294.0, 0.0, {0.0, 294.0, 588.0, 588.0, 588.0, 882.0, 1176.0}};
        startForm(c.bars);
        form().handleMarkerDragStart(c.bar, c.kind);
        form().handleMarkerDragUpdate(c.bar, c.kind, QPointF(c.dx, 0.0));
        form().handleMarkerDragEnd(c.bar, c.kind);
        std::vector<int> carrying;
        for (int b = 0; b < int(page->song().bars.size()); ++b)
            if (c.kind == MarkerKind::fine ? bar(b).fineMarker : bar(b).segnoMarker)
                carrying.push_back(b);
        EXPECT_EQ(carrying, std::vector<int>{c.landsOn});
        const std::optional<Offset> offset = c.kind == MarkerKind::fine ? bar(c.landsOn).fineOffset : bar(c.landsOn).segnoOffset;
        EXPECT_EQ(offset, (Offset{c.offset, 0.0}));
        EXPECT_EQ(bar(1).multiRestCount, std::optional<int>(3)) << "the rest stays whole";
        EXPECT_EQ(page->selection().selectedMarker, (MarkerRef{c.landsOn, c.kind}));
    }
}

// ---------------------------------------------------------------- section labels

TEST_F(SongFormOpsTest, ALabelDraggedPastTheNextBarsLeftEdgeMovesToIt)
{
    startForm(". . L=Chorus . . . . .");
    const std::vector<double> lefts{0, 100, 200, 300, 400};
    form().handleSectionDragStart(2);
    // Start offset (4, −16): the third bar of the line, no segno, rows above 0 + 17.
    form().handleSectionDrag(2, QPointF(120, 0), lefts);
    EXPECT_FALSE(bar(2).sectionLabel.has_value());
    EXPECT_EQ(bar(3).sectionLabel, std::optional<QString>(QStringLiteral("Chorus")));
    EXPECT_EQ(bar(3).sectionLabelOffset, (std::optional<Offset>(Offset{24.0, -16.0})));
    EXPECT_EQ(page->selection().selectedSection, std::optional<int>(3));

    // Far right it stops at the line's end less its width (0.6 × 12 × 6 + 12 = 55.2).
    form().handleSectionDrag(3, QPointF(1000, 0), lefts);
    EXPECT_NEAR(bar(3).sectionLabelOffset->dx, 400.0 - 55.2 - 300.0, 1e-9);
    EXPECT_EQ(undoDepth(), 1u);
    page->undo();
    EXPECT_EQ(bar(2).sectionLabel, std::optional<QString>(QStringLiteral("Chorus")));
    EXPECT_FALSE(bar(2).sectionLabelOffset.has_value());
}

// A label held without moving, or pushed against the line's start, writes nothing and leaves no
// empty undo step; the first move that changes it takes the drag's one step.
TEST_F(SongFormOpsTest, ALabelDragTakesItsUndoStepWithItsFirstRealChange)
{
    startForm(". . L=Chorus . . . . .");
    const SongPtr before = page->songPtr();
    const std::vector<double> lefts{0, 100, 200, 300, 400};
    form().handleSectionDragStart(2);
    form().handleSectionDrag(2, QPointF(0, 0), lefts);
    EXPECT_EQ(page->songPtr(), before);
    EXPECT_EQ(undoDepth(), 0u);
    form().handleSectionDrag(2, QPointF(10, 0), lefts);
    form().handleSectionDrag(2, QPointF(10, 0), lefts);
    EXPECT_EQ(bar(2).sectionLabelOffset, (std::optional<Offset>(Offset{24.0, -16.0})));
    EXPECT_EQ(undoDepth(), 1u);
    page->undo();
    EXPECT_FALSE(bar(2).sectionLabelOffset.has_value());
}

TEST_F(SongFormOpsTest, ALabelStaysWhenTheNextBarHasOne)
{
    startForm(". . L=A L=B . . . .");
    const std::vector<double> lefts{0, 100, 200, 300, 400};
    form().handleSectionDrag(2, QPointF(120, -1000), lefts);
    EXPECT_EQ(bar(2).sectionLabel, std::optional<QString>(QStringLiteral("A")));
    // x = 200 + 4 + 120, measured from its own bar; y held at 12 px above the line (−17 − 12).
    EXPECT_EQ(bar(2).sectionLabelOffset, (std::optional<Offset>(Offset{124.0, -29.0})));
}

// ---------------------------------------------------------------- time signatures

TEST_F(SongFormOpsTest, ShorterBarsAreCutOnlyAfterTheCutDialogAgreed)
{
    startForm("c=C c=C c=C c=C c=C c=C+n c=C c=C c=C ts6/8 . .");
    const SongPtr before = page->songPtr();
    form().applyTimeSigChange(5, TimeSig{3, 4});
    ASSERT_EQ(dialogs.cutAsked.size(), 1u);
    EXPECT_EQ(dialogs.cutAsked[0], (std::vector<bar_form::TimeSigOverflow>{
                                       {6, 1, 0}, {7, 1, 0}, {8, 1, 0}, {9, 1, 0}}));
    dialogs.cutAnswers[0].complete(false);
    EXPECT_EQ(page->songPtr(), before);
    EXPECT_EQ(undoDepth(), 0u);
    EXPECT_FALSE(tab.songInfoBus.dirty());

    form().applyTimeSigChange(5, TimeSig{3, 4});
    dialogs.cutAnswers[1].complete(true);
    for (int i = 5; i <= 8; ++i)
        EXPECT_EQ(bar(i).chordBars.at(0).lengthBeats, 3.0) << "bar " << i;
    EXPECT_EQ(bar(4).chordBars.at(0).lengthBeats, 4.0);
    EXPECT_EQ(bar(9).timeSigNum, std::optional<int>(6));
    EXPECT_EQ(bar(5).timeSigNum, std::optional<int>(3));
    EXPECT_EQ(bar(5).notes.size(), 1u);
    EXPECT_EQ(undoDepth(), 1u);
}

TEST_F(SongFormOpsTest, WhatACutKeepsAndDrops)
{
    Song song = formSong(". . .");
    song.bars.set(0, song.bars[0]->copyShared(
        {.chordBars = std::vector<ChordBar>{chordAt(0, 2, "C"), chordAt(2, 2, "D")},
         .notes = std::vector<Note>{Note{.startBeat = 2.0, .lengthBeats = 1.0, .pitchMidi = 60},
                                    Note{.startBeat = 3.0, .lengthBeats = 1.0, .pitchMidi = 62}}}));
    // A chord that runs on from bar 1 into bar 2 on purpose.
    song.bars.set(1, song.bars[1]->copyShared({.chordBars = std::vector<ChordBar>{chordAt(3, 3, "G")}}));
    startWith(std::make_shared<const Song>(song));
    form().setDialogs(&dialogs);

    // Setting the signature in force changes no content and asks nothing.
    form().applyTimeSigChange(0, TimeSig{4, 4});
    EXPECT_TRUE(dialogs.cutAsked.empty());
    EXPECT_EQ(bar(1).chordBars.at(0).lengthBeats, 3.0);
    EXPECT_TRUE(bar(0).hasTimeSigChange());

    form().applyTimeSigChange(0, TimeSig{3, 4});
    ASSERT_EQ(dialogs.cutAsked.size(), 1u);
    // Bar 1: the D (to beat 4) and the note on beat 3; bar 2: the G starting on beat 3.
    EXPECT_EQ(dialogs.cutAsked[0], (std::vector<bar_form::TimeSigOverflow>{{1, 1, 1}, {2, 1, 0}}));
    dialogs.cutAnswers[0].complete(true);
    ASSERT_EQ(bar(0).chordBars.size(), 2u);
    EXPECT_EQ(bar(0).chordBars[1].lengthBeats, 1.0);
    ASSERT_EQ(bar(0).notes.size(), 1u);
    EXPECT_EQ(bar(0).notes[0].startBeat, 2.0);
    EXPECT_TRUE(bar(1).chordBars.empty());
}

TEST_F(SongFormOpsTest, TheDialogOpensWithTheSignatureInForce)
{
    startForm(". ts3/4 . .");
    form().openTimeSigDialog(2);
    ASSERT_EQ(dialogs.timeSigAsked.size(), 1u);
    EXPECT_EQ(dialogs.timeSigAsked[0].barNumber, 3);
    EXPECT_EQ(dialogs.timeSigAsked[0].initial, (TimeSig{3, 4}));
    dialogs.timeSigAnswers[0].complete(std::nullopt);
    EXPECT_EQ(undoDepth(), 0u);
    form().openTimeSigDialog(2);
    dialogs.timeSigAnswers[1].complete(TimeSig{5, 4});
    EXPECT_EQ(bar(2).timeSigNum, std::optional<int>(5));
    // Removing a change returns to the signature before it.
    form().applyTimeSigChange(1, std::nullopt);
    EXPECT_FALSE(bar(1).hasTimeSigChange());
    EXPECT_EQ(undoDepth(), 2u);
}

// The marker tool's routes, as the song toolbar's repeat and time signature tools (the R and W keys)
// start it: a press on a bar with the time signature tool ends the tool and asks the dialog for that
// bar, whose answer sets the change; a press beside every bar leaves the tool on; a repeat end placed
// opens the repeat count at its barline once the frame is built, and is the repeat sign placed last.
TEST_F(SongFormOpsTest, TheMarkerToolLeadsToTheTimeSignatureDialogAndTheRepeatCount)
{
    startForm(". . . . . . . .");
    form().sheetToGlobal = [](QPointF p) { return std::optional<QPointF>(p + QPointF(1000, 500)); };
    MarkerPlaceController& tool = tab.markerPlaceController;
    tool.activate(MarkerKind::timeSig);
    form().onMarkerPlacePointerDown(QPointF(800, 90));  // bars are 294 wide from x = 88: bar 2
    EXPECT_EQ(tool.state(), MarkerPlaceState::idle) << "the tool ends before the dialog opens";
    ASSERT_EQ(dialogs.timeSigAsked.size(), 1u);
    EXPECT_EQ(dialogs.timeSigAsked[0].barNumber, 3);
    EXPECT_EQ(dialogs.timeSigAsked[0].initial, (TimeSig{4, 4}));
    dialogs.timeSigAnswers[0].complete(TimeSig{3, 4});
    EXPECT_EQ(bar(2).timeSigNum, std::optional<int>(3));
    EXPECT_EQ(bar(2).timeSigDen, std::optional<int>(4));
    EXPECT_EQ(undoDepth(), 1u);

    tool.activate(MarkerKind::wdhEnd);
    form().onMarkerPlacePointerDown(QPointF(40, 700));
    EXPECT_EQ(tool.state(), MarkerPlaceState::placing);
    EXPECT_EQ(undoDepth(), 1u);
    geometry.boxes[1] = QRectF(382, 49, 294, 82);
    form().onMarkerPlacePointerDown(QPointF(500, 90));
    EXPECT_EQ(bar(1).endBarline, Barline::repeatEnd);
    EXPECT_EQ(tool.state(), MarkerPlaceState::idle);
    EXPECT_EQ(tool.lastRepeatKind(), MarkerKind::wdhEnd);
    EXPECT_EQ(undoDepth(), 2u);
    EXPECT_TRUE(menus.opened.isEmpty());
    scheduler.flush();
    ASSERT_EQ(menus.opened, QStringList{QStringLiteral("repeat count 1")});
    EXPECT_EQ(menus.positions[0], QPointF(1676, 549)) << "at the bar's top right corner";
}

// ---------------------------------------------------------------- multi-bar rests

TEST_F(SongFormOpsTest, MultiBarRestsFromTheSelection)
{
    startForm(". . . . . . . c=G . .");
    page->barEdit().selectBars({3, 4, 5, 6});
    form().toggleMultiRestOnSelection();
    EXPECT_EQ(bar(3).multiRestCount, std::optional<int>(4));
    EXPECT_EQ(page->selection().selectedBars, (std::set<int>{3}));
    // Bar 4 lies in the block: the block splits, whatever else is selected.
    page->barEdit().selectBars({4, 9});
    form().toggleMultiRestOnSelection();
    EXPECT_EQ(bar(3).multiRestCount, std::nullopt);
    EXPECT_EQ(undoDepth(), 2u);

    page->barEdit().selectBars({3, 4, 6});
    form().toggleMultiRestOnSelection();
    EXPECT_EQ(status.message(),
              std::optional<QString>(QStringLiteral("The selected bars must be adjacent to form a multi-bar rest.")));
    page->barEdit().selectBars({6, 7});
    form().toggleMultiRestOnSelection();
    EXPECT_EQ(status.message(),
              std::optional<QString>(QStringLiteral("Only empty bars can be combined: one of the selected bars has "
                                                    "notes or a chord.")));
    EXPECT_EQ(status.duration(), std::chrono::milliseconds(4000));
    page->barEdit().selectBars({});
    form().toggleMultiRestOnSelection(2);
    EXPECT_EQ(status.message(), std::optional<QString>(QStringLiteral("Select at least two bars for a multi-bar rest.")));
    EXPECT_EQ(undoDepth(), 2u);
}

// ---------------------------------------------------------------- manual line breaks

TEST_F(SongFormOpsTest, PushingALastBarDownBakesTheLayoutAndUndoRestoresIt)
{
    startForm(". . . . . . . .");
    const auto lines = [this] {
        std::vector<int> out;
        for (int l = 0; l < lineCount(page->song()); ++l)
            out.push_back(barsInLine(page->song(), l));
        return out;
    };
    EXPECT_TRUE(form().canPushDown(0));
    form().pushBarDownFromLine(0);
    EXPECT_EQ(lines(), (std::vector<int>{3, 4, 1}));
    EXPECT_TRUE(page->song().manualLineBreaks);
    EXPECT_EQ(tab.lineCount.get(), 3);
    form().pullBarUpToLine(0);
    EXPECT_EQ(lines(), (std::vector<int>{4, 4}));
    page->undo();
    page->undo();
    EXPECT_FALSE(page->song().manualLineBreaks);
    EXPECT_EQ(lines(), (std::vector<int>{4, 4}));
    for (const BarPtr& b : page->song().bars)
        EXPECT_FALSE(b->breakAfter);
    EXPECT_FALSE(form().canPullUp(1));
    EXPECT_FALSE(form().canPushDown(2));
}

}  // namespace


// Delete takes the first of its targets that is there, and that target's selection with it.
TEST_F(SongFormOpsTest, DeleteTakesTheJustPlacedMarkerFirstThenTheSelections)
{
    startForm(". . . :| . . L=Intro . c=G");
    EXPECT_FALSE(form().handleDeleteKey());

    page->barEdit().selectBars({8});
    form().placeMarkerAt(1, MarkerKind::segno);
    ASSERT_TRUE(bar(1).segnoMarker);
    EXPECT_TRUE(form().handleDeleteKey());
    EXPECT_FALSE(bar(1).segnoMarker);
    EXPECT_FALSE(page->selection().lastPlacedMarker.has_value());

    page->setSelectedSection(6);
    EXPECT_TRUE(form().handleDeleteKey());
    EXPECT_FALSE(bar(6).sectionLabel.has_value());
    EXPECT_FALSE(page->selection().selectedSection.has_value());

    page->setSelectedBarline(3);
    EXPECT_TRUE(form().handleDeleteKey());
    EXPECT_EQ(bar(3).endBarline, Barline::normal);
    EXPECT_FALSE(page->selection().selectedBarline.has_value());

    // The bars' content goes, the bars stay.
    page->barEdit().selectBars({8});
    EXPECT_TRUE(form().handleDeleteKey());
    EXPECT_EQ(page->song().bars.size(), 9u);
    EXPECT_TRUE(bar(8).chordBars.empty());
}

// A mark placed and then undone leaves nothing to remove: Delete only forgets it, with no undo step.
TEST_F(SongFormOpsTest, DeleteForgetsAJustPlacedMarkerThatIsGone)
{
    startForm(". . . :| .");
    for (const MarkerKind kind : {MarkerKind::coda, MarkerKind::daCapo, MarkerKind::noChord}) {
        form().placeMarkerAt(1, kind);
        page->undo();
        const SongPtr before = page->songPtr();
        const size_t depth = undoDepth();
        form().removeMarker(1, kind);
        EXPECT_EQ(undoDepth(), depth) << int(kind);
        EXPECT_EQ(page->songPtr(), before) << int(kind);
        EXPECT_FALSE(page->selection().lastPlacedMarker.has_value()) << int(kind);
    }
}

}  // namespace song_form_ops_test

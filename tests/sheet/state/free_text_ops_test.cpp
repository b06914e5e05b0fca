#include "sheet/state/free_text_ops.h"

#include "base/fake_text_metrics.h"
#include "shell/print_mode_controller.h"
#include "shell/song_tools_bus.h"
#include "shell/text_tool_controller.h"
#include "sheet/state/page_sheet_fixture.h"

#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace free_text_ops_test {

namespace {

using namespace sheet_test;

// Every character is half its size wide: "abcd" at the medium 14 px is 28 wide, one line 16.8 high.
// The tool's box of such a text at the anchor (x, y) is x … x + 56 wide and y − 17.4 … y + 17.4 high.
FreeTextAnnotation unlinked(const QString& id, const QString& text, double x, double y)
{
    return FreeTextAnnotation{.id = id, .position = Offset{x, y}, .text = text};
}

// Linked to a bar at beat 0 with an offset from the bar's default text point. In the fixture's three
// screen lines (rows at 49, 185 and 321, bars 294 wide from x = 88) bar b's default point is
// (88 + 294 × (b mod 4), row top − 28): bar 1 → (382, 21), bar 5 → (382, 157).
FreeTextAnnotation linkedTo(const QString& id, const QString& text, int bar, Offset offset)
{
    return FreeTextAnnotation{.id = id,
                              .position = Offset{1.0, 2.0},
                              .text = text,
                              .linkedBarIdx = bar,
                              .linkedBeatPos = 0.0,
                              .linkedOffset = offset};
}

class FreeTextOpsTest : public PageSheetFixture {
public:
    PageSheetState& sheet() { return *page; }
    PageSheetState& startWithTexts(std::vector<FreeTextAnnotation> texts)
    {
        Song song = *songWithChords(12);
        song.freeTexts = std::move(texts);
        startWith(std::make_shared<const Song>(std::move(song)));
        page->freeTextOps().setTextMetrics(&metrics);
        page->freeTextOps().setClock([this] { return clock; });
        return *page;
    }
    FreeTextOps& ops() { return page->freeTextOps(); }
    const FreeTextAnnotation* text(const QString& id) const
    {
        for (const FreeTextAnnotation& t : page->song().freeTexts)
            if (t.id == id)
                return &t;
        return nullptr;
    }
    int undoSteps() const { return int(page->history().undoStack().size()); }
    bool dirty() { return tab.songInfoBus.dirty(); }
    void typeAndCommit(const QString& id, const QString& typed)
    {
        ops().startFreeTextEdit(id);
        ops().setEditorText(typed);
        ops().commitFreeTextEdit();
    }

    FakeTextMetrics metrics;
    std::int64_t clock = 1000;
};

TEST_F(FreeTextOpsTest, TheToolHitsATextInsideItsBoxEdgesIncluded)
{
    startWithTexts({unlinked(QStringLiteral("a"), QStringLiteral("abcd"), 500.0, 600.0)});
    struct Case {
        const char* name;
        QPointF point;
        bool hit;
    };
    const Case cases[] = {
        {"top-left corner", {500.0, 582.6}, true},
        {"bottom-right corner", {556.0, 617.4}, true},
        {"the anchor point", {500.0, 600.0}, true},
        {"just left of the box", {499.9, 600.0}, false},
        {"just right of the box", {556.1, 600.0}, false},
        {"just above", {520.0, 582.5}, false},
        {"just below", {520.0, 617.5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ops().freeTextAt(c.point).has_value(), c.hit);
    }
}

TEST_F(FreeTextOpsTest, TheLaterOfTwoOverlappingTextsIsHitAndAnEmptyOneNever)
{
    startWithTexts({unlinked(QStringLiteral("under"), QStringLiteral("abcd"), 500.0, 600.0),
                    unlinked(QStringLiteral("over"), QStringLiteral("abcd"), 530.0, 600.0),
                    unlinked(QStringLiteral("empty"), QString(), 100.0, 600.0)});
    EXPECT_EQ(ops().freeTextAt({540.0, 600.0}), QStringLiteral("over"));
    EXPECT_EQ(ops().freeTextAt({510.0, 600.0}), QStringLiteral("under"));
    EXPECT_EQ(ops().freeTextAt({110.0, 600.0}), std::nullopt);
}

TEST_F(FreeTextOpsTest, ALinkedTextIsHitWhereItsBarPutsIt)
{
    // Bar 5 (second line, column 1): default point (382, 157), moved by (10, −5) to (392, 152).
    startWithTexts({linkedTo(QStringLiteral("l"), QStringLiteral("abcd"), 5, Offset{10.0, -5.0})});
    EXPECT_EQ(ops().resolveFreeTextPosition(page->song().freeTexts[0]), QPointF(392.0, 152.0));
    EXPECT_EQ(ops().freeTextAt({392.0, 152.0 - 17.4}), QStringLiteral("l"));
    EXPECT_EQ(ops().freeTextAt({448.0, 169.0}), QStringLiteral("l"));
    // Its stored position plays no part.
    EXPECT_EQ(ops().freeTextAt({1.0, 2.0}), std::nullopt);
    // A bar inserted before it moves it on: bar 4 opens the second line, bar 5 its second column.
    Song shifted = page->song();
    shifted.freeTexts[0].linkedBarIdx = 6;
    page->setSong(std::make_shared<const Song>(std::move(shifted)));
    EXPECT_EQ(ops().freeTextAt({392.0, 152.0}), std::nullopt);
    EXPECT_EQ(ops().freeTextAt({686.0, 152.0}), QStringLiteral("l"));
}

TEST_F(FreeTextOpsTest, ADragHoldsTheBoxOnTheSheetSidewaysOnly)
{
    // "abcd" is 56 wide with its insets: the right end is 1264 − 56 = 1208. A text of 200 characters
    // (1400 wide) is wider than the sheet: it wraps where the sheet ends, at 300 into lines of 133
    // characters (931 wide, its box ending at 1259); further right at half the sheet's room, 618 (88
    // characters, 616 wide), and stops with its box at the right end, 1264 − 644 = 620.
    const QString wide(200, QLatin1Char('w'));
    struct Case {
        const char* name;
        FreeTextAnnotation text;
        QPointF move;
        QPointF drawnAt;
    };
    const Case cases[] = {
        {"left stops at 0", unlinked(QStringLiteral("t"), QStringLiteral("abcd"), 500, 600), {-1000, 0}, {0, 600}},
        {"right stops at 1264 − width", unlinked(QStringLiteral("t"), QStringLiteral("abcd"), 500, 600), {1000, 0},
         {1208, 600}},
        {"exactly at the right end", unlinked(QStringLiteral("t"), QStringLiteral("abcd"), 500, 600), {708, 0},
         {1208, 600}},
        {"up is free", unlinked(QStringLiteral("t"), QStringLiteral("abcd"), 500, 600), {0, -1000}, {500, -400}},
        {"down is free", unlinked(QStringLiteral("t"), QStringLiteral("abcd"), 500, 600), {0, 5000}, {500, 5600}},
        {"a text wider than the sheet wraps as it moves", unlinked(QStringLiteral("t"), wide, 0, 600), {300, 0},
         {300, 600}},
        {"and stops wrapped at half the sheet's room", unlinked(QStringLiteral("t"), wide, 0, 600), {1000, 0},
         {620, 600}},
        {"a linked text: its offset stops the drawn x at 0",
         linkedTo(QStringLiteral("t"), QStringLiteral("abcd"), 1, Offset{0, 0}), {-1000, -30}, {0, -9}},
        {"a linked text: its offset stops the drawn x at the right end",
         linkedTo(QStringLiteral("t"), QStringLiteral("abcd"), 1, Offset{0, 0}), {2000, 0}, {1208, 21}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startWithTexts({c.text});
        tab.textToolController.activate();
        const QPointF start = ops().resolveFreeTextPosition(c.text) + QPointF(5.0, 0.0);
        ops().onTextToolPanStart(start);
        ops().onTextToolPanUpdate(c.move);
        ops().onTextToolPanEnd();
        EXPECT_EQ(ops().resolveFreeTextPosition(page->song().freeTexts[0]), c.drawnAt);
        // The whole drag is one step, none when the box could not move.
        EXPECT_EQ(undoSteps(), c.drawnAt == start - QPointF(5.0, 0.0) ? 0 : 1);
        page->dispose();
        page.reset();
    }
}

TEST_F(FreeTextOpsTest, APanBesideEveryTextDoesNothing)
{
    startWithTexts({unlinked(QStringLiteral("t"), QStringLiteral("abcd"), 500, 600)});
    tab.textToolController.activate();
    ops().onTextToolPanStart({100.0, 100.0});
    ops().onTextToolPanUpdate({50.0, 50.0});
    ops().onTextToolPanEnd();
    EXPECT_EQ(page->song().freeTexts[0].position, (Offset{500, 600}));
    EXPECT_EQ(undoSteps(), 0);
    EXPECT_FALSE(dirty());
}

TEST_F(FreeTextOpsTest, ATapOverABarPlacesALinkedTextWithItsEditorOpen)
{
    startWithTexts({});
    tab.songToolsBus.request(SongToolAction::text);
    ASSERT_TRUE(tab.textToolController.active()) << "the text action turns the tool on";
    // 9 px below bar 1's default point (382, 21) and 18 to its right.
    ops().onTextToolTap({400.0, 30.0});
    ASSERT_EQ(page->song().freeTexts.size(), 1u);
    const FreeTextAnnotation& placed = page->song().freeTexts[0];
    EXPECT_EQ(placed.linkedBarIdx, 1);
    EXPECT_EQ(placed.linkedBeatPos, 0.0);
    EXPECT_EQ(placed.linkedOffset, (Offset{18.0, 9.0}));
    EXPECT_EQ(placed.position, (Offset{400.0, 30.0}));
    EXPECT_TRUE(placed.text.isEmpty());
    EXPECT_EQ(page->freeText().editingFreeTextId, placed.id);
    EXPECT_EQ(undoSteps(), 1);

    // Escape takes it away again; the tool stays on, the step of placing stays.
    page->escape();
    EXPECT_TRUE(page->song().freeTexts.empty());
    EXPECT_TRUE(tab.textToolController.active());
    EXPECT_EQ(undoSteps(), 1);
    page->undo();
    EXPECT_TRUE(page->song().freeTexts.empty());

    // Far below the lines nothing is linked.
    ops().onTextToolTap({600.0, 2000.0});
    EXPECT_EQ(page->song().freeTexts.back().linkedBarIdx, std::nullopt);
    EXPECT_EQ(page->song().freeTexts.back().position, (Offset{600.0, 2000.0}));
}

TEST_F(FreeTextOpsTest, OnlySpacesTypedIntoAPlacedTextRemoveItAndEndTheTool)
{
    startWithTexts({});
    page->toggleTextTool();
    ops().onTextToolTap({600.0, 2000.0});
    ops().setEditorText(QStringLiteral("  \n "));
    ops().commitFreeTextEdit();
    EXPECT_TRUE(page->song().freeTexts.empty());
    EXPECT_FALSE(tab.textToolController.active());
}

TEST_F(FreeTextOpsTest, CommittingKeepsLeadingAndDropsTrailingWhiteSpace)
{
    startWithTexts({});
    page->toggleTextTool();
    ops().onTextToolTap({600.0, 2000.0});
    ops().setEditorText(QStringLiteral("\n  rit.\nmolto \n\n "));
    ops().commitFreeTextEdit();
    ASSERT_EQ(page->song().freeTexts.size(), 1u);
    EXPECT_EQ(page->song().freeTexts[0].text, QStringLiteral("\n  rit.\nmolto"));
}

// A paste may bring any length; the song takes what its file keeps, so saving loses nothing later.
TEST_F(FreeTextOpsTest, TypedTextsAreKeptAsFarAsTheSongFileKeepsThem)
{
    startWithTexts({});
    page->toggleTextTool();
    ops().onTextToolTap({600.0, 2000.0});
    ops().setEditorText(QString(5002, u'f'));
    ops().commitFreeTextEdit();
    ASSERT_EQ(page->song().freeTexts.size(), 1u);
    EXPECT_EQ(page->song().freeTexts[0].text, QString(5000, u'f'));

    page->songForm().handleSectionEditSubmit(1, QString(201, u's'));
    EXPECT_EQ(page->song().bars[1]->sectionLabel, QString(200, u's'));
    page->placeSectionLabel(2, QString(300, u'p'));
    EXPECT_EQ(page->song().bars[2]->sectionLabel, QString(200, u'p'));
}

TEST_F(FreeTextOpsTest, EditsOfATextThatWasThereAreOneUndoStepAndMakeTheTabDirty)
{
    // A chord text block for the chord of bar 2, hidden in print for it.
    const auto withBlock = [] {
        Song s = *songWithChords(12);
        ChordBar hidden = s.bars[2]->chordBars[0];
        hidden.hideInPrintMode = true;
        hidden.ctId = QStringLiteral("blk");
        s.bars.set(2, barOf({hidden}));
        s.freeTexts = {unlinked(QStringLiteral("t"), QStringLiteral("rit."), 500, 600),
                       FreeTextAnnotation{.id = QStringLiteral("blk"),
                                          .text = QStringLiteral("C2"),
                                          .linkedBarIdx = 2,
                                          .linkedBeatPos = 0.0,
                                          .isChordTextblock = true}};
        return s;
    };
    struct Case {
        const char* name;
        QString id;
        QString typed;
        int steps;
        std::function<void(FreeTextOpsTest&)> check;
    };
    const Case cases[] = {
        {"changed wording", QStringLiteral("t"), QStringLiteral("a tempo"), 1,
         [](FreeTextOpsTest& t) { EXPECT_EQ(t.text(QStringLiteral("t"))->text, QStringLiteral("a tempo")); }},
        {"emptied and so removed", QStringLiteral("t"), QStringLiteral("   "), 1,
         [](FreeTextOpsTest& t) { EXPECT_EQ(t.text(QStringLiteral("t")), nullptr); }},
        {"a chord text block emptied: its chord prints again", QStringLiteral("blk"), QString(), 1,
         [](FreeTextOpsTest& t) {
             EXPECT_EQ(t.text(QStringLiteral("blk")), nullptr);
             EXPECT_FALSE(t.sheet().song().bars[2]->chordBars[0].hideInPrintMode);
         }},
        {"the same wording again", QStringLiteral("t"), QStringLiteral("rit.  "), 0,
         [](FreeTextOpsTest& t) { EXPECT_EQ(t.text(QStringLiteral("t"))->text, QStringLiteral("rit.")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Song s = withBlock();
        startWith(std::make_shared<const Song>(s));
        page->freeTextOps().setTextMetrics(&metrics);
        tab.songInfoBus.setDirty(false);
        typeAndCommit(c.id, c.typed);
        c.check(*this);
        EXPECT_EQ(undoSteps(), c.steps);
        EXPECT_EQ(dirty(), c.steps > 0);
        if (c.steps > 0) {
            page->undo();
            EXPECT_EQ(page->song().freeTexts.size(), 2u);
            EXPECT_EQ(text(QStringLiteral("t"))->text, QStringLiteral("rit."));
            EXPECT_TRUE(page->song().bars[2]->chordBars[0].hideInPrintMode);
        }
        page->dispose();
        page.reset();
    }
}

TEST_F(FreeTextOpsTest, ATextJustPlacedTakesOnlyTheStepOfPlacing)
{
    startWithTexts({});
    page->toggleTextTool();
    ops().onTextToolTap({600.0, 2000.0});
    ops().setEditorText(QStringLiteral("Fine"));
    ops().commitFreeTextEdit();
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_TRUE(dirty());
    page->undo();
    EXPECT_TRUE(page->song().freeTexts.empty());
}

TEST_F(FreeTextOpsTest, ASecondEditorCommitsTheOpenOneFirst)
{
    startWithTexts({unlinked(QStringLiteral("b"), QStringLiteral("abcd"), 500, 600),
                    unlinked(QStringLiteral("c"), QStringLiteral("efgh"), 500, 800)});
    // A placed text left empty goes when another text's editor opens: no box stays behind.
    page->toggleTextTool();
    ops().onTextToolTap({600.0, 2000.0});
    ASSERT_EQ(page->song().freeTexts.size(), 3u);
    ops().startFreeTextEdit(QStringLiteral("b"));
    EXPECT_EQ(page->song().freeTexts.size(), 2u);
    EXPECT_EQ(page->freeText().editingFreeTextId, QStringLiteral("b"));
    EXPECT_EQ(ops().editorText(), QStringLiteral("abcd"));
    // What was typed into b is kept when c's editor opens, as one step of its own.
    const int before = undoSteps();
    ops().setEditorText(QStringLiteral("changed"));
    ops().startFreeTextEdit(QStringLiteral("c"));
    EXPECT_EQ(text(QStringLiteral("b"))->text, QStringLiteral("changed"));
    EXPECT_EQ(page->freeText().editingFreeTextId, QStringLiteral("c"));
    EXPECT_EQ(undoSteps(), before + 1);
}

TEST_F(FreeTextOpsTest, EscapeLeavesATextThatWasThereAsItWasAndTakesBackOneJustPlaced)
{
    startWithTexts({unlinked(QStringLiteral("t"), QStringLiteral("rit."), 500, 600)});
    tab.songInfoBus.setDirty(false);
    for (const QString& typed : {QStringLiteral("a tempo"), QString()}) {
        SCOPED_TRACE(typed.toStdString());
        ops().startFreeTextEdit(QStringLiteral("t"));
        ops().setEditorText(typed);
        page->escape();
        EXPECT_FALSE(page->freeText().editingFreeTextId.has_value());
        ASSERT_NE(text(QStringLiteral("t")), nullptr);
        EXPECT_EQ(text(QStringLiteral("t"))->text, QStringLiteral("rit."));
        EXPECT_EQ(undoSteps(), 0);
        EXPECT_FALSE(dirty());
    }

    page->toggleTextTool();
    ops().onTextToolTap({600.0, 2000.0});
    ASSERT_EQ(page->song().freeTexts.size(), 2u);
    ops().setEditorText(QStringLiteral("Fine"));
    page->escape();
    EXPECT_EQ(page->song().freeTexts.size(), 1u);
    EXPECT_NE(text(QStringLiteral("t")), nullptr);
}

TEST_F(FreeTextOpsTest, PlacedTextsGetIdsNoOtherTextOrChordUses)
{
    // The clock says 1000: a text has "1000", a chord's text block link "1001".
    Song s = *songWithChords(12);
    ChordBar linked = s.bars[0]->chordBars[0];
    linked.ctId = QStringLiteral("1001");
    s.bars.set(0, barOf({linked}));
    s.freeTexts = {unlinked(QStringLiteral("1000"), QStringLiteral("x"), 10, 900)};
    startWith(std::make_shared<const Song>(std::move(s)));
    ops().setTextMetrics(&metrics);
    ops().setClock([] { return std::int64_t(1000); });
    page->toggleTextTool();
    ops().placeFreeText({600.0, 2000.0});
    ops().setEditorText(QStringLiteral("one"));
    ops().placeFreeText({600.0, 2100.0});
    ops().setEditorText(QStringLiteral("two"));
    ops().commitFreeTextEdit();
    QStringList ids;
    for (const FreeTextAnnotation& t : page->song().freeTexts)
        ids << t.id;
    EXPECT_EQ(ids, (QStringList{QStringLiteral("1000"), QStringLiteral("1002"), QStringLiteral("1003")}));
}

TEST_F(FreeTextOpsTest, TheSizeMenuAppliesItsChoiceAsOneStepAndNoneForTheCurrentSize)
{
    startWithTexts({unlinked(QStringLiteral("t"), QStringLiteral("abcd"), 500, 600)});
    ops().showFreeTextSizeMenu(QStringLiteral("t"), {40.0, 50.0});
    EXPECT_EQ(page->selection().selectedFreeTextId, QStringLiteral("t"));
    ASSERT_EQ(menus.opened, QStringList{QStringLiteral("freetext medium")});
    menus.freeTextMenus.back().complete(FreeTextMenuAction::sizeMedium);
    EXPECT_EQ(undoSteps(), 0);
    ops().showFreeTextSizeMenu(QStringLiteral("t"), {40.0, 50.0});
    menus.freeTextMenus.back().complete(FreeTextMenuAction::sizeLarge);
    EXPECT_EQ(page->song().freeTexts[0].size, FreeTextSize::large);
    EXPECT_EQ(undoSteps(), 1);
    ops().showFreeTextSizeMenu(QStringLiteral("t"), {40.0, 50.0});
    menus.freeTextMenus.back().complete(FreeTextMenuAction::remove);
    EXPECT_TRUE(page->song().freeTexts.empty());
    EXPECT_EQ(undoSteps(), 2);
}

TEST_F(FreeTextOpsTest, DeletingWithNothingSelectedDoesNothing)
{
    startWithTexts({unlinked(QStringLiteral("t"), QStringLiteral("abcd"), 500, 600)});
    ops().deleteSelectedFreeText();
    EXPECT_EQ(page->song().freeTexts.size(), 1u);
    EXPECT_EQ(undoSteps(), 0);
}

TEST_F(FreeTextOpsTest, ASelectedOrHoveredLinkedTextHasAnAnchorLineToItsBar)
{
    startWithTexts({linkedTo(QStringLiteral("l"), QStringLiteral("abcd"), 5, Offset{10.0, -5.0}),
                    unlinked(QStringLiteral("u"), QStringLiteral("abcd"), 500, 600),
                    linkedTo(QStringLiteral("gone"), QStringLiteral("abcd"), 40, Offset{})});
    EXPECT_TRUE(ops().buildFreeTextAnchors().empty());
    // Bar 5's row starts at (382, 185); the text is drawn at (392, 152).
    ops().selectFreeText(QStringLiteral("l"));
    EXPECT_EQ(ops().buildFreeTextAnchors(),
              (std::vector<FreeTextAnchor>{{QPointF(382.0, 185.0), QPointF(392.0, 152.0)}}));
    for (const char* id : {"u", "gone"}) {
        ops().selectFreeText(QString::fromLatin1(id));
        EXPECT_TRUE(ops().buildFreeTextAnchors().empty()) << id;
    }
    // Hovered counts only while the tool is on.
    page->toggleTextTool();
    ops().onTextToolHover({400.0, 152.0});
    EXPECT_EQ(page->freeText().hoveredFreeTextId, QStringLiteral("l"));
    EXPECT_EQ(ops().buildFreeTextAnchors().size(), 1u);
}

TEST_F(FreeTextOpsTest, InPrintALinkedPlainTextTakesItsHeightFromItsBarRow)
{
    // Without measured reference lines the screen height above the row is kept: bar 5's row starts
    // at 185, the offset's −5 and the 28 above the row put the text at 152; x stays 392. A chord text
    // block and an unlinked text keep their screen anchor points.
    startWithTexts({linkedTo(QStringLiteral("l"), QStringLiteral("abcd"), 5, Offset{10.0, -5.0}),
                    unlinked(QStringLiteral("u"), QStringLiteral("abcd"), 500, 600)});
    tab.printModeController.setVariant(PrintModeVariant::handwritten);
    const std::vector<FreeTextAnnotation>& texts = page->song().freeTexts;
    // The geometry answers with screen numbers here: the print left pad does not enter.
    EXPECT_EQ(ops().resolveFreeTextPosition(texts[1]), QPointF(500.0, 600.0));
    const QPointF printed = ops().resolveFreeTextPosition(texts[0]);
    EXPECT_DOUBLE_EQ(printed.y(), 185.0 - 5.0 - 28.0);
}

TEST_F(FreeTextOpsTest, TheTextActionTogglesTheToolAndEndsTheOtherPlacingTools)
{
    startWithTexts({});
    tab.cutModeController.setActive(true);
    tab.songToolsBus.request(SongToolAction::text);
    EXPECT_TRUE(tab.textToolController.active());
    EXPECT_FALSE(tab.cutModeController.active());
    EXPECT_FALSE(tab.songToolsBus.action().has_value()) << "the sheet took the request";
    tab.songToolsBus.request(SongToolAction::text);
    EXPECT_FALSE(tab.textToolController.active());
}

}  // namespace

}  // namespace free_text_ops_test

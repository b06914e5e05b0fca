#include "sheet/state/page_sheet_fixture.h"

#include "base/fake_text_metrics.h"
#include "sheet/paint/bar_element.h"
#include "sheet/paint/chord_row_view.h"
#include "sheet/paint/line_element.h"
#include "sheet/paint/page_element.h"
#include "sheet/input/pre_extension_drag.h"
#include "sheet/input/tail_hits.h"
#include "sheet/paint/tail_painter.h"
#include "support/song_form_builder.h"

#include <algorithm>
#include <string>
#include <variant>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace tail_painter_test {

namespace {

using namespace sheet_test;
using tail_painter::TailPiece;

TEST(TailPainter, PlacesBeamZoneAndNameOverTheStretchOfTheBarBefore)
{
    struct Case {
        const char* what;
        bool crossLine;
        bool print;
        double nameWidth;
        double lineBox;
        QRectF beam;
        QRectF zone;
        QRectF nameBox;
        QPointF nameAt;
    };
    // The stretch is 25 px wide from x 100 at row top 50; the bar's inner edge is at 130 and its
    // right edge at 131. On screen the beam is the whole 35 px row and the name is centred in it;
    // in print the beam is the row's lower 18 px and the name sits on the bottom of the 14 px zone
    // above it.
    const Case cases[] = {
        {"short name", false, false, 20.0, 18.0, {100, 50, 30, 35}, {100, 50, 31, 35}, {100, 50, 30, 35}, {107, 58.5}},
        // 7 + 40 > 30: the name box grows to the left from the tail's right edge.
        {"long name", false, false, 40.0, 18.0, {100, 50, 30, 35}, {100, 50, 31, 35}, {83, 50, 47, 35}, {90, 58.5}},
        {"print", false, true, 20.0, 20.0, {100, 64, 30, 18}, {100, 50, 31, 32}, {100, 50, 30, 14}, {107, 44}},
        // At a line's end the name is right-aligned with 2 px on each side.
        {"line end", true, false, 20.0, 18.0, {100, 50, 30, 35}, {100, 50, 31, 35}, {106, 50, 24, 35}, {108, 58.5}},
        {"line end in print", true, true, 20.0, 20.0, {100, 64, 30, 18}, {100, 50, 31, 32}, {106, 50, 24, 14}, {108, 44}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRectF stretch(100.0, 50.0, 25.0, c.print ? 32.0 : 35.0);
        const TailPiece t = tail_painter::place(c.crossLine, stretch, 130.0, 131.0, c.print, c.nameWidth, c.lineBox);
        EXPECT_EQ(t.crossLine, c.crossLine);
        EXPECT_EQ(t.beam, c.beam);
        EXPECT_EQ(t.zone, c.zone);
        EXPECT_EQ(t.nameBox, c.nameBox);
        EXPECT_EQ(t.nameAt, c.nameAt);
    }
}

// Eight bars in two lines of four. Bar 1 leaves its last beat free; bar 2's chord starts at beat
// 0.00005 with a beat of pre-extension, bar 3's at beat 0.001 (no tail), and bar 4 opens the
// second line with a tail hidden in print.
class TailPainterTest : public ::testing::Test {
protected:
    TailPainterTest()
    {
        Song s = *songWithChords(8);
        s.bars.set(1, barOf({chordAt(0.0, 3.0, QStringLiteral("C1"))}));
        ChordBar two = chordAt(0.00005, 4.0, QStringLiteral("Dm"));
        two.preExtension = 0.25;
        s.bars.set(2, barOf({two}));
        ChordBar three = chordAt(0.001, 3.999, QStringLiteral("E"));
        three.preExtension = 0.25;
        s.bars.set(3, barOf({three}));
        ChordBar four = chordAt(0.0, 4.0, QStringLiteral("F"));
        four.preExtension = 0.25;
        four.hideInPrintMode = true;
        s.bars.set(4, barOf({four}));
        song = std::make_shared<const Song>(std::move(s));
        lay();
    }

    void lay(bool print = false, SheetViewState view = {})
    {
        PageElement::Update u;
        u.song = song;
        u.settings = AppSettings::defaults();
        u.print = print;
        u.view = std::move(view);
        sheet.update(u);
    }
    std::vector<TailPiece> pieces(int line, bool print = false) const
    {
        return tail_painter::piecesOf(*sheet.line(line), print);
    }
    const BarGeometry& bar(int b) const { return *sheet.layout().bar(b); }

    SongPtr song;
    FakeTextMetrics metrics;
    PageElement sheet{metrics};
};

TEST_F(TailPainterTest, ATailInsideALineAndOneAtTheLineEndButNoneForTheLineStartOrALateChord)
{
    ASSERT_EQ(sheet.layout().lineCount(), 2);
    const std::vector<TailPiece> first = pieces(0);
    ASSERT_EQ(first.size(), 2u);

    // Bar 2's tail over bar 1: from the handle's left edge to bar 1's barline.
    const TailPiece& in = first[0];
    EXPECT_FALSE(in.crossLine);
    EXPECT_TRUE(in.drawn);
    EXPECT_EQ(in.bar, 2);
    EXPECT_EQ(in.barBefore, 1);
    EXPECT_EQ(in.name, QStringLiteral("^Dm"));
    EXPECT_FALSE(in.struckThrough);
    const std::optional<PreExtensionDrag::Handle> handle =
        PreExtensionDrag::handleAt(sheet, in.beam.topLeft() + QPointF(2.0, 10.0));
    ASSERT_TRUE(handle.has_value());
    EXPECT_EQ(handle->bar, 2);
    EXPECT_DOUBLE_EQ(in.beam.left(), handle->tail.left());
    EXPECT_DOUBLE_EQ(in.beam.right(), bar(1).inner.right());
    EXPECT_DOUBLE_EQ(in.zone.right(), bar(1).rect.right());
    EXPECT_DOUBLE_EQ(in.beam.height(), 35.0);

    // Bar 4 opens the second line: the stripe lies at the end of bar 3, bar 4 draws nothing, and
    // bar 3's chord at beat 0.001 has no tail over bar 2.
    const TailPiece& stripe = first[1];
    EXPECT_TRUE(stripe.crossLine);
    EXPECT_TRUE(stripe.drawn);
    EXPECT_EQ(stripe.bar, 4);
    EXPECT_EQ(stripe.barBefore, 3);
    EXPECT_DOUBLE_EQ(stripe.beam.right(), bar(3).inner.right());
    EXPECT_DOUBLE_EQ(stripe.nameBox.right(), bar(3).inner.right());
    EXPECT_FALSE(PreExtensionDrag::handleAt(sheet, stripe.beam.topLeft() + QPointF(2.0, 10.0)).has_value());
    EXPECT_TRUE(pieces(1).empty());
}

TEST_F(TailPainterTest, TheBeamShowsItsChordSelectedAndAChordHiddenInPrintIsLeftOutThere)
{
    EXPECT_FALSE(pieces(0)[0].selected);
    SheetViewState view;
    view.selectedChords = {{2, 0}};
    lay(false, view);
    const std::vector<TailPiece> selected = pieces(0);
    EXPECT_TRUE(selected[0].selected);
    EXPECT_FALSE(selected[1].selected);
    // The beam lies over bar 1, outside bar 2's column: it is repainted with it.
    const auto& areas = sheet.changedAreas();
    EXPECT_TRUE(std::any_of(areas.begin(), areas.end(), [&](const QRectF& r) { return r.contains(selected[0].beam); }));

    // Bar 4's chord is hidden in print: struck through on screen, no name in print.
    EXPECT_TRUE(selected[1].struckThrough);
    EXPECT_EQ(selected[1].name, QStringLiteral("^F"));
    lay(true);
    const std::vector<TailPiece> printed = pieces(0, true);
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0].name, QStringLiteral("^Dm"));
    EXPECT_FALSE(printed[1].struckThrough);
    EXPECT_TRUE(printed[1].name.isEmpty());
    EXPECT_DOUBLE_EQ(printed[0].beam.height(), 18.0);
}

TEST_F(TailPainterTest, ATapOnATailOrItsStretchMeansTheNextBarsFirstChord)
{
    const std::vector<TailPiece> first = pieces(0);
    struct Case {
        const char* what;
        QPointF at;
        std::optional<int> bar;
        bool onBeam;
    };
    const TailPiece& in = first[0];
    const TailPiece& stripe = first[1];
    const Case cases[] = {
        {"beam", in.beam.center(), 2, true},
        // The stretch's last pixel, right of the beam over bar 1's right border.
        {"zone past the beam", QPointF(in.zone.right() - 0.5, in.zone.center().y()), 2, false},
        {"stripe at the line end", stripe.beam.center(), 4, false},
        {"bar 1's own chord", QPointF(in.zone.left() - 10.0, in.zone.center().y()), std::nullopt, false},
        {"above the chord row", QPointF(in.beam.center().x(), in.zone.top() - 2.0), std::nullopt, false},
        {"line start", QPointF(bar(4).chordRow.left() + 6.0, bar(4).chordRow.center().y()), std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<tail_hits::TailHit> hit = tail_hits::at(sheet, c.at);
        ASSERT_EQ(hit.has_value(), c.bar.has_value());
        if (!hit)
            continue;
        EXPECT_EQ(hit->bar, *c.bar);
        EXPECT_EQ(hit->onBeam, c.onBeam);
        EXPECT_EQ(hit->before, sheet.barElement(*c.bar - 1));
        EXPECT_EQ(hit->owner, c.bar == 2 ? sheet.barElement(2) : nullptr);
    }
}

// A multi-bar rest's slot ends with the rest's last bar, where the chord after the rest sounds when it
// starts early: its tail lies at the end of the slot, inside the line, or as the stripe at the line's
// end when the rest ends its line. Bars 0 to 3 rest, bar 4's F sounds half a beat early; bars 10 to 12
// rest at the end of the second line, and bar 13's G7 opens the third a beat early.
TEST(TailPainterAfterARest, TheTailOfTheChordAfterARestLiesAtTheEndOfTheRestsSlot)
{
    FakeTextMetrics metrics;
    PageElement sheet{metrics};
    const SongPtr song = std::make_shared<const Song>(
        song_form_test::formSong("M4 . . . c=F+^0.125 . . . . . M3 . . c=G7+^0.25 ."));
    struct Case {
        const char* what;
        int line;
        int head;
        int owner;
        bool crossLine;
        double beats;
        const char* name;
    };
    const Case cases[] = {
        {"a rest inside its line", 0, 0, 4, false, 0.5, "^F"},
        {"a rest ending its line", 1, 10, 13, true, 1.0, "^G7"},
    };
    for (const bool print : {false, true}) {
        PageElement::Update u;
        u.song = song;
        u.settings = AppSettings::defaults();
        u.print = print;
        sheet.update(u);
        ASSERT_EQ(sheet.layout().line(1).firstBar, 7);
        ASSERT_EQ(sheet.layout().line(2).firstBar, 13);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (print ? ", in print" : ", on screen"));
            const BarElement& slot = *sheet.barElement(c.head);
            ASSERT_TRUE(slot.chordRow().has_value());
            const ChordRowSegmentView* stretch = tail_painter::trailingStretch(*slot.chordRow());
            ASSERT_NE(stretch, nullptr) << "the slot keeps the end of its row free";
            EXPECT_DOUBLE_EQ(std::get<GapSegment>(stretch->segment).length, c.beats);
            const std::vector<TailPiece> pieces = tail_painter::piecesOf(*sheet.line(c.line), print);
            const auto t = std::find_if(pieces.begin(), pieces.end(),
                                        [&](const TailPiece& p) { return p.barBefore == c.head; });
            ASSERT_NE(t, pieces.end());
            EXPECT_TRUE(t->drawn);
            EXPECT_EQ(t->bar, c.owner);
            EXPECT_EQ(t->crossLine, c.crossLine);
            EXPECT_EQ(t->name, QString::fromUtf8(c.name));
            EXPECT_DOUBLE_EQ(t->beam.right(), slot.geometry().inner.right());
            if (print)
                continue;
            // A tap on it selects the chord after the rest; inside the line its handle drags it.
            const std::optional<tail_hits::TailHit> hit = tail_hits::at(sheet, t->beam.center());
            ASSERT_TRUE(hit.has_value());
            EXPECT_EQ(hit->bar, c.owner);
            EXPECT_EQ(hit->before, &slot);
            EXPECT_EQ(hit->owner, c.crossLine ? nullptr : sheet.barElement(c.owner));
            const std::optional<PreExtensionDrag::Handle> handle =
                PreExtensionDrag::handleAt(sheet, t->beam.topLeft() + QPointF(2.0, 10.0));
            ASSERT_EQ(handle.has_value(), !c.crossLine);
            if (handle)
                EXPECT_EQ(handle->bar, c.owner);
        }
    }
}

}  // namespace

}  // namespace tail_painter_test

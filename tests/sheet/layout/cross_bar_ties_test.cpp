#include "sheet/layout/cross_bar_ties.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace cross_bar_ties_test {

namespace {

BarPtr chordBar(std::vector<ChordBar> chords, std::vector<Note> notes = {})
{
    Bar bar;
    bar.chordBars = std::move(chords);
    bar.notes = std::move(notes);
    return std::make_shared<const Bar>(bar);
}

// A line of 4/4 bars, 200 px each, lefts from 0.
struct TieLine {
    CrossBarTieLine line;
    std::vector<double> widths;
    std::vector<double> lefts;

    explicit TieLine(std::vector<BarPtr> bars, bool modeB = true)
    {
        const size_t n = bars.size();
        line.bars = std::move(bars);
        line.lengths.assign(n, 4.0);
        line.beatUnits.assign(n, 1.0);
        line.timeSigs.assign(n, std::nullopt);
        line.chordNotesModes.assign(n, AutoChordNotesMode::none);
        line.showsNotes = true;
        line.hasStaff = true;
        line.modeBRow = modeB;
        line.barModeB.assign(n, modeB);
        line.barHeight = modeB ? 140.0 : 82.0;
        widths.assign(n, 200.0);
        for (size_t i = 0; i <= n; ++i)
            lefts.push_back(200.0 * double(i));
    }
    std::vector<CrossBarTie> ties() const { return computeCrossBarTies(line, widths, lefts, 0.0); }
};

Note tiedNote(double start, double length, int pitch, bool tied)
{
    return Note{.startBeat = start, .lengthBeats = length, .pitchMidi = pitch,
                .bowToNext = tied ? BowToNext::tie : BowToNext::none};
}

}  // namespace

TEST(CrossBarTies, StaffReferenceOfAModeBRowOnScreen)
{
    TieLine t({chordBar({})});
    EXPECT_DOUBLE_EQ(crossBarStaffReference(t.line), 106.0);
    TieLine a({chordBar({})}, false);
    EXPECT_DOUBLE_EQ(crossBarStaffReference(a.line), 65.5);
}

TEST(CrossBarTies, PreExtensionTieStartsLeftOfItsBar)
{
    TieLine t({chordBar({ChordBar{.startBeat = 0, .lengthBeats = 4, .chord = "C"}}),
               chordBar({ChordBar{.startBeat = 0, .lengthBeats = 4, .chord = "C", .preExtension = 0.25}})});
    const auto ties = t.ties();
    ASSERT_EQ(ties.size(), 1u);
    // w = 1 beat × (200 − 16) / 4 = 46: the bow starts 47 px left of the bar at 200.
    EXPECT_DOUBLE_EQ(ties[0].fromX, 153.0);
    EXPECT_DOUBLE_EQ(ties[0].toX, 215.0);
    EXPECT_DOUBLE_EQ(ties[0].y, 106.0);
    EXPECT_FALSE(ties[0].above);

    // With the chord's own note showing a sharp, the bow starts 9 px later.
    TieLine sharp({chordBar({ChordBar{.startBeat = 0, .lengthBeats = 4, .chord = "C"}}),
                   chordBar({ChordBar{.startBeat = 0, .lengthBeats = 4, .chord = "F#", .preExtension = 0.25}})});
    sharp.line.chordNotesModes.assign(2, AutoChordNotesMode::root);
    const auto withSign = sharp.ties();
    ASSERT_EQ(withSign.size(), 1u);
    EXPECT_DOUBLE_EQ(withSign[0].fromX, 162.0);
    // The sign also moves the end clear of the plain barline in front: 12 px.
    EXPECT_DOUBLE_EQ(withSign[0].toX, 227.0);

    // After a repeat's end the note stands before its dots and thick line: the bow starts 18 px earlier.
    TieLine repeat({chordBar({ChordBar{.startBeat = 0, .lengthBeats = 4, .chord = "C"}}),
                    chordBar({ChordBar{.startBeat = 0, .lengthBeats = 4, .chord = "C", .preExtension = 0.25}})});
    Bar repeatEnd = *repeat.line.bars[0];
    repeatEnd.endBarline = Barline::repeatEnd;
    repeat.line.bars[0] = std::make_shared<const Bar>(repeatEnd);
    const auto afterRepeat = repeat.ties();
    ASSERT_EQ(afterRepeat.size(), 1u);
    EXPECT_DOUBLE_EQ(afterRepeat[0].fromX, 135.0);

    // Bar 0 of the song never gets one.
    TieLine first({chordBar({ChordBar{.startBeat = 0, .lengthBeats = 4, .chord = "C", .preExtension = 0.25}})});
    first.line.startsSong = true;
    EXPECT_TRUE(first.ties().empty());
}

// A multi-bar rest is one slot, drawn by its head; the bars after the head take no room. The chord after
// the rest that sounds early sounds at the end of the slot, and its bow starts there, as far into the
// slot as it sounds at the slot's scale: 1 beat × (200 − 16) / 4 = 46 px, as after a plain bar.
TEST(CrossBarTies, AChordSoundingEarlyAfterARestBowsFromTheEndOfTheRestsSlot)
{
    const BarPtr early = chordBar({ChordBar{.startBeat = 0, .lengthBeats = 4, .chord = "C", .preExtension = 0.25}});
    const BarPtr halfBeatEarly =
        chordBar({ChordBar{.startBeat = 0, .lengthBeats = 4, .chord = "D", .preExtension = 0.125}});
    struct Case {
        const char* what;
        std::vector<BarPtr> bars;  // a rest of two bars first, its head 200 px wide
        bool chart;                // no notes, no staff: bows between chord names
        double nextLineEarlyBeats;
        double fromX;
        double toX;
    };
    const std::vector<Case> cases{
        // As a tie into a bar at 200 after a plain bar: from 200 − 46 − 8 + 7.
        {"the chord after the rest in the line", {chordBar({}), chordBar({}), early}, false, 0.0, 153.0, 215.0},
        // The line ends at 200 with the rest: from 200 − 46 + 7 to 200 + 46.
        {"the next line's first chord after a rest ending the line", {chordBar({}), chordBar({})}, false, 1.0, 161.0,
         246.0},
        // Half a beat: 23 px before the barline at 200, to 18 px after it.
        {"a chord line", {chordBar({}), chordBar({}), halfBeatEarly}, true, 0.0, 177.0, 218.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TieLine t(c.bars, !c.chart);
        t.line.slotSpans.assign(c.bars.size(), 1);
        t.line.slotSpans[0] = 2;
        t.line.slotSpans[1] = 0;
        t.widths[1] = 0.0;
        for (size_t i = 2; i < t.lefts.size(); ++i)
            t.lefts[i] = 200.0 * double(i - 1);
        t.line.nextLineLeadingPreExtensionBeats = c.nextLineEarlyBeats;
        if (c.chart) {
            t.line.showsNotes = false;
            t.line.hasStaff = false;
        }
        const std::vector<CrossBarTie> bows = lineBows(t.line, t.widths, t.lefts, 0.0);
        ASSERT_EQ(bows.size(), 1u);
        EXPECT_DOUBLE_EQ(bows[0].fromX, c.fromX);
        EXPECT_DOUBLE_EQ(bows[0].toX, c.toX);
    }
}

TEST(CrossBarTies, NoteTieAcrossTheBarlineBulgesByItsStep)
{
    struct Row {
        int pitch;
        int nextPitch;
        size_t count;
        bool above;
    };
    for (const Row& row : {Row{72, 72, 1, true}, Row{62, 62, 1, false}, Row{72, 74, 0, false}}) {
        TieLine t({chordBar({}, {tiedNote(0, 3, 60, false), tiedNote(3, 1, row.pitch, true)}),
                   chordBar({}, {tiedNote(0, 4, row.nextPitch, false)})});
        const auto ties = t.ties();
        ASSERT_EQ(ties.size(), row.count) << row.pitch;
        if (row.count == 1) {
            EXPECT_EQ(ties[0].above, row.above) << row.pitch;
            EXPECT_LT(ties[0].fromX, 200.0);
            EXPECT_GT(ties[0].toX, 200.0);
        }
    }
}

TEST(CrossBarTies, ATieJoinsOnlyNotesThatMeetAtTheBarline)
{
    // A tied D in 4/4 and a D in the next bar: tied only while the first ends at the barline and
    // the second starts the next bar (within 0.01 beat).
    struct Row {
        const char* name;
        Note tied;
        Note next;
        size_t count;
    };
    const std::vector<Row> rows{
        {"meeting", tiedNote(2, 2, 74, true), tiedNote(0, 2, 74, false), 1},
        {"ends a beat early (a new metre made the bar longer)", tiedNote(1, 2, 74, true), tiedNote(0, 2, 74, false), 0},
        {"next starts a beat late", tiedNote(2, 2, 74, true), tiedNote(1, 2, 74, false), 0},
        {"within the tolerance", tiedNote(2, 1.995, 74, true), tiedNote(0.005, 2, 74, false), 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TieLine t({chordBar({}, {row.tied}), chordBar({}, {row.next})});
        EXPECT_EQ(t.ties().size(), row.count);
        // The same across a line break: the half that leaves the line.
        TieLine end({chordBar({}, {row.tied})});
        end.line.nextLineFirstNote = row.next;
        EXPECT_EQ(end.ties().size(), row.count);
        // And the half that arrives on the next line.
        TieLine start({chordBar({}, {row.next})});
        start.line.prevLineLastTiedNote = row.tied;
        start.line.prevLineLastBarLength = 4.0;
        EXPECT_EQ(start.ties().size(), row.count);
    }
}

TEST(CrossBarTies, TheHalvesOfATieAcrossALineBreakStayInsideTheirLines)
{
    // Two bars of 200 px: the line ends at 400. The tied D of beats 2 and 3 of the last bar ends
    // its half at the line's end; on the next line the other half starts at the line's start.
    TieLine end({chordBar({}), chordBar({}, {tiedNote(2, 2, 74, true)})});
    end.line.nextLineFirstNote = tiedNote(0, 2, 74, false);
    const auto leaving = end.ties();
    ASSERT_EQ(leaving.size(), 1u);
    EXPECT_LT(leaving[0].fromX, 400.0 - 50.0);
    EXPECT_DOUBLE_EQ(leaving[0].toX, 400.0);
    EXPECT_LE(crossBarTieBounds(leaving[0], 1.0, false).right(), 400.0);

    TieLine start({chordBar({}, {tiedNote(0, 2, 74, false)}), chordBar({})});
    start.line.prevLineLastTiedNote = tiedNote(2, 2, 74, true);
    const auto arriving = start.ties();
    ASSERT_EQ(arriving.size(), 1u);
    EXPECT_DOUBLE_EQ(arriving[0].fromX, 0.0);
    EXPECT_GT(arriving[0].toX, 0.0);
    EXPECT_GE(crossBarTieBounds(arriving[0], 1.0, false).left(), 0.0);
    // After a print header the arriving half starts at the header's end.
    EXPECT_DOUBLE_EQ(computeCrossBarTies(start.line, start.widths, start.lefts, 145.0)[0].fromX, 145.0);
}

// A dotted half filling a bar of 3/4, tied to the next bar's first note: the tie begins right of the
// dot where it runs at the dot's height (under the heads, and over a head in a space, whose dot
// stands beside it), beyond the head's ink (6 px on screen), the room to the dot's centre (4.5) and
// the dot's ink (2.25) of the widest dot; over a head on a line it begins at the head, whose dot
// stands in the space above. In a line too narrow for that it still has a short tie's length.
TEST(CrossBarTies, ATieFromADottedNoteBeginsRightOfItsDot)
{
    struct Row {
        const char* name;
        int pitch;
        bool above;
        double pastHead;  // how far right of the tie from a head on the middle line it begins
    };
    const std::vector<Row> rows{
        {"on the middle line: over the heads, from the head", 71, true, 0.0},
        {"in the space above: over the heads, past the dot", 72, true, 12.75},
        {"in the space below: under the heads, past the dot", 69, false, 12.75},
    };
    const auto line = [](int pitch, double width) {
        TieLine t({chordBar({}, {tiedNote(0, 3, pitch, true)}), chordBar({}, {tiedNote(0, 3, pitch, false)})});
        t.line.lengths.assign(2, 3.0);
        t.widths.assign(2, width);
        t.lefts = {0.0, width, 2.0 * width};
        return t;
    };
    const std::vector<CrossBarTie> fromLine = line(71, 200.0).ties();
    ASSERT_EQ(fromLine.size(), 1u);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<CrossBarTie> ties = line(row.pitch, 200.0).ties();
        ASSERT_EQ(ties.size(), 1u);
        EXPECT_EQ(ties[0].above, row.above);
        EXPECT_NEAR(ties[0].fromX - fromLine[0].fromX, row.pastHead, 1e-9);
        // Bars of 12 px leave no room past the dot: the tie starts nearer its head, never left of it,
        // and is still drawn.
        const std::vector<CrossBarTie> narrow = line(row.pitch, 12.0).ties();
        const std::vector<CrossBarTie> head = line(71, 12.0).ties();
        ASSERT_EQ(narrow.size(), 1u);
        EXPECT_GE(narrow[0].toX - narrow[0].fromX, std::min(8.0, narrow[0].toX - head[0].fromX));
        EXPECT_GE(narrow[0].fromX, head[0].fromX);
        EXPECT_FALSE(crossBarTieBounds(narrow[0], 1.0, false).isEmpty());
    }
}

TEST(CrossBarTies, ModeALineDrawsEveryTieFlatBelow)
{
    TieLine t({chordBar({}, {tiedNote(0, 4, 72, true)}), chordBar({}, {tiedNote(0, 4, 72, false)})}, false);
    const auto ties = t.ties();
    ASSERT_EQ(ties.size(), 1u);
    EXPECT_DOUBLE_EQ(ties[0].y, 65.5 + 20.0);
    EXPECT_FALSE(ties[0].above);
    EXPECT_EQ(ties[0].thicknessScale, 1.0);
    EXPECT_FALSE(ties[0].toY.has_value());
}

TEST(CrossBarTies, HeldChordWalksOverBarsUntilAChordStartsTheBar)
{
    TieLine t({chordBar({ChordBar{.startBeat = 0, .lengthBeats = 10, .chord = "C"}}), chordBar({}),
               chordBar({ChordBar{.startBeat = 2, .lengthBeats = 2, .chord = "D"}})});
    const auto ties = t.ties();
    ASSERT_EQ(ties.size(), 2u);
    EXPECT_DOUBLE_EQ(ties[0].fromX, 15.0);
    EXPECT_DOUBLE_EQ(ties[0].toX, 215.0);
    EXPECT_DOUBLE_EQ(ties[1].fromX, 215.0);
    EXPECT_DOUBLE_EQ(ties[1].toX, 415.0);
    EXPECT_DOUBLE_EQ(ties[0].y, 106.0 - 13.0);

    TieLine stopped({chordBar({ChordBar{.startBeat = 0, .lengthBeats = 10, .chord = "C"}}),
                     chordBar({ChordBar{.startBeat = 0, .lengthBeats = 4, .chord = "F"}}), chordBar({})});
    EXPECT_TRUE(stopped.ties().empty());
}

// A held chord's tie leaves the last piece its notes are written in: a 6/4 bar's dotted whole at the
// bar's start, beyond its dot (8 px of whole head, 4.5 to the dot's centre, 2.25 of dot); in 5/4 the
// quarter on beat 4 after the whole, in its own bar and in a bar it fills.
TEST(CrossBarTies, HeldChordTieLeavesItsLastWrittenPiece)
{
    TieLine sixFour({chordBar({ChordBar{.startBeat = 0, .lengthBeats = 9, .chord = "C"}}),
                     chordBar({ChordBar{.startBeat = 3, .lengthBeats = 3, .chord = "F"}})});
    sixFour.line.lengths = {6, 6};
    auto ties = sixFour.ties();
    ASSERT_EQ(ties.size(), 1u);
    EXPECT_DOUBLE_EQ(ties[0].fromX, 8 + 7 + 8 + 4.5 + 2.25);
    EXPECT_DOUBLE_EQ(ties[0].toX, 215.0);

    // 184 px of beats in a bar of 5: 36.8 px a beat.
    TieLine fiveFour({chordBar({ChordBar{.startBeat = 0, .lengthBeats = 12.5, .chord = "C"}}), chordBar({}),
                      chordBar({ChordBar{.startBeat = 2.5, .lengthBeats = 2.5, .chord = "F"}})});
    fiveFour.line.lengths = {5, 5, 5};
    ties = fiveFour.ties();
    ASSERT_EQ(ties.size(), 2u);
    EXPECT_DOUBLE_EQ(ties[0].fromX, 8 + 4 * 36.8 + 7);
    EXPECT_DOUBLE_EQ(ties[1].fromX, 200 + 8 + 4 * 36.8 + 7);
    EXPECT_DOUBLE_EQ(ties[1].toX, 415.0);
}

TEST(CrossBarTies, HeaderWidthMovesEveryBow)
{
    TieLine t({chordBar({ChordBar{.startBeat = 0, .lengthBeats = 4, .chord = "C"}}),
               chordBar({ChordBar{.startBeat = 0, .lengthBeats = 4, .chord = "C", .preExtension = 0.25}})});
    const auto ties = computeCrossBarTies(t.line, t.widths, t.lefts, 145.0);
    ASSERT_EQ(ties.size(), 1u);
    EXPECT_DOUBLE_EQ(ties[0].fromX, 298.0);
}

TEST(CrossBarTies, ChordNameBowsOnChartLines)
{
    TieLine t({chordBar({ChordBar{.startBeat = 2, .lengthBeats = 4, .chord = "C"}}),
               chordBar({ChordBar{.startBeat = 2, .lengthBeats = 2, .chord = "G"}}),
               chordBar({ChordBar{.startBeat = 0, .lengthBeats = 4, .chord = "D", .preExtension = 0.125}})},
              false);
    t.line.showsNotes = false;
    t.line.hasStaff = false;
    const auto bows = lineBows(t.line, t.widths, t.lefts, 0.0);
    ASSERT_EQ(bows.size(), 2u);
    // A chord held over the barline at 200: from 18 px before to 18 px after.
    EXPECT_DOUBLE_EQ(bows[0].fromX, 182.0);
    EXPECT_DOUBLE_EQ(bows[0].toX, 218.0);
    // It hangs under the chord names: on screen its top half a staff space (4.5 px) under the chord
    // beam, whose lower edge stands at 1 + 5 + 35 = 41; so its ends at 42.5, 3 px above the crescent's top.
    EXPECT_DOUBLE_EQ(bows[0].y, 42.5);
    EXPECT_DOUBLE_EQ(crossBarTieTop(bows[0], 1.0, false).value_or(0.0), 45.5);
    EXPECT_EQ(bows[0].arcScale, 1.8);
    EXPECT_EQ(bows[0].thicknessScale, 2.4);
    // A pre-extension of half a beat: 23 px before the barline at 400.
    EXPECT_DOUBLE_EQ(bows[1].fromX, 377.0);
    EXPECT_DOUBLE_EQ(bows[1].toX, 418.0);
    // Where the bar opens with a time signature, which stands under the names, the bow ends at the
    // barline before it.
    t.line.timeSigs = {std::nullopt, std::nullopt, TimeSigDisplay{.den = 4, .num = 3}};
    EXPECT_DOUBLE_EQ(lineBows(t.line, t.widths, t.lefts, 0.0).at(1).toX, 400.0);
    t.line.timeSigs.clear();
    // On paper its lowest ink half a staff space (6.75 px) above the chart bar's floor at 82.
    t.line.print = true;
    for (const CrossBarTie& bow : lineBows(t.line, t.widths, t.lefts, 0.0))
        EXPECT_NEAR(crossBarTieBottom(bow, 1.5, true).value_or(0.0), 82.0 - 6.75, 1e-9);
    t.line.print = false;
    // A line with a staff but no notes gets no bows.
    t.line.hasStaff = true;
    EXPECT_TRUE(lineBows(t.line, t.widths, t.lefts, 0.0).empty());
}

}  // namespace cross_bar_ties_test

namespace cross_bar_ties_test {

// Where the rows tell how they draw a held chord, each of its notes' ties over the barline runs beside
// its head, from right of the chord's ink to left of the next bar's, the upper half bulging up and
// the lower half down; over a time signature each ends before it and goes on after it; on mode A's
// line one tie joins the chords.
TEST(CrossBarTies, AHeldChordsTiesRunBesideItsHeads)
{
    struct Case {
        const char* name;
        bool modeB;
        std::optional<std::pair<double, double>> timeSig;  // in the second bar
        size_t ties;
    };
    const Case cases[] = {
        {"three heads: three ties", true, std::nullopt, 3},
        {"over a time signature: each in two", true, std::pair(205.0, 215.0), 6},
        {"mode A: one tie", false, std::nullopt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TieLine t({chordBar({ChordBar{.startBeat = 2, .lengthBeats = 4, .chord = "C"}}),
                   chordBar({ChordBar{.startBeat = 2, .lengthBeats = 2, .chord = "F"}})},
                  c.modeB);
        t.line.chordNotesModes.assign(2, AutoChordNotesMode::triad);
        // The held chord's last piece at 150 (its ink 12 px right of it, its stem up), its heads at 80,
        // 71 and 62; the piece it ties to at 225 (its ink 6 px left of it).
        const ChordAtEdge last{150.0, {80.0, 71.0, 62.0}, 6.0, 12.0, false, {}, {}};
        const ChordAtEdge first{225.0, {80.0, 71.0, 62.0}, 6.0, 6.0, false, {}, {}};
        t.line.tieEndsOf = [&](int i) -> std::optional<RowTieEnds> {
            RowTieEnds ends;
            if (i == 0)
                ends.last = last;
            else
                ends.first = first, ends.timeSig = c.timeSig;
            return ends;
        };
        const std::vector<CrossBarTie> ties = t.ties();
        ASSERT_EQ(ties.size(), c.ties);
        if (!c.modeB) {
            EXPECT_DOUBLE_EQ(ties[0].fromX, 162.0);
            EXPECT_DOUBLE_EQ(ties[0].toX, 219.0);
            continue;
        }
        for (const CrossBarTie& tie : ties) {
            EXPECT_GE(tie.fromX, 162.0);
            EXPECT_LE(tie.toX, 219.0);
            if (c.timeSig)
                EXPECT_TRUE(tie.toX <= c.timeSig->first || tie.fromX >= c.timeSig->second);
        }
        // Lowest first: the lowest bulges down, the highest up, the middle one away from the stem (up
        // beside it: down). Ties above are drawn at their head less the painter's lift.
        EXPECT_FALSE(ties[0].above);
        EXPECT_DOUBLE_EQ(ties[0].y, 80.0);
        const CrossBarTie& top = ties[ties.size() - (c.timeSig ? 2 : 1)];
        EXPECT_TRUE(top.above);
        EXPECT_DOUBLE_EQ(top.y, 62.0 + 10.0);
    }
}

}  // namespace cross_bar_ties_test

namespace cross_bar_ties_test {

// A chord held from a line's last bar into the next line is tied as a melody's note is over a line's
// end: one half from right of the chord's ink to the line's end, the other from the next line's start
// to left of the chord sounding on there, each beside its heads; none where the next line opens with
// a chord of its own, and none in the song's first line from its start.
TEST(CrossBarTies, AChordHeldOverALinesEndIsTiedToTheEndAndFromTheStart)
{
    const ChordAtEdge chord{150.0, {80.0, 71.0, 62.0}, 6.0, 12.0, false, {}, {}};
    struct Case {
        const char* name;
        bool lineEnd;  // the line's last bar holds it, else the first bar takes it on
        std::optional<double> nextFirstChord;
        bool startsSong;
        size_t ties;
    };
    const Case cases[] = {
        {"to the line's end", true, 2.0, false, 3},
        {"the next line opens with a chord of its own", true, 0.0, false, 0},
        {"from the next line's start", false, std::nullopt, false, 3},
        {"the song's first line", false, std::nullopt, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TieLine t({chordBar({ChordBar{.startBeat = 2, .lengthBeats = c.lineEnd ? 4.0 : 2.0, .chord = "C"}})});
        t.line.chordNotesModes.assign(1, AutoChordNotesMode::triad);
        t.line.nextLineFirstChordStart = c.nextFirstChord;
        t.line.startsSong = c.startsSong;
        t.line.tieEndsOf = [&](int) -> std::optional<RowTieEnds> {
            RowTieEnds ends;
            if (c.lineEnd) {
                ends.last = chord;
            } else {
                ends.first = chord;
                ends.firstHeldIn = true;
            }
            return ends;
        };
        const std::vector<CrossBarTie> ties = t.ties();
        ASSERT_EQ(ties.size(), c.ties);
        for (const CrossBarTie& tie : ties) {
            // The line is one bar of 200 px; the chord's ink reaches 12 px right and 6 px left of 150.
            EXPECT_DOUBLE_EQ(tie.fromX, c.lineEnd ? 162.0 : 0.0);
            EXPECT_DOUBLE_EQ(tie.toX, c.lineEnd ? 200.0 : 144.0);
        }
        if (!ties.empty()) {
            EXPECT_FALSE(ties.front().above);  // the lowest head's bulges down, the highest's up
            EXPECT_TRUE(ties.back().above);
        }
    }
}

}  // namespace cross_bar_ties_test

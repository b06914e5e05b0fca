#include "sheet/paint/bar_element.h"

#include "base/fake_text_metrics.h"
#include "sheet/paint/page_element.h"
#include "support/song_form_builder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

// What stands at a bar's edges on screen: the chord row's padding at the barlines, and the sign of
// the user's own notes beside the signs of the bar's end. Compiled together with the other tests of
// its program: its names stay in its own namespace.
namespace bar_edges_test {

namespace {

using song_form_test::formSong;

class BarEdges : public ::testing::Test {
protected:
    void show(Song song, SongModus modus = SongModus::modeA)
    {
        song_ = std::make_shared<const Song>(std::move(song));
        PageElement::Update u;
        u.song = song_;
        u.settings = AppSettings::defaults();
        u.settings.globalModus = modus;
        page_.update(u);
    }

    const BarElement& bar(int index) const { return *page_.barElement(index); }

    // The chord row's padding inside the bar's chord box: (left, right).
    std::pair<double, double> padding(int index) const
    {
        const BarElement& b = bar(index);
        const QRectF box = b.geometry().chordRow;
        const QRectF row = b.chordRow()->rect;
        return {row.left() - box.left(), box.right() - row.right()};
    }

    FakeTextMetrics metrics_;
    PageElement page_{metrics_};
    std::shared_ptr<const Song> song_;
};

ChordBar chordOf(double start, double length, const char* text, double preExtension = 0.0)
{
    return ChordBar{.startBeat = start, .lengthBeats = length, .chord = QString::fromUtf8(text), .preExtension = preExtension};
}

Song withChords(Song song, int bar, std::vector<ChordBar> chords)
{
    song.bars.set(size_t(bar), song.bars[size_t(bar)]->copyShared({.chordBars = std::move(chords)}));
    return song;
}

TEST_F(BarEdges, TheChordRowRunsStraightOnWhereAChordCrossesTheBarline)
{
    struct Case {
        const char* name;
        std::vector<std::vector<ChordBar>> chords;  // bars 0 to 4; four bars a line
        int bar;
        std::pair<double, double> expected;
    };
    const std::vector<Case> cases{
        {"chords inside their bars", {{chordOf(0, 4, "C")}, {chordOf(0, 4, "F")}}, 1, {4.0, 4.0}},
        // G7 from beat 2 for four beats: its bar runs on at the right, the next comes in at the left.
        {"held on", {{chordOf(0, 2, "C"), chordOf(2, 4, "G7")}, {chordOf(2, 2, "F")}}, 0, {4.0, 0.0}},
        {"held in", {{chordOf(0, 2, "C"), chordOf(2, 4, "G7")}, {chordOf(2, 2, "F")}}, 1, {0.0, 4.0}},
        // A first chord sounding a beat early comes in from the bar before.
        {"sounding early", {{chordOf(0, 4, "C")}, {chordOf(0, 4, "F", 0.25)}}, 1, {0.0, 4.0}},
        // ... but not at the start of a line, where its tail stands at the end of the line before.
        {"early at a line start", {{chordOf(0, 4, "C")}, {}, {}, {}, {chordOf(0, 4, "F", 0.25)}}, 4, {4.0, 4.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Song song = formSong(". . . . . . . .");
        for (size_t b = 0; b < c.chords.size(); ++b)
            song = withChords(std::move(song), int(b), c.chords[b]);
        show(std::move(song));
        EXPECT_EQ(padding(c.bar), c.expected);
    }
}

TEST_F(BarEdges, TheOwnNotesSignKeepsClearOfTheSignsAtTheBarsEnd)
{
    // Measured from the bar's inner right edge to the sign's right edge. A final double barline's
    // thin line stands 2.5 + 3.5 = 6 px in and is 1 px wide: 6.5, and 2 px of room. An end repeat's
    // flags reach from its thick line, 1.25 px in, 14√2 · cos 40° + 0.62 · 0.95 · 2.5 · sin 40° =
    // 16.113 px further: 17.363, and 2 px of room. A plain line end keeps the sign 6 px in.
    struct Case {
        const char* name;
        Barline end;
        double fromInnerRight;
    };
    const std::vector<Case> cases{
        {"final double barline", Barline::finalDouble, 8.5},
        {"end repeat", Barline::repeatEnd, 19.363},
        {"repeat both ways", Barline::repeatBoth, 19.363},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Song song = formSong("n n n n");
        song.bars.set(3, song.bars[3]->copyShared({.endBarline = c.end}));
        show(std::move(song));
        const BarElement& last = bar(3);
        const std::optional<QRectF> hint = last.manualNotesHint();
        ASSERT_TRUE(hint);
        EXPECT_NEAR(last.geometry().inner.right() - hint->right(), c.fromInnerRight, 0.001);
        // Level with the one of a plain bar: the signs at the end move it sideways only.
        EXPECT_NEAR(hint->top(), last.rect().top() - 4.7, 0.001);
    }
    show(formSong("n n n n"));
    EXPECT_EQ(bar(3).rect().right() - bar(3).manualNotesHint()->right(), 6.0);
    // A bar without notes shows no sign.
    show(formSong(". . . ."));
    EXPECT_FALSE(bar(3).manualNotesHint());
}

// A repeat sign stands on the staff in mode B, its dots in the two middle spaces as in print; in
// mode A it spans the bar's column with its dots at the column's middle.
TEST_F(BarEdges, RepeatDotsSitAtTheStaffsMiddleInModeB)
{
    for (const SongModus modus : {SongModus::modeA, SongModus::modeB}) {
        SCOPED_TRACE(modus == SongModus::modeB ? "mode B" : "mode A");
        Song song = formSong(". . . .");
        song.bars.set(1, song.bars[1]->copyShared({.endBarline = Barline::repeatEnd}));
        show(std::move(song), modus);
        const BarElement& b = bar(1);
        ASSERT_TRUE(b.barlines());
        const BarlineGeometry& g = *b.barlines();
        ASSERT_EQ(g.dots.size(), 2u);
        const double dotsMiddle = b.geometry().inner.top() + (g.dots[0].centre.y() + g.dots[1].centre.y()) / 2.0;
        const QRectF staff = b.geometry().staff;
        if (modus == SongModus::modeB) {
            const double middleLine = staff.top() + staff.height() / 2.0;
            EXPECT_NEAR(dotsMiddle, middleLine, 0.001);
            EXPECT_NEAR(b.geometry().inner.top() + g.top, middleLine - 18.5, 0.001);
            EXPECT_NEAR(b.geometry().inner.top() + g.bottom, middleLine + 18.5, 0.001);
        } else {
            EXPECT_NEAR(dotsMiddle, b.geometry().inner.center().y(), 0.001);
        }
    }
}

}  // namespace

}  // namespace bar_edges_test

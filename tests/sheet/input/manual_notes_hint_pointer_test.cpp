#include "sheet/input/manual_notes_hint_pointer.h"

#include "base/fake_scheduler.h"
#include "base/fake_text_metrics.h"
#include "sheet/paint/bar_element.h"
#include "sheet/paint/page_element.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace manual_notes_hint_pointer_test {

namespace {

ChordBar chord(double start, double length, double preExtension = 0.0)
{
    return ChordBar{.startBeat = start, .lengthBeats = length, .chord = QStringLiteral("C"), .preExtension = preExtension};
}

const std::vector<Note> kNotes{Note{.startBeat = 0, .lengthBeats = 1, .pitchMidi = 64}};

// Eight bars, four to a line. Bar 1 holds notes; bar 2 holds notes and bar 3's chord sounds a beat
// early over its end; bar 3 ends its line holding notes, and bar 4 opens the next line with a chord
// sounding early over the line's end; bar 5 holds no notes.
std::shared_ptr<const Song> hintSong()
{
    Song song;
    for (int i = 0; i < 8; ++i)
        song.bars.push_back(std::make_shared<const Bar>());
    const auto set = [&song](int i, Bar::Patch patch) { song.bars.set(size_t(i), song.bars[size_t(i)]->copyShared(patch)); };
    set(1, {.chordBars = std::vector<ChordBar>{chord(0, 4)}, .notes = kNotes});
    set(2, {.chordBars = std::vector<ChordBar>{chord(0, 3)}, .notes = kNotes});
    set(3, {.chordBars = std::vector<ChordBar>{chord(0, 4, 0.25)}, .notes = kNotes});
    set(4, {.chordBars = std::vector<ChordBar>{chord(0, 4, 0.25)}});
    return std::make_shared<const Song>(song.copyWith({.barsPerLine = 4}));
}

struct Sheet {
    explicit Sheet(bool print = false, bool hintSetting = true, SongModus mode = SongModus::modeA)
    {
        PageElement::Update u;
        u.song = hintSong();
        u.settings = AppSettings::defaults();
        u.settings.showManualNotesHint = hintSetting;
        u.settings.globalModus = mode;
        u.print = print;
        page.update(u);
    }
    const BarElement& bar(int i) const { return *page.barElement(i); }

    FakeTextMetrics metrics;
    PageElement page{metrics};
};

}  // namespace

// The glyph (12.6 × 11.7) stands over the bar's top edge and ends 1 px below the top of the chord
// row, where its beam begins: the row begins 1 + 5 px below the bar's top in mode A, so the glyph's
// top stands 11.7 − 1 − 6 = 4.7 px above the bar's (in mode B, whose row begins 1 + 2 px down, 7.7).
// Its right edge stands 6 px in from the bar's, or 34 px where a chord of the next bar sounds early
// over the bar's end.
TEST(ManualNotesHint, StandsAtTheBarsTopRightAndMakesRoomForAnEarlyChord)
{
    const Sheet sheet;
    struct Case {
        int bar;
        std::optional<double> inset;
    };
    const Case cases[] = {{1, 6.0}, {2, 34.0}, {3, 34.0}, {5, std::nullopt}};
    for (const Case& c : cases) {
        const QRectF box = sheet.bar(c.bar).geometry().rect;
        const std::optional<QRectF>& hint = sheet.bar(c.bar).manualNotesHint();
        ASSERT_EQ(hint.has_value(), c.inset.has_value()) << "bar " << c.bar;
        if (!hint)
            continue;
        EXPECT_DOUBLE_EQ(hint->right(), box.right() - *c.inset) << "bar " << c.bar;
        EXPECT_NEAR(hint->top(), box.top() - 4.7, 0.001) << "bar " << c.bar;
        EXPECT_DOUBLE_EQ(hint->width(), 12.6) << "bar " << c.bar;
        EXPECT_DOUBLE_EQ(hint->height(), 11.7) << "bar " << c.bar;
        EXPECT_EQ(manualNotesHintAt(sheet.page, hint->center()), c.bar);
        EXPECT_EQ(manualNotesHintAt(sheet.page, hint->topLeft() - QPointF(0.5, 0.0)), std::nullopt);
    }
    const Sheet modeB(false, true, SongModus::modeB);
    const std::optional<QRectF>& inB = modeB.bar(1).manualNotesHint();
    ASSERT_TRUE(inB);
    EXPECT_NEAR(inB->top(), modeB.bar(1).geometry().rect.top() - 7.7, 0.001);
    for (const Sheet* other : {new Sheet(true), new Sheet(false, false)}) {
        EXPECT_FALSE(other->bar(1).manualNotesHint()) << "not in print, not with the setting off";
        delete other;
    }
}

// The beam runs on under the hint when the bar's last chord reaches the bar's end, or the beat where
// the next bar's early chord begins, within 1e-4 beat.
TEST(ManualNotesHint, TheBeamRunsUnderTheHintWhenTheLastChordReachesTheEnd)
{
    struct Case {
        const char* name;
        std::vector<ChordBar> chords;
        double trailing;
        bool under;
    };
    const Case cases[] = {
        {"whole bar", {chord(0, 4)}, 0.0, true},
        {"a beat short", {chord(0, 3)}, 0.0, false},
        {"a beat short before an early chord of a beat", {chord(0, 3)}, 1.0, true},
        {"within the tolerance", {chord(0, 2.99992)}, 1.0, true},
        {"just beyond the tolerance", {chord(0, 2.9998)}, 1.0, false},
        {"the last chord counts, not the longest", {chord(0, 4), chord(1, 1)}, 0.0, false},
        {"no chords", {}, 0.0, false},
    };
    for (const Case& c : cases) {
        Bar bar;
        bar.chordBars = c.chords;
        EXPECT_EQ(hinweisUeberBalken(bar, 4.0, c.trailing), c.under) << c.name;
    }
}

// The tooltip shows after the pointer rested 300 ms on the hint; leaving hides it; a press opens the
// help of that bar.
TEST(ManualNotesHint, TooltipAfterARestAndThePressOpensTheHelp)
{
    FakeScheduler clock;
    std::vector<QPointF> shown;
    int hidden = 0;
    std::vector<int> opened;
    ManualNotesHintPointer pointer(clock, {.showTooltip = [&](QPointF at) { shown.push_back(at); },
                                           .hideTooltip = [&] { ++hidden; },
                                           .openHelp = [&](int bar) { opened.push_back(bar); }});
    pointer.hover(3, QPointF(10, 20));
    pointer.hover(3, QPointF(12, 20));
    clock.advance(std::chrono::milliseconds(299));
    EXPECT_TRUE(shown.empty());
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], QPointF(10, 20));
    EXPECT_TRUE(pointer.tooltipShown());

    pointer.leave();
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(pointer.tooltipShown());
    // Out again before the wait is over: no tooltip.
    pointer.hover(5, QPointF(40, 20));
    clock.advance(std::chrono::milliseconds(200));
    pointer.hover(std::nullopt, QPointF(60, 20));
    clock.advance(std::chrono::milliseconds(500));
    EXPECT_EQ(shown.size(), 1u);

    EXPECT_FALSE(pointer.press(std::nullopt));
    pointer.hover(5, QPointF(40, 20));
    clock.advance(std::chrono::milliseconds(300));
    EXPECT_TRUE(pointer.press(5));
    EXPECT_EQ(opened, std::vector<int>{5});
    EXPECT_EQ(hidden, 2) << "the press hides the tooltip";
    EXPECT_FALSE(pointer.over());
}

}  // namespace manual_notes_hint_pointer_test

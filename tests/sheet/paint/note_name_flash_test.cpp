#include "sheet/paint/note_name_flash.h"

#include "base/fake_scheduler.h"
#include "base/fake_text_metrics.h"
#include "sheet/paint/bar_element.h"
#include "sheet/paint/page_element.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

#include <memory>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace note_name_flash_test {

using namespace std::chrono_literals;

namespace {

NoteNameFlash flashOf(int serial, const char* name = "E4")
{
    return NoteNameFlash{.bar = 1, .beat = 1.0, .name = QString::fromLatin1(name), .serial = serial};
}

}  // namespace

// Fully shown for 3 s, then gone over 500 ms easing out (fast first: past half-way at the half);
// a new serial starts again, the same record changes nothing, none takes it away.
TEST(NoteNameFlashLabel, ShowsThreeSecondsThenFadesOutAndANewFlashStartsAgain)
{
    FakeScheduler clock;
    int repaints = 0;
    NoteNameFlashLabel label(clock, [&repaints] { ++repaints; });
    EXPECT_FALSE(label.visible());

    label.follow(flashOf(1));
    EXPECT_TRUE(label.visible());
    EXPECT_DOUBLE_EQ(label.opacity(), 1.0);
    clock.advance(2999ms);
    EXPECT_DOUBLE_EQ(label.opacity(), 1.0);
    clock.advance(1ms);
    EXPECT_DOUBLE_EQ(label.opacity(), 1.0) << "the fade starts now";
    const int beforeFade = repaints;
    clock.advance(250ms);
    EXPECT_LT(label.opacity(), 0.5);
    EXPECT_GT(label.opacity(), 0.0);
    EXPECT_GT(repaints, beforeFade) << "every step of the fade is painted";
    clock.advance(250ms);
    EXPECT_DOUBLE_EQ(label.opacity(), 0.0);
    EXPECT_FALSE(label.visible());

    label.follow(flashOf(1));
    EXPECT_FALSE(label.visible()) << "the same flash again is no new one";
    label.follow(flashOf(2, "F#4"));
    EXPECT_DOUBLE_EQ(label.opacity(), 1.0);
    clock.advance(2000ms);
    label.follow(flashOf(3));
    clock.advance(2000ms);
    EXPECT_DOUBLE_EQ(label.opacity(), 1.0) << "the new serial restarted the 3 s";
    label.follow(std::nullopt);
    EXPECT_FALSE(label.visible());
    clock.advance(5000ms);
    EXPECT_FALSE(label.visible());
}

// Over the note's head (7 px into its glyph box from the beat's place on the staff), its top one
// pixel below the top of the chord row; as wide as the name plus 6 px and a 1 px border each side,
// 11 + 2 + 2 high.
TEST(NoteNameFlashLabel, StandsOverTheNotesHead)
{
    Song song;
    for (int i = 0; i < 4; ++i)
        song.bars.push_back(std::make_shared<const Bar>());
    song = song.copyWith({.barsPerLine = 4});
    FakeTextMetrics metrics;
    PageElement page(metrics);
    PageElement::Update u;
    u.song = std::make_shared<const Song>(song);
    u.settings = AppSettings::defaults();
    u.settings.globalModus = SongModus::modeB;
    page.update(u);
    const BarElement& bar = *page.barElement(1);
    ASSERT_TRUE(bar.noteRow());
    const NoteRowLayout& row = *bar.noteRow();
    const QRectF box = noteNameFlashRect(bar, 2.0, QStringLiteral("E4"));
    // An empty 4/4 bar spaces its beats evenly.
    EXPECT_NEAR(box.center().x(), bar.geometry().staff.left() + row.insets.left + 2.0 * row.pxPerBeat + 7.0, 1e-9);
    EXPECT_DOUBLE_EQ(box.top(), bar.geometry().rect.top() + bar.geometry().chordRowTopOffset + 1.0);
    EXPECT_DOUBLE_EQ(box.height(), 15.0);
    EXPECT_NEAR(box.width(), QFontMetricsF(noteNameFlashFont()).horizontalAdvance(QStringLiteral("E4")) + 14.0, 1e-9);
}

}  // namespace note_name_flash_test

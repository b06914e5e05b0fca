// The note row inside the bars of a whole sheet: the page's element tree painted offscreen, as
// the canvas paints it, and looked at where the staff geometry puts the notes.

#include "base/text_metrics.h"
#include "model/example_songs.h"
#include "model/staff_pitch.h"
#include "sheet/engrave/beat_spacing.h"
#include "sheet/paint/bar_element.h"
#include "sheet/paint/ink_extent.h"
#include "sheet/paint/music_fonts_fixture.h"
#include "sheet/paint/note_painter.h"
#include "sheet/paint/page_element.h"
#include "support/ink_boxes.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <variant>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace staff_on_sheet_test {

namespace {

class StaffOnSheet : public music_fonts::MusicFontsTest {
protected:
    QImage render(std::shared_ptr<const Song> song, SongModus mode, bool print, const std::string& name)
    {
        PageElement::Update u;
        u.song = std::move(song);
        u.settings = AppSettings::defaults();
        u.settings.globalModus = mode;
        u.print = print;
        page_.update(u);
        QImage img(int(std::ceil(page_.rect().width())), int(std::ceil(page_.rect().height())),
                   QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        page_.paint(p, page_.rect());
        p.end();
        // Set VARNEL_SAVE_RENDERS to a folder to look at what the tests check.
        if (const QString dir = qEnvironmentVariable("VARNEL_SAVE_RENDERS"); !dir.isEmpty())
            img.save(dir + QStringLiteral("/staff_%1.png").arg(QString::fromStdString(name)));
        return img;
    }

    const SheetLayout& layout() const { return page_.layout(); }

    QFontTextMetrics metrics_;
    PageElement page_{metrics_};
};

// Notation ink, darker than the staff lines of either look (0xFF555555 in print).
bool ink(const QImage& img, double x, double y)
{
    const int px = int(std::floor(x));
    const int py = int(std::floor(y));
    if (px < 0 || py < 0 || px >= img.width() || py >= img.height())
        return false;
    return qGray(img.pixel(px, py)) < 60;
}

int inkAround(const QImage& img, double x, double y, int reach)
{
    int count = 0;
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            count += ink(img, x + dx, y + dy) ? 1 : 0;
    return count;
}

std::shared_ptr<const Song> example(size_t i)
{
    return std::make_shared<const Song>(loadExampleSong(exampleSongs().at(i)));
}

// Every example song, in both display modes and both looks: in each plain bar (no time signature,
// repeat or label widening its left inset) the black head of its first white-key note after the
// downbeat is inked where the staff puts it, and a staff space above and below it is not. The
// head's centre: the staff's left + the base inset (4 on screen, 6 in print) + the spaced beat × px
// per beat + 7; in mode B the middle line minus 4.5 × scale per step, in mode A the single line
// 14 (20 in print) below the row's middle.
TEST_F(StaffOnSheet, ExampleMelodiesStandWhereTheStaffPutsThem)
{
    for (size_t s = 0; s < exampleSongs().size(); ++s) {
        const auto song = example(s);
        for (SongModus mode : {SongModus::modeA, SongModus::modeB}) {
            for (bool print : {false, true}) {
                const std::string name = std::to_string(s) + (mode == SongModus::modeB ? "_B" : "_A") +
                                         (print ? "_print" : "_screen");
                SCOPED_TRACE(name);
                const QImage img = render(song, mode, print, name);
                const double scale = print ? 1.5 : 1.0;
                const double base = print ? 6.0 : 4.0;
                int checked = 0;
                for (int b = 0; b < layout().barCount(); ++b) {
                    const BarGeometry& g = *layout().bar(b);
                    const Bar& bar = *song->bars[size_t(g.index)];
                    if (g.hidden || g.slotSpan != 1 || !g.staffShown() || g.timeSig || g.labelAtLineStart ||
                        bar.leadingRepeat || g.leadingBarline == Barline::repeatStart ||
                        g.leadingBarline == Barline::repeatBoth || g.endBarline == Barline::repeatEnd ||
                        g.endBarline == Barline::repeatBoth)
                        continue;
                    const Note* first = nullptr;
                    for (const Note& n : bar.notes)
                        if (!n.isRest && n.pitchMidi && n.startBeat > 0.01 && n.lengthBeats < 1.99 &&
                            midiFromStaffStep(staffStepFromMidi(*n.pitchMidi)) == *n.pitchMidi) {
                            first = &n;
                            break;
                        }
                    if (!first)
                        continue;
                    const double pxPerBeat = (g.staff.width() - 2.0 * base) / g.lengthBeats;
                    const BeatSpacing spacing = barBeatSpacing(bar, g.lengthBeats);
                    const double x = g.staff.left() + base + spacing.effBeat(first->startBeat) * pxPerBeat + 7.0;
                    const double middle = g.staff.top() + g.staff.height() / 2.0;
                    const double y = g.modeB ? middle - staffStepFromMidi(*first->pitchMidi) * 4.5 * scale
                                             : middle + (print ? 20.0 : 14.0);
                    EXPECT_GE(inkAround(img, x, y, 1), 5) << "bar " << g.index;
                    EXPECT_FALSE(ink(img, x, y - 9.0 * scale)) << "bar " << g.index;
                    EXPECT_FALSE(ink(img, x, y + 9.0 * scale)) << "bar " << g.index;
                    ++checked;
                }
                EXPECT_GE(checked, 4);
            }
        }
    }
}

// A multi-bar rest of four bars on a five-line staff, on screen and on paper: the ink of its number
// stands above the ink of the staff's top line, at least half a staff space clear of it, and over the
// rest's middle.
TEST_F(StaffOnSheet, AMultiBarRestsNumberStandsClearAboveTheStaff)
{
    Song song;
    song.barsPerLine = 4;
    for (int i = 0; i < 8; ++i)
        song.bars.push_back(std::make_shared<const Bar>());
    song.bars.set(4, song.bars[4]->copyShared({.multiRestCount = 4}));
    const auto shared = std::make_shared<const Song>(song);
    for (const bool print : {false, true}) {
        SCOPED_TRACE(print ? "on paper" : "on screen");
        PageElement::Update u;
        u.song = shared;
        u.settings = AppSettings::defaults();
        u.settings.globalModus = SongModus::modeB;
        u.print = print;
        page_.update(u);
        const BarElement* rest = page_.barElement(4);
        ASSERT_NE(rest, nullptr);
        ASSERT_TRUE(rest->noteRow());
        const NoteRowLayout& row = *rest->noteRow();
        const QPointF origin = rest->geometry().staff.topLeft();
        const auto inkOf = [&](size_t k) {
            return InkExtent::of([&](QPainter& p) {
                p.translate(origin);
                paintDisplayItems(p, row.items, k, k + 1);
            });
        };
        QRectF number;
        std::vector<QRectF> lines;
        for (size_t k = 0; k < row.items.size(); ++k) {
            if (std::holds_alternative<DigitsItem>(row.items[k].shape))
                number = inkOf(k);
            else if (row.items[k].layer == NoteRowLayer::staff && std::holds_alternative<RectItem>(row.items[k].shape))
                lines.push_back(inkOf(k));
        }
        ASSERT_FALSE(number.isEmpty()) << "no number drawn";
        ASSERT_EQ(lines.size(), 5u) << "the staff's lines";
        std::sort(lines.begin(), lines.end(), [](const QRectF& a, const QRectF& b) { return a.top() < b.top(); });
        const QRectF topLine = lines[0];
        const double space = lines[1].top() - lines[0].top();
        EXPECT_LE(number.bottom(), topLine.top() - space / 2.0)
            << "number " << ink_boxes::boxText(number) << ", top line " << ink_boxes::boxText(topLine);
        EXPECT_NEAR(number.center().x(), rest->geometry().staff.center().x(), 2.0);
    }
}

}  // namespace

}  // namespace staff_on_sheet_test

#include "app/sheet/sheet_canvas.h"

#include "base/assets.h"
#include "model/bar.h"
#include "model/chord_bar.h"
#include "model/example_songs.h"
#include "model/song.h"
#include "sheet/paint/bar_host.h"
#include "sheet/engrave/note_row_layout.h"
#include "sheet/layout/sheet_layout.h"
#include "sheet/paint/page_element.h"
#include "support/bundled_fonts.h"
#include "theme/qv_colors.h"
#include "theme/qv_scheme.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace sheet_canvas_test {

namespace {

constexpr int kMargin = SheetCanvas::kMargin;

class SheetCanvasRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() { loadBundledFonts(); }
    void TearDown() override { QvColors::setAktiv(kQvSchemeHell()); }

    static QImage render(SheetCanvas& canvas, const char* name)
    {
        QImage img(canvas.size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::magenta);
        canvas.render(&img);
        // Set VARNEL_SAVE_RENDERS to a folder to look at what the tests check.
        if (const QString dir = qEnvironmentVariable("VARNEL_SAVE_RENDERS"); !dir.isEmpty())
            img.save(dir + QStringLiteral("/sheet_%1.png").arg(QString::fromUtf8(name)));
        return img;
    }
};

// The widget pixel of a sheet point at zoom 1.
QPoint at(double x, double y)
{
    return QPoint(int(std::floor(x)) + kMargin, int(std::floor(y)) + kMargin);
}

bool sameColor(QRgb a, QColor b)
{
    return std::abs(qRed(a) - b.red()) <= 6 && std::abs(qGreen(a) - b.green()) <= 6 && std::abs(qBlue(a) - b.blue()) <= 6;
}

// Whether a pixel within one pixel of the point has the colour (edges at fractional places land
// on either neighbour).
bool colorNear(const QImage& img, QPoint p, QColor color)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (sameColor(img.pixel(p + QPoint(dx, dy)), color))
                return true;
    return false;
}

bool dark(QRgb c)
{
    return qGray(c) < 100;
}

std::shared_ptr<const Song> example(size_t i)
{
    return std::make_shared<const Song>(loadExampleSong(exampleSongs().at(i)));
}

AppSettings settingsIn(SongModus mode)
{
    AppSettings s = AppSettings::defaults();
    s.globalModus = mode;
    return s;
}

const QColor kGrid = QColor::fromRgba(0xFF888888);

TEST_F(SheetCanvasRender, ExampleSongsInBothModesOnEveryScheme)
{
    const QvSchemeName schemes[] = {QvSchemeName::hell, QvSchemeName::hellRuhig, QvSchemeName::dunkel,
                                    QvSchemeName::dunkelRuhig};
    for (size_t song = 0; song < exampleSongs().size(); ++song) {
        for (SongModus mode : {SongModus::modeA, SongModus::modeB}) {
            for (QvSchemeName scheme : schemes) {
                QvColors::setAktiv(schemeFor(scheme));
                SheetCanvas canvas;
                canvas.setSettings(settingsIn(mode));
                canvas.setSong(example(song));
                const std::string name = std::to_string(song) + (mode == SongModus::modeB ? "_B_" : "_A_") +
                                         std::to_string(int(scheme));
                const QImage img = render(canvas, name.c_str());
                const SheetLayout& layout = canvas.layout();
                const QColor paper = QvColors::sheet();
                SCOPED_TRACE(name);

                // Around the paper the workspace, on it the paper's colour (left of the header).
                EXPECT_TRUE(sameColor(img.pixel(4, 4), QvColors::workBg()));
                EXPECT_TRUE(sameColor(img.pixel(at(20.0, 20.0)), paper));

                // Every line: the bar row's grey top edge at its top, paper 3 px above it, and a
                // barline inside the line where the layout puts it.
                for (int l = 0; l < layout.lineCount(); ++l) {
                    const LineGeometry& line = layout.line(l);
                    const BarGeometry& first = *layout.bar(line.firstBar);
                    const double x = first.rect.center().x();
                    EXPECT_TRUE(colorNear(img, at(x, line.barRowTop + 0.5), kGrid)) << "line " << l;
                    EXPECT_TRUE(sameColor(img.pixel(at(x, line.barRowTop - 3.0)), paper)) << "line " << l;
                    for (int b = line.firstBar; b < line.firstBar + line.barCount; ++b) {
                        const BarGeometry& bar = *layout.bar(b);
                        if (bar.rightBorder != 1.0)
                            continue;
                        // Between the chord row's top and the bar's top edge nothing else is drawn.
                        const double y = bar.rect.top() + 3.0;
                        EXPECT_TRUE(colorNear(img, at(bar.rect.right() - 0.5, y), kGrid)) << "bar " << b;
                        EXPECT_TRUE(sameColor(img.pixel(at(bar.rect.right() - 5.0, y)), paper)) << "bar " << b;
                    }
                }
                // The header beside the first line draws its clef and key in faded ink.
                if (bundledFontFilesPresent()) {
                    const QRectF head = layout.headBar()->box;
                    int inked = 0;
                    for (int y = int(head.top()); y < int(head.bottom()); ++y)
                        for (int x = int(head.left()); x < int(head.right()); ++x)
                            inked += qGray(img.pixel(at(x, y))) < 200 ? 1 : 0;
                    EXPECT_GT(inked, 50);
                }
            }
        }
    }
}

// A tie from the last note of a bar to the first of the next is one bow across the barline: the
// ink it adds stands on both sides of the barline at one height, inside the staff, over the notes'
// own line (C5 ties above its heads).
TEST_F(SheetCanvasRender, ATieAcrossTheBarlineIsOneBowOverTheBarline)
{
    const auto songWith = [](BowToNext bow) {
        Song song;
        song.modus = SongModus::modeB;
        Bar first;
        first.notes = {Note{.startBeat = 0, .lengthBeats = 3, .pitchMidi = 67},
                       Note{.startBeat = 3, .lengthBeats = 1, .pitchMidi = 72, .bowToNext = bow}};
        Bar second;
        second.notes = {Note{.startBeat = 0, .lengthBeats = 4, .pitchMidi = 72}};
        song.bars = {std::make_shared<const Bar>(first), std::make_shared<const Bar>(second)};
        return std::make_shared<const Song>(song);
    };
    const auto renderOf = [](std::shared_ptr<const Song> song, const char* name) {
        SheetCanvas canvas;
        canvas.setSettings(settingsIn(SongModus::modeB));
        canvas.setSong(std::move(song));
        QImage img = render(canvas, name);
        return std::make_pair(img, *canvas.layout().bar(0));
    };
    const auto [plain, bar] = renderOf(songWith(BowToNext::none), "tie_none");
    const auto [tied, unused] = renderOf(songWith(BowToNext::tie), "tie_across");
    ASSERT_EQ(plain.size(), tied.size());

    // Rows of a column where the tie added ink.
    const auto added = [&, &plain = plain, &tied = tied](double x) {
        std::vector<int> rows;
        for (int y = int(bar.staff.top()) - 10; y < int(bar.staff.bottom()) + 10; ++y) {
            const QPoint px = at(x, y);
            if (qGray(tied.pixel(px)) + 40 < qGray(plain.pixel(px)))
                rows.push_back(y);
        }
        return rows;
    };
    const double barline = bar.rect.right();
    const std::vector<int> left = added(barline - 4.0);
    const std::vector<int> right = added(barline + 4.0);
    ASSERT_FALSE(left.empty());
    ASSERT_FALSE(right.empty());
    EXPECT_LE(std::abs(left.front() - right.front()), 3);
    EXPECT_GE(left.front(), int(bar.staff.top()) - 10);
    EXPECT_LE(left.back(), int(bar.staff.bottom()));
    // Far from the barline, in the middle of the first bar, the tie adds nothing.
    EXPECT_TRUE(added(bar.rect.left() + bar.rect.width() * 0.3).empty());
}

TEST_F(SheetCanvasRender, PrintedLinesStartAfterTheHeaderWithTheirBarline)
{
    SKIP_WITHOUT_BUNDLED_FONTS();
    SheetCanvas canvas;
    canvas.setSettings(settingsIn(SongModus::modeA));
    canvas.setPrintMode(true);
    canvas.setSong(example(3));
    const QImage img = render(canvas, "print_A");
    const SheetLayout& layout = canvas.layout();
    EXPECT_TRUE(sameColor(img.pixel(at(20.0, 20.0)), Qt::white));
    // Line 0: the first bar begins after the 145 px header; the staff row draws the line's opening
    // barline there, 1.5 × 1.5 px wide, centred on its single line.
    const BarGeometry& first = *layout.bar(0);
    EXPECT_EQ(first.rect.left(), 36.0 + 145.0);
    const double lineY = first.staff.top() + notesRowLineY({.print = true, .modeB = false}, first.staff.height());
    EXPECT_TRUE(dark(img.pixel(at(first.rect.left() + 1.0, lineY))));
    EXPECT_FALSE(dark(img.pixel(at(first.rect.left() - 3.0, lineY + 20.0))));
    // Line 1 repeats no header: its barline stands at the left pad.
    const BarGeometry& second = *layout.bar(layout.line(1).firstBar);
    EXPECT_EQ(second.rect.left(), 36.0);
    const double y1 = second.staff.top() + notesRowLineY({.print = true, .modeB = false}, second.staff.height());
    EXPECT_TRUE(dark(img.pixel(at(37.0, y1))));
}

// Whether a pixel of the colour lies across a thin line: the line's device span [from, to) along one
// axis, give or take a pixel, at `at` along the other.
bool drawnAcross(const QImage& img, bool vertical, double from, double to, double at, QColor color)
{
    const int a = int(std::floor(at));
    for (int k = int(std::floor(from)) - 1; k <= int(std::ceil(to)); ++k) {
        const QPoint p = vertical ? QPoint(k, a) : QPoint(a, k);
        if (img.rect().contains(p) && sameColor(img.pixel(p), color))
            return true;
    }
    return false;
}

// Every thin line of the sheet shows at every zoom the zoom menu and the wheel reach, from 50 to
// 200 % in steps of one, 82 and 95 % among them, painted straight and from the bars' pictures: on
// screen the frame of every bar row (its top and bottom edge, the line's opening line, the lines
// between bars and the closing barline) and the paper's edge beside them, in print preview the
// borders of the chord bars. Such a line is 1 to 1.5 px wide at 100 %: narrower than a pixel it must not fall
// between the pixels.
TEST_F(SheetCanvasRender, EveryThinLineShowsAtEveryZoom)
{
    Song song;
    song.barsPerLine = 4;
    for (int i = 0; i < 8; ++i) {
        Bar bar;
        bar.chordBars = {ChordBar{.startBeat = 0.0, .lengthBeats = 4.0, .chord = QStringLiteral("Am7")}};
        song.bars.push_back(std::make_shared<const Bar>(std::move(bar)));
    }
    AppSettings settings = settingsIn(SongModus::modeA);
    settings.showNotationInModeA = false;
    QvColors::setAktiv(kQvSchemeHell());
    for (const bool print : {false, true}) {
        SheetCanvas canvas;
        canvas.setSettings(settings);
        canvas.setPrintMode(print);
        canvas.setSong(std::make_shared<const Song>(song));
        const SheetLayout& layout = canvas.layout();
        for (int percent = 50; percent <= 200; ++percent) {
            const double z = percent / 100.0;
            canvas.setZoom(z);
            const auto x = [&](double sheetX) { return sheetX * z + kMargin; };
            const auto y = [&](double sheetY) { return sheetY * z + kMargin; };
            for (const char* pass : {"straight", "from pictures"}) {
                SCOPED_TRACE(std::string(print ? "print preview" : "screen") + " at " + std::to_string(percent) +
                             " %, " + pass);
                // The bar rows and the paper's edges beside and above them.
                const QRect shown(0, 0, canvas.width(), int(std::ceil(y(layout.bar(layout.barCount() - 1)->rect.bottom()))) + 8);
                QImage img(shown.size(), QImage::Format_ARGB32_Premultiplied);
                img.fill(Qt::magenta);
                canvas.render(&img, QPoint(), QRegion(shown));
                int missing = 0;
                const auto expectLine = [&](bool vertical, double from, double to, double at, QColor color,
                                            const std::string& what) {
                    if (drawnAcross(img, vertical, vertical ? x(from) : y(from), vertical ? x(to) : y(to),
                                    vertical ? y(at) : x(at), color))
                        return;
                    if (++missing <= 3)
                        ADD_FAILURE() << what << " is not drawn";
                };
                for (int b = 0; b < layout.barCount(); ++b) {
                    const BarGeometry& g = *layout.bar(b);
                    const QRectF r = g.rect;
                    const std::string bar = "bar " + std::to_string(b + 1) + ": ";
                    const double inside = r.top() + 3.0;
                    if (print) {
                        if (g.leftBorder > 0.0)
                            expectLine(true, r.left(), r.left() + g.leftBorder, inside, Qt::black, bar + "the left border");
                        if (g.rightBorder > 0.0)
                            expectLine(true, r.right() - g.rightBorder, r.right(), inside, Qt::black,
                                       bar + "the right border");
                        continue;
                    }
                    expectLine(false, r.top(), r.top() + 1.0, r.center().x(), kGrid, bar + "the top edge");
                    expectLine(false, r.bottom() - 1.0, r.bottom(), r.center().x(), kGrid, bar + "the bottom edge");
                    if (g.leftBorder > 0.0)
                        expectLine(true, r.left(), r.left() + g.leftBorder, inside, kGrid, bar + "the line's opening line");
                    if (g.endBarline == Barline::normal && !g.lastInLine)
                        expectLine(true, r.right() - 1.0, r.right(), inside, kGrid, bar + "the line to the next bar");
                    else if (g.rightBorder > 0.0)
                        expectLine(true, r.right() - g.rightBorder, r.right(), inside, QColor::fromRgba(0xFF333333),
                                   bar + "the closing barline");
                }
                if (!print) {
                    const QRectF paper = canvas.page().rect();
                    const QColor edge = QvColors::sheetEdge();
                    const double beside = layout.bar(0)->rect.center().y();
                    expectLine(false, paper.top(), paper.top() + 1.0, paper.center().x(), edge, "the paper's top edge");
                    expectLine(true, paper.left(), paper.left() + 1.0, beside, edge, "the paper's left edge");
                    expectLine(true, paper.right() - 1.0, paper.right(), beside, edge, "the paper's right edge");
                }
                EXPECT_EQ(missing, 0);
            }
        }
    }
}

class HoverHost : public BarHost {
public:
    std::vector<std::pair<int, bool>> hovers;
    void onStaffHoverChanged(int bar, bool inside) override { hovers.emplace_back(bar, inside); }
};

TEST(SheetCanvasPointer, TheStaffUnderThePointerReachesTheHost)
{
    HoverHost host;
    SheetCanvas canvas;
    canvas.setBarHost(&host);
    canvas.setSettings(settingsIn(SongModus::modeB));
    canvas.setSong(example(0));
    const QRectF staff = canvas.layout().bar(1)->staff;
    const QPointF inside = canvas.toWidget(staff).center();
    QMouseEvent move(QEvent::MouseMove, inside, canvas.mapToGlobal(inside), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&canvas, &move);
    ASSERT_EQ(host.hovers.size(), 1u);
    EXPECT_EQ(host.hovers[0], std::make_pair(1, true));
    const QPointF outside(5.0, 5.0);
    QMouseEvent away(QEvent::MouseMove, outside, canvas.mapToGlobal(outside), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&canvas, &away);
    ASSERT_EQ(host.hovers.size(), 2u);
    EXPECT_EQ(host.hovers[1], std::make_pair(1, false));
}

TEST(SheetCanvasPointer, ZoomScalesTheWidget)
{
    SheetCanvas canvas;
    canvas.setSong(example(0));
    const QSize one = canvas.size();
    canvas.setZoom(2.0);
    EXPECT_EQ(canvas.width() - 2 * kMargin, 2 * (one.width() - 2 * kMargin));
    EXPECT_EQ(canvas.toSheet(canvas.toWidget(QRectF(100, 200, 1, 1)).topLeft()), QPointF(100, 200));
}

}  // namespace

}  // namespace sheet_canvas_test

#include "sheet/paint/bar_memo.h"

#include "sheet/layout/sheet_layout.h"

#include "audio/chord_voicing_table.h"
#include "base/fake_text_metrics.h"
#include "sheet/paint/bar_element.h"
#include "sheet/paint/bar_host.h"
#include "sheet/paint/page_element.h"
#include "sheet/paint/sheet_overlays.h"
#include "sheet/paint/volta_strip.h"
#include "sheet/paint/barline_painter.h"
#include "sheet/paint/line_element.h"
#include "support/song_form_builder.h"
#include "theme/qv_colors.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace bar_memo_test {

namespace {

using song_form_test::formSong;

// Remembers what the bars ask of the page. Elements are told apart by their serials: a new element
// may take the address of the one it replaced.
class RecordingHost : public BarHost {
public:
    std::vector<std::pair<int, bool>> staffHover;
    std::vector<std::pair<int, unsigned long long>> registered;
    std::vector<std::pair<int, unsigned long long>> unregistered;

    void onStaffHoverChanged(int bar, bool inside) override { staffHover.emplace_back(bar, inside); }
    void onRegisterBar(int bar, const BarElement* e) override { registered.emplace_back(bar, e->serial()); }
    void onUnregisterBar(int bar, const BarElement* e) override { unregistered.emplace_back(bar, e->serial()); }
};

class BarMemoPage : public ::testing::Test {
protected:
    int show(Song song, SheetViewState view = {}, const AppSettings& settings = AppSettings::defaults(),
             bool print = false)
    {
        song_ = std::make_shared<const Song>(std::move(song));
        PageElement::Update u;
        u.song = song_;
        u.settings = settings;
        u.print = print;
        u.view = std::move(view);
        u.host = &host_;
        return page_.update(u);
    }

    // The serial of every bar's element (0 for a bar without one).
    std::vector<unsigned long long> elements() const
    {
        std::vector<unsigned long long> all;
        for (int b = 0; b < int(song_->bars.size()); ++b) {
            const BarElement* e = page_.barElement(b);
            all.push_back(e ? e->serial() : 0ULL);
        }
        return all;
    }

    // The bars whose element was built again since `before`.
    static std::set<int> rebuilt(const std::vector<unsigned long long>& before,
                                 const std::vector<unsigned long long>& after)
    {
        std::set<int> changed;
        for (size_t b = 0; b < after.size(); ++b)
            if (b >= before.size() || before[b] != after[b])
                changed.insert(int(b));
        return changed;
    }

    Song edited(size_t bar, const Bar::Patch& patch) const
    {
        Song next = *song_;
        next.bars.set(bar, next.bars[bar]->copyShared(patch));
        return next;
    }

    FakeTextMetrics metrics_;
    RecordingHost host_;
    PageElement page_{metrics_};
    std::shared_ptr<const Song> song_;
};

Note noteAt(double start, int pitch)
{
    return Note{.startBeat = start, .lengthBeats = 1.0, .pitchMidi = pitch};
}

TEST(BarKeyEquality, DeepFieldsCompareByValue)
{
    const BarPtr bar = std::make_shared<const Bar>();
    BarKey a;
    a.felder.bar = bar;
    a.voicings = {std::vector<int>{60, 64, 67}, std::nullopt};
    a.selectedChordIdx = {0, 2};
    a.incomingContinuation = ChordContinuation{ChordBar{.startBeat = 0.0, .lengthBeats = 6.0, .chord = QStringLiteral("C")},
                                               false, false, 2.0, 3, 0, std::vector<int>{48}};
    BarKey b = a;  // equal copies, not the same lists
    EXPECT_EQ(a, b);

    b.felder.bar = std::make_shared<const Bar>();  // an equal bar, but another object
    EXPECT_NE(a, b);
    b = a;
    b.voicings[0] = std::vector<int>{60, 63, 67};
    EXPECT_NE(a, b);
    b = a;
    b.selectedChordIdx = {0};
    EXPECT_NE(a, b);
    b = a;
    b.incomingContinuation->beats = 1.5;
    EXPECT_NE(a, b);
    b.incomingContinuation.reset();
    EXPECT_NE(a, b);
    b = a;
    b.felder.selectedMarker = SelectedMarker{4, MarkerKind::coda};
    EXPECT_NE(a, b);
    EXPECT_TRUE(gleicheFortsetzung(std::nullopt, std::nullopt));
}

TEST_F(BarMemoPage, AChordEditRebuildsOnlyItsBar)
{
    show(formSong("c=C c=F c=G c=C c=Am c=Dm c=G c=C c=C c=F c=G c=C"));
    const auto before = elements();
    const int built = show(edited(5, {.chordBars = std::vector<ChordBar>{{.startBeat = 0.0, .lengthBeats = 4.0,
                                                                           .chord = QStringLiteral("Em7")}}}));
    EXPECT_EQ(built, 1);
    EXPECT_EQ(rebuilt(before, elements()), (std::set<int>{5}));
    // The old element left the page's registry and the new one entered it.
    ASSERT_FALSE(host_.unregistered.empty());
    EXPECT_EQ(host_.unregistered.back(), std::make_pair(5, before[5]));
    EXPECT_EQ(host_.registered.back(), std::make_pair(5, page_.barElement(5)->serial()));
}

TEST_F(BarMemoPage, NeighboursWhoseInputsChangedAreRebuiltToo)
{
    Song song = formSong("c=C c=F c=G c=C c=Am c=Dm c=G c=C");
    song.bars.set(5, song.bars[5]->copyShared({.notes = std::vector<Note>{noteAt(0.0, 62), noteAt(2.0, 65)}}));
    show(song);
    auto before = elements();
    // A new first note of bar 5 is bar 4's note after its barline.
    show(edited(5, {.notes = std::vector<Note>{noteAt(0.0, 64), noteAt(2.0, 65)}}));
    EXPECT_EQ(rebuilt(before, elements()), (std::set<int>{4, 5}));

    // A chord of bar 5 sounding on into bar 6, whose own chord starts at beat 2.
    before = elements();
    Song next = *song_;
    next.bars.set(6, next.bars[6]->copyShared(
        {.chordBars = std::vector<ChordBar>{{.startBeat = 2.0, .lengthBeats = 2.0, .chord = QStringLiteral("G")}}}));
    show(next);
    before = elements();
    show(edited(5, {.chordBars = std::vector<ChordBar>{{.startBeat = 0.0, .lengthBeats = 5.0, .chord = QStringLiteral("Dm")}}}));
    EXPECT_EQ(rebuilt(before, elements()), (std::set<int>{5, 6}));
    const BarElement* six = page_.barElement(6);
    ASSERT_TRUE(six->key().incomingContinuation);
    EXPECT_EQ(six->key().incomingContinuation->beats, 1.0);
    EXPECT_TRUE(six->key().incomingContinuation->fitsGap);
}

// A note tied over the barline is written in the next bar as it is written where it starts: the
// next bar reads how, and is built again when that changes, and only then.
TEST_F(BarMemoPage, ABarANoteIsTiedIntoIsRebuiltWhenTheNoteIsWrittenOtherwise)
{
    Song song = formSong("c=C c=F c=G c=D7 c=Gm c=C c=F c=G");
    song.keySigFlats = 2;
    song.bars.set(3, song.bars[3]->copyShared({.notes = std::vector<Note>{
                                                   noteAt(0.0, 62), Note{.startBeat = 2.0, .lengthBeats = 2.0, .pitchMidi = 66,
                                                                         .bowToNext = BowToNext::tie}}}));
    song.bars.set(4, song.bars[4]->copyShared({.notes = std::vector<Note>{noteAt(0.0, 66), noteAt(1.0, 67)}}));
    show(song);
    ASSERT_TRUE(page_.barElement(4)->key().felder.tiedIn);
    EXPECT_EQ(page_.barElement(4)->key().felder.tiedIn->step, -3);  // F sharp, on the F's step
    // D9 writes its F sharp as D7 does: the next bar stays as it is.
    auto before = elements();
    show(edited(3, {.chordBars = std::vector<ChordBar>{{.startBeat = 0.0, .lengthBeats = 4.0, .chord = QStringLiteral("D9")}}}));
    EXPECT_EQ(rebuilt(before, elements()), (std::set<int>{3}));
    // Under Ebm7 the tie starts as G flat: the next bar writes it so too.
    before = elements();
    show(edited(3, {.chordBars = std::vector<ChordBar>{{.startBeat = 0.0, .lengthBeats = 4.0, .chord = QStringLiteral("Ebm7")}}}));
    EXPECT_EQ(rebuilt(before, elements()), (std::set<int>{3, 4}));
    ASSERT_TRUE(page_.barElement(4)->key().felder.tiedIn);
    EXPECT_EQ(page_.barElement(4)->key().felder.tiedIn->step, -2);
}

TEST_F(BarMemoPage, SelectingAMarkerRebuildsEveryBarOnce)
{
    const Song song = formSong(". . . . . . . . S . . .");
    show(song);
    const auto before = elements();
    SheetViewState view;
    view.selectedMarker = SelectedMarker{8, MarkerKind::segno};
    EXPECT_EQ(show(song, view), 12);
    EXPECT_EQ(rebuilt(before, elements()).size(), 12u);
    // The same selection again builds nothing.
    EXPECT_EQ(show(song, view), 0);
}

TEST_F(BarMemoPage, ATripletBeingEnteredGoesIntoTheKeyOfItsBarAlone)
{
    Song song = formSong(". . . . . . . .");
    Note first = noteAt(1.0, 67);
    first.lengthBeats = 2.0 / 3.0;
    first.tupletRatio = 3;
    first.tupletIndex = 0;
    song.bars.set(3, song.bars[3]->copyShared({.notes = std::vector<Note>{first}}));
    show(song);
    const auto before = elements();
    SheetViewState view;
    view.tupletBuildup = TupletBuildupState{3, 1.0, 1.0, {true, false, false}};
    EXPECT_EQ(show(song, view), 1);
    EXPECT_EQ(rebuilt(before, elements()), (std::set<int>{3}));
    EXPECT_EQ(page_.barElement(3)->key().felder.tupletBuildup, view.tupletBuildup);
    EXPECT_FALSE(page_.barElement(2)->key().felder.tupletBuildup);
}

TEST_F(BarMemoPage, HidingABarRenumbersTheBarsAfterIt)
{
    show(formSong(". . . . . . . ."));
    const auto before = elements();
    show(edited(2, {.hidden = true}));
    EXPECT_EQ(rebuilt(before, elements()), (std::set<int>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(page_.barElement(7)->key().felder.displayNumber, 7);
}

TEST_F(BarMemoPage, ABarThatOnlyMovesKeepsItsElement)
{
    // Denser notes in bar 0 widen it; bars 1 to 3 become narrower but are not built again.
    show(formSong("n n n n"));
    const auto before = elements();
    const double oldLeft = page_.barElement(1)->rect().left();
    std::vector<Note> dense;
    for (int i = 0; i < 8; ++i)
        dense.push_back(Note{.startBeat = i * 0.5, .lengthBeats = 0.5, .pitchMidi = 67});
    show(edited(0, {.notes = dense}));
    EXPECT_EQ(rebuilt(before, elements()), (std::set<int>{0}));
    EXPECT_GT(page_.barElement(1)->rect().left(), oldLeft);
    EXPECT_EQ(page_.barElement(1)->rect(), page_.layout().bar(1)->rect);
}

TEST_F(BarMemoPage, AKeptBarsChordRowGoesWithItsLine)
{
    // Two ways to move the lines under kept bars: a title block appears above them, or a bar of the
    // first line turns to mode B and makes that line taller.
    struct Case {
        const char* name;
        std::function<Song(const Song&)> change;
        int firstMoved;  // the first bar whose line moves
    };
    const std::vector<Case> cases{
        {"title",
         [](const Song& s) {
             Song next = s;
             next.title = QStringLiteral("Amazing Grace");
             return next;
         },
         0},
        {"mode B in the first line",
         [](const Song& s) {
             Song next = s;
             next.bars.set(1, next.bars[1]->copyShared({.modus = BarModus::modeB}));
             return next;
         },
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Song song = formSong("c=C . . . c=G7 . . . c=F . . .");
        show(song);
        const auto before = elements();
        const BarElement* moved = page_.barElement(c.firstMoved);
        const double oldTop = moved->rect().top();
        const QRectF oldChord = moved->chordRow()->chordView(0)->rect;

        show(c.change(*song_));
        const BarElement* now = page_.barElement(c.firstMoved);
        ASSERT_EQ(now->serial(), before[size_t(c.firstMoved)]);  // kept, not built again
        const double dy = now->rect().top() - oldTop;
        ASSERT_GT(dy, 20.0);
        // The chord block lies in the bar's chord row at its new place, where the pointer finds it.
        const QRectF chord = now->chordRow()->chordView(0)->rect;
        EXPECT_EQ(chord, oldChord.translated(0.0, dy));
        EXPECT_TRUE(now->geometry().chordRow.contains(chord.center()));
        EXPECT_EQ(now->chordRow()->segmentAt(now->geometry().chordRow.center()), now->chordRow()->chordView(0));
        EXPECT_EQ(now->chordRow()->segmentAt(oldChord.center()), nullptr);
        // Every kept bar of a moved line, not only the first.
        const BarElement* later = page_.barElement(8);
        EXPECT_TRUE(later->geometry().chordRow.contains(later->chordRow()->chordView(0)->rect.center()));
    }
}

TEST_F(BarMemoPage, ABowThatGoesIsPaintedAwayWhereverItReached)
{
    // A D tied from bar 1 into bar 2, and one from bar 3 over the line break into bar 4. Untying
    // both repaints all that their bows covered, also beyond the columns of the bars that changed.
    const auto tiedD = [](double start, bool tied) {
        return Note{.startBeat = start, .lengthBeats = 2.0, .pitchMidi = 74,
                    .bowToNext = tied ? BowToNext::tie : BowToNext::none};
    };
    Song song = formSong(". . . . . . . .");
    song.bars.set(1, song.bars[1]->copyShared({.notes = std::vector<Note>{tiedD(2.0, true)}}));
    song.bars.set(2, song.bars[2]->copyShared({.notes = std::vector<Note>{tiedD(0.0, false)}}));
    song.bars.set(3, song.bars[3]->copyShared({.notes = std::vector<Note>{tiedD(2.0, true)}}));
    song.bars.set(4, song.bars[4]->copyShared({.notes = std::vector<Note>{tiedD(0.0, false)}}));
    show(song);
    std::vector<QRectF> bows = sheet_overlays::bowAreasOf(page_.layout(), 0);
    for (const QRectF& r : sheet_overlays::bowAreasOf(page_.layout(), 1))
        bows.push_back(r);
    ASSERT_EQ(bows.size(), 3u);  // bar 1 to 2, and the two halves of bar 3 to 4
    // Both lines are on screen.
    QImage image(1400, 500, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    page_.paint(painter, QRectF(0, 0, 1400, 500));
    painter.end();
    ASSERT_TRUE(page_.builtBarElement(1) && page_.builtBarElement(4));

    Song untied = *song_;
    untied.bars.set(1, untied.bars[1]->copyShared({.notes = std::vector<Note>{tiedD(2.0, false)}}));
    untied.bars.set(3, untied.bars[3]->copyShared({.notes = std::vector<Note>{tiedD(2.0, false)}}));
    show(untied);
    EXPECT_TRUE(sheet_overlays::bowAreasOf(page_.layout(), 0).empty());
    ASSERT_FALSE(page_.changedAll());
    QRegion repainted;
    for (const QRectF& r : page_.changedAreas())
        repainted += r.toAlignedRect();
    for (const QRectF& bow : bows)
        EXPECT_TRUE(repainted.contains(bow.toAlignedRect())) << bow.left() << "," << bow.top();
}

// A bar pushed onto a new last line lands in one of the empty slots the screen keeps below the
// song: the sheet keeps its height, and the new line is painted all the same.
TEST_F(BarMemoPage, ANewLastLineIsPainted)
{
    Song song = formSong("c=C c=F c=G c=C");
    show(song);
    QImage image(1400, 800, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    page_.paint(painter, QRectF(0, 0, 1400, 800));
    painter.end();
    const int linesBefore = page_.layout().lineCount();
    const double heightBefore = page_.layout().heightPx();

    song.manualLineBreaks = true;
    song.bars.set(2, song.bars[2]->copyShared({.breakAfter = true}));
    show(song);
    ASSERT_EQ(page_.layout().lineCount(), linesBefore + 1);
    ASSERT_EQ(page_.layout().heightPx(), heightBefore);
    ASSERT_FALSE(page_.changedAll());
    QRegion repainted;
    for (const QRectF& r : page_.changedAreas())
        repainted += r.toAlignedRect();
    const QRect newLine = page_.layout().line(linesBefore).rect().toAlignedRect();
    EXPECT_TRUE(repainted.contains(newLine)) << newLine.top();
}

TEST_F(BarMemoPage, AfterBarsAreInsertedAboveTheHostHearsTheNewIndices)
{
    // Line 0 ends after bar 1; line 1 holds bars 2 to 5.
    Song song = formSong(". brk . . . .");
    show(song);
    const LineElement& line = *page_.line(1);
    const BarLink* link = &line.link(0);
    EXPECT_EQ(link->globalIndex(), 2);

    song.bars.insert(song.bars.begin(), std::make_shared<const Bar>());
    show(song);
    ASSERT_EQ(&page_.line(1)->link(0), link);  // the same callbacks, never rebuilt
    EXPECT_EQ(link->globalIndex(), 3);
    // A gesture of the bar reaches the page with the bar's index now.
    const std::shared_ptr<BarElement>& bar = page_.line(1)->bars().at(0);
    bar->pointerMoved(bar->geometry().staff.center());
    ASSERT_FALSE(host_.staffHover.empty());
    EXPECT_EQ(host_.staffHover.back(), std::make_pair(3, true));
    bar->pointerLeft();
    EXPECT_EQ(host_.staffHover.back(), std::make_pair(3, false));
}

TEST_F(BarMemoPage, ChordNotesModeShowsNoNotesAndKeepsItsCopy)
{
    Song song = formSong("n . . .");
    SheetViewState view;
    view.chordNotesMode = true;
    show(song, view);
    const BarElement* bar = page_.barElement(0);
    EXPECT_TRUE(bar->key().felder.bar->notes.empty());
    EXPECT_FALSE(bar->key().felder.acceptsManualNotes);
    // The same copy while the bar is the same: nothing is built again.
    EXPECT_EQ(show(song, view), 0);
}

// A multi-bar rest whose last bar ends its line is the line's last slot, as a plain bar there is: a
// repeat bracket at its end stands flush with the line's end (its start half opens the next line), and
// a plain end closes the line with the line's edge.
TEST_F(BarMemoPage, ARestEndingItsLineEndsTheLineAsABarDoes)
{
    struct Case {
        const char* name;
        const char* bars;  // four slots a line: the fourth ends line 0
        bool print;
        double rightBorder;
        // How far in from the box's right edge the end repeat's thick line (2.5 wide) has its centre.
        std::optional<double> endRepeatFromRight;
    };
    const std::vector<Case> cases{
        {"a bar ending with a repeat bracket", ". . . :|: . . . |]", false, 0.0, 1.25},
        {"a rest ending with a repeat bracket", ". . . M2 :|: . . . |]", false, 0.0, 1.25},
        {"a rest ending with a repeat bracket, in print", ". . . M2 :|: . . . |]", true, 0.0, 1.25},
        {"a rest ending plainly", ". . . M2 . . . . |]", false, 1.5, std::nullopt},
        {"a rest ending plainly, in print", ". . . M2 . . . . |]", true, 1.5, std::nullopt},
    };
    // Without a staff: printed, the bar is a chart bar, which draws its barlines over its whole box.
    AppSettings chords = AppSettings::defaults();
    chords.showNotationInModeA = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(formSong(c.bars), {}, chords, c.print);
        ASSERT_EQ(page_.layout().line(0).barCount, c.bars[6] == 'M' ? 5 : 4);
        const BarElement& slot = *page_.barElement(3);
        EXPECT_TRUE(slot.key().felder.isLastInLine);
        EXPECT_EQ(slot.geometry().rightBorder, c.rightBorder);
        std::optional<double> fromRight;
        if (slot.barlines()) {
            const double width = slot.geometry().chartBar ? slot.geometry().rect.width() : slot.geometry().inner.width();
            for (const BarlineGeometry::Flags& f : slot.barlines()->flags)
                if (f.direction < 0)
                    fromRight = width - f.x;
        }
        EXPECT_EQ(fromRight, c.endRepeatFromRight);
    }
}

// Each barline of a bar lights up for itself: its end barline taken or under the pointer is drawn in
// the accent colour while the repeat start at the bar's head stays ink, and the other way round.
TEST_F(BarMemoPage, EachBarlineOfABarLightsUpAlone)
{
    // Bar 2 opens with a repeat start (the end barline of bar 1) and ends with a repeat end.
    const Song song = formSong(". rs :| . |]");
    AppSettings chords = AppSettings::defaults();
    chords.showNotationInModeA = false;
    const QRgb ink = 0xFF333333;
    const QRgb accent = QvColors::accent().rgb();
    enum class Side { none, start, end };
    struct Case {
        const char* name;
        std::optional<int> selectedBarline;
        Side hovered;
        QRgb start;  // the colour of the thick line of the repeat start
        QRgb end;    // of the repeat end
    };
    const std::vector<Case> cases{
        {"its end taken", 2, Side::none, ink, accent},
        {"its end under the pointer", std::nullopt, Side::end, ink, accent},
        {"its start taken", 1, Side::none, accent, ink},
        {"its start under the pointer", std::nullopt, Side::start, accent, ink},
        {"neither", std::nullopt, Side::none, ink, ink},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageElement page(metrics_);
        PageElement::Update u;
        u.song = std::make_shared<const Song>(song);
        u.settings = chords;
        u.view.selectedBarline = c.selectedBarline;
        page.update(u);
        const std::shared_ptr<BarElement>& bar = page.line(0)->bars().at(2);
        const QRectF r = bar->geometry().rect;
        if (c.hovered != Side::none)
            bar->pointerMoved(QPointF(c.hovered == Side::start ? r.left() + 5.0 : r.right() - 5.0, r.center().y()));
        QImage image(1400, 500, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        page.paint(painter, QRectF(0, 0, 1400, 500));
        painter.end();
        // Below the chord row, where nothing else is drawn over the barlines.
        const QRectF inner = bar->geometry().inner;
        const int y = int(inner.bottom() - 8.0);
        std::optional<QRgb> start;
        std::optional<QRgb> end;
        ASSERT_TRUE(bar->barlines());
        for (const BarlineGeometry::Line& line : bar->barlines()->lines)
            if (line.width > 2.0)
                (line.start ? start : end) = image.pixel(int(inner.left() + line.x), y);
        EXPECT_EQ(start, std::optional<QRgb>(c.start));
        EXPECT_EQ(end, std::optional<QRgb>(c.end));
    }
}

// The volta bands of ranges are those of the lines the ranges reach that have a volta strip, in
// line order, each once: ranges out of the song are cut to it, backwards ones reach nothing.
TEST(VoltaBands, AreThoseOfTheLinesTheRangesReach)
{
    std::string form;
    for (int b = 0; b < 40; ++b)
        form += b ? " ." : ".";
    const auto song = std::make_shared<const Song>(formSong(form.c_str()));
    FakeTextMetrics metrics;
    SheetLayoutExtras extras;
    extras.extraVoltaSpans = {{5, 9}, {30, 30}, {37, 39}};
    const SheetLayout layout(song, AppSettings::defaults(), false, metrics, extras);
    const std::vector<std::pair<int, int>> ranges = {{30, 30}, {5, 9}, {12, 3}, {-4, 6}, {36, 60}};
    // Every line looked at, as a whole sheet would be.
    std::vector<QRectF> expected;
    for (int l = 0; l < layout.lineCount(); ++l) {
        const LineGeometry& g = layout.line(l);
        const int last = g.firstBar + g.barCount - 1;
        if (!g.hasVolta || g.barCount == 0 ||
            std::none_of(ranges.begin(), ranges.end(), [&](const auto& r) { return r.first <= last && g.firstBar <= r.second; }))
            continue;
        expected.push_back(QRectF(g.barAreaLeft(), g.top + g.markerHeight, g.barLefts.back(), VoltaStrip::kHeight)
                               .adjusted(-2.0, -6.0, 2.0, 2.0));
    }
    ASSERT_GE(expected.size(), 3u);
    EXPECT_EQ(sheet_overlays::voltaBandsOf(layout, ranges), expected);
    EXPECT_TRUE(sheet_overlays::voltaBandsOf(layout, {}).empty());
}

// A chord's automatic notes stand only on the staff of a bar without notes of its own: only such a
// bar has its chords voiced, and a chord edit among bars with notes voices none of them.
TEST_F(BarMemoPage, OnlyBarsThatDrawTheirChordsAutomaticNotesHaveThemVoiced)
{
    AppSettings modeB = AppSettings::defaults();
    modeB.globalModus = SongModus::modeB;
    const auto showVoiced = [&](const Song& song) {
        song_ = std::make_shared<const Song>(song);
        auto table = std::make_shared<const ChordVoicingTable>(song_, modeB.chordVoicing);
        PageElement::Update u;
        u.song = song_;
        u.settings = modeB;
        u.view.voicings = table;
        u.host = &host_;
        page_.update(u);
        // Elements are built when first asked for, as painting asks for them.
        for (int b = 0; b < int(song_->bars.size()); ++b)
            page_.barElement(b);
        return table;
    };
    EXPECT_EQ(showVoiced(formSong("c=C+n c=G7+n c=F+n c=C+n c=Am+n c=Dm+n c=G+n c=C+n"))->barsVoiced(), 0);
    // A bar of chords alone draws their notes: voiced, as its element's key shows.
    EXPECT_GT(showVoiced(formSong("c=C+n c=G7 c=F+n c=C+n"))->barsVoiced(), 0);
    ASSERT_NE(page_.barElement(1), nullptr);
    ASSERT_EQ(page_.barElement(1)->key().voicings.size(), 1u);
    EXPECT_TRUE(page_.barElement(1)->key().voicings[0].has_value());
    EXPECT_TRUE(page_.barElement(0)->key().voicings.empty());
}

TEST_F(BarMemoPage, NoteEntryKeysRepaintOnlyTheCursorsBarOrTheGridUnderThePointer)
{
    // Mode B in note-edit mode, the compass cursor in bar 2. A value key (the next note's value), the
    // triplet key and a grid change alter settings that every bar was drawn with before: each rebuilt
    // every bar and repainted the whole sheet, and laid out every line again.
    const Song song = formSong("n n n n n n n n");
    SheetViewState view;
    view.noteEditMode = true;
    view.compassCursorShown = true;
    view.compassCursor = CompassCursor{2, 1.0, 3};
    AppSettings settings = AppSettings::defaults();
    settings.globalModus = SongModus::modeB;
    song_ = std::make_shared<const Song>(song);
    const auto showWith = [&](const AppSettings& s) {
        PageElement::Update u;
        u.song = song_;
        u.settings = s;
        u.view = view;
        u.host = &host_;
        return page_.update(u);
    };
    showWith(settings);
    // The pointer rests on bar 5's staff, which shows the entry grid.
    const std::shared_ptr<BarElement>& hovered = page_.line(1)->bars().at(1);
    ASSERT_EQ(hovered->key().felder.barIndex, 5);
    hovered->pointerMoved(hovered->geometry().staff.center());
    ASSERT_TRUE(hovered->staffHovered());

    const auto repainted = [&] {
        QRegion r;
        for (const QRectF& a : page_.changedAreas())
            r += a.toAlignedRect();
        return r;
    };
    // The bar's column through its line, with the reach of its barlines and hover looks.
    const auto column = [&](int bar) {
        const QRectF b = page_.barElement(bar)->rect();
        const QRectF line = page_.line(bar / 4)->rect();
        return QRegion(QRectF(b.left() - 12.0, line.top() - 40.0, b.width() + 24.0, line.height() + 80.0).toAlignedRect());
    };
    struct Case {
        const char* name;
        std::function<void(AppSettings&)> change;
        std::set<int> rebuilt;
        int inside;  // the bar whose column holds every repainted area
    };
    const std::vector<Case> cases{
        {"value key", [](AppSettings& s) { s.activeNoteValue = 0.5; }, {2}, 2},
        {"triplet key", [](AppSettings& s) { s.activeTupletRatio = 3; }, {2}, 2},
        {"grid", [](AppSettings& s) { s.subdivisionsPerBeat = 4.0; }, {}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = elements();
        c.change(settings);
        showWith(settings);
        EXPECT_FALSE(page_.changedAll());
        EXPECT_EQ(page_.layout().linesLaidOut(), 0);
        EXPECT_EQ(rebuilt(before, elements()), c.rebuilt);
        const QRegion area = repainted();
        EXPECT_FALSE(area.isEmpty());
        EXPECT_TRUE(column(c.inside).contains(area.boundingRect())) << area.boundingRect().x() << ","
                                                                    << area.boundingRect().y();
    }
    // The cursor's bar draws the note the cursor would place now; the hovered bar its new grid.
    EXPECT_EQ(page_.barElement(2)->key().felder.cursorNoteValue, 0.5);
    EXPECT_EQ(page_.barElement(2)->key().felder.cursorTupletRatio, 3);
    EXPECT_EQ(page_.barElement(5)->chordRow()->gridStep, 0.25);
}

TEST_F(BarMemoPage, AKeptBarKeepsItsPicture)
{
    show(formSong("c=C c=F c=G c=C c=Am c=Dm c=G c=C"));
    QImage image(1400, 500, QImage::Format_ARGB32_Premultiplied);
    const auto paintAll = [&] {
        QPainter p(&image);
        page_.paint(p, QRectF(0, 0, 1400, 500));
    };
    // The first paint draws each bar straight away; the second keeps what it draws.
    paintAll();
    EXPECT_EQ(page_.barElement(0)->recordings(), 0);
    paintAll();
    EXPECT_EQ(page_.barElement(0)->recordings(), 1);
    EXPECT_EQ(page_.pictureCount(), 8);

    // Another bar's edit leaves this one's picture alone.
    show(edited(5, {.chordBars = std::vector<ChordBar>{{.startBeat = 0.0, .lengthBeats = 4.0, .chord = QStringLiteral("E")}}}));
    paintAll();
    paintAll();
    EXPECT_EQ(page_.barElement(0)->recordings(), 1);
    EXPECT_EQ(page_.barElement(5)->recordings(), 1);

    // The pointer over the staff changes the bar's look: its picture is made again.
    const std::shared_ptr<BarElement>& bar = page_.line(0)->bars().at(0);
    EXPECT_FALSE(bar->pointerMoved(bar->geometry().staff.center()).isEmpty());
    EXPECT_FALSE(bar->hasPicture());
    paintAll();
    paintAll();
    EXPECT_EQ(bar->recordings(), 2);
}

// The notes of a chord sounding early stand over the end of the bar before: the bar's picture
// keeps them, so a later paint from it still shows them, and a change of the bar repaints them.
TEST_F(BarMemoPage, NotesOfAChordSoundingEarlyStayOverTheBarBefore)
{
    show(formSong("c=C c=F c=G c=C"));
    show(edited(1, {.chordBars = std::vector<ChordBar>{{.startBeat = 0.0, .lengthBeats = 4.0,
                                                         .chord = QStringLiteral("F"), .preExtension = 0.25}}}));
    const BarElement* bar = page_.barElement(1);
    ASSERT_NE(bar, nullptr);
    const QRectF box = bar->geometry().rect;
    ASSERT_LT(bar->paintedArea().left(), box.left() - 20.0);
    // The strip of the bar before where the early notes stand.
    const QRect strip = QRectF(bar->paintedArea().left(), box.top(), box.left() - 6.0 - bar->paintedArea().left(),
                               box.height())
                            .toAlignedRect();
    const auto paintBar = [&] {
        QImage image(1400, 500, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        bar->paint(p, QRectF(0, 0, 1400, 500));
        p.end();
        return image.copy(strip);
    };
    const QImage straight = paintBar();
    const QImage fromPicture = paintBar();
    ASSERT_EQ(bar->recordings(), 1);
    QImage blank(straight.size(), straight.format());
    blank.fill(Qt::transparent);
    EXPECT_NE(straight, blank);
    EXPECT_EQ(fromPicture, straight);

    // Taking the early start away repaints the strip it drew on.
    show(edited(1, {.chordBars = std::vector<ChordBar>{{.startBeat = 0.0, .lengthBeats = 4.0, .chord = QStringLiteral("F")}}}));
    ASSERT_FALSE(page_.changedAll());
    QRegion changed;
    for (const QRectF& r : page_.changedAreas())
        changed += r.toAlignedRect();
    EXPECT_TRUE(changed.contains(strip));
}

TEST_F(BarMemoPage, APaintWithoutPicturesLeavesNoneAndDoesNotCount)
{
    show(formSong("c=C c=F c=G c=C"));
    QImage image(2800, 1000, QImage::Format_ARGB32_Premultiplied);
    const auto paintAll = [&](double scale) {
        QPainter p(&image);
        p.scale(scale, scale);
        page_.paint(p, QRectF(0, 0, 1400, 500));
    };
    {
        const BarElement::PaintWithoutPictures straight;
        paintAll(2.0);
        paintAll(2.0);
    }
    EXPECT_EQ(page_.pictureCount(), 0);
    EXPECT_EQ(page_.barElement(0)->recordings(), 0);
    // Afterwards the screen's first paint is still the bar's first, and its second keeps a picture.
    paintAll(1.0);
    EXPECT_EQ(page_.pictureCount(), 0);
    paintAll(1.0);
    EXPECT_EQ(page_.pictureCount(), 4);
    EXPECT_EQ(page_.barElement(0)->recordings(), 1);
}

TEST_F(BarMemoPage, PicturesOfBarsOutOfViewAreDropped)
{
    Song song;
    for (int b = 0; b < 240; ++b)
        song.bars.push_back(std::make_shared<const Bar>());
    show(song);
    QImage image(1400, 600, QImage::Format_ARGB32_Premultiplied);
    for (int pass = 0; pass < 2; ++pass) {
        for (double top = 0.0; top < page_.layout().heightPx(); top += 600.0) {
            QPainter p(&image);
            p.translate(0.0, -top);
            page_.paint(p, QRectF(0.0, top, 1400.0, 600.0));
        }
    }
    EXPECT_LE(page_.pictureCount(), 160);
    // The bars painted last keep theirs.
    EXPECT_TRUE(page_.barElement(239)->hasPicture());
    EXPECT_FALSE(page_.barElement(0)->hasPicture());
}

TEST_F(BarMemoPage, ChordLengthUnderThePointer)
{
    // Four 4/4 bars of 294 px (equal onsets, equal room): (294 − 16) / 4 = 69.5 px a beat from
    // 8 px inside each bar.
    Song song = formSong(". . . .");
    for (size_t i = 0; i < song.bars.size(); ++i)
        song.bars.set(i, song.bars[i]->copyShared(
            {.chordBars = std::vector<ChordBar>{{.startBeat = 2.0, .lengthBeats = 2.0, .chord = QStringLiteral("C")}}}));
    show(song);
    const LineElement& line = *page_.line(0);
    const double barLeft = 88.0;
    // Beat 3 of the first bar: one beat from the chord's start.
    EXPECT_NEAR(*line.crossBarLengthForX(0, 0, barLeft + 8.0 + 3 * 69.5), 1.0, 1e-9);
    // Far right of the line: to the end of the last bar, 16 − 2 beats.
    EXPECT_NEAR(*line.crossBarLengthForX(0, 0, 5000.0), 14.0, 1e-9);
    // Left of the chord: a negative length, left to the caller.
    EXPECT_NEAR(*line.crossBarLengthForX(0, 0, barLeft + 8.0), -2.0, 1e-9);
    EXPECT_FALSE(line.crossBarLengthForX(0, 1, 300.0));
    EXPECT_FALSE(line.crossBarLengthForX(9, 0, 300.0));
}

}  // namespace

}  // namespace bar_memo_test

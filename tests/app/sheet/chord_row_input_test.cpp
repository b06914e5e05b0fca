#include "app/sheet/chord_row_input.h"

#include "base/fake_scheduler.h"
#include "sheet/paint/bar_element.h"
#include "sheet/input/sheet_input_port.h"
#include "sheet/state/modifier_watch.h"
#include "shell/in_place_edits.h"
#include "app/sheet/sheet_canvas.h"
#include "sheet/state/tuplet_buildup.h"
#include "support/bundled_fonts.h"
#include "theme/qv_colors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace chord_row_input_test {

namespace {

// The page's part: bars replace the song's bars; chord Tab and added notes are recorded.
class ChordRowInputHost : public SheetInputPort {
public:
    ChordRowInputHost(SheetCanvas& canvas, std::shared_ptr<const Song> song) : canvas_(canvas), song_(std::move(song)) {}
    void updateBar(int bar, const BarPtr& changed) override
    {
        Song next = *song_;
        next.bars.set(size_t(bar), changed);
        song_ = std::make_shared<const Song>(std::move(next));
        canvas_.setSong(song_);
    }
    void chordTab(int bar, int chord, bool backwards) override { tabs.push_back({bar, chord, backwards}); }
    void addManualNote(int bar, const Note& note) override { notes.emplace_back(bar, note); }
    void chordEditingChanged(int, int, bool) override { ++editingReports; }
    const Song& song() const override { return *song_; }

    struct Tab {
        int bar, chord;
        bool backwards;
    };
    std::vector<Tab> tabs;
    std::vector<std::pair<int, Note>> notes;
    int editingReports = 0;

private:
    SheetCanvas& canvas_;
    std::shared_ptr<const Song> song_;
};

struct ChordRowInputTest : ::testing::Test {
    static void SetUpTestSuite() { loadBundledFonts(); }

    ChordRowInputTest()
    {
        Song s;
        for (int i = 0; i < 8; ++i)
            s.bars.push_back(std::make_shared<const Bar>());
        song = std::make_shared<const Song>(s);
        settings = AppSettings::defaults();
        settings.globalModus = SongModus::modeB;
        canvas.setSettings(settings);
        host = std::make_unique<ChordRowInputHost>(canvas, song);
        canvas.setSong(song);
        ChordRowInput::Services services;
        services.scheduler = &clock;
        services.port = host.get();
        services.buildup = &buildup;
        services.modifiers = &modifiers;
        services.settings = [this] { return settings; };
        services.inPlaceEdits = &edits;
        input = std::make_unique<ChordRowInput>(&canvas, services);
    }

    QPointF widgetPoint(QPointF sheet) const { return sheet * canvas.zoom() + QPointF(SheetCanvas::kMargin, SheetCanvas::kMargin); }

    void press(QPointF sheet, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPointF w = widgetPoint(sheet);
        QMouseEvent down(QEvent::MouseButtonPress, w, canvas.mapToGlobal(w), button, button, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, w, canvas.mapToGlobal(w), button, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &up);
    }
    void key(QWidget* to, int k)
    {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(to, &e);
    }

    FakeScheduler clock;
    TupletBuildupController buildup;
    ModifierWatch modifiers;
    AppSettings settings;
    std::shared_ptr<const Song> song;
    // The port outlives the canvas and the input.
    std::unique_ptr<ChordRowInputHost> host;
    SheetCanvas canvas;
    InPlaceEdits edits;
    std::unique_ptr<ChordRowInput> input;
};

TEST_F(ChordRowInputTest, AClickIntoAnEmptyBarTypesAChordAndEnterStoresItNormalised)
{
    const BarElement* bar = canvas.page().barElement(1);
    ASSERT_TRUE(bar && bar->chordRow());
    press(bar->chordRow()->rect.center());
    clock.flush();
    ASSERT_EQ(host->song().bars[1]->chordBars.size(), 1u) << "an empty chord over the whole bar";
    EXPECT_DOUBLE_EQ(host->song().bars[1]->chordBars[0].lengthBeats, 4.0);
    ASSERT_EQ(input->editingChord(), (ChordRef{1, 0}));
    ASSERT_TRUE(input->editor()->isVisibleTo(&canvas));

    input->editor()->setText(QStringLiteral("fmaj7"));
    Q_EMIT input->editor()->textEdited(input->editor()->text());
    key(input->editor(), Qt::Key_Return);
    EXPECT_EQ(host->song().bars[1]->chordBars[0].chord, QStringLiteral("Fmaj7"));
    EXPECT_FALSE(input->editingChord());
    EXPECT_FALSE(input->editor()->isVisibleTo(&canvas));
}

TEST_F(ChordRowInputTest, TabStoresAndMovesOn)
{
    press(canvas.page().barElement(2)->chordRow()->rect.center());
    clock.flush();
    input->editor()->setText(QStringLiteral("Am"));
    Q_EMIT input->editor()->textEdited(input->editor()->text());
    key(input->editor(), Qt::Key_Tab);
    EXPECT_EQ(host->song().bars[2]->chordBars[0].chord, QStringLiteral("Am"));
    ASSERT_EQ(host->tabs.size(), 1u);
    EXPECT_EQ(host->tabs[0].bar, 2);
    EXPECT_FALSE(host->tabs[0].backwards);
}

TEST_F(ChordRowInputTest, EscapeRemovesTheNewSlotAgain)
{
    press(canvas.page().barElement(3)->chordRow()->rect.center());
    clock.flush();
    key(input->editor(), Qt::Key_Escape);
    EXPECT_TRUE(host->song().bars[3]->chordBars.empty());
}

// The open field is one of the tab's editors: ending them leaves the edit as losing the keyboard
// does. A valid chord is stored, a refused text and an emptied field leave the new slot unfilled.
TEST_F(ChordRowInputTest, EndingTheTabsEditorsLeavesTheOpenChordEditAsLosingFocusDoes)
{
    struct Case {
        const char* typed;
        std::vector<QString> stored;
    };
    const Case cases[] = {
        {"fmaj7", {QStringLiteral("Fmaj7")}},
        {"xq", {}},
        {"", {}},
    };
    int bar = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        press(canvas.page().barElement(bar)->chordRow()->rect.center());
        clock.flush();
        ASSERT_TRUE(input->editingChord());
        EXPECT_TRUE(edits.anyOpen());
        input->editor()->setText(QString::fromLatin1(c.typed));
        Q_EMIT input->editor()->textEdited(input->editor()->text());
        edits.endAll();
        std::vector<QString> stored;
        for (const ChordBar& chord : host->song().bars[size_t(bar)]->chordBars)
            stored.push_back(chord.chord);
        EXPECT_EQ(stored, c.stored);
        EXPECT_FALSE(input->editingChord());
        EXPECT_FALSE(input->editor()->isVisibleTo(&canvas));
        EXPECT_FALSE(edits.anyOpen());
        ++bar;
    }
}

// The chord rows go (their tab was closed) while a field is open: the block that goes with them
// reports the end of its edit after the frame, and that report reaches nobody.
TEST_F(ChordRowInputTest, RowsThatGoWhileAFieldIsOpenHearNothingAfterwards)
{
    press(canvas.page().barElement(1)->chordRow()->rect.center());
    clock.flush();
    ASSERT_TRUE(input->editingChord());
    const int reports = host->editingReports;
    input.reset();
    EXPECT_FALSE(edits.anyOpen());
    clock.flush();
    EXPECT_EQ(host->editingReports, reports);
}

// The chord row under the pointer shows its light ground; after an inline edit ends under the
// pointer it stays plain until the pointer has moved more than 10 px.
TEST_F(ChordRowInputTest, TheChordRowUnderThePointerShowsItsHoverLook)
{
    const auto moveTo = [this](QPointF sheet) {
        const QPointF w = widgetPoint(sheet);
        QMouseEvent move(QEvent::MouseMove, w, canvas.mapToGlobal(w), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &move);
    };
    const auto groundAt = [this](QPointF sheet) {
        QImage img(canvas.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        canvas.paintSheet(p, img.rect());
        p.end();
        return QColor(img.pixel(widgetPoint(sheet).toPoint())).rgb() & 0xFFFFFF;
    };
    const QRectF row = canvas.page().barElement(1)->geometry().chordRow;
    const QPointF inside(row.left() + 20, row.center().y());
    const QRgb plain = groundAt(inside);
    EXPECT_NE(plain, 0xE6EEFAu);

    moveTo(inside);
    EXPECT_EQ(canvas.page().chordRowHoverBar(), 1);
    EXPECT_TRUE(canvas.page().barElement(1)->chordRowHoverLook());
    EXPECT_EQ(groundAt(inside), 0xE6EEFAu);
    moveTo(canvas.page().barElement(1)->geometry().staff.center());
    EXPECT_EQ(canvas.page().chordRowHoverBar(), std::nullopt);
    EXPECT_EQ(groundAt(inside), plain);

    // A chord typed into the row and the edit ended with the pointer resting on it.
    moveTo(inside);
    press(inside);
    clock.flush();
    ASSERT_EQ(input->editingChord(), (ChordRef{1, 0}));
    input->editor()->setText(QStringLiteral("G"));
    Q_EMIT input->editor()->textEdited(input->editor()->text());
    key(input->editor(), Qt::Key_Return);
    ASSERT_FALSE(input->editingChord());
    EXPECT_EQ(canvas.page().chordRowHoverBar(), std::nullopt);
    moveTo(inside + QPointF(6, 0));
    moveTo(inside + QPointF(16, 0));
    EXPECT_EQ(canvas.page().chordRowHoverBar(), std::nullopt) << "10 px from the first move after the edit";
    moveTo(inside + QPointF(17, 0));
    EXPECT_EQ(canvas.page().chordRowHoverBar(), 1);
    EXPECT_TRUE(canvas.page().barElement(1)->chordRowHoverLook()) << "on the bar built anew for the chord";

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&canvas, &leave);
    EXPECT_EQ(canvas.page().chordRowHoverBar(), std::nullopt);
}

TEST_F(ChordRowInputTest, AStaffClickPlacesANoteOnceTheDoubleClickTimeHasPassed)
{
    const BarElement* bar = canvas.page().barElement(0);
    ASSERT_TRUE(bar && bar->noteRow());
    const QRectF staff = bar->geometry().staff;
    const QPointF at(staff.left() + staff.width() * 0.3, staff.top() + bar->noteRow()->lineY);
    const QPointF w = widgetPoint(at);
    QMouseEvent move(QEvent::MouseMove, w, canvas.mapToGlobal(w), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &move);
    press(at);
    EXPECT_TRUE(host->notes.empty());
    clock.advance(std::chrono::milliseconds(QApplication::doubleClickInterval()));
    ASSERT_EQ(host->notes.size(), 1u);
    EXPECT_EQ(host->notes[0].first, 0);
    EXPECT_EQ(host->notes[0].second.pitchMidi, 71) << "the middle line";
}

// What the input's overlay shows over the canvas, in widget pixels.
QImage overlayImage(const SheetCanvas& canvas)
{
    for (QWidget* child : canvas.findChildren<QWidget*>())
        if (!qobject_cast<QLineEdit*>(child))
            return child->grab().toImage();
    return {};
}

// Whether the accent colour is drawn at the point or a pixel beside it (a line falls between pixels).
bool accentNear(const QImage& image, QPoint at)
{
    const QImage straight = image.convertToFormat(QImage::Format_ARGB32);
    const QColor accent = QvColors::accent();
    for (int dx = -1; dx <= 1; ++dx) {
        const QColor c = QColor::fromRgba(straight.pixel(at + QPoint(dx, 0)));
        if (c.alpha() > 96 && std::abs(c.red() - accent.red()) <= 12 && std::abs(c.green() - accent.green()) <= 12 &&
            std::abs(c.blue() - accent.blue()) <= 12)
            return true;
    }
    return false;
}

void hover(SheetCanvas& canvas, QPointF widget)
{
    QMouseEvent move(QEvent::MouseMove, widget, canvas.mapToGlobal(widget), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&canvas, &move);
}

// With the scissors on, a chord under the pointer shows where it would be cut, snapped to the grid,
// with the length of its first part, under the cross cursor.
TEST_F(ChordRowInputTest, TheScissorsShowTheCutLineAndTheFirstPartsLength)
{
    host->updateBar(1, song->bars[1]->copyShared({.chordBars = std::vector<ChordBar>{
                                                      {.startBeat = 0.0, .lengthBeats = 4.0, .chord = "C"}}}));
    SheetViewState view;
    view.cutMode = true;
    canvas.setViewState(view);
    const ChordRowSegmentView* chord = canvas.page().barElement(1)->chordRow()->chordView(0);
    ASSERT_NE(chord, nullptr);
    const QRectF block = chord->rect;
    // A quarter of the way in, a little past it: the cut snaps to beat 1.
    hover(canvas, widgetPoint(QPointF(block.left() + block.width() * 0.27, block.center().y())));
    EXPECT_EQ(canvas.cursor().shape(), Qt::CrossCursor);
    const QImage shown = overlayImage(canvas);
    const QPoint onLine = widgetPoint(QPointF(block.left() + block.width() / 4.0, block.center().y())).toPoint();
    EXPECT_TRUE(accentNear(shown, onLine));
    // The label of the first part's length stands above the block.
    const QPoint label = widgetPoint(QPointF(block.left() + block.width() / 4.0 - 14.0, block.top() - 12.0)).toPoint();
    EXPECT_TRUE(accentNear(shown, label));
}

// Shift over a note of the staff shows how to tie it, in a hint beside the pointer.
TEST_F(ChordRowInputTest, ShiftOverANoteShowsTheTieHint)
{
    host->updateBar(0, song->bars[0]->copyShared({.notes = std::vector<Note>{
                                                      {.startBeat = 0.0, .lengthBeats = 2.0, .pitchMidi = 71}}}));
    const BarElement* bar = canvas.page().barElement(0);
    ASSERT_TRUE(bar && bar->noteRow());
    const QRectF staff = bar->geometry().staff;
    const double noteX = staff.left() + bar->noteRow()->beatAnchors.front().x;
    const QPointF at(noteX, staff.top() + bar->noteRow()->lineY);
    const QPoint inHint = widgetPoint(at + QPointF(14.0 + 5.0, 14.0 + 5.0)).toPoint();
    hover(canvas, widgetPoint(at));
    const QRgb without = QColor(overlayImage(canvas).pixel(inHint)).rgba();
    modifiers.setModifiers(Qt::ShiftModifier);
    hover(canvas, widgetPoint(at));
    const QColor with = QColor(overlayImage(canvas).pixel(inHint));
    EXPECT_NE(with.rgba(), without);
    EXPECT_EQ(with.rgb() & 0xFFFFFF, QvColors::panelBg().rgb() & 0xFFFFFF);
}

}  // namespace

}  // namespace chord_row_input_test

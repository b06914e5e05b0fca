/*
 * Runs the top tool bar inside a whole main window and checks both directions of its wiring: a
 * click changes the active tab, the settings, the audio engine or the MIDI input, and a change
 * there comes back as a new spec on the bar's controls. The rig finds controls by name, clicks
 * them, and lets the window settle before a test reads anything. Controls keep their identity when
 * the bar rebuilds, so the tests hold on to pointers and read the spec anew. Tooltips and the
 * strip's scrolling move with the fake clock.
 */
#include "app/window/main_window_rig.h"

#include "app/toolbar/metro_group.h"
#include "app/toolbar/tb_controls.h"
#include "app/toolbar/top_toolbar.h"
#include "widgets/popup_menu.h"
#include "widgets/small_controls.h"

#include <QEnterEvent>
#include <QLineEdit>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "support/qstring_printer.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace top_toolbar_test {

using namespace std::chrono_literals;

namespace {

struct BarRig : MainWindowRig {
    QvTopToolbar* bar() const { return view->topToolbar(); }
    DokumentTab& active() { return state->aktiv(); }
    // Looks a control up by name and checks its type too. A wrong name or type is reported with
    // the name, and null is returned all the same, so look for that message first when a test
    // stops right after this call.
    template <typename T = TbSpecControl>
    T* control(const char* name) const
    {
        auto* c = dynamic_cast<T*>(bar()->control(QString::fromLatin1(name)));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // A point of (0, 0) counts as none given and means the centre, so a click near the corner has
    // to use another point, such as (1, 1).
    void click(QWidget* w, QPoint at = {})
    {
        QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
        settle();
    }
    // The view is given the window's new rectangle by hand, so both sizes have to change together.
    void resizeWindow(int width)
    {
        window.resize(width, 900);
        view->setGeometry(window.rect());
        settle();
    }
    // The open popup of the window, or null.
    QvPopupOverlay* popup() const
    {
        // Popups that are closing may still be children of the window, and a submenu is an overlay
        // of its own; neither counts as the open popup.
        for (auto* o : window.findChildren<QvPopupOverlay*>())
            if (!o->removed() && !o->config().isSubmenu)
                return o;
        return nullptr;
    }
    // Chooses the row with the label in the open popup.
    void choose(const QString& label)
    {
        QvPopupOverlay* p = popup();
        ASSERT_NE(p, nullptr);
        for (const QvMenuRowData& row : p->config().entries) {
            // A row with a negative value id cannot be chosen, even if its label matches, so the
            // search goes on past it.
            if (row.label == label && row.valueId >= 0) {
                // Calls the popup's own callback instead of clicking the row, so rows need not be
                // in view. The loop is left right after it, since the choice may take the popup
                // and its entries away.
                p->config().onSelected(row.valueId);
                settle();
                return;
            }
        }
        FAIL() << "no row " << label.toStdString();
    }
    static void enter(QWidget* w)
    {
        const QPointF at = QPointF(w->rect().center());
        QEnterEvent e(at, w->mapTo(w->window(), at), w->mapToGlobal(at));
        QApplication::sendEvent(w, &e);
    }
    static void leave(QWidget* w)
    {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    }
};

} // namespace

TEST(TopToolbar, ReportsItsUnscaledWidthAndRegistersEveryGroupForHelp)
{
    BarRig rig;
    ASSERT_GT(rig.bar()->rowWidth(), 0.0);
    // The 16 are the bar's margins of 8 px at either end, the same 8 px at which the strip starts
    // in the scrolling test.
    EXPECT_DOUBLE_EQ(rig.state->ttBreite().get(), rig.bar()->rowWidth() + 16.0);
    const char* ids[] = {"tt.play",  "tt.loop",        "tt.repeat", "tt.midi", "tt.instrument",
                         "tt.autochord", "tt.undo",    "tt.mode",   "tt.barsperline", "tt.raster",
                         "tt.zoom",  "tt.tempo",       "tt.pdf"};
    for (const char* id : ids) {
        const std::vector<HelpArea*> areas = rig.state->help().areasFor(QString::fromLatin1(id));
        ASSERT_EQ(areas.size(), 1u) << id;
        const std::vector<QRectF> rects = areas.front()->visibleRects();
        ASSERT_FALSE(rects.empty()) << id;
        TbGroupView* group = rig.bar()->group(QString::fromLatin1(id));
        ASSERT_NE(group, nullptr) << id;
        // The help area has to cover exactly its group, measured in the window's coordinates,
        // because help draws over the whole window and not inside the bar.
        EXPECT_EQ(rects.front(), QRectF(group->mapTo(&rig.window, QPoint(0, 0)), QSizeF(group->size()))) << id;
    }
    // Wider than the row: no triangle, no scrolling.
    EXPECT_FALSE(rig.bar()->backTriangle()->isVisible());
    EXPECT_FALSE(rig.bar()->forwardTriangle()->isVisible());
    // At scale 1.2 the row is drawn larger; the report stays the unscaled width.
    const double unscaled = rig.state->ttBreite().get();
    // Made wide first, so that the larger row has room and the check is about scale alone.
    rig.resizeWindow(2400);
    rig.settings.setTopBarScale(1.2);
    rig.settle();
    EXPECT_DOUBLE_EQ(rig.bar()->scale(), 1.2);
    EXPECT_EQ(rig.bar()->height(), 65);
    // Were the scaled width reported, the value would change with the very scale it describes; it
    // has to stay as it was at scale 1.
    EXPECT_DOUBLE_EQ(rig.state->ttBreite().get(), unscaled);
}

TEST(TopToolbar, ANarrowWindowScrollsTheStripWithItsTriangles)
{
    BarRig rig;
    rig.resizeWindow(700);
    QvScrollAffordance* back = rig.bar()->backTriangle();
    QvScrollAffordance* forward = rig.bar()->forwardTriangle();
    EXPECT_FALSE(back->isVisible()) << "at the start";
    ASSERT_TRUE(forward->isVisible());
    EXPECT_EQ(forward->width(), 22);
    // QRect::right() is the last pixel inside, one less than the edge: 700 - 8 - 1 = 691.
    EXPECT_EQ(forward->geometry().right(), 700 - 8 - 1) << "inside the bar's 8 px";
    EXPECT_EQ(rig.bar()->strip()->geometry().left(), 8);

    rig.click(forward);
    // The scrolling runs on the clock, and a second is enough for it to arrive. The events are
    // then processed so that the triangles have caught up.
    rig.clock.advance(1s);
    QApplication::processEvents();
    EXPECT_TRUE(back->isVisible()) << "at the end";
    EXPECT_FALSE(forward->isVisible());
    const std::optional<StripScroll> end = rig.bar()->scrollPosition();
    ASSERT_TRUE(end);
    // One click carries the strip all the way to its end here, so offset and maximum are equal.
    EXPECT_DOUBLE_EQ(end->offset, end->max);
    // The last group's right edge meets the strip's right edge.
    TbGroupView* pdf = rig.bar()->group(QStringLiteral("tt.pdf"));
    // The + 1 turns the strip's last pixel into its edge. The tolerance of 1.5 px allows for a
    // fractional offset rounded to whole pixels.
    EXPECT_NEAR(pdf->mapTo(rig.bar(), QPoint(pdf->width(), 0)).x(), rig.bar()->strip()->geometry().right() + 1, 1.5);

    // A tab switch keeps the offset.
    rig.state->neuerTab();
    rig.settle();
    ASSERT_EQ(rig.state->tabs().size(), 2u);
    // The second tab brings a change of content but no jump: the scroll offset belongs to the bar
    // and not to the tab.
    EXPECT_DOUBLE_EQ(rig.bar()->scrollPosition()->offset, end->offset);

    rig.click(back);
    rig.clock.advance(1s);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(rig.bar()->scrollPosition()->offset, 0.0);
    EXPECT_FALSE(back->isVisible());
    EXPECT_TRUE(forward->isVisible());
}

TEST(TopToolbar, FollowsTheActiveTabOnly)
{
    BarRig rig;
    DokumentTab& first = rig.active();
    rig.state->neuerTab();
    rig.settle();
    DokumentTab& second = rig.active();
    ASSERT_NE(&first, &second);
    // Counting builds shows work that leaves no trace on screen: a change in the background tab
    // must not even cause a rebuild.
    const int builds = rig.bar()->builds();
    first.zoomController.setZoom(1.5);
    first.undoRedoBus.setAvailability({.canUndo = true, .canRedo = true});
    EXPECT_EQ(rig.bar()->builds(), builds) << "the tab in the background";
    second.zoomController.setZoom(0.5);
    // Only more than before, not one more, since a single change may rebuild the bar more than
    // once.
    EXPECT_GT(rig.bar()->builds(), builds);
    EXPECT_EQ(rig.control<FlyoutBtn>("zoom")->spec().label, QStringLiteral("50%"));
}

TEST(TopToolbar, UndoAndRedoAfterAnEditOnTheSheet)
{
    BarRig rig;
    TbBtn* undo = rig.control<TbBtn>("undo");
    // Dimmed, as a new song has nothing to undo. The same pointer is read again after the edit.
    EXPECT_EQ(undo->spec().opacity, 0.35);
    // An edit: four bars per line become six, through the bars-per-line list.
    rig.click(rig.control("barsPerLine"));
    rig.choose(QStringLiteral("6"));
    EXPECT_EQ(rig.active().songInfoBus.barsPerLine(), 6);
    EXPECT_EQ(rig.control<FlyoutBtn>("barsPerLine")->spec().label, QStringLiteral("6"));
    EXPECT_EQ(undo->spec().opacity, 1.0);
    EXPECT_EQ(QApplication::focusWidget(), rig.activePage()) << "the list hands the keys back to the sheet";

    // The tap has to reach the sheet's history and the result has to come back: the song returns
    // to four bars, undo dims again and redo lights up.
    rig.click(undo);
    EXPECT_EQ(rig.active().songInfoBus.barsPerLine(), 4);
    EXPECT_EQ(undo->spec().opacity, 0.35);
    TbBtn* redo = rig.control<TbBtn>("redo");
    EXPECT_EQ(redo->spec().opacity, 1.0);
    rig.click(redo);
    EXPECT_EQ(rig.active().songInfoBus.barsPerLine(), 6);
}

TEST(TopToolbar, ZoomFlyoutOpensUnderItselfAndSetsTheZoom)
{
    BarRig rig;
    FlyoutBtn* zoom = rig.control<FlyoutBtn>("zoom");
    EXPECT_EQ(zoom->spec().label, QStringLiteral("Fit width"));
    rig.click(zoom);
    QvPopupOverlay* popup = rig.popup();
    ASSERT_NE(popup, nullptr);
    // The popup hangs from the button's lower left corner with a gap of 4 px, in window
    // coordinates because the overlay lies over the whole window.
    EXPECT_EQ(popup->config().position, QPointF(zoom->mapTo(&rig.window, QPoint(0, zoom->height()))) + QPointF(0, 4));
    EXPECT_EQ(popup->config().entries.size(), 8u);
    EXPECT_EQ(popup->config().width, zoom->spec().width);
    rig.choose(QStringLiteral("75%"));
    EXPECT_DOUBLE_EQ(rig.active().zoomController.zoom(), 0.75);
    // Choosing a fixed percentage has to end fitting as well, or the next resize would replace the
    // 75% just chosen.
    EXPECT_FALSE(rig.active().zoomController.fitMode());
    EXPECT_EQ(zoom->spec().label, QStringLiteral("75%"));
    EXPECT_EQ(rig.bar()->group(QStringLiteral("tt.zoom"))->group().sections[0].label, QStringLiteral("Zoom  75%"));
}

TEST(TopToolbar, TempoTypedWheeledAndEscaped)
{
    BarRig rig;
    MetroGroup* metro = rig.control<MetroGroup>("tempo");
    MgTempoPart* tempo = metro->tempo();
    // Read from the song and not written as a number, so the test does not depend on the default
    // tempo.
    const int start = rig.active().songInfoBus.tempoBpm();
    EXPECT_EQ(tempo->bpm(), start);

    rig.click(tempo);
    ASSERT_TRUE(tempo->state().editing());
    EXPECT_TRUE(tempo->field()->isVisible());
    EXPECT_TRUE(tempo->field()->hasFocus());
    // The old tempo is selected on opening, so typing replaces it. Without that, "1000" would be
    // added to the old digits.
    EXPECT_EQ(tempo->field()->selectedText(), QString::number(start));
    QTest::keyClicks(tempo->field(), QStringLiteral("1000"));
    QTest::keyClick(tempo->field(), Qt::Key_Return);
    rig.settle();
    EXPECT_FALSE(tempo->state().editing());
    // 1000 is above the upper limit, so 400 arrives; the field then shows the song's value and not
    // the typed one.
    EXPECT_EQ(rig.active().songInfoBus.tempoBpm(), 400) << "the sheet took the clamped tempo";
    EXPECT_EQ(tempo->bpm(), 400);

    // Escape discards.
    rig.click(tempo);
    QTest::keyClicks(tempo->field(), QStringLiteral("90"));
    QTest::keyClick(tempo->field(), Qt::Key_Escape);
    rig.settle();
    EXPECT_FALSE(tempo->state().editing());
    EXPECT_EQ(rig.active().songInfoBus.tempoBpm(), 400);

    // A tap outside commits.
    rig.click(tempo);
    QTest::keyClicks(tempo->field(), QStringLiteral("90"));
    // Any other control would do as the outside. The commit has to happen with the press there,
    // without Return.
    rig.click(rig.control("pdfExport"));
    EXPECT_FALSE(tempo->state().editing());
    EXPECT_EQ(rig.active().songInfoBus.tempoBpm(), 90);

    // The wheel: one step per notch.
    const auto wheel = [&](int dy) {
        const QPointF at = QPointF(tempo->rect().center());
        QWheelEvent e(at, tempo->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(tempo, &e);
        rig.settle();
    };
    wheel(120);
    EXPECT_EQ(rig.active().songInfoBus.tempoBpm(), 91);
    // Three notches' worth of angle in a single event still moves the tempo by one, from 91 to 90.
    wheel(-360);
    EXPECT_EQ(rig.active().songInfoBus.tempoBpm(), 90);
}

// The field was opened over one tab's song and the tool bar is handed another tab before it commits:
// the typed tempo goes to the tab it was typed for, not to the one in front by then.
TEST(TopToolbar, ATypedTempoGoesToTheTabItWasTypedFor)
{
    BarRig rig;
    DokumentTab& typedFor = rig.active();
    rig.state->neuerTab();
    rig.settle();
    DokumentTab& other = rig.active();
    ASSERT_NE(&other, &typedFor);
    // Sets the bar's tab directly and leaves the window's active tab alone, so the bar shows the
    // first tab while the second one is in front.
    rig.bar()->setTab(TopToolbarTab::of(typedFor));
    rig.settle();
    MgTempoPart* tempo = rig.control<MetroGroup>("tempo")->tempo();
    rig.click(tempo);
    QTest::keyClicks(tempo->field(), QStringLiteral("96"));
    // The switch comes while the field is still open, between typing and Return. This order is the
    // point of the test.
    rig.bar()->setTab(TopToolbarTab::of(other));
    QTest::keyClick(tempo->field(), Qt::Key_Return);
    rig.settle();
    EXPECT_EQ(typedFor.songInfoBus.tempoBpm(), 96);
    // 120 is the second tab's untouched tempo; a commit that looked up the bar's tab only at
    // Return would have put 96 here.
    EXPECT_EQ(other.songInfoBus.tempoBpm(), 120);
}

TEST(TopToolbar, TooltipsShowAfterTheirDelay)
{
    BarRig rig;
    TbBtn* pdf = rig.control<TbBtn>("pdfExport");
    BarRig::enter(pdf);
    // 399 ms and then 1 ms pin the usual delay to exactly 400 ms.
    rig.clock.advance(399ms);
    EXPECT_FALSE(pdf->shownTip());
    rig.clock.advance(1ms);
    ASSERT_TRUE(pdf->shownTip());
    EXPECT_EQ(*pdf->shownTip(), QStringLiteral("PDF export"));
    BarRig::leave(pdf);
    EXPECT_FALSE(pdf->shownTip());

    // The density toggle waits 300 ms.
    DensityToggleBtn* density = rig.control<DensityToggleBtn>("density");
    BarRig::enter(density);
    rig.clock.advance(300ms);
    ASSERT_TRUE(density->shownTip());
    EXPECT_EQ(*density->shownTip(), QStringLiteral("Print density: Expanded, click for Compact"));
    BarRig::leave(density);

    // A drop-down carries its item's tip.
    FlyoutBtn* grid = rig.control<FlyoutBtn>("grid");
    BarRig::enter(grid);
    rig.clock.advance(400ms);
    ASSERT_TRUE(grid->shownTip());
    EXPECT_EQ(*grid->shownTip(), QStringLiteral("Grid for note input (snap)"));
    BarRig::leave(grid);
}

TEST(TopToolbar, DisabledTogglesShowTheArrowAndIgnoreTapsButKeepTheirTip)
{
    BarRig rig;
    // States what the test rests on: the slashes toggle is disabled in mode A and enabled in mode
    // B.
    ASSERT_EQ(rig.settings.settings().globalModus, SongModus::modeA);
    IconBtn* slashes = rig.control<IconBtn>("slashes");
    EXPECT_TRUE(slashes->spec().disabled);
    EXPECT_EQ(slashes->cursor().shape(), Qt::ArrowCursor);
    rig.click(slashes);
    EXPECT_FALSE(rig.settings.settings().slashesActive);
    BarRig::enter(slashes);
    // The tip still comes after its usual delay, so a disabled toggle can explain itself though it
    // takes no taps.
    rig.clock.advance(400ms);
    EXPECT_TRUE(slashes->shownTip());
    BarRig::leave(slashes);

    // Mode B enables it; a tap turns the slashes on.
    rig.click(rig.control("modus"));
    EXPECT_EQ(rig.settings.settings().globalModus, SongModus::modeB);
    EXPECT_FALSE(slashes->spec().disabled);
    EXPECT_EQ(slashes->cursor().shape(), Qt::PointingHandCursor);
    rig.click(slashes);
    EXPECT_TRUE(rig.settings.settings().slashesActive);

    // The round toggle takes taps only inside its circle.
    rig.click(rig.control("modus"), QPoint(1, 1));
    EXPECT_EQ(rig.settings.settings().globalModus, SongModus::modeB);
}

TEST(TopToolbar, AccidentalToggleTellsItsNewModeRightAfterATap)
{
    BarRig rig;
    IconBtn* accidentals = rig.control<IconBtn>("accidentals");
    rig.click(accidentals);
    EXPECT_EQ(rig.settings.settings().accidentalDisplayMode, AccidentalDisplayMode::chordBased);
    // No enter event and no wait come before this: the tap itself shows the tip, already with the
    // new mode's text.
    ASSERT_TRUE(accidentals->shownTip());
    EXPECT_EQ(*accidentals->shownTip(), QStringLiteral("Current accidental display: Chord-based"));
}

TEST(TopToolbar, InstrumentMenuOpensUnderTheButton)
{
    BarRig rig;
    TbBtn* instrument = rig.control<TbBtn>("instrument");
    // Taken while the first instrument is shown, so the last check can prove that a longer or
    // shorter name does not shift the controls beside it.
    const int width = instrument->width();
    rig.click(instrument);
    QvPopupOverlay* popup = rig.popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->config().position,
              QPointF(instrument->mapTo(&rig.window, QPoint(0, instrument->height()))) + QPointF(0, 4));
    ASSERT_EQ(popup->config().entries.size(), 10u);
    EXPECT_TRUE(popup->config().entries[0].checked) << "the grand piano, chosen now";
    EXPECT_EQ(popup->config().entries[0].height, 30.0);
    rig.choose(QStringLiteral("Strings"));
    EXPECT_EQ(rig.settings.settings().instrumentPatch, 48);
    // The setting and the engine are checked apart, as a stored patch alone would not change the
    // sound.
    EXPECT_EQ(rig.engine->instrument, 48);
    EXPECT_EQ(instrument->spec().label, QStringLiteral("Strings"));
    EXPECT_EQ(instrument->width(), width) << "the button keeps its width";
}

TEST(TopToolbar, MidiDeviceEntryOpensTheAudioSettings)
{
    BarRig rig;
    rig.click(rig.control("midi"));
    rig.choose(QStringLiteral("Choose MIDI device …"));
    ASSERT_FALSE(rig.dialogs.opened.isEmpty());
    EXPECT_EQ(rig.dialogs.opened.last(), QStringLiteral("settings"));
    EXPECT_EQ(rig.dialogs.settingsPage, SettingsDialogPage::audio);
    // The entry only opens the dialog. It must not count as a choice of input mode, though it
    // stands in the same list as the modes.
    EXPECT_EQ(rig.midi->mode(), MidiInputMode::off);

    // The first choice closed the list, so it is opened again for the second.
    rig.click(rig.control("midi"));
    rig.choose(QStringLiteral("Record"));
    EXPECT_EQ(rig.midi->mode(), MidiInputMode::record);
    EXPECT_TRUE(rig.control<FlyoutBtn>("midi")->spec().warn);
}

TEST(TopToolbar, PlayPrintModeAndPdfReachTheTab)
{
    BarRig rig;
    PlayButton* play = rig.control<PlayButton>("play");
    rig.click(play);
    // The fake engine answers the click, and its state comes back as the spec's playing flag,
    // which gives the button its danger colour.
    EXPECT_TRUE(rig.engine->isPlaying());
    EXPECT_TRUE(play->spec().playing);
    EXPECT_EQ(play->glyphColor(), QvColors::danger());
    rig.click(play);
    EXPECT_FALSE(rig.engine->isPlaying());

    TbBtn* preview = rig.control<TbBtn>("pdfPreview");
    rig.click(preview);
    // Any variant but off will do, since which one the button turns on is not the concern here.
    EXPECT_NE(rig.active().printModeController.variant(), PrintModeVariant::off);
    EXPECT_TRUE(preview->spec().active);
    rig.click(preview);
    EXPECT_EQ(rig.active().printModeController.variant(), PrintModeVariant::off);
}

TEST(TopToolbar, AButtonWithoutAnActionShowsHoverButTakesNoTap)
{
    BarRig rig;
    TbBtn* undo = rig.control<TbBtn>("undo");
    // Undo has no action because nothing has been edited yet. The button is not marked disabled,
    // so it keeps its pointing hand and its hover.
    ASSERT_FALSE(undo->spec().onTap);
    EXPECT_EQ(undo->cursor().shape(), Qt::PointingHandCursor);
    BarRig::enter(undo);
    EXPECT_TRUE(undo->hovering());
    rig.click(undo);
    // No request may be left on the bus, or the page would carry out an undo that nobody could
    // have asked for.
    EXPECT_FALSE(rig.active().undoRedoBus.request());
    BarRig::leave(undo);
    EXPECT_FALSE(undo->hovering());
}

} // namespace top_toolbar_test

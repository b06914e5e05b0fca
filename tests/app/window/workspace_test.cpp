#include "base/fake_scheduler.h"
#include "base/status_overlay_controller.h"
#include "settings/app_settings_controller.h"
#include "shell/dokument_tab.h"
#include "app/window/workspace.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace workspace_test {

using namespace std::chrono_literals;

namespace {

// A page that takes the focus and remembers where the workspace placed it.
class ProbePage : public QWidget {
public:
    ProbePage(const SheetPageInputs& in, QWidget* parent) : QWidget(parent), inputs(in)
    {
        setFocusPolicy(Qt::StrongFocus);
    }
    SheetPageInputs inputs;
    PageTransform placed;
    int reconfigured = 0;
};

struct WorkspaceRig {
    WorkspaceRig()
        : status(clock),
          settings(AppSettings{}, [](const AppSettings&) {}),
          context{settings, status, clock},
          tab(std::make_shared<DokumentTab>(clock))
    {
        PageHooks hooks;
        hooks.make = [this](const SheetPageInputs& in, QWidget* parent) {
            page = new ProbePage(in, parent);
            return page;
        };
        hooks.reconfigure = [](QWidget* p, const SheetPageInputs& in) {
            static_cast<ProbePage*>(p)->inputs = in;
            ++static_cast<ProbePage*>(p)->reconfigured;
        };
        hooks.place = [](QWidget* p, const PageTransform& t) { static_cast<ProbePage*>(p)->placed = t; };
        SheetPageInputs e;
        e.tab = tab;
        e.isActive = true;
        ws = std::make_unique<QvWorkspace>(context, hooks, e);
        // 28 px of padding and the vertical scroll bar leave the sheet view 1000 px.
        const int bar = ws->verticalScrollBar()->sizeHint().width();
        ws->resize(1028 + bar, 700);
        ws->show();
        clock.flush();
    }

    ZoomController& zoom() { return tab->zoomController; }
    // Where a sheet point lies in the sheet view.
    QPointF inView(QPointF sheetPoint)
    {
        const QPointF local = page->placed.sheetToWidget().map(sheetPoint);
        return ws->scaledSheet()->mapTo(ws->sheetView(), local.toPoint()) + (local - local.toPoint());
    }
    void wheel(QPointF atView, int angle, Qt::KeyboardModifiers mods)
    {
        const QPointF atViewport = ws->sheetView()->mapTo(ws->viewport(), atView.toPoint());
        QWheelEvent e(atViewport, ws->viewport()->mapToGlobal(atViewport), QPoint(), QPoint(0, angle), Qt::NoButton,
                      mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(ws->viewport(), &e);
    }
    void key(int k, Qt::KeyboardModifiers mods)
    {
        QKeyEvent press(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(page, &press);
    }

    FakeScheduler clock;
    StatusOverlayController status;
    AppSettingsController settings;
    AppContext context;
    std::shared_ptr<DokumentTab> tab;
    ProbePage* page = nullptr;
    std::unique_ptr<QvWorkspace> ws;
};

} // namespace

TEST(QvWorkspace, SizesThePageByLineCountAndZoom)
{
    WorkspaceRig rig;
    ASSERT_EQ(rig.ws->viewportWidth(), 1000.0);
    rig.zoom().setZoom(1.0);
    rig.clock.flush();
    EXPECT_EQ(rig.page->size(), QSize(1300, 4409));
    rig.tab->lineCount.set(2);
    EXPECT_EQ(rig.page->size(), QSize(1300, 746));
    rig.zoom().setZoom(0.5);
    EXPECT_EQ(rig.page->size(), QSize(650, 373));
    EXPECT_EQ(rig.page->placed.zoom, 0.5);
    EXPECT_FALSE(rig.page->placed.whitePage);
    // Narrow: centred in the 1000 px view.
    rig.clock.flush();
    EXPECT_EQ(rig.ws->scaledSheet()->x(), 175);
}

TEST(QvWorkspace, TheScrollRangeEndsWithThePageAsTheSheetLaidItOut)
{
    // 500 lines that the sheet laid out 75,080 px high: the page is that high, not 500 × 333 + 80,
    // and scrolled to the end the view shows the page's bottom with the room below it (20 + 14).
    WorkspaceRig rig;
    rig.zoom().setZoom(1.0);
    rig.clock.flush();
    rig.tab->lineCount.set(500);
    rig.tab->sheetHeight.set(75080.0);
    EXPECT_EQ(rig.page->size(), QSize(1300, 75080));
    const int view = rig.ws->viewport()->height();
    EXPECT_EQ(rig.ws->verticalScrollBar()->maximum(), 20 + 75080 + 20 + 14 - view);
    rig.zoom().setZoom(0.5);
    EXPECT_EQ(rig.page->size(), QSize(650, 37540));
    EXPECT_EQ(rig.ws->verticalScrollBar()->maximum(), 20 + 37540 + 20 + 14 - view);
}

TEST(QvWorkspace, PrintMarginsScaleTheContentAndAnExportCapturesWithoutThemAtZoomOne)
{
    WorkspaceRig rig;
    rig.settings.setPrintMargins({.leftMm = 20.0, .rightMm = 20.0});
    rig.zoom().setZoom(1.4);
    rig.tab->printModeController.toggle();
    EXPECT_TRUE(rig.page->placed.whitePage);
    EXPECT_NEAR(rig.page->placed.contentScale, 0.8095, 1e-4);
    EXPECT_NEAR(rig.page->placed.contentOffset.x(), 123.81, 1e-2);

    rig.page->inputs.setExportBusy(true);
    EXPECT_EQ(rig.zoom().zoom(), 1.0);
    EXPECT_FALSE(rig.page->placed.whitePage);
    EXPECT_EQ(rig.page->placed.contentScale, 1.0);
    rig.page->inputs.setExportBusy(false);
    EXPECT_EQ(rig.zoom().zoom(), 1.4);
    EXPECT_FALSE(rig.zoom().fitMode());
    EXPECT_TRUE(rig.page->placed.whitePage);

    // The page's own switch of print mode and zoom.
    rig.page->inputs.setPrintMode(true);
    EXPECT_NE(rig.tab->printModeController.variant(), PrintModeVariant::off);
    rig.page->inputs.setPrintMode(false);
    EXPECT_EQ(rig.tab->printModeController.variant(), PrintModeVariant::off);
    rig.page->inputs.applyZoom(0.8, false);
    EXPECT_EQ(rig.zoom().zoom(), 0.8);
    rig.page->inputs.applyZoom(0.8, true);
    EXPECT_TRUE(rig.zoom().fitMode());
}

TEST(QvWorkspace, ControlWheelZoomsAroundThePointerAndTheWheelAloneScrolls)
{
    WorkspaceRig rig;
    rig.zoom().setZoom(1.0);
    rig.clock.flush();
    // Wide: the sheet's left edge at the view's left.
    ASSERT_EQ(rig.ws->horizontalScrollBar()->value(), 1500);
    rig.ws->verticalScrollBar()->setValue(300);
    const QPointF pointer(400, 220);
    const QPointF sheetPoint(400, 500); // (220 - (20 - 300)) / 1
    ASSERT_NEAR(rig.inView(sheetPoint).x(), pointer.x(), 0.5);
    ASSERT_NEAR(rig.inView(sheetPoint).y(), pointer.y(), 0.5);

    rig.wheel(pointer, 120, Qt::ControlModifier); // one notch away from the user: 5 % larger
    rig.clock.flush();
    EXPECT_DOUBLE_EQ(rig.zoom().zoom(), 1.05);
    EXPECT_NEAR(rig.inView(sheetPoint).x(), pointer.x(), 1.0);
    EXPECT_NEAR(rig.inView(sheetPoint).y(), pointer.y(), 1.0);

    // Two notches before the frame: one step of 1.05 × 1.05.
    rig.wheel(pointer, 120, Qt::ControlModifier);
    rig.wheel(pointer, 120, Qt::ControlModifier);
    rig.clock.flush();
    EXPECT_NEAR(rig.zoom().zoom(), 1.05 * 1.05 * 1.05, 1e-9);
    EXPECT_NEAR(rig.inView(sheetPoint).x(), pointer.x(), 1.0);

    const int v = rig.ws->verticalScrollBar()->value();
    rig.wheel(pointer, -120, Qt::NoModifier);
    rig.clock.flush();
    EXPECT_NEAR(rig.zoom().zoom(), 1.05 * 1.05 * 1.05, 1e-9);
    EXPECT_GT(rig.ws->verticalScrollBar()->value(), v);
}

TEST(QvWorkspace, AStripLaidOverItsTopLeavesTheSheetItsScrollRangeAndAZoomWhereTheyWere)
{
    // The window's grip strip over the top 16 px: the sheet view starts below it, yet the sheet,
    // the scroll range and a zoom around the pointer are where they are without it. Workspace
    // coordinates: 700 px high, the horizontal scroll bar below the view.
    for (const int covered : {0, 16}) {
        SCOPED_TRACE(covered);
        WorkspaceRig rig;
        rig.ws->setCoveredTop(covered);
        rig.zoom().setZoom(1.0);
        rig.clock.flush();
        rig.tab->lineCount.set(500);
        rig.tab->sheetHeight.set(75080.0);
        const int view = 700 - rig.ws->horizontalScrollBar()->height();
        EXPECT_EQ(rig.ws->viewport()->mapTo(rig.ws.get(), QPoint()).y(), covered);
        EXPECT_EQ(rig.ws->verticalScrollBar()->pageStep(), view);
        EXPECT_EQ(rig.ws->verticalScrollBar()->maximum(), 20 + 75080 + 20 + 14 - view);
        rig.ws->verticalScrollBar()->setValue(300);
        EXPECT_EQ(rig.page->mapTo(rig.ws.get(), QPoint()).y(), 20 - 300);

        // Control and the wheel at workspace point (400, 236) over sheet point y = 236 - (20 - 300).
        const QPointF sheetPoint(400, 516);
        const auto inWorkspace = [&] {
            const QPointF local = rig.page->placed.sheetToWidget().map(sheetPoint);
            return QPointF(rig.page->mapTo(rig.ws.get(), local.toPoint())) + (local - local.toPoint());
        };
        const QPointF pointer = inWorkspace();
        ASSERT_NEAR(pointer.y(), 236.0, 0.5);
        rig.wheel(rig.ws->sheetView()->mapFrom(rig.ws.get(), pointer.toPoint()), 120, Qt::ControlModifier);
        rig.clock.flush();
        ASSERT_DOUBLE_EQ(rig.zoom().zoom(), 1.05);
        EXPECT_NEAR(inWorkspace().x(), pointer.x(), 1.0);
        EXPECT_NEAR(inWorkspace().y(), pointer.y(), 1.0);
    }
}

TEST(QvWorkspace, KeyboardZoomStepsWithinItsLimitsAroundTheViewOrThePointer)
{
    WorkspaceRig rig;
    rig.zoom().setZoom(0.5);
    rig.clock.flush();
    rig.key(Qt::Key_Minus, Qt::ControlModifier);
    rig.clock.flush();
    EXPECT_EQ(rig.zoom().zoom(), 0.5);
    rig.key(Qt::Key_Equal, Qt::ControlModifier);
    rig.clock.flush();
    EXPECT_DOUBLE_EQ(rig.zoom().zoom(), 0.525);
    rig.key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    rig.clock.flush();
    EXPECT_DOUBLE_EQ(rig.zoom().zoom(), 0.525 * 1.05);
    // The "+" the lists name: its own key on a German keyboard, Shift with "=" on a US one.
    rig.key(Qt::Key_Plus, Qt::ControlModifier);
    rig.clock.flush();
    EXPECT_DOUBLE_EQ(rig.zoom().zoom(), 0.525 * 1.05 * 1.05);
    rig.key(Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    rig.clock.flush();
    EXPECT_DOUBLE_EQ(rig.zoom().zoom(), 0.525 * 1.05 * 1.05 * 1.05);
    rig.key(Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(rig.zoom().zoom(), 1.0);
    rig.key(Qt::Key_1, Qt::ControlModifier);
    EXPECT_TRUE(rig.zoom().fitMode());
    // Fit: (1000 - 40) / 1300.
    EXPECT_NEAR(rig.zoom().zoom(), 960.0 / 1300.0, 1e-9);
    rig.key(Qt::Key_2, Qt::ControlModifier);
    EXPECT_NEAR(rig.zoom().zoom(), 960.0 / 1300.0, 1e-9);
}

TEST(QvWorkspace, AnInactiveWorkspaceGetsNoEngineAndTakesTheFocusWhenItBecomesActive)
{
    WorkspaceRig rig;
    SheetPageInputs e = rig.ws->inputs();
    e.isActive = false;
    rig.ws->setInputs(e);
    EXPECT_EQ(rig.page->reconfigured, 1);
    EXPECT_FALSE(rig.page->inputs.isActive);
    rig.ws->activateWindow();
    QApplication::processEvents();
    rig.page->clearFocus();
    e.isActive = true;
    rig.ws->setInputs(e);
    EXPECT_FALSE(rig.page->hasFocus());
    rig.clock.flush();
    EXPECT_EQ(rig.ws->window()->focusWidget(), rig.page);
}

}  // namespace workspace_test

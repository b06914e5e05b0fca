#include "base/fake_scheduler.h"
#include "settings/app_settings_controller.h"
#include "app/window/app_shell.h"
#include "app/window/splash_gate.h"
#include "base/status_overlay_controller.h"
#include "app/window/varnel_app.h"
#include "app/window/wordmark.h"
#include "theme/qv_colors.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/bundled_fonts.h"
#include "support/qstring_printer.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace splash_gate_test {

using namespace std::chrono_literals;

namespace {
struct ClickProbe : QWidget {
    int presses = 0;
    using QWidget::QWidget;
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};
} // namespace

// The window's first frame is the splash's first paint: what waits for it runs on the next turn of
// the event loop, once the frame is on the screen; a gate that goes first lets it run too. While the
// splash is opaque the main window beneath it is not painted.
TEST(SplashGate, TheFirstFrameIsTheSplashAlone)
{
    struct PaintProbe : QWidget {
        int paints = 0;
        using QWidget::QWidget;
        void paintEvent(QPaintEvent*) override { ++paints; }
    };
    FakeScheduler clock;
    auto gate = std::make_unique<SplashGate>(clock);
    gate->resize(800, 600);
    auto* main = new PaintProbe;
    gate->setChild(main);
    EXPECT_TRUE(SplashDoneScope::firstFrameOf(main).sameAs(gate->firstFrame()));
    gate->show();
    QApplication::processEvents();
    EXPECT_FALSE(gate->firstFrame().isComplete()) << "not before the frame has gone to the screen";
    clock.flush();
    EXPECT_TRUE(gate->firstFrame().isComplete());
    EXPECT_EQ(main->paints, 0) << "beneath the opaque splash";
    clock.advance(3100ms);  // the fade shows the main window through the splash
    QApplication::processEvents();
    EXPECT_GT(main->paints, 0);

    SplashGate unshown(clock);
    ASSERT_FALSE(unshown.firstFrame().isComplete());
    clock.advance(4s);
    EXPECT_TRUE(unshown.firstFrame().isComplete()) << "the splash went without being painted";
    const Pending<Done> ofDeleted = std::make_unique<SplashGate>(clock)->firstFrame();
    EXPECT_TRUE(ofDeleted.isComplete());
    EXPECT_TRUE(SplashDoneScope::firstFrameOf(nullptr).isComplete());
}

TEST(SplashGate, ShowsThreeSecondsFadesAndSignalsOnce)
{
    FakeScheduler clock;
    SplashGate gate(clock);
    gate.resize(800, 600);
    auto* main = new ClickProbe;
    gate.setChild(main);
    int signalled = 0;
    gate.splashDone().then([&](const Done&) { ++signalled; });
    // Read from beneath the gate before the splash ends: the same, still pending, signal.
    const Pending<Done> seenByMain = SplashDoneScope::of(main);
    EXPECT_TRUE(seenByMain.sameAs(gate.splashDone()));

    clock.advance(2999ms);
    EXPECT_TRUE(gate.splashPresent());
    EXPECT_FALSE(gate.fadeBegun());
    clock.advance(1ms);
    EXPECT_TRUE(gate.fadeBegun());
    clock.advance(224ms);
    ASSERT_TRUE(gate.splashPresent());
    EXPECT_NEAR(gate.splash()->opacity(), 0.5, 0.05);
    EXPECT_NEAR(gate.splash()->markOpacity(), 0.5, 0.05); // the wordmark fades with its background
    EXPECT_EQ(signalled, 0);
    clock.advance(240ms);
    EXPECT_FALSE(gate.splashPresent());
    EXPECT_EQ(signalled, 1);
    EXPECT_TRUE(seenByMain.isComplete());
    clock.advance(10s);
    EXPECT_EQ(signalled, 1);
}

TEST(SplashGate, DisposalCompletesTheSignalOnceAndCancelsTheTimer)
{
    FakeScheduler clock;
    int signalled = 0;
    {
        SplashGate gate(clock);
        gate.splashDone().then([&](const Done&) { ++signalled; });
    }
    EXPECT_EQ(signalled, 1);
    clock.advance(10s);
    EXPECT_EQ(signalled, 1);
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST(SplashGate, MainWindowTakesClicksWhileTheSplashShows)
{
    FakeScheduler clock;
    SplashGate gate(clock);
    gate.resize(400, 300);
    auto* main = new ClickProbe;
    gate.setChild(main);
    gate.show();
    ASSERT_TRUE(gate.splashPresent());
    QWidget* hit = gate.childAt(200, 150);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit, main); // the splash lets the pointer through
    QTest::mouseClick(hit, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(main->presses, 1);
}

TEST(SplashDoneScope, WithoutAGateTheSignalIsAlreadyComplete)
{
    QWidget lonely;
    EXPECT_TRUE(SplashDoneScope::of(&lonely).isComplete());
}

TEST(QvWordmark, MeasuresFollowTheSize)
{
    QvWordmark mark(58);
    EXPECT_NEAR(mark.logoWidth(), 214.6, 1e-9);
    EXPECT_DOUBLE_EQ(mark.nameLineHeight(), 58.0);
    EXPECT_FALSE(qvLogoImage().isNull());
}

TEST(VarnelApp, SchemeChangeRebuildsTheFrameWithoutRestartingTheSplash)
{
    // The main window's start places the factory preset in the documents folder: a test folder here.
    QStandardPaths::setTestModeEnabled(true);
    FakeScheduler clock;
    AppSettings loaded;
    loaded.schemeName = QvSchemeName::dunkel;
    int saves = 0;
    VarnelApp root(loaded, [&](const AppSettings&) { ++saves; }, clock);
    EXPECT_EQ(root.frame()->windowTitle(), QStringLiteral("Varnel Pro"));
    EXPECT_EQ(QvColors::aktiv().name, kQvSchemeDunkel().name);
    root.frame()->show();
    clock.advance(1s);
    // The main window's start has saved the zoom it fitted; the scheme change saves once more.
    const int savesBefore = saves;
    root.settings().setSchemeName(QvSchemeName::hell);
    EXPECT_EQ(saves, savesBefore + 1);
    EXPECT_EQ(root.theme().scheme.name, kQvSchemeHell().name);
    EXPECT_EQ(qApp->palette().color(QPalette::Window), root.theme().palette().color(QPalette::Window));
    // The splash keeps its own clock: 2 s more and the fade begins.
    clock.advance(1999ms);
    EXPECT_FALSE(root.gate()->fadeBegun());
    clock.advance(1ms);
    EXPECT_TRUE(root.gate()->fadeBegun());
    // The status pill controller is the one the shell shows.
    root.status().show(QStringLiteral("hello"));
    EXPECT_TRUE(root.shell()->statusOverlay() != nullptr);
}

// The window appears with the splash alone; the main window is made beneath it once that first frame
// is on the screen, or at once when something asks for it first. A window closed before its first
// frame makes none.
TEST(VarnelApp, TheMainWindowIsMadeBeneathTheSplashAfterTheFirstFrame)
{
    QStandardPaths::setTestModeEnabled(true);
    FakeScheduler clock;
    AppSettings loaded;
    loaded.languagePrompted = true;
    // The gate's layers, bottom to top.
    const auto layers = [](const VarnelApp& root) {
        return root.gate()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    };
    {
        VarnelApp root(loaded, [](const AppSettings&) {}, clock);
        ASSERT_NE(root.gate()->splash(), nullptr);
        EXPECT_EQ(layers(root), QWidgetList{root.gate()->splash()});
        root.frame()->show();
        QApplication::processEvents();
        EXPECT_EQ(layers(root), QWidgetList{root.gate()->splash()}) << "not inside the first frame";
        clock.flush();
        ASSERT_EQ(layers(root).size(), 2) << "made on the turn after the first frame, unasked";
        QWidget* shell = root.shell();
        EXPECT_EQ(layers(root), (QWidgetList{shell, root.gate()->splash()})) << "beneath the splash";
        EXPECT_TRUE(shell->isVisible());
        EXPECT_TRUE(root.gate()->splash()->isVisible());
    }
    {
        VarnelApp root(loaded, [](const AppSettings&) {}, clock);
        QWidget* asked = root.shell();
        EXPECT_EQ(layers(root), (QWidgetList{asked, root.gate()->splash()}));
        root.frame()->show();
        QApplication::processEvents();
        clock.flush();
        EXPECT_EQ(layers(root), (QWidgetList{asked, root.gate()->splash()})) << "made once";
    }
    {
        VarnelApp root(loaded, [](const AppSettings&) {}, clock);
        root.frame()->show();
        QApplication::processEvents();
        // Closed before the first frame's turn came: the gate completes it as it goes.
    }
    clock.flush();
}

// At the first start only the language question speaks: the factory preset opened beneath it says
// nothing in the German that stands until a language is chosen; once one is, the pill speaks again.
TEST(VarnelApp, NothingButTheLanguageQuestionSpeaksBeforeTheLanguageIsChosen)
{
    QStandardPaths::setTestModeEnabled(true);
    FakeScheduler clock;
    AppSettings loaded;
    loaded.tutorialAtStart = false;
    loaded.autoUpdateCheck = false;
    loaded.askTitleOnNewSong = false;
    loaded.startViewRaw = StartView::lastUsed;
    ASSERT_FALSE(loaded.languagePrompted);
    ASSERT_EQ(loaded.startupMode, AppStartupMode::startPreset);
    VarnelApp root(loaded, [](const AppSettings&) {}, clock);
    std::vector<QString> said;
    QObject::connect(&root.status(), &Observable::changed, [&] {
        if (root.status().message())
            said.push_back(*root.status().message());
    });
    root.frame()->show();
    QApplication::processEvents();
    root.shell();
    for (int turn = 0; turn < 5; ++turn) {
        clock.flush();
        QApplication::processEvents();
    }
    EXPECT_EQ(said, std::vector<QString>{});
    root.context().settings.markLanguagePrompted(AppLanguage::es);
    root.status().show(QStringLiteral("Guardado: canción.vrn"));
    EXPECT_EQ(said, std::vector<QString>{QStringLiteral("Guardado: canción.vrn")});
    clock.flush();
}

// The start makes the window before the rest (when no files are named): the application builds into
// that window, which has its native surface already, and owns it from then on. A window made and not
// used goes with its owner (the test build runs under AddressSanitizer).
TEST(VarnelApp, BuildsIntoTheWindowMadeBeforehand)
{
    QStandardPaths::setTestModeEnabled(true);
    FakeScheduler clock;
    AppSettings loaded;
    loaded.languagePrompted = true;
    { const VarnelAppWindow unused; }
    VarnelAppWindow window;
    VarnelApp root(std::move(window), loaded, [](const AppSettings&) {}, clock);
    EXPECT_EQ(root.frame()->windowTitle(), QStringLiteral("Varnel Pro"));
    EXPECT_NE(root.frame()->internalWinId(), WId(0));
    root.frame()->show();
    QApplication::processEvents();
    clock.flush();
    ASSERT_NE(root.shell(), nullptr);
    EXPECT_TRUE(root.shell()->isVisible());
}

// The window opens inside the screen's free area, with room for the window system's title bar and
// frame, also on a laptop's screen; where the screen has room it opens at its preferred size. The
// test screen is smaller than that size.
TEST(VarnelApp, TheWindowOpensInsideTheScreensFreeArea)
{
    struct Case {
        const char* screen;
        QRect available;  // logical pixels, the panels left out
        QSize opens;
    };
    const Case cases[] = {
        {"1920 x 1080, a panel of 32", QRect(0, 0, 1920, 1048), QSize(1400, 900)},
        {"1366 x 768, a panel of 28 at the top", QRect(0, 28, 1366, 740), QSize(1350, 692)},
        {"1280 x 720", QRect(0, 0, 1280, 720), QSize(1264, 672)},
        {"2732 x 1536 at scale 2", QRect(0, 0, 1366, 768), QSize(1350, 720)},
        {"just room for the preferred size", QRect(0, 0, 1416, 948), QSize(1400, 900)},
        {"one pixel less each way", QRect(0, 0, 1415, 947), QSize(1399, 899)},
        {"a panel at the left", QRect(64, 0, 1216, 800), QSize(1200, 752)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(firstWindowSize(c.available), c.opens) << c.screen;

    QStandardPaths::setTestModeEnabled(true);
    FakeScheduler clock;
    AppSettings loaded;
    loaded.languagePrompted = true;
    VarnelApp root(loaded, [](const AppSettings&) {}, clock);
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_LT(free.height(), kFirstWindowSize.height()) << "a test screen smaller than the preferred size";
    root.frame()->show();
    QApplication::processEvents();
    clock.flush();
    QApplication::processEvents();
    ASSERT_NE(root.shell(), nullptr);
    EXPECT_TRUE(free.contains(root.frame()->frameGeometry()))
        << root.frame()->frameGeometry().width() << " x " << root.frame()->frameGeometry().height();
}

// The frame's views have the theme's font whether they were made before or after it came, and a
// scheme change there and back leaves every view's font and size as they were at the start. A font
// from before the theme stands in the application when the frame is made, as it does in the program.
TEST(VarnelApp, EveryViewHasTheThemesFontAtTheStartAndAfterASchemeChange)
{
    SKIP_WITHOUT_BUNDLED_FONTS();
    loadBundledFonts(BundledFonts::firstFrame);
    QStandardPaths::setTestModeEnabled(true);
    const QFont savedFont = QApplication::font();
    const QString savedSheet = qApp->styleSheet();
    qApp->setStyleSheet(QString());
    QFont beforeTheme;
    beforeTheme.setFamilies({QStringLiteral("IBM Plex Mono")});
    QApplication::setFont(beforeTheme);
    {
        FakeScheduler clock;
        AppSettings loaded;
        loaded.schemeName = QvSchemeName::hell;
        VarnelApp root(loaded, [](const AppSettings&) {}, clock);
        root.frame()->show();
        // The first frame is painted; the main window is then made beneath the splash.
        QApplication::processEvents();
        clock.advance(1s);
        const QStringList themeFamilies = root.theme().font().families();
        struct Seen {
            QPointer<QWidget> view;
            QFont font;
            QSize sizeHint;
        };
        std::vector<Seen> atStart;
        for (QWidget* w : root.frame()->findChildren<QWidget*>()) {
            atStart.push_back({w, w->font(), w->sizeHint()});
            // A view that names a family of its own (music fonts, the mono status text) keeps it.
            if (w->font().resolveMask() & (QFont::FamilyResolved | QFont::FamiliesResolved))
                continue;
            EXPECT_EQ(w->font().families(), themeFamilies) << w->metaObject()->className();
        }
        ASSERT_GT(atStart.size(), 50u);

        root.settings().setSchemeName(QvSchemeName::dunkel);
        clock.advance(1s);
        root.settings().setSchemeName(QvSchemeName::hell);
        clock.advance(1s);
        for (const Seen& seen : atStart) {
            if (!seen.view)
                continue;
            EXPECT_EQ(seen.view->font().toString(), seen.font.toString()) << seen.view->metaObject()->className();
            EXPECT_EQ(seen.view->sizeHint().width(), seen.sizeHint.width()) << seen.view->metaObject()->className();
        }
    }
    qApp->setStyleSheet(savedSheet);
    QApplication::setFont(savedFont);
}

}  // namespace splash_gate_test

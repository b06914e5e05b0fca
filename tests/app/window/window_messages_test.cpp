#include "main_window_rig.h"

#include "app/window/splash_gate.h"
#include "app/window/window_ports.h"
#include "widgets/message_bar.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/qstring_printer.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace window_messages_test {

using namespace std::chrono_literals;

namespace {

SheetPage& activeSheet(MainWindowRig& rig)
{
    return *static_cast<SheetPage*>(rig.activePage());
}

} // namespace

// What the sheet has to say reaches the window's message bar: a file that is gone is reported by
// name at the bottom of the window for four seconds.
TEST(WindowMessages, ASheetsMessageShowsInTheWindowsBarForItsTime)
{
    MainWindowRig rig;
    QvMessageBar* bar = rig.view->messageBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());

    rig.state->dateiInTabOeffnen(rig.docs.filePath(QStringLiteral("gone.vrn")));
    QApplication::processEvents();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->text(), QStringLiteral("File not found: gone.vrn"));
    EXPECT_EQ(bar->width(), 1400);
    EXPECT_EQ(bar->geometry().bottom(), 899);
    rig.clock.advance(3999ms);
    EXPECT_TRUE(bar->isVisible());
    rig.clock.advance(1ms);
    EXPECT_FALSE(bar->isVisible());
}

// A song file given on the command line that cannot be read is reported once the window shows,
// not under the splash: named, with what is wrong with it, for the message's whole four seconds.
TEST(WindowMessages, ABrokenStartFileIsReportedOnceTheSplashIsGone)
{
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("Amazing.vrn"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"formatVersion": 1, "song": {"title": "Amazing Grace", "bars": [)");  // cut off
    }
    ShellStateRig rig(quietSettings(AppLanguage::en), broken);
    rig.make();
    SplashGate gate(rig.clock);
    gate.resize(1400, 900);
    auto* view = new QvMainWindowView(*rig.state, rig.context, sheetPages(), nullptr);
    gate.setChild(view);
    view->wirePlatform();
    rig.state->start();
    rig.state->checkDependencies();
    gate.show();
    QApplication::processEvents();
    QvMessageBar* bar = view->messageBar();

    rig.clock.advance(1s);  // the start file is tried in the first frames
    QApplication::processEvents();
    EXPECT_TRUE(bar->waiting());
    EXPECT_FALSE(bar->isVisible());
    rig.clock.advance(2000ms);  // 3 s: the splash begins to fade
    EXPECT_FALSE(bar->isVisible());
    // The fade takes 450 ms, in frames of the animation: the message shows the moment it ends.
    for (int ms = 0; ms < 600 && !bar->isVisible(); ++ms)
        rig.clock.advance(1ms);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_FALSE(gate.splashPresent());
    EXPECT_EQ(bar->text(), QStringLiteral("“Amazing.vrn” is damaged: it ends early."));
    rig.clock.advance(3999ms);
    EXPECT_TRUE(bar->isVisible());
    rig.clock.advance(1ms);
    EXPECT_FALSE(bar->isVisible());
}

// A path on the command line that names no file is reported as well.
TEST(WindowMessages, AStartFileThatIsNotThereIsReportedByName)
{
    QTemporaryDir dir;
    ShellStateRig rig(quietSettings(AppLanguage::en), dir.filePath(QStringLiteral("Amazin.vrn")));
    rig.make();
    SplashGate gate(rig.clock);
    gate.resize(1400, 900);
    auto* view = new QvMainWindowView(*rig.state, rig.context, sheetPages(), nullptr);
    gate.setChild(view);
    view->wirePlatform();
    rig.state->start();
    rig.state->checkDependencies();
    gate.show();
    rig.clock.advance(3500ms);
    QApplication::processEvents();
    QvMessageBar* bar = view->messageBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->text(), QStringLiteral("File not found: Amazin.vrn"));
}

// Every tab's sheet reaches the same bar, also a tab opened later.
TEST(WindowMessages, ANewTabsSheetReachesTheBarAsWell)
{
    MainWindowRig rig;
    rig.key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(rig.state->aktiverTab(), 1);
    activeSheet(rig).state().showSelectionRequiredHint();
    QvMessageBar* bar = rig.view->messageBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->text(), QStringLiteral("Select a bar or chord first."));
    rig.clock.advance(2s);
    EXPECT_FALSE(bar->isVisible());
}

// The greeting chord puts a face over the window that fades out over five seconds and is gone
// then; the layer under it never takes a click.
TEST(WindowMessages, TheGreetingChordShowsAFadingFaceOverTheWindow)
{
    MainWindowRig rig;
    QvWindowOverlay* overlay = rig.view->overlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->isVisible());
    PageSheetState& page = activeSheet(rig).state();
    const BarPtr old = page.song().bars[2];
    page.updateBar(2, old->copyShared({.chordBars = std::vector<ChordBar>{
                                           ChordBar{.startBeat = 0.0, .lengthBeats = 4.0, .chord = QStringLiteral("Varnel")}}}));
    rig.clock.flush();
    QApplication::processEvents();
    ASSERT_EQ(overlay->entryCount(), 1);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(overlay->geometry(), rig.view->rect());
    QvSmileyEntry* face = nullptr;
    for (QObject* child : overlay->children())
        face = face ? face : dynamic_cast<QvSmileyEntry*>(child);
    ASSERT_NE(face, nullptr);
    rig.clock.advance(2500ms);
    EXPECT_NEAR(face->opacity(), 0.5, 0.01);
    rig.clock.advance(2500ms);
    EXPECT_EQ(overlay->entryCount(), 0);
    EXPECT_FALSE(overlay->isVisible());
}

}  // namespace window_messages_test

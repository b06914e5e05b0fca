#include "main_window_rig.h"

#include "app/sheet/chord_row_input.h"
#include "app/sheet/sheet_page.h"
#include "app/window/dokument_tab_leiste.h"
#include "app/window/workspace.h"
#include "sheet/paint/bar_element.h"
#include "support/bundled_fonts.h"

#include <QFile>
#include <QLineEdit>
#include <QPaintEvent>
#include <QRegion>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace edit_repaint_test {

namespace {

// Every paint event of the window's widgets, in window coordinates.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget& window) : window_(window) { qApp->installEventFilter(this); }
    ~PaintLog() override { qApp->removeEventFilter(this); }

    struct Paint {
        QWidget* widget;
        QRegion region;
    };
    const std::vector<Paint>& paints() const { return paints_; }
    void clear() { paints_.clear(); }
    QRegion all() const
    {
        QRegion r;
        for (const Paint& p : paints_)
            r += p.region;
        return r;
    }
    bool painted(const QWidget* w) const
    {
        for (const Paint& p : paints_)
            if (p.widget == w)
                return true;
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->window() == &window_)
                paints_.push_back({w, static_cast<QPaintEvent*>(event)->region().translated(w->mapTo(&window_, QPoint()))});
        }
        return false;
    }

private:
    QWidget& window_;
    std::vector<Paint> paints_;
};

class EditRepaint : public ::testing::Test, protected MainWindowRig {
protected:
    static void SetUpTestSuite() { loadBundledFonts(); }

    SheetPage& page() { return *static_cast<SheetPage*>(activePage()); }
    // The bar's box with the room its barlines, hover frames and notes reach, in window pixels.
    QRect barArea(int bar)
    {
        const QRectF box = page().page().barElement(bar)->geometry().rect.adjusted(-12.0, -42.0, 12.0, 42.0);
        return page().toWidget(box).toAlignedRect().translated(page().mapTo(&window, QPoint()));
    }
    QLineEdit* editor() { return page().chordInput().editor(); }
    void type(const QString& chord)
    {
        ASSERT_TRUE(editor()->isVisible());
        QTest::keyClicks(editor(), chord);
        settle();
    }
    // Commits the open chord editor with Return; the log holds what the commit painted.
    void commit(PaintLog& log)
    {
        log.clear();
        QTest::keyClick(editor(), Qt::Key_Return);
        settle();
    }
};

TEST_F(EditRepaint, ACommittedChordRepaintsItsBarAndTheTabButtonOnlyWhenItsDotAppears)
{
    DokumentTabKnopf* tabButton = view->tabLeiste()->knopf(0);
    ASSERT_FALSE(tabButton->showsDot());
    PaintLog log(window);

    // A click on the empty chord row of bar 2 opens its editor; the chord committed changes the song.
    QTest::mouseClick(&page(), Qt::LeftButton, {},
                      page().toWidget(page().page().barElement(1)->chordRow()->rect).center().toPoint());
    settle();
    type(QStringLiteral("Fmaj7"));
    commit(log);
    ASSERT_EQ(page().state().song().bars[1]->chordBars.at(0).chord, QStringLiteral("Fmaj7"));
    EXPECT_TRUE(tabButton->showsDot());
    EXPECT_TRUE(log.painted(tabButton)) << "the unsaved dot appears";

    // Return on the selected chord opens its editor again; the second chord replaces the first.
    QTest::keyClick(&page(), Qt::Key_Return);
    settle();
    type(QStringLiteral("Bb7"));
    commit(log);
    ASSERT_EQ(page().state().song().bars[1]->chordBars.at(0).chord, QStringLiteral("Bb7"));
    EXPECT_EQ(QApplication::focusWidget(), &page()) << "the sheet has the keys again";
    EXPECT_FALSE(log.painted(tabButton)) << "the tab looks as before";
    ASSERT_FALSE(log.paints().empty());
    for (const PaintLog::Paint& p : log.paints())
        EXPECT_TRUE(p.widget == &page() || page().isAncestorOf(p.widget))
            << "painted outside the sheet: " << p.widget->metaObject()->className();
    EXPECT_TRUE(barArea(1).contains(log.all().boundingRect())) << "painted beyond the edited bar";
}

TEST_F(EditRepaint, AWheelNotchPaintsOnlyTheSheetItUncoversThoughTheTopGripLiesOverTheSheet)
{
    // The window has room to grow its top block: the grip's strip lies over the top of the sheet.
    ASSERT_TRUE(view->obenGripStreifen()->isVisible());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("long.vrn"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"formatVersion":1,"song":{"title":"Long song","bars":[)");
        for (int i = 0; i < 80; ++i)
            file.write(i ? R"(,{"chordBars":[{"startBeat":0.0,"lengthBeats":4.0,"chord":"Am7"}]})"
                         : R"({"chordBars":[{"startBeat":0.0,"lengthBeats":4.0,"chord":"Am7"}]})");
        file.write("]}}");
    }
    state->aktiv().songIoBus.requestOpenPath(path);
    settle();
    ASSERT_EQ(page().state().song().bars.size(), 80u);
    QvWorkspace* workspace = view->activeWorkspace();
    ASSERT_GT(workspace->verticalScrollBar()->maximum(), 1000);
    const QRect shown(workspace->viewport()->mapTo(&window, QPoint()), workspace->viewport()->size());
    const int top = page().mapTo(&window, QPoint()).y();
    QApplication::processEvents();  // what the song's opening left to paint is painted first

    // One notch towards the user: three steps of 40 px. What was drawn moves up; only the 120 px it
    // uncovers at the bottom of the view are painted.
    PaintLog log(window);
    const QPointF at(shown.width() / 2.0, shown.height() / 2.0);
    QWheelEvent notch(at, workspace->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(workspace->viewport(), &notch);
    settle();
    EXPECT_EQ(page().mapTo(&window, QPoint()).y(), top - 120);
    QRegion sheet;
    for (const PaintLog::Paint& p : log.paints())
        if (p.widget == &page() || page().isAncestorOf(p.widget) || p.widget == workspace->scaledSheet())
            sheet += p.region;
    EXPECT_EQ(sheet.boundingRect(), QRect(shown.left(), shown.bottom() - 119, shown.width(), 120).intersected(
                                        page().rect().translated(page().mapTo(&window, QPoint()))));
}

}  // namespace

}  // namespace edit_repaint_test

/*
 * Drives the help browser overlay on a plain host window, with the help text held in memory. The
 * fixture owns what outlives a single opening: the map of files, the outline store that reads from
 * it and the remembered place of the window. A test may change the map or the host first, then
 * calls open() to get the visible overlay, sends it taps, keys or mouse events, and checks its
 * state, rows, page texts and geometry. Opening again with the same store and position shows what
 * carries over from one opening to the next.
 */
#include "app/help/help_browser_view.h"
#include "base/fake_scheduler.h"
#include "widgets/small_controls.h"

#include "support/qstring_printer.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

namespace help_browser_view_test {

using namespace Qt::StringLiterals;

// Tabs give a title's depth, and a line starting with a dash is text of the title above it. Loop
// and Zoom lie under Top-Toolbar, so the tree has 3 rows while closed and 5 with that branch open.
const QString kGerman = u"Einführung\n"
                        "\t- Willkommen.\n"
                        "Top-Toolbar\n"
                        "\t- Die Leiste.\n"
                        "\tLoop\n"
                        "\t\t- Spielt die markierten Takte.\n"
                        "\t\t- bild: fehlt.png\n"
                        "\tZoom\n"
                        "\t\t- Wie groß das Blatt erscheint.\n"
                        "Leer\n"_s;

// The help files, by asset path; a missing one cannot be read.
struct Files {
    std::map<QString, QString> text;
    TextAssetReader reader()
    {
        // The lambda holds the Files object, not a copy of its map, so a text added or cleared
        // later counts at the next read. The object must therefore outlive the reader and stay
        // where it is.
        return [this](const QString& path) -> std::optional<QString> {
            const auto it = text.find(path);
            return it == text.end() ? std::nullopt : std::optional<QString>(it->second);
        };
    }
};

struct HelpBrowserFixture : ::testing::Test {
    HelpBrowserFixture()
    {
        files.text[u"assets/help/hilfe-begriffe.md"_s] = kGerman;
        host.resize(1200, 800);
        // A child widget is visible only while its parent is, and open() looks for a visible
        // overlay.
        host.show();
    }

    // Runs the scheduled work before looking, then skips hidden overlays, since one closed earlier
    // may still be a child of the host. The result is null when none is visible. Each call
    // replaces closed, which from then on stands for the newest opening.
    HelpBrowserOverlay* open(std::optional<QString> id, AppLanguage language = AppLanguage::en)
    {
        closed = showHelpBrowser(&host, clock, language, id, store, position);
        clock.flush();
        HelpBrowserOverlay* found = nullptr;
        for (auto* o : host.findChildren<HelpBrowserOverlay*>())
            if (o->isVisible())
                found = o;
        return found;
    }
    void click(QWidget* w, QPoint at)
    {
        QTest::mouseClick(w, Qt::LeftButton, {}, at);
        clock.flush();
    }

    FakeScheduler clock;
    Files files;
    // Must be declared after files, whose reader it takes. The map is still empty at this point;
    // the constructor body fills it before the first opening reads it.
    HelpOutlineStore store{files.reader()};
    HelpBrowserPosition position;
    QWidget host;
    Pending<Done> closed;
};

TEST_F(HelpBrowserFixture, OpensAtTheNodeOfTheIdWithItsPageFromTheTop)
{
    HelpBrowserOverlay* help = open(u"top-toolbar/loop"_s);
    ASSERT_NE(help, nullptr);
    ASSERT_NE(help->state().selected(), nullptr);
    EXPECT_EQ(help->state().selected()->title, u"Loop"_s);
    // The tree shows the path open: Einführung, Top-Toolbar, Loop, Zoom, Leer.
    EXPECT_EQ(help->list()->rowCount(), 5);
    EXPECT_EQ(help->page()->verticalScrollBar()->value(), 0);
    // Path, title, paragraph and the notice of the missing picture, in the German words of the format.
    EXPECT_EQ(help->pageTexts(), (QStringList{u"Top-Toolbar > Loop"_s, u"Loop"_s, u"Spielt die markierten Takte."_s,
                                               u"Bild nicht gefunden: fehlt.png\nerwartet unter app/images/help/"_s}));
    // The window is 940 × 620, centred, and the search field has the keyboard.
    EXPECT_EQ(help->panel()->geometry(), QRect(130, 90, 940, 620));
    // Where the platform does not activate the window, no widget has the focus at all, and the
    // check lets that pass.
    EXPECT_TRUE(help->searchField()->hasFocus() || !QApplication::focusWidget());
}

TEST_F(HelpBrowserFixture, ATreeTapSelectsAndTheEmptyNodeSaysItHasNoTextYet)
{
    HelpBrowserOverlay* help = open(std::nullopt);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->state().selected()->title, u"Einführung"_s);
    EXPECT_EQ(help->list()->rowCount(), 3);
    // "Leer" is the third row: tapping it selects it.
    help->list()->tapRow(2);
    EXPECT_EQ(help->state().selected()->title, u"Leer"_s);
    // This notice follows the interface language, English by default in open(), while the notice
    // of a missing picture and the count of format errors stay German.
    EXPECT_EQ(help->pageTexts().last(), u"There is no text for this entry in the help file yet."_s);
    // Tapping "Top-Toolbar" opens it.
    help->list()->tapRow(1);
    EXPECT_EQ(help->list()->rowCount(), 5);
}

TEST_F(HelpBrowserFixture, TypingSearchesAndClearingReturnsToTheTree)
{
    HelpBrowserOverlay* help = open(std::nullopt);
    // The search ignores case: "blatt" finds "Blatt" in the text of Zoom.
    QTest::keyClicks(help->searchField(), u"blatt"_s);
    EXPECT_TRUE(help->state().searching());
    // One text hit (Zoom); the title hits come first, and there are none.
    ASSERT_EQ(help->list()->rowCount(), 1);
    EXPECT_EQ(help->list()->rowNode(0)->title, u"Zoom"_s);
    help->list()->tapRow(0);
    EXPECT_EQ(help->state().selected()->title, u"Zoom"_s);
    // Choosing a hit leaves the search text in place; only clearing the field brings the tree
    // back.
    EXPECT_EQ(help->searchField()->text(), u"blatt"_s);
    help->searchField()->clear();
    EXPECT_FALSE(help->state().searching());
    // The tree keeps what the hit opened.
    EXPECT_EQ(help->list()->rowCount(), 5);
    QTest::keyClicks(help->searchField(), u"nichts da"_s);
    EXPECT_EQ(help->list()->rowCount(), 0);
}

TEST_F(HelpBrowserFixture, EscapeTheCloseButtonOrAClickBesideCloseIt)
{
    HelpBrowserOverlay* help = open(std::nullopt);
    QTest::keyClick(help->searchField(), Qt::Key_Escape);
    EXPECT_TRUE(closed.isComplete());
    EXPECT_FALSE(help->isVisible());

    help = open(std::nullopt);
    // A click in the panel stays; one beside it closes.
    click(help, help->panel()->geometry().center());
    EXPECT_FALSE(closed.isComplete());
    // Both clicks are sent to the overlay itself, so the position alone decides. The panel begins
    // at (130, 90), which leaves (10, 10) outside it.
    click(help, QPoint(10, 10));
    EXPECT_TRUE(closed.isComplete());
}

TEST_F(HelpBrowserFixture, AMissingHelpFileSaysSoAndIsReadAgainNextTime)
{
    files.text.clear();
    HelpBrowserOverlay* help = open(u"top-toolbar/loop"_s);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->state().phase(), HelpBrowserState::Phase::notFound);
    EXPECT_TRUE(help->notFoundLabel()->isVisible());
    EXPECT_EQ(help->notFoundLabel()->text(), u"Help file not found"_s);
    EXPECT_FALSE(help->list()->isVisible());
    help->close();

    // The store is the same one that failed to read before, so finding the text now shows that a
    // failure is not remembered.
    files.text[u"assets/help/hilfe-begriffe.md"_s] = kGerman;
    help = open(u"top-toolbar/loop"_s);
    EXPECT_EQ(help->state().phase(), HelpBrowserState::Phase::shown);
    EXPECT_FALSE(help->notFoundLabel()->isVisible());
    EXPECT_EQ(help->state().selected()->title, u"Loop"_s);
}

TEST_F(HelpBrowserFixture, ProblemsOfTheFileAreCountedInTheHeader)
{
    // Two text lines stand before any title, and the picture's name holds a slash: three problems,
    // each with its own line in the tooltip.
    files.text[u"assets/help/hilfe-begriffe.md"_s] = u"- a\n- b\nA\n\t- bild: x/y.png"_s;
    HelpBrowserOverlay* help = open(std::nullopt);
    EXPECT_TRUE(help->problemLabel()->isVisible());
    EXPECT_EQ(help->problemLabel()->text(), u"3 Formatfehler"_s);
    EXPECT_EQ(help->problemLabel()->toolTip().split(u'\n').size(), 3);
}

TEST_F(HelpBrowserFixture, TheGripMovesTheWindowAndTheNextOpeningKeepsThePlace)
{
    HelpBrowserOverlay* help = open(std::nullopt);
    QvDragHandle* grip = help->dragHandle();
    const QPoint at = grip->rect().center();
    QTest::mousePress(grip, Qt::LeftButton, {}, at);
    // In a move event no button changes state, so the button is NoButton while the left one is
    // listed as held; that is what makes it a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(at) + QPointF(-5000, -40), grip->mapToGlobal(QPointF(at) + QPointF(-5000, -40)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grip, &move);
    QTest::mouseRelease(grip, Qt::LeftButton, {}, at + QPoint(-5000, -40));
    // Far to the left 60 px stay; 40 px up from 90.
    EXPECT_EQ(help->panel()->geometry().topLeft(), QPoint(-880, 50));
    help->close();

    help = open(std::nullopt);
    EXPECT_EQ(help->panel()->geometry().topLeft(), QPoint(-880, 50));
    help->close();
    // A smaller window: the whole width and height, the place clamped to it.
    host.resize(700, 500);
    help = open(std::nullopt);
    // With 60 px kept in view, the left edge goes from 60 − 940 = −880 to 60 − 700 = −640. The top
    // stays at 50.
    EXPECT_EQ(help->panel()->geometry(), QRect(-640, 50, 700, 500));
}

TEST_F(HelpBrowserFixture, TheLanguageFileIsUsedAndFallsBackToGerman)
{
    files.text[u"assets/help/help-terms.md"_s] = u"Introduction {#einführung}\n\t- Welcome.\n"_s;
    HelpBrowserOverlay* help = open(u"einführung"_s, AppLanguage::en);
    EXPECT_EQ(help->state().selected()->title, u"Introduction"_s);
    help->close();
    // There is no Italian file in the map, so the German one answers, although an English one is
    // there too.
    help = open(u"einführung"_s, AppLanguage::it);
    EXPECT_EQ(help->state().selected()->title, u"Einführung"_s);
}

} // namespace help_browser_view_test

#include "main_window_rig.h"

#include "app/sheet/sheet_page.h"
#include "app/window/dokument_tab_leiste.h"
#include "app/window/main_window_view.h"
#include "shell/dokument_tab.h"
#include "support/qstring_printer.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

// A tab behind the one in front closed with its ×: a tab with unsaved changes comes to the front for
// the question and, once it is answered, the tab that was in front is in front again. Playback, which
// stops when the asked tab comes to the front as at every switch of tabs, stays stopped.
namespace close_tab_behind_flow_test {

namespace {

QByteArray songFile(const QString& title)
{
    return QByteArray(R"({"formatVersion": 1, "song": {"title": ")") + title.toUtf8() + R"(", "bars": [{}, {}, {}, {}]}})";
}

struct Flow : MainWindowRig {
    // A song file written into the test's folder and opened through File > Open (Ctrl+O).
    void openSaved(const QString& title)
    {
        const QString path = docs.filePath(title + QStringLiteral(".vrn"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(songFile(title));
        file.close();
        key(Qt::Key_O, Qt::ControlModifier);
        files.openAnswer.complete(path);
        settle();
    }
    void clickTab(int i)
    {
        QWidget* knopf = view->tabBar()->knopf(i);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, knopf->mapTo(&window, QPoint(12, knopf->height() / 2)));
        settle();
    }
    void clickCross(int i)
    {
        QWidget* cross = view->tabBar()->knopf(i)->closeCross();
        ASSERT_TRUE(cross->isVisible());
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, cross->mapTo(&window, cross->rect().center()));
        settle();
    }
    // The tab strip as drawn, the one in front marked with a star.
    QStringList strip() const
    {
        QStringList labels;
        for (int i = 0; i < view->tabBar()->knopfCount(); ++i)
            labels << view->tabBar()->knopf(i)->label() + (view->tabBar()->knopf(i)->isActive() ? QStringLiteral("*") : QString());
        return labels;
    }
    QString songInFront() { return static_cast<SheetPage*>(activePage())->state().song().title; }
};

}  // namespace

TEST(CloseTabBehindFlow, AfterTheCloseQuestionTheTabThatWasInFrontIsInFrontAgain)
{
    struct Case {
        const char* name;
        QuitChoice answer;
        QStringList strip;
    };
    const Case cases[] = {
        {"discard", QuitChoice::discard, {QStringLiteral("small*"), QStringLiteral("Third")}},
        {"save", QuitChoice::save, {QStringLiteral("small*"), QStringLiteral("Third")}},
        {"cancel", QuitChoice::cancel, {QStringLiteral("small*"), QStringLiteral("Amazing Grace"), QStringLiteral("Third")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Flow f;
        f.openSaved(QStringLiteral("small"));
        f.openSaved(QStringLiteral("Amazing Grace"));
        f.key(Qt::Key_L, Qt::ControlModifier);  // the loop is kept with the song: it has unsaved changes
        ASSERT_TRUE(f.state->aktiv().songInfoBus.dirty());
        f.openSaved(QStringLiteral("Third"));
        f.clickTab(0);
        f.key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        ASSERT_EQ(f.strip(), (QStringList{QStringLiteral("small*"), QStringLiteral("Amazing Grace"), QStringLiteral("Third")}));
        ASSERT_TRUE(f.engine->playing);

        f.clickCross(1);
        ASSERT_EQ(f.questions.opened, QStringList{QStringLiteral("quit")});
        EXPECT_EQ(f.songInFront(), QStringLiteral("Amazing Grace")) << "the question shows the song it asks about";
        EXPECT_FALSE(f.engine->playing);
        f.questions.quit.complete(c.answer);
        f.settle();
        EXPECT_EQ(f.strip(), c.strip);
        EXPECT_EQ(f.songInFront(), QStringLiteral("small"));
        EXPECT_FALSE(f.engine->playing);
    }
}

// Closing the tab in front itself (Ctrl+W) still hands the front to the tab that followed it.
TEST(CloseTabBehindFlow, ClosingTheTabInFrontBringsTheNextOne)
{
    Flow f;
    f.openSaved(QStringLiteral("small"));
    f.openSaved(QStringLiteral("Amazing Grace"));
    f.key(Qt::Key_L, Qt::ControlModifier);
    f.openSaved(QStringLiteral("Third"));
    f.clickTab(1);
    f.key(Qt::Key_W, Qt::ControlModifier);
    ASSERT_EQ(f.questions.opened, QStringList{QStringLiteral("quit")});
    f.questions.quit.complete(QuitChoice::discard);
    f.settle();
    EXPECT_EQ(f.strip(), (QStringList{QStringLiteral("small"), QStringLiteral("Third*")}));
}

}  // namespace close_tab_behind_flow_test

#include "main_window_rig.h"

#include "app/menu/menu_bar.h"
#include "app/menu/menu_bar_parts.h"
#include "app/window/main_window_view.h"
#include "support/qstring_printer.h"

#include <QFile>
#include <gtest/gtest.h>

// The song's name in the window's title line, as the menu bar shows it after "Click → " for the song
// opened in front: the title and the composer joined by a colon only when there are both.
namespace title_line_flow_test {

TEST(TitleLineFlow, AColonStandsOnlyBetweenATitleAndAComposer)
{
    struct Case {
        const char* name;
        QByteArray song;
        QString shown;
    };
    const Case cases[] = {
        {"a composer and no title", R"({"composer": "Kosma"})", QStringLiteral("Kosma")},
        {"title and composer", R"({"title": "Autumn Leaves", "composer": "Kosma"})", QStringLiteral("Autumn Leaves: Kosma")},
        {"a title alone", R"({"title": "Autumn Leaves"})", QStringLiteral("Autumn Leaves")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowRig f;
        const QString path = f.docs.filePath(QStringLiteral("song.vrn"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(R"({"formatVersion": 1, "song": )") + c.song.chopped(1) + R"(, "bars": [{}]}})");
        file.close();
        f.key(Qt::Key_O, Qt::ControlModifier);
        f.files.openAnswer.complete(path);
        f.settle();
        // The label declares no meta object of its own: it is told apart by its type.
        TitleLabel* label = nullptr;
        for (QWidget* w : f.view->menuBar()->findChildren<QWidget*>())
            if (auto* l = dynamic_cast<TitleLabel*>(w))
                label = l;
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->hintText(), QStringLiteral("Click → "));
        EXPECT_EQ(label->titleText(), c.shown);
    }
}

}  // namespace title_line_flow_test

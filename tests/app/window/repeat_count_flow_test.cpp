#include "main_window_rig.h"

#include "app/sheet/sheet_page.h"
#include "model/arrangement_check.h"
#include "model/vrn_file.h"
#include "sheet/paint/bar_element.h"
#include "support/bundled_fonts.h"
#include "support/qstring_printer.h"
#include "support/song_form_builder.h"

#include <QFile>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

// A bar inserted after a first ending through the bar menu of the real window, and the song saved:
// the ending grows, its repeat end moves to the new bar and takes its count of passes along, so the
// song still plays every ending. The song, and then the saved file, are checked after every step.
namespace repeat_count_flow_test {

namespace {

using song_form_test::ending;
using song_form_test::formSong;
using song_form_test::pairOf;

// Ten bars played three times over: the first ending, bar 7 (index 6), on passes 1 and 2, the
// second, bar 8, on pass 3.
Song repeatedSong()
{
    Song song = formSong(". . . . . . :|3 . . .", {pairOf({ending(6, 6, {1, 2}), ending(7, 7, {3})})});
    song.bars.set(7, song.bars[7]->copyShared({.endBarline = Barline::doubleBarline}));
    song.title = QStringLiteral("Three times");
    return song;
}

// The repeat ends of a song as "bar:count", and the first ending's bars.
QString formOf(const Song& song)
{
    QStringList out;
    for (size_t i = 0; i < song.bars.size(); ++i)
        if (song.bars[i]->endBarline == Barline::repeatEnd || song.bars[i]->endBarline == Barline::repeatBoth)
            out << QStringLiteral("%1:%2").arg(i).arg(song.bars[i]->repeatCount);
    if (!song.voltaPairs.empty())
        out << QStringLiteral("first ending %1-%2")
                   .arg(song.voltaPairs[0].endings[0].firstBar)
                   .arg(song.voltaPairs[0].endings[0].lastBar);
    return out.join(QStringLiteral(", "));
}

class RepeatCountFlow : public ::testing::Test, protected MainWindowRig {
protected:
    static void SetUpTestSuite() { loadBundledFonts(); }

    SheetPage& page() { return *static_cast<SheetPage*>(activePage()); }
    const Song& song() { return page().state().song(); }
    // The bar's own menu: a right click low in the bar.
    void openBarMenu(int bar)
    {
        const QRectF box = page().toWidget(page().page().barElement(bar)->geometry().rect);
        QTest::mouseClick(&page(), Qt::RightButton, Qt::NoModifier,
                          QPointF(box.center().x(), box.bottom() - 6.0).toPoint());
        settle();
    }
};

}  // namespace

TEST_F(RepeatCountFlow, ABarInsertedAfterAFirstEndingTakesItsRepeatCountAlong)
{
    const QString path = docs.filePath(QStringLiteral("three.vrn"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(VrnFile::encodeUtf8(repeatedSong(), VrnEditorState{}));
    }
    state->dateiInTabOeffnen(path);
    settle();
    ASSERT_EQ(formOf(song()), QStringLiteral("6:3, first ending 6-6"));
    ASSERT_TRUE(checkArrangement(song()).issues.empty()) << "every bar sounds";

    openBarMenu(6);
    chooseRow(QStringLiteral("Insert empty after"));
    EXPECT_EQ(song().bars.size(), 11u);
    EXPECT_EQ(formOf(song()), QStringLiteral("7:3, first ending 6-7"));
    EXPECT_TRUE(checkArrangement(song()).issues.empty()) << "the second ending, now bar 9, still sounds";

    key(Qt::Key_S, Qt::ControlModifier);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const Song reread = VrnFile::decodeUtf8(saved.readAll());
    EXPECT_EQ(formOf(reread), QStringLiteral("7:3, first ending 6-7"));
    EXPECT_TRUE(checkArrangement(reread).issues.empty());
}

}  // namespace repeat_count_flow_test

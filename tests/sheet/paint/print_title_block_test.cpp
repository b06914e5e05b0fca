#include "sheet/paint/print_title_block.h"

#include "base/fake_text_metrics.h"

#include <gtest/gtest.h>

#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace print_title_block_test {

TEST(PrintTitleBlock, MetaHeights)
{
    EXPECT_NEAR(title_block::metaTempoLineHeight(false), 21.474, 1e-9);
    EXPECT_NEAR(title_block::metaTempoLineHeight(true), 29.119, 1e-9);
    // Swing makes the column 7.645 taller.
    EXPECT_NEAR(title_block::metaBlockHeightFor(SongFeel::swing, false) -
                    title_block::metaBlockHeightFor(SongFeel::straight, false),
                7.645, 1e-9);
    EXPECT_NEAR(title_block::metaBlockHeightFor(SongFeel::none, true), 21.474 + 2 + 21.474 + 21.088, 1e-9);
}

TEST(PrintTitleBlock, BlockHeightIsTheTallestPart)
{
    // Title band only: max(34 + 16, 64).
    EXPECT_EQ(title_block::titleBlockHeightFor(SongFeel::none, {.hasTitle = true}, 34.0, 0.0), 64.0);
    EXPECT_EQ(title_block::titleBlockHeightFor(SongFeel::none, {.hasTitle = true}, 72.0, 0.0), 88.0);
    // Composer of three lines: 8 + 4 + 70.2 + 6.
    EXPECT_NEAR(title_block::titleBlockHeightFor(SongFeel::none, {.hasTitle = true}, 34.0, 70.2), 88.2, 1e-9);
    // Meta column with a play style and swing under a title: 8 + 4 + (29.119 + 2 + 21.474 + 21.088) + 6.
    EXPECT_NEAR(title_block::titleBlockHeightFor(SongFeel::swing,
                                                 {.hasPlayStyle = true, .hasTitle = true, .withMeta = true}, 34.0, 0.0),
                91.681, 1e-9);
    // An empty header in print still reserves the meta column, and at least 64.
    EXPECT_EQ(title_block::titleBlockHeightFor(SongFeel::none, {.withMeta = true}, 34.0, 0.0), 64.0);
}

// Widths without fonts: a character is half its size wide, 17 px in a 34 px title, 9 px in the
// 18 px composer, and the block is 1228 wide. The title's line box is 34 × 1.2 = 40.8 high and stands
// 4 + (64 − 10 − 40.8) / 2 = 10.6 down; a composer line is 18 × 1.3 = 23.4 high.
TEST(PrintTitleBlock, TheComposerStandsBesideATitleThatLeavesItRoomElseBelowIt)
{
    const FakeTextMetrics metrics;
    struct Case {
        const char* name;
        QString title;
        QString composer;
        bool meta;
        std::vector<QString> titleLines;
        bool beside;
        std::vector<QString> composerLines;
        double sideTop;
        double height;
    };
    const QString longTitle = QStringLiteral("The Extraordinarily Long and Winding Ballad of the Midnight Harbour Lights");
    const QString longComposer = QStringLiteral("Johann Sebastian Wolfgang Amadeus Maximilian Bach");
    const QString x50(50, u'x');
    const QString x60(60, u'x');
    const Case cases[] = {
        // 170 wide: (1228 − 170) / 2 − 24 = 505 free beside it.
        {"a short title", QStringLiteral("Ten chars!"), QStringLiteral("J. Doe"), false, {"Ten chars!"}, true, {"J. Doe"}, 12.0, 64.0},
        // 850 wide leaves 165: the composer takes two lines there.
        {"two composer lines beside", x50, QStringLiteral("Anna Maria Muster Beispiel"), false, {x50}, true, {"Anna Maria Muster", "Beispiel"}, 12.0, 12.0 + 2 * 23.4 + 6.0},
        // It would take three: it goes below the title, in the right half (1228 / 2 − 12 = 602).
        {"three composer lines beside", x50, QStringLiteral("Anna Maria Muster Beispiel Mustermann"), false, {x50}, false, {"Anna Maria Muster Beispiel Mustermann"}, 10.6 + 40.8 + 8.0,
         10.6 + 40.8 + 8.0 + 23.4 + 6.0},
        // 74 characters, 1258 wide: wider than the block, the title wraps into two even lines (36 and 37
        // characters) and the composer follows below.
        {"a title wider than the block", longTitle, longComposer, false,
         {"The Extraordinarily Long and Winding", "Ballad of the Midnight Harbour Lights"}, false, {longComposer},
         10.6 + 2 * 40.8 + 8.0, 10.6 + 2 * 40.8 + 8.0 + 23.4 + 6.0},
        // In print the meta column (its key line "4/4 − C major", 117 wide) needs room left of the title
        // too: 1020 wide leaves 80, so it goes below with the composer.
        {"no room for the meta column", x60, QStringLiteral("J. Doe"), true, {x60}, false,
         {"J. Doe"}, 10.6 + 40.8 + 8.0, 10.6 + 40.8 + 8.0 + 44.948 + 6.0},
        {"no title", QString(), QStringLiteral("J. Doe"), true, {}, true, {"J. Doe"}, 4.0, 64.0},
    };
    AppSettings settings = AppSettings::defaults();
    settings.language = AppLanguage::en;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Song song;
        song.title = c.title;
        song.composer = c.composer;
        song.keyName = QStringLiteral("C-Dur");
        const title_block::TitleBlockLayout l =
            title_block::layoutFor(metrics, song, settings, title_block::Face::screen, 1228.0, c.meta);
        EXPECT_EQ(l.titleLines, c.titleLines);
        EXPECT_EQ(l.besideTitle, c.beside);
        EXPECT_EQ(l.composerLines, c.composerLines);
        EXPECT_NEAR(l.sideTop, c.sideTop, 1e-9);
        EXPECT_NEAR(l.height, c.height, 1e-9);
    }
}

TEST(PrintTitleBlock, OffsetOnScreenAndInPrint)
{
    const FakeTextMetrics metrics;
    AppSettings settings = AppSettings::defaults();
    Song song;
    song.title = QStringLiteral("   ");
    EXPECT_EQ(title_block::offsetY(metrics, song, settings, false, title_block::Face::screen), 0.0);
    song.title = QStringLiteral("Song");
    EXPECT_EQ(title_block::offsetY(metrics, song, settings, false, title_block::Face::screen), 64.0);
    // A large title makes the block taller than 64: the offset follows it.
    settings.titleFontSize = 72.0;
    EXPECT_EQ(title_block::offsetY(metrics, song, settings, false, title_block::Face::screen), 88.0);
    // In print the meta column counts; hidden titles reserve nothing.
    settings.titleFontSize = 34.0;
    song.feel = SongFeel::swing;
    song.playStyle = QStringLiteral("Ballad");
    EXPECT_NEAR(title_block::offsetY(metrics, song, settings, true, title_block::Face::formal), 91.681, 1e-9);
    settings.showTitleAndComposerInPrint = false;
    EXPECT_EQ(title_block::offsetY(metrics, song, settings, true, title_block::Face::formal), 0.0);
}

}  // namespace print_title_block_test

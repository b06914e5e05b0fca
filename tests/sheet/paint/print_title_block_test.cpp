#include "sheet/paint/print_title_block.h"

#include "base/fake_text_metrics.h"

#include <gtest/gtest.h>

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

TEST(PrintTitleBlock, ComposerColumnBesideTheTitle)
{
    const FakeTextMetrics metrics;
    // A 10-character title at 34 px: 170 wide; free room (1228 − 170) / 2 − 24 = 505.
    const auto c = title_block::composerLayoutFor(metrics, "J. Doe", "IBM Plex Sans", "Ten chars!", 1228.0, 34.0);
    EXPECT_DOUBLE_EQ(c.columnWidth, 505.0);
    EXPECT_DOUBLE_EQ(c.height, 18.0 * title_block::kComposerLineHeight);
    // A title as wide as the block leaves the composer 80 px, and the composer wraps in it.
    const QString longTitle(100, QLatin1Char('x'));
    const auto narrow =
        title_block::composerLayoutFor(metrics, "Anna Maria Muster", "IBM Plex Sans", longTitle, 1228.0, 34.0);
    EXPECT_DOUBLE_EQ(narrow.columnWidth, 80.0);
    EXPECT_DOUBLE_EQ(narrow.height, 3 * 18.0 * title_block::kComposerLineHeight);
    // Narrower than 80: the whole width.
    EXPECT_DOUBLE_EQ(title_block::composerLayoutFor(metrics, "A", "", longTitle, 50.0, 34.0).columnWidth, 50.0);
    EXPECT_DOUBLE_EQ(title_block::composerLayoutFor(metrics, "", "", "T", 500.0, 34.0).height, 0.0);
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
